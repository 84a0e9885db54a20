// The listings of l: a short one, a technical one (-v) and one JSON document (--json).
#include "tools/archive/ArchiveActions.h"

#include "data/ArchiveFormat.h"
#include "data/Crc32.h"
#include "data/UnpackDecoder.h"
#include "tools/archive/ArchiveReports.h"
#include "tools/archive/EntryAttributes.h"
#include "tools/archive/EntryPaths.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Loads the listing of an archive and prints it to standard output in one of three styles.
// listEntries is the way in: it has loadListing fill an ArchiveListing, hands that to listPlain,
// listTechnical or listJson, and turns damage or a missing volume into the exit status. The
// printers only read the listing and share small helpers that turn fields of an entry into text.
// The technical and JSON styles also unpack the archive comment in memory, and show its text only
// if its checksum matches.
constexpr uint16_t mainLocked = 0x0004;
constexpr uint16_t fileContinued = 0x0001, fileContinues = 0x0002;
constexpr int commentFixed = 13; // bytes of a comment block before its data

// The number after "m" is the distance from the stored method, so the one just above it gives
// "m1". Anything outside the known range is shown as its raw value in hex.
std::string methodName(const ListedEntry& e)
{
    if (e.method == archive::methodStored)
        return "stored";
    if (e.method > archive::methodStored && e.method <= 0x35)
        return "m" + std::to_string(e.method - archive::methodStored);
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", e.method);
    return text;
}

// Letters are added in a fixed order, so a solid, encrypted entry gives "SE"; "-" keeps the column
// filled when none applies.
std::string flagText(const ListedEntry& e)
{
    std::string f;
    if (e.flags & archive::fileSolid)
        f += 'S';
    if (e.flags & archive::fileEncrypted)
        f += 'E';
    // The header flags count as well as the parts, because an entry whose other volumes were not
    // read may have just one part here.
    if (e.parts.size() > 1 || (e.flags & (fileContinued | fileContinues)))
        f += 'V';
    if (e.headerDamaged)
        f += 'D';
    return f.empty() ? "-" : f;
}

// Packed size in percent of the unpacked: 250 of 1000 bytes gives 25.0. An empty entry gives 0
// instead of dividing by zero, and the 100.0 in front makes the whole calculation floating point.
double ratio(const ListedEntry& e)
{
    return e.unpackedSize ? 100.0 * e.packedSize / e.unpackedSize : 0;
}

// Bytes in memory as the decoder's input.
class BytesInput final : public PackedInput {
public:
    // Only the pointer is kept, so the bytes must outlive this object.
    BytesInput(const uint8_t* b, size_t n) : bytes(b), size(n) {}
    int readPacked(uint8_t* destination, int count) override
    {
        // Gives what is left when less than count remains: at position 8 of 10, a request for 4
        // returns 2, and the next returns 0 as the end of input.
        size_t n = std::min(size - pos, size_t(count));
        std::memcpy(destination, bytes + pos, n);
        pos += n;
        return int(n);
    }

private:
    const uint8_t* bytes;
    size_t size, pos = 0;
};

// The archive comment, unpacked; false when there is none or it does not match its CRC.
bool archiveComment(const ArchiveListing& listing, std::string& text)
{
    const std::vector<uint8_t>& b = listing.commentBlock;
    // The length test comes first, as all the fixed fields read below lie within these 13 bytes.
    if (b.size() < size_t(commentFixed) || b[2] != 0x75)
        return false;
    // Low byte first: 0x34 then 0x12 is 0x1234, or 4660. Two bytes hold at most 65535, which
    // bounds the buffer made from this size.
    const uint32_t size = uint32_t(b[7] | b[8] << 8);
    const uint8_t method = b[10];
    const uint16_t crc = uint16_t(b[11] | b[12] << 8);
    // The block's own size field is not taken beyond the bytes present: a block claiming 60 bytes
    // with 40 present counts as 40, leaving 27 of packed data. One claiming less than the fixed
    // part leaves 0, where a plain subtraction would wrap around.
    const size_t blockSize = std::min<size_t>(b.size(), size_t(b[5] | b[6] << 8));
    const uint8_t* data = b.data() + commentFixed;
    const size_t packed = blockSize > size_t(commentFixed) ? blockSize - commentFixed : 0;
    std::vector<uint8_t> out(size);
    if (method == archive::methodStored) {
        if (packed < size)
            return false;
        std::memcpy(out.data(), data, size);
    } else {
        // Made on the heap without throwing, so a lack of memory only means that no comment is
        // shown.
        std::unique_ptr<UnpackDecoder> decoder(new (std::nothrow) UnpackDecoder);
        if (!decoder || !decoder->valid())
            return false;
        BytesInput input(data, packed);
        UnpackOutput o{out.data(), 0};
        // Success alone is not enough: a comment that comes out shorter than its stated size is
        // refused as well.
        if (!decoder->unpack(input, UnpackEntry{false, size, &o}) || o.count != size)
            return false;
    }
    // The block keeps only 16 bits of checksum, so the low half of the CRC-32 is compared.
    if ((crc32(out.data(), out.size()) & 0xFFFF) != crc)
        return false;
    // The caller's text is touched only here, after every check has passed.
    text.assign(out.begin(), out.end());
    return true;
}

void listPlain(const ArchiveListing& listing)
{
    std::printf("%s archive, %zu entries\n", listing.solid ? "solid" : "non-solid", listing.entries.size());
    std::printf("%-10s %10s %10s %6s  %-19s  %s\n", "attributes", "size", "packed", "ratio", "modified", "name");
    for (const ListedEntry& e : listing.entries)
        std::printf("%-10s %10u %10u %5.1f%%  %-19s  %s\n", attributeText(e).c_str(), e.unpackedSize, e.packedSize,
                    ratio(e), entryTimeText(e.dosTime).c_str(), printableName(e.name).c_str());
}

void listTechnical(const std::string& archive, const ArchiveListing& listing)
{
    std::printf("archive: %s\n", archive.c_str());
    // Starts at 1, so the first volume gets no line of its own below the archive's name.
    for (size_t i = 1; i < listing.volumes.size(); ++i)
        std::printf("volume: %s\n", listing.volumes[i].c_str());
    std::printf("%s archive, %zu entries%s\n", listing.solid ? "solid" : "non-solid", listing.entries.size(),
                (listing.mainFlags & mainLocked) ? ", locked" : "");
    // A comment block that is present but fails archiveComment gets a line saying so, while an
    // archive without one gets no line.
    std::string comment;
    if (archiveComment(listing, comment))
        std::printf("comment: %s\n", printableName(comment).c_str());
    else if (!listing.commentBlock.empty())
        std::printf("comment: (damaged or in a form this tool cannot read)\n");
    std::printf("%-10s %10s %10s %6s  %-19s  %-7s %-6s %-3s %-8s %-5s  %s\n", "attributes", "size", "packed", "ratio",
                "modified", "host", "method", "ver", "crc", "flags", "name");
    // The version is one number holding both digits: 29 prints as 2.9.
    for (const ListedEntry& e : listing.entries)
        std::printf("%-10s %10u %10u %5.1f%%  %-19s  %-7s %-6s %d.%d %08x %-5s  %s\n", attributeText(e).c_str(),
                    e.unpackedSize, e.packedSize, ratio(e), entryTimeText(e.dosTime).c_str(), hostName(e.hostOs),
                    methodName(e).c_str(), e.version / 10, e.version % 10, e.crc, flagText(e).c_str(),
                    printableName(e.name).c_str());
    std::printf("flags: S solid (continues the entry before), E encrypted, V split across volumes, D damaged header\n");
}

// A JSON string: UTF-8 passed through, controls escaped, a byte that is no UTF-8 as U+FFFD.
std::string jsonText(const std::string& s)
{
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        // Taken as unsigned, because where char is signed a byte from 0x80 up would be negative
        // and pass for a control character.
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
            ++i;
        } else if (c < 0x80) {
            out += char(c);
            ++i;
        } else {
            // The lead byte gives the length of the sequence; 0 marks a byte that cannot start
            // one, such as a stray continuation byte, 0xC0, 0xC1 or anything from 0xF5 up. The
            // sequence must also fit in the string, and each byte after the lead must have 10 as
            // its top bits.
            size_t n = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
            bool valid = n > 0 && i + n <= s.size();
            for (size_t k = 1; valid && k < n; ++k)
                valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
            if (valid) {
                out.append(s, i, n);
                i += n;
            } else {
                out += "\\ufffd";
                ++i;
            }
        }
    }
    return out + "\"";
}

const char* kindName(EntryKind k)
{
    return k == EntryKind::directory ? "directory" : k == EntryKind::symlink ? "symlink" : "file";
}

// The quotes are part of the result, so that null can go into the JSON without them; the caller
// must not quote it again.
const char* gapName(EntryGap g)
{
    switch (g) {
    case EntryGap::cut: return "\"cut\"";
    case EntryGap::fromEarlier: return "\"begins in an earlier volume\"";
    case EntryGap::intoMissing: return "\"continues in a missing volume\"";
    case EntryGap::tooLarge: return "\"too large\"";
    case EntryGap::none: break;
    }
    return "null";
}

void listJson(const std::string& archive, const ArchiveListing& listing)
{
    std::string comment;
    // A comment that cannot be read comes out as null here, just like a missing one.
    bool hasComment = archiveComment(listing, comment);
    std::printf("{\"archive\": %s, \"volumes\": [", jsonText(archive).c_str());
    for (size_t i = 0; i < listing.volumes.size(); ++i)
        std::printf("%s%s", i ? ", " : "", jsonText(listing.volumes[i]).c_str());
    std::printf("], \"missing_volume\": %s, \"solid\": %s, \"locked\": %s, \"comment\": %s,\n \"damaged\": [",
                listing.missingVolume.empty() ? "null" : jsonText(listing.missingVolume).c_str(),
                listing.solid ? "true" : "false", (listing.mainFlags & mainLocked) ? "true" : "false",
                hasComment ? jsonText(comment).c_str() : "null");
    for (size_t i = 0; i < listing.damaged.size(); ++i)
        std::printf("%s{\"volume\": %d, \"offset\": %ld, \"what\": %s}", i ? ", " : "", listing.damaged[i].volume,
                    listing.damaged[i].offset, jsonText(damageText(listing, listing.damaged[i])).c_str());
    std::printf("],\n \"entries\": [");
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        const ListedEntry& e = listing.entries[i];
        std::time_t t = entryTime(e.dosTime);
        // The order of the arguments must match the keys in the format. "attributes" is the raw
        // number and "mode" its text, and "crc" is a string of eight hex digits. The strings made
        // by the helpers live until printf returns, so their c_str() pointers hold that long.
        std::printf("%s\n  {\"name\": %s, \"path\": %s, \"kind\": \"%s\", \"size\": %u, \"packed\": %u, "
                    "\"modified\": %s, \"mtime\": %s, \"dos_time\": %u, "
                    "\"host_os\": %u, \"host\": %s, \"attributes\": %u, \"mode\": %s, \"method\": %u, "
                    "\"method_name\": \"%s\", \"version\": %u, \"crc\": \"%08x\", \"flags\": %u, \"solid\": %s, "
                    "\"encrypted\": %s, \"volumes\": %zu, \"header_damaged\": %s, \"problem\": %s}",
                    i ? "," : "", jsonText(e.name).c_str(), jsonText(entryPath(e.name)).c_str(),
                    kindName(entryKind(e)), e.unpackedSize, e.packedSize,
                    entryTimeText(e.dosTime) == "-" ? "null" : jsonText(entryTimeText(e.dosTime)).c_str(),
                    t < 0 ? "null" : std::to_string(t).c_str(), e.dosTime, e.hostOs, jsonText(hostName(e.hostOs)).c_str(),
                    e.attributes, jsonText(attributeText(e)).c_str(), e.method, methodName(e).c_str(), e.version, e.crc,
                    e.flags, (e.flags & archive::fileSolid) ? "true" : "false",
                    (e.flags & archive::fileEncrypted) ? "true" : "false", e.parts.size(),
                    e.headerDamaged ? "true" : "false", gapName(e.gap));
    }
    std::printf("\n ]}\n");
}

} // namespace

// Returns the exit status: 0 for a complete listing, 1 otherwise. If loading fails, nothing is
// printed here, not even an empty JSON document.
int listEntries(const std::string& archive, ListStyle style)
{
    ArchiveListing listing;
    // JSON carries the damage itself; the other listings name it on standard error.
    if (!loadListing(archive, listing, style != ListStyle::json))
        return 1;
    if (style == ListStyle::json)
        listJson(archive, listing);
    else if (style == ListStyle::technical)
        listTechnical(archive, listing);
    else
        listPlain(listing);
    // What could be read has been printed by now, so damage or a missing volume changes only the
    // status.
    bool broken = !listing.damaged.empty() || !listing.missingVolume.empty();
    // The flush comes first so that output still in the buffer is written and a failure, such as a
    // full disk, also gives 1.
    return std::fflush(stdout) == 0 && !broken ? 0 : 1;
}
