// Drives the show's own unpack decoder, cipher and CRC over the listed entries, the
// decoder's state carried from entry to entry as solid entries need it, and the
// packed data read part by part across volumes.
#include "tools/archive/EntryStream.h"

#include "data/ArchiveFormat.h"
#include "data/Crc32.h"
#include "data/EntryCipher.h"
#include "data/UnpackDecoder.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <unistd.h>

namespace {

constexpr size_t storedChunk = 256 * 1024; // bytes per read of a stored entry
constexpr uint32_t largestEntry = 0xFFFFFFFFu;

// The volumes of the set, opened one at a time as the parts ask for them, and read
// at given offsets: entries follow each other, so a stream's seeks would only cost.
class Volumes {
public:
    explicit Volumes(const std::vector<std::string>& paths) : paths(paths) {}
    ~Volumes()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Volumes(const Volumes&) = delete;
    Volumes& operator=(const Volumes&) = delete;

    // Bytes read, fewer only at the end of the file; -1 when the volume cannot be read.
    long read(int volume, long offset, uint8_t* out, size_t count)
    {
        if (volume != current) {
            if (fd >= 0)
                ::close(fd);
            fd = ::open(paths[size_t(volume)].c_str(), O_RDONLY | O_CLOEXEC);
            current = fd >= 0 ? volume : -1;
        }
        if (fd < 0)
            return -1;
        size_t done = 0;
        while (done < count) {
            ssize_t n = ::pread(fd, out + done, count - done, off_t(offset) + off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            done += size_t(n);
        }
        return long(done);
    }

private:
    const std::vector<std::string>& paths;
    int fd = -1;
    int current = -1;
};

// One entry's packed bytes, joined across its parts and deciphered.
class PartsInput final : public PackedInput {
public:
    PartsInput(Volumes& volumes, const ListedEntry& e, const char* passphrase) : volumes(volumes), entry(e)
    {
        enciphered = passphrase && *passphrase && (e.flags & archive::fileEncrypted) &&
                     e.version >= archive::cipherVersion;
        if (enciphered)
            cipher.setKey(passphrase);
    }
    ~PartsInput() { cipher.wipe(); }

    // Whole cipher blocks are deciphered, as the decoder leaves room after count.
    int readPacked(uint8_t* destination, int count) override
    {
        int n = 0;
        while (n < count && !failed && part < entry.parts.size()) {
            const EntryPart& p = entry.parts[part];
            if (partRead == p.packedSize) {
                closePart();
                continue;
            }
            size_t want = std::min<size_t>(size_t(count - n), p.packedSize - partRead);
            long got = volumes.read(p.volume, p.dataOffset + long(partRead), destination + n, want);
            if (got < long(want))
                failed = true; // unreadable, or shorter than its listing: it changed under us
            if (got <= 0)
                break;
            if (entry.parts.size() > 1)
                partCrc = crc32Update(partCrc, destination + n, size_t(got));
            partRead += uint32_t(got);
            n += int(got);
        }
        if (enciphered)
            for (int offset = 0; offset < n; offset += EntryCipher::blockSize)
                cipher.decryptBlock(destination + offset);
        return n;
    }

    bool partsSound() const { return !badPart; }
    bool readFailed() const { return failed; }

private:
    // A part that continues carries either its own packed bytes' CRC or the whole entry's.
    void closePart()
    {
        const EntryPart& p = entry.parts[part];
        if (part + 1 < entry.parts.size() && p.crc != crc32Finish(partCrc) && p.crc != entry.crc)
            badPart = true;
        partRead = 0;
        partCrc = crc32Start;
        ++part;
    }

    Volumes& volumes;
    const ListedEntry& entry;
    size_t part = 0;
    uint32_t partRead = 0;
    uint32_t partCrc = crc32Start;
    bool enciphered = false;
    bool failed = false;
    bool badPart = false;
    EntryCipher cipher;
};

// The delivered bytes on their way to the receiver, with the running CRC.
class Delivery final : public UnpackSink {
public:
    explicit Delivery(EntryReceiver& r) : receiver(r) {}

    void deliver(const uint8_t* bytes, uint32_t count) override
    {
        crc = crc32Update(crc, bytes, count);
        receiver.take(bytes, count);
        delivered += count;
    }

    EntryReceiver& receiver;
    uint32_t crc = crc32Start;
    uint64_t delivered = 0;
};

EntryFault readable(const ListedEntry& e)
{
    switch (e.gap) {
    case EntryGap::cut: return EntryFault::cut;
    case EntryGap::fromEarlier: return EntryFault::fromEarlier;
    case EntryGap::intoMissing: return EntryFault::missingVolume;
    case EntryGap::tooLarge: return EntryFault::tooLarge;
    case EntryGap::none: break;
    }
    if (e.version > archive::lastVersion)
        return EntryFault::newerVersion;
    if (e.method != archive::methodStored && e.version < archive::lastVersion)
        return EntryFault::oldMethod;
    if (e.version < archive::firstVersion)
        return EntryFault::newerVersion;
    if (e.method == archive::methodStored && e.packedSize < e.unpackedSize)
        return EntryFault::damaged;
    if (e.unpackedSize == largestEntry)
        return EntryFault::tooLarge;
    return EntryFault::none;
}

bool readStored(PartsInput& input, const ListedEntry& e, Delivery* out)
{
    if (!out)
        return true; // nothing later builds on a stored entry
    std::vector<uint8_t> chunk(storedChunk + EntryCipher::blockSize);
    uint32_t left = e.unpackedSize;
    while (left > 0) {
        int n = input.readPacked(chunk.data(), int(storedChunk));
        if (n <= 0)
            return false;
        out->deliver(chunk.data(), std::min<uint32_t>(uint32_t(n), left));
        left -= std::min<uint32_t>(uint32_t(n), left);
    }
    return true;
}

class Pass {
public:
    Pass(const ArchiveListing& listing, const char* passphrase, EntryReceiver& receiver)
        : listing(listing), passphrase(passphrase), receiver(receiver), volumes(listing.volumes)
    {
    }

    bool run(std::string* error)
    {
        decoder.reset(new (std::nothrow) UnpackDecoder);
        if (!decoder || !decoder->valid()) {
            *error = "out of memory for the decoder's window";
            return false;
        }
        for (size_t i = 0; i < listing.entries.size(); ++i) {
            const ListedEntry& e = listing.entries[i];
            bool wanted = receiver.wants(e);
            if (!wanted && !listing.solid)
                continue;
            if (wanted)
                receiver.begin(e);
            EntryFault fault = read(i, wanted);
            if (wanted)
                receiver.end(e, fault);
        }
        return true;
    }

private:
    EntryFault read(size_t index, bool wanted)
    {
        const ListedEntry& e = listing.entries[index];
        if (EntryFault f = readable(e); f != EntryFault::none)
            return f;
        if (!wanted && e.method == archive::methodStored)
            return EntryFault::none;
        PartsInput input(volumes, e, passphrase);
        Delivery delivery(receiver);
        Delivery* out = wanted ? &delivery : nullptr;
        bool complete;
        if (e.method == archive::methodStored) {
            complete = readStored(input, e, out);
        } else {
            // Only an entry that follows the one decoded last may carry its state on.
            bool solid = (e.flags & archive::fileSolid) && lastDecoded + 1 == index;
            UnpackOutput o{nullptr, 0, out};
            complete = decoder->unpack(input, UnpackEntry{solid, e.unpackedSize, out ? &o : nullptr});
            lastDecoded = index;
        }
        if (input.readFailed())
            return EntryFault::unreadable;
        // The listing saw the packed data whole, so running out of it is damage (or a
        // wrong passphrase), not a cut.
        if (!complete || !input.partsSound())
            return EntryFault::damaged;
        if (out && (delivery.delivered != e.unpackedSize || crc32Finish(delivery.crc) != e.crc))
            return EntryFault::damaged;
        return EntryFault::none;
    }

    const ArchiveListing& listing;
    const char* passphrase;
    EntryReceiver& receiver;
    Volumes volumes;
    std::unique_ptr<UnpackDecoder> decoder;
    size_t lastDecoded = size_t(-2);
};

// Gathers each wanted entry whole.
class Gather final : public EntryReceiver {
public:
    Gather(const EntryFilter& wanted, const EntryVisitor& visit) : filter(wanted), visit(visit) {}
    bool wants(const ListedEntry& e) override { return filter(e); }
    void begin(const ListedEntry& e) override
    {
        bytes.clear();
        bytes.reserve(e.unpackedSize);
    }
    void take(const uint8_t* b, size_t n) override { bytes.insert(bytes.end(), b, b + n); }
    void end(const ListedEntry& e, EntryFault fault) override { visit(e, bytes, fault == EntryFault::none); }

private:
    const EntryFilter& filter;
    const EntryVisitor& visit;
    std::vector<uint8_t> bytes;
};

} // namespace

bool streamEntries(const ArchiveListing& listing, const char* passphrase, EntryReceiver& receiver, std::string* error)
{
    return Pass(listing, passphrase, receiver).run(error);
}

bool visitEntries(const std::string&, const ArchiveListing& listing, const char* passphrase,
                  const EntryFilter& wanted, const EntryVisitor& visit, std::string* error)
{
    Gather gather(wanted, visit);
    try {
        return streamEntries(listing, passphrase, gather, error);
    } catch (const std::bad_alloc&) {
        *error = "out of memory";
        return false;
    }
}
