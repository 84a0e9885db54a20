// Walks the blocks by their sizes, the way the reader does, but to the end, across
// volumes, and past damage where a sound header follows.
#include "tools/archive/ArchiveListing.h"

#include "data/ArchiveFormat.h"
#include "data/Crc32.h"
#include "tools/archive/WideNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint16_t mainVolume = 0x0001;     // main header flags
constexpr uint16_t mainComment = 0x0002;
constexpr uint16_t mainNewNaming = 0x0010;
constexpr uint16_t fromPrevious = 0x0001;   // file header flags
constexpr uint16_t intoNext = 0x0002;
constexpr uint16_t fileComment = 0x0008;
constexpr uint16_t largeSizes = 0x0100;
constexpr uint8_t oldSubBlock = 0x77;       // its CRC covers its data as well
constexpr uint8_t endBlock = 0x7B;          // what follows it is not part of the archive
constexpr uint8_t firstType = 0x73, lastType = 0x7B;
constexpr size_t largestHeader = 1 << 16;   // bytes: headerSize is 16 bits

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// How many bytes from the block start a header's CRC covers: a comment inside a
// header is outside it, and an old sub-block's data is inside.
long crcCoverage(uint8_t type, uint16_t flags, uint16_t headerSize, long nameEnd, uint32_t dataSize)
{
    if (type == archive::mainBlock && (flags & mainComment))
        return archive::mainHeaderSize;
    if (type == archive::fileBlock && (flags & fileComment))
        return nameEnd;
    if (type == oldSubBlock)
        return long(headerSize) + long(dataSize);
    return headerSize;
}

// One volume's bytes, read through a buffer as the walk and the search need them:
// the headers of small entries lie close together, so one read serves many.
class Volume {
public:
    Volume(std::FILE* f, long size) : file(f), size(size) {}

    // Up to count bytes at offset; fewer at the end of the file.
    size_t read(long offset, uint8_t* out, size_t count)
    {
        if (offset < 0 || offset >= size)
            return 0;
        count = std::min<size_t>(count, size_t(size - offset));
        if (offset < cacheStart || offset + long(count) > cacheStart + long(cacheSize)) {
            if (count > cache.size() / 2)
                return readAt(offset, out, count);
            cacheStart = offset;
            cacheSize = readAt(offset, cache.data(), cache.size());
            count = std::min(count, cacheSize);
        }
        std::memcpy(out, cache.data() + (offset - cacheStart), count);
        return count;
    }

    // The low 16 bits of the CRC-32 of `covered` bytes from start, after the CRC field.
    bool crcMatches(long start, long covered, uint16_t expected)
    {
        if (covered < 2 || start + covered > size)
            return false;
        uint32_t state = crc32Start;
        std::vector<uint8_t> bytes(std::min<long>(covered, 1 << 16));
        for (long at = start + 2, left = covered - 2; left > 0;) {
            size_t n = read(at, bytes.data(), size_t(std::min<long>(left, long(bytes.size()))));
            if (n == 0)
                return false;
            state = crc32Update(state, bytes.data(), n);
            at += long(n);
            left -= long(n);
        }
        return (crc32Finish(state) & 0xFFFF) == expected;
    }

    std::FILE* file;
    long size;

private:
    size_t readAt(long offset, uint8_t* out, size_t count)
    {
        size_t done = 0;
        while (done < count) {
            ssize_t n = ::pread(fileno(file), out + done, count - done, off_t(offset) + off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        return done;
    }

    std::vector<uint8_t> cache = std::vector<uint8_t>(1 << 16);
    long cacheStart = 0;
    size_t cacheSize = 0;
};

// A block's header as read at its start.
struct BlockHead {
    archive::FileHeader h{};
    long start = 0;
    long next = 0;      // the next block's start
    long nameStart = 0; // file blocks: where the name begins
    uint32_t highPacked = 0, highUnpacked = 0;
    size_t got = 0;     // bytes of the fixed part read
};

bool readHead(Volume& v, long start, BlockHead& b)
{
    uint8_t fixed[archive::fileHeaderSize + 8] = {};
    b = BlockHead{};
    b.start = start;
    b.got = v.read(start, fixed, sizeof fixed);
    b.h = archive::decodeFileHeader(fixed);
    b.nameStart = start + archive::fileHeaderSize;
    if (b.h.headerType == archive::fileBlock && (b.h.flags & largeSizes)) {
        b.highPacked = u32(fixed + 32);
        b.highUnpacked = u32(fixed + 36);
        b.nameStart += 8;
    }
    b.next = start + b.h.headerSize + ((b.h.flags & archive::dataFollows) ? long(b.h.packedSize) : 0);
    return b.got >= size_t(archive::minBlockSize);
}

// The fixed part and the name lie inside the header, and the header inside the file.
bool plausible(const Volume& v, const BlockHead& b)
{
    if (b.h.headerType < firstType || b.h.headerType > lastType || b.h.headerSize < archive::minBlockSize ||
        b.start + b.h.headerSize > v.size)
        return false;
    if (b.h.headerType != archive::fileBlock)
        return true;
    return b.got >= size_t(archive::fileHeaderSize) && b.nameStart + b.h.nameSize <= b.start + b.h.headerSize;
}

bool headerSound(Volume& v, const BlockHead& b)
{
    long nameEnd = b.nameStart + b.h.nameSize - b.start;
    uint32_t data = (b.h.flags & archive::dataFollows) ? b.h.packedSize : 0;
    return plausible(v, b) && v.crcMatches(b.start, crcCoverage(b.h.headerType, b.h.flags, b.h.headerSize, nameEnd, data),
                                           b.h.headerCrc);
}

// The first offset after `from` where a block with a sound header begins; -1 when
// there is none. Only after damage: a file's worth of candidates is slow to check.
long findSoundBlock(Volume& v, long from)
{
    std::vector<uint8_t> buffer(1 << 20);
    for (long base = from; base < v.size;) {
        size_t n = v.read(base, buffer.data(), buffer.size());
        if (n < size_t(archive::minBlockSize))
            return -1;
        for (size_t i = 0; i + archive::minBlockSize <= n; ++i) {
            uint8_t type = buffer[i + 2];
            if (type < firstType || type > lastType || u16(&buffer[i + 5]) < archive::minBlockSize)
                continue;
            BlockHead b;
            if (readHead(v, base + long(i), b) && headerSound(v, b))
                return base + long(i);
        }
        base += long(n) - archive::minBlockSize + 1;
    }
    return -1;
}

ListedEntry entryOf(Volume& v, const BlockHead& b, int volume)
{
    const archive::FileHeader& h = b.h;
    ListedEntry e;
    std::string stored(h.nameSize, '\0');
    v.read(b.nameStart, reinterpret_cast<uint8_t*>(stored.data()), stored.size());
    e.name = decodeStoredName(stored, h.hostOs <= 2);
    e.packedSize = h.packedSize;
    e.unpackedSize = h.unpackedSize;
    e.crc = h.fileCrc;
    e.dosTime = h.fileTime;
    e.attributes = h.attributes;
    e.flags = h.flags;
    e.hostOs = h.hostOs;
    e.version = h.versionNeeded;
    e.method = h.method;
    e.blockOffset = b.start;
    e.dataOffset = b.start + h.headerSize;
    e.blockEnd = b.next;
    e.parts.push_back({volume, e.dataOffset, h.packedSize, h.fileCrc});
    if (b.highPacked || b.highUnpacked)
        e.gap = EntryGap::tooLarge;
    else if (b.next > v.size)
        e.gap = EntryGap::cut;
    return e;
}

// A part that continues the last entry joins it; any other is an entry of its own.
void addEntry(ArchiveListing& listing, ListedEntry e)
{
    ListedEntry* last = listing.entries.empty() ? nullptr : &listing.entries.back();
    if (!(e.flags & fromPrevious)) {
        listing.entries.push_back(std::move(e));
        return;
    }
    if (!last || !(last->flags & intoNext) || last->name != e.name || last->gap != EntryGap::none ||
        last->parts.back().volume == e.parts.back().volume) {
        e.gap = e.gap == EntryGap::none ? EntryGap::fromEarlier : e.gap;
        listing.entries.push_back(std::move(e));
        return;
    }
    last->parts.push_back(e.parts.back());
    last->packedSize += e.packedSize;
    last->crc = e.crc;
    last->unpackedSize = e.unpackedSize;
    last->flags = uint16_t((last->flags & ~intoNext) | (e.flags & intoNext));
    last->headerDamaged = last->headerDamaged || e.headerDamaged;
    last->gap = e.gap;
}

// Where the walk goes on after a damaged header at `at`: the next block when its
// header is sound, else the next sound header to be found; -1 when there is none.
long afterDamage(Volume& v, const BlockHead& b, long at)
{
    BlockHead following;
    if (plausible(v, b) && b.next > at && b.next < v.size && readHead(v, b.next, following) &&
        headerSound(v, following))
        return b.next;
    return findSoundBlock(v, at + 1);
}

// The blocks of one volume, from its first block on.
void walkVolume(Volume& v, int volume, long at, ArchiveListing& listing)
{
    while (at >= 0 && at < v.size) {
        BlockHead b;
        if (!readHead(v, at, b)) {
            listing.damaged.push_back({at, b.h.headerType, -1, volume, true});
            return;
        }
        const bool sound = headerSound(v, b);
        const bool usable = plausible(v, b);
        const bool file = b.h.headerType == archive::fileBlock && usable;
        if (!sound) {
            // Sizes that reach past the end are a cut when no sound block follows.
            bool cut = !usable && b.start + std::max<long>(b.h.headerSize, archive::fileHeaderSize) > v.size;
            listing.damaged.push_back({at, b.h.headerType, file ? int(listing.entries.size()) : -1, volume, cut});
        }
        if (file) {
            ListedEntry e = entryOf(v, b, volume);
            e.headerDamaged = !sound;
            addEntry(listing, std::move(e));
            if (sound && listing.entries.back().gap == EntryGap::cut)
                return;
        } else if (usable) {
            listing.others.push_back({b.h.headerType, at, b.next});
            if (b.h.headerType == endBlock && sound)
                return;
        }
        if (!sound) {
            at = afterDamage(v, b, at);
            continue;
        }
        if (b.next <= at)
            return;
        at = b.next;
    }
}

// Opens a volume and reads its marker and main header; false when it is no
// archive of this format.
bool openVolume(const std::string& path, File& file, long& size, archive::MainHeader& main, std::string* error)
{
    file.reset(std::fopen(path.c_str(), "rb"));
    struct stat st {};
    if (!file || ::fstat(fileno(file.get()), &st) != 0) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    size = long(st.st_size);
    uint8_t head[archive::markerSize + archive::mainHeaderSize];
    if (std::fread(head, 1, sizeof head, file.get()) != sizeof head ||
        (std::memcmp(head, archive::standardMarker, archive::markerSize) &&
         std::memcmp(head, archive::alternativeMarker, archive::markerSize))) {
        *error = path + " is not an archive of this format";
        return false;
    }
    main = archive::decodeMainHeader(head + archive::markerSize);
    return true;
}

// False when the main header is damaged: its size then cannot say where the blocks begin.
bool readMainHeader(Volume& v, const archive::MainHeader& main, ArchiveListing& listing, int volume)
{
    const long start = archive::markerSize;
    const long end = start + main.headerSize;
    if (main.headerSize < archive::mainHeaderSize || end > v.size ||
        !v.crcMatches(start, crcCoverage(archive::mainBlock, main.flags, main.headerSize, 0, 0), main.headerCrc)) {
        listing.damaged.push_back({start, archive::mainBlock, -1, volume, false});
        return false;
    }
    if (volume == 0 && (main.flags & mainComment) && main.headerSize > archive::mainHeaderSize &&
        main.headerSize <= largestHeader) {
        listing.commentBlock.resize(main.headerSize - archive::mainHeaderSize);
        listing.commentBlock.resize(
            v.read(start + archive::mainHeaderSize, listing.commentBlock.data(), listing.commentBlock.size()));
    }
    return true;
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

std::string nextVolumeName(const std::string& path, bool newNaming)
{
    if (newNaming) {
        size_t dot = path.rfind('.');
        size_t digitsEnd = dot == std::string::npos ? path.size() : dot;
        size_t digits = digitsEnd;
        while (digits > 0 && path[digits - 1] >= '0' && path[digits - 1] <= '9')
            --digits;
        if (digits == digitsEnd)
            return path.substr(0, digitsEnd) + "1" + path.substr(digitsEnd);
        std::string number = path.substr(digits, digitsEnd - digits);
        for (size_t i = number.size(); i-- > 0;) {
            if (number[i] != '9') {
                ++number[i];
                return path.substr(0, digits) + number + path.substr(digitsEnd);
            }
            number[i] = '0';
        }
        return path.substr(0, digits) + "1" + number + path.substr(digitsEnd);
    }
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || path.size() - dot != 4)
        return path + ".r00";
    std::string ext = path.substr(dot + 1);
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(ext[1]) || !digit(ext[2]))
        return path.substr(0, dot) + ".r00";
    int n = (ext[1] - '0') * 10 + (ext[2] - '0') + 1;
    char letter = ext[0];
    if (n == 100) {
        n = 0;
        ++letter;
    }
    char next[8];
    std::snprintf(next, sizeof next, ".%c%02d", letter, n);
    return path.substr(0, dot) + next;
}

bool listArchive(const std::string& path, ArchiveListing& listing, std::string* error)
{
    listing = ArchiveListing{};
    error->clear();
    std::string current = path;
    for (int volume = 0;; ++volume) {
        File file;
        long size = 0;
        archive::MainHeader main{};
        if (!openVolume(current, file, size, main, error)) {
            if (volume == 0)
                return false;
            // A later volume that is no archive breaks the set like a missing one.
            listing.missingVolume = current;
            error->clear();
            break;
        }
        Volume v(file.get(), size);
        listing.volumes.push_back(current);
        if (volume == 0) {
            listing.solid = main.flags & archive::mainSolid;
            listing.mainFlags = main.flags;
            listing.mainEnd = archive::markerSize + main.headerSize;
        }
        long first = archive::markerSize + std::max<long>(main.headerSize, archive::mainHeaderSize);
        if (!readMainHeader(v, main, listing, volume))
            first = findSoundBlock(v, archive::markerSize + archive::mainHeaderSize);
        walkVolume(v, volume, first, listing);
        const bool continues = !listing.entries.empty() && (listing.entries.back().flags & intoNext) &&
                               listing.entries.back().gap == EntryGap::none;
        if (!(main.flags & mainVolume))
            break;
        std::string next = nextVolumeName(current, main.flags & mainNewNaming);
        if (!exists(next)) {
            if (continues)
                listing.missingVolume = next;
            break;
        }
        current = next;
    }
    if (!listing.missingVolume.empty())
        for (ListedEntry& e : listing.entries)
            if ((e.flags & intoNext) && e.gap == EntryGap::none)
                e.gap = EntryGap::intoMissing;
    return true;
}
