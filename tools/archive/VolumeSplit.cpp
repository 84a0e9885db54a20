// Cutting an archive into volumes: every volume starts with the marker and the main
// header marked as a volume, and an entry that does not fit the rest of a volume
// goes on in the next under a copy of its header, each part's header saying which
// way it continues and holding its own packed size.
#include "tools/archive/VolumeSplit.h"

#include "data/ArchiveFormat.h"
#include "data/Crc32.h"
#include "output/StagedOutput.h"
#include "tools/archive/ArchiveListing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint16_t mainVolume = 0x0001;     // main header: one volume of a set
constexpr uint16_t fromPrevious = 0x0001;   // file header: continues from the previous volume
constexpr uint16_t intoNext = 0x0002;       // file header: continues in the next volume
constexpr uint16_t largeSizes = 0x0100;     // file header: high halves of the sizes follow
constexpr size_t chunk = 256 * 1024;        // bytes copied at a time

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void put32(uint8_t* p, uint32_t v) { put16(p, v & 0xFFFF); put16(p + 2, v >> 16); }

// The header CRC covers everything after the CRC field itself.
void seal(std::vector<uint8_t>& header)
{
    put16(header.data(), crc32(header.data() + 2, header.size() - 2) & 0xFFFF);
}

class Splitter {
public:
    Splitter(std::FILE* in, const std::string& first, uint64_t size) : in(in), name(first), size(size) {}

    bool run(std::string* error)
    {
        std::vector<uint8_t> marker(archive::markerSize);
        std::vector<uint8_t> base(archive::minBlockSize);
        if (!read(marker) || !read(base) || base[2] != archive::mainBlock)
            return fail("the archive to cut is not one this tool wrote", error);
        head = base;
        head.resize(std::max<size_t>(u16(&base[5]), archive::minBlockSize));
        if (!readRest(head, base.size()))
            return fail("the archive to cut ends inside its main header", error);
        put16(&head[3], u16(&head[3]) | mainVolume);
        seal(head);
        head.insert(head.begin(), marker.begin(), marker.end());
        while (std::fread(base.data(), 1, base.size(), in) == base.size()) {
            std::vector<uint8_t> header = base;
            header.resize(std::max<size_t>(u16(&base[5]), archive::minBlockSize));
            if (!readRest(header, base.size()))
                return fail("the archive to cut ends inside a header", error);
            const bool file = header[2] == archive::fileBlock && header.size() >= archive::fileHeaderSize;
            if (!(file ? putFile(header, error) : putOther(header, error)))
                return false;
        }
        return finish(error);
    }

private:
    bool read(std::vector<uint8_t>& bytes) { return std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size(); }
    bool readRest(std::vector<uint8_t>& bytes, size_t from)
    {
        return std::fread(bytes.data() + from, 1, bytes.size() - from, in) == bytes.size() - from;
    }

    bool fail(const std::string& why, std::string* error)
    {
        *error = why;
        return false;
    }

    uint64_t room() const { return size - used; }

    bool startVolume(std::string* error)
    {
        if (!volumes.empty())
            name = nextVolumeName(name, false);
        volumes.push_back(std::make_unique<output::StagedFile>());
        paths.push_back(name);
        used = 0;
        if (!volumes.back()->open(name, output::Existing::keep, error))
            return false;
        return write(head.data(), head.size(), error);
    }

    bool write(const uint8_t* bytes, size_t n, std::string* error)
    {
        used += n;
        return volumes.back()->write(bytes, n, error);
    }

    // Copies n bytes of data from the archive to the volume, with their CRC.
    bool copy(uint64_t n, uint32_t* crc, std::string* error)
    {
        std::vector<uint8_t> buffer(size_t(std::min<uint64_t>(n, chunk)));
        for (uint64_t left = n; left > 0;) {
            const size_t step = size_t(std::min<uint64_t>(left, buffer.size()));
            if (std::fread(buffer.data(), 1, step, in) != step)
                return fail("the archive to cut ends inside an entry's data", error);
            *crc = crc32Update(*crc, buffer.data(), step);
            if (!write(buffer.data(), step, error))
                return false;
            left -= step;
        }
        return true;
    }

    // A block other than a file's goes whole into one volume.
    bool putOther(std::vector<uint8_t>& header, std::string* error)
    {
        const uint64_t data = (u16(&header[3]) & archive::dataFollows) && header.size() >= 11 ? u32(&header[7]) : 0;
        if (volumes.empty() || header.size() + data > room()) {
            if (head.size() + header.size() + data > size)
                return fail("a block of " + std::to_string(header.size() + data) + " bytes does not fit one volume", error);
            if (!startVolume(error))
                return false;
        }
        uint32_t crc = crc32Start;
        return write(header.data(), header.size(), error) && copy(data, &crc, error);
    }

    // A file's data in as many parts as it takes; a part that goes on carries the
    // CRC of its own packed bytes, the last the whole entry's.
    bool putFile(const std::vector<uint8_t>& original, std::string* error)
    {
        const uint16_t flags = u16(&original[3]);
        const bool large = (flags & largeSizes) && original.size() >= archive::fileHeaderSize + 8;
        uint64_t left = u32(&original[7]) | (large ? uint64_t(u32(&original[archive::fileHeaderSize])) << 32 : 0);
        bool first = true;
        do {
            if (volumes.empty() || room() < original.size() + (left > 0 ? 1 : 0)) {
                if (head.size() + original.size() + 1 > size)
                    return fail("a volume must hold at least " + std::to_string(head.size() + original.size() + 1) +
                                    " bytes for this archive's entries",
                                error);
                if (!startVolume(error))
                    return false;
            }
            const uint64_t part = std::min<uint64_t>(left, room() - original.size());
            const bool more = part < left;
            std::vector<uint8_t> header = original;
            put16(&header[3], (flags & ~(fromPrevious | intoNext)) | (first ? 0 : fromPrevious) | (more ? intoNext : 0));
            put32(&header[7], uint32_t(part));
            if (large)
                put32(&header[archive::fileHeaderSize], uint32_t(part >> 32));
            seal(header);
            const uint64_t at = used;
            uint32_t crc = crc32Start;
            if (!write(header.data(), header.size(), error) || !copy(part, &crc, error))
                return false;
            if (more) {
                put32(&header[16], crc32Finish(crc));
                seal(header);
                if (::pwrite(volumes.back()->fd(), header.data(), header.size(), off_t(at)) != ssize_t(header.size()))
                    return fail("cannot write " + name + ": " + std::strerror(errno), error);
            }
            left -= part;
            first = false;
        } while (left > 0);
        return true;
    }

    bool finish(std::string* error)
    {
        if (volumes.empty() && !startVolume(error))
            return false;
        for (size_t i = 0; i < volumes.size(); ++i) {
            if (!volumes[i]->commit(error)) {
                // Those already in place go too: a set with a gap is no set.
                for (size_t j = 0; j < i; ++j)
                    ::unlink(paths[j].c_str());
                return false;
            }
        }
        return true;
    }

    std::FILE* in;
    std::string name;
    uint64_t size;
    uint64_t used = 0;
    std::vector<uint8_t> head; // the marker and the main header of every volume
    std::vector<std::unique_ptr<output::StagedFile>> volumes;
    std::vector<std::string> paths; // of the volumes, in order
};

} // namespace

bool splitIntoVolumes(const std::string& whole, const std::string& firstVolume, uint64_t volumeSize,
                      std::string* error)
{
    std::FILE* in = std::fopen(whole.c_str(), "rb");
    if (!in) {
        *error = "cannot read " + whole + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = Splitter(in, firstVolume, volumeSize).run(error);
    std::fclose(in);
    return ok;
}
