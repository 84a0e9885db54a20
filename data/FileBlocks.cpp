// The bytes of the writer's blocks, little-endian, each sealed by its header CRC.
#include "data/FileBlocks.h"

#include "data/ArchiveFormat.h"
#include "data/ArchiveReader.h"
#include "data/Crc32.h"
#include "data/StoredName.h"

namespace {

// Builds the archive's main header and file headers as byte vectors, and tells whether an entry
// fits the format. Both builders append fields in their stored order behind a zero 16-bit
// placeholder, which sealHeader fills last because the CRC covers all the bytes after it. A file
// header draws its sizes, CRC and method from BlockFields, and its name, host, time and attributes
// from the ArchiveInput. The builders narrow sizes without testing them, so checkInput belongs
// before them.
constexpr uint8_t unpackVersion = 20;

void putU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

// The header CRC covers everything after the CRC field itself.
void sealHeader(std::vector<uint8_t>& header)
{
    // Only the low 16 bits of the CRC-32 are kept. A byte changed after this point makes the
    // stored value wrong.
    uint32_t crc = crc32(header.data() + 2, header.size() - 2) & 0xFFFF;
    header[0] = uint8_t(crc);
    header[1] = uint8_t(crc >> 8);
}

} // namespace

std::vector<uint8_t> mainHeaderBlock(bool solid)
{
    std::vector<uint8_t> h;
    putU16(h, 0);
    h.push_back(archive::mainBlock);
    putU16(h, solid ? archive::mainSolid : 0);
    putU16(h, archive::mainHeaderSize);
    putU16(h, 0);
    putU32(h, 0);
    sealHeader(h);
    return h;
}

std::vector<uint8_t> fileHeaderBlock(const ArchiveInput& entry, const BlockFields& packed)
{
    bool twoPart = false;
    const std::string stored = storedNameOf(entry.name, &twoPart);
    uint16_t flags = packed.flags;
    if (twoPart)
        flags |= archive::fileTwoPartName;
    if (isDirectoryInput(entry))
        flags |= archive::fileDictionaryBits;
    std::vector<uint8_t> h;
    putU16(h, 0);
    h.push_back(archive::fileBlock);
    putU16(h, flags);
    // The header size counts the name as stored, so it has to come from the same string whose
    // length and bytes are written below.
    putU16(h, uint32_t(archive::fileHeaderSize + stored.size()));
    putU32(h, uint32_t(packed.packedSize));
    putU32(h, uint32_t(packed.size));
    h.push_back(entry.hostOs);
    putU32(h, packed.crc);
    putU32(h, entry.dosTime);
    h.push_back(unpackVersion);
    h.push_back(packed.method);
    putU16(h, uint32_t(stored.size()));
    putU32(h, entry.attributes);
    h.insert(h.end(), stored.begin(), stored.end());
    sealHeader(h);
    return h;
}

bool checkInput(const ArchiveInput& entry, std::string* error)
{
    bool twoPart = false;
    const size_t stored = storedNameOf(entry.name, &twoPart).size();
    if (entry.name.empty()) {
        *error = "an entry needs a name";
        return false;
    }
    // The limit applies to the stored form, which for a two-part name is longer than entry.name.
    if (stored > size_t(maxArchiveName)) {
        *error = "entry name too long: '" + entry.name + "' takes " + std::to_string(stored) +
                 " bytes in the archive, where " + std::to_string(maxArchiveName) + " is the most" +
                 (twoPart ? " (a name with characters beyond ASCII is stored twice, as text and as 16-bit "
                            "characters: about 2.25 bytes a character)"
                          : "");
        return false;
    }
    if (inputSize(entry) > largestEntry) {
        *error = "entry too large for the format (2 GiB at most): " + entry.name;
        return false;
    }
    return true;
}

uint64_t inputSize(const ArchiveInput& entry)
{
    // An empty source means the bytes are held in data; otherwise sourceSize is taken as given.
    return entry.source.empty() ? entry.data.size() : entry.sourceSize;
}

bool isDirectoryInput(const ArchiveInput& entry)
{
    // The host decides how attributes are read. For Unix they are a mode whose type bits are
    // masked out: 0040755 gives 0040000, a directory, while 0100644 gives 0100000, a regular file.
    if (entry.hostOs == archive::hostUnix)
        return (entry.attributes & 0170000) == 0040000;
    return entry.attributes & 0x10;
}
