// The recording sound library of the tests.
#include "tests/support/RecordingSound.h"

#include <cstdio>

namespace {

constexpr StreamHandle silentStream = 7; // any handle but 0, the failure

} // namespace

// The result is always true and the callers here drop it: what they return comes from the real
// library, or is a fixed success value without one.
bool RecordingSound::note(const std::string& call)
{
    calls.push_back(call);
    return true;
}

std::vector<std::string> RecordingSound::callsExcept(const std::string& name) const
{
    std::vector<std::string> kept;
    // The name ends at the first space, so "volume 100" is left out for "volume". A call without
    // arguments, such as "stop", has no space: find gives npos and substr keeps the whole text.
    for (const std::string& call : calls)
        if (call.substr(0, call.find(' ')) != name)
            kept.push_back(call);
    return kept;
}

// Answers from reportedVersion even when a real library is attached, so a test can choose the
// version seen.
uint32_t RecordingSound::version()
{
    note("version");
    return reportedVersion;
}

bool RecordingSound::init(int32_t device, uint32_t rateHz, uint32_t flags)
{
    note("init " + std::to_string(device) + " " + std::to_string(rateHz) + " " + std::to_string(flags));
    return real ? real->init(device, rateHz, flags) : true;
}

StreamHandle RecordingSound::streamCreateFile(bool fromMemory, const char* path, uint64_t offset, uint64_t length,
                                              uint32_t flags)
{
    // The longest prefix takes 62 characters (two 20-digit numbers, eight hex digits) and the
    // terminator. The path is appended outside this buffer, so its length does not matter.
    char text[64];
    std::snprintf(text, sizeof text, "stream %d %llu %llu 0x%x ", int(fromMemory), (unsigned long long)offset,
                  (unsigned long long)length, flags);
    note(text + std::string(path));
    return real ? real->streamCreateFile(fromMemory, path, offset, length, flags) : silentStream;
}

bool RecordingSound::start()
{
    note("start");
    return real ? real->start() : true;
}

bool RecordingSound::streamPlay(StreamHandle stream, bool flush, uint32_t flags)
{
    note("play " + std::to_string(flush) + " " + std::to_string(flags));
    return real ? real->streamPlay(stream, flush, flags) : true;
}

bool RecordingSound::channelPause(StreamHandle stream)
{
    note("pause");
    return real ? real->channelPause(stream) : true;
}

bool RecordingSound::channelSetPosition(StreamHandle stream, int64_t positionBytes)
{
    note("position " + std::to_string(positionBytes));
    // Kept before the call is handed on, so a position the real library refuses is listed too.
    positions.push_back(positionBytes);
    return real ? real->channelSetPosition(stream, positionBytes) : true;
}

// Without a real library this is 0 whatever channelSetPosition was given before.
int64_t RecordingSound::channelGetPosition(StreamHandle stream)
{
    return real ? real->channelGetPosition(stream) : 0;
}

bool RecordingSound::setVolume(uint32_t volume)
{
    note("volume " + std::to_string(volume));
    volumes.push_back(volume);
    return real ? real->setVolume(volume) : true;
}

bool RecordingSound::stop()
{
    note("stop");
    return real ? real->stop() : true;
}

bool RecordingSound::free()
{
    note("free");
    return real ? real->free() : true;
}
