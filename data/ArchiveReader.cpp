// The archive walk: marker, main header, file blocks, stored copies and unpacking,
// deciphering and the CRC-32 test of the wanted entry.
#include "data/ArchiveReader.h"

#include "data/ArchiveFormat.h"
#include "data/ArchiveNames.h"
#include "data/Crc32.h"
#include "data/EntryCipher.h"
#include "data/UnpackDecoder.h"
#include "platform/HostFile.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

using namespace archive;

namespace {

constexpr int passphraseBuffer = maxArchivePassphrase + 1;
constexpr int storedChunk = 64 * 1024; // bytes per read of an enciphered stored entry

// One decoder a thread, kept between reads, so its 1 MB window is not mapped and
// faulted in again for every entry read.
UnpackDecoder* threadDecoder()
{
    thread_local std::unique_ptr<UnpackDecoder> kept;
    if (!kept)
        kept.reset(new (std::nothrow) UnpackDecoder);
    return kept.get();
}

class ArchiveSession final : public PackedInput {
public:
    ArchiveSession(const char* entryName, const char* archivePath, const char* passphrase);
    ~ArchiveSession();

    bool extractEntry();
    int readPacked(uint8_t* destination, int count) override;

    uint8_t* output = nullptr; // the wanted entry's bytes, handed over on success
    uint32_t outputCount = 0;  // bytes delivered

private:
    bool checkMarker();
    int readHeader(uint8_t type);
    int nextFileBlock();
    bool extractCurrent();
    bool copyStored();
    bool verifyOutput() const;
    bool sizesFit() const;

    char entryName[maxArchiveName + 1] = {};
    char archivePath[maxArchiveName + 1] = {};
    char passphrase[passphraseBuffer] = {};
    std::FILE* archive = nullptr;
    off_t archiveSize = 0; // bytes
    MainHeader mainHeader{};
    FileHeader fileHeader{};
    char storedName[maxArchiveName + 1] = {};
    int storedNameSize = 0;
    bool storedNameUsable = false; // false for names whose text is too long to hold whole
    uint8_t blockType = 0;
    off_t blockStart = 0;
    off_t nextBlock = 0;
    bool nameMatched = false;
    bool decoded = false; // an entry of this archive went through the decoder
    UnpackDecoder* decoder = nullptr;
    uint32_t packedLeft = 0;
    int encryptionVersion = 0;
    EntryCipher cipher;
};

ArchiveSession::ArchiveSession(const char* entry, const char* path, const char* phrase)
{
    std::memcpy(entryName, entry, std::strlen(entry));
    std::memcpy(archivePath, path, std::strlen(path));
    if (phrase)
        std::memcpy(passphrase, phrase, std::strlen(phrase));
}

ArchiveSession::~ArchiveSession()
{
    explicit_bzero(passphrase, sizeof passphrase);
    cipher.wipe();
    if (archive)
        std::fclose(archive);
    std::free(output);
}

int ArchiveSession::readHeader(uint8_t type)
{
    int wanted = type == mainBlock ? mainHeaderSize : type == fileBlock ? fileHeaderSize : 0;
    if (wanted == 0)
        return 0;
    // A header cut short by the end of the file reads as zeros past its end.
    uint8_t bytes[fileHeaderSize] = {};
    int n = int(std::fread(bytes, 1, size_t(wanted), archive));
    if (type == mainBlock)
        mainHeader = decodeMainHeader(bytes);
    else
        fileHeader = decodeFileHeader(bytes);
    return n;
}

bool ArchiveSession::checkMarker()
{
    uint8_t marker[markerSize];
    if (std::fread(marker, 1, markerSize, archive) != markerSize)
        return false;
    // Anything else is not an archive of this format: rejected at once.
    if (std::memcmp(marker, standardMarker, markerSize) != 0 &&
        std::memcmp(marker, alternativeMarker, markerSize) != 0)
        return false;
    return readHeader(mainBlock) == mainHeaderSize;
}

int ArchiveSession::nextFileBlock()
{
    FileHeader remembered = fileHeader;
    int n = 0;
    for (;;) {
        blockStart = ftello(archive);
        n = readHeader(fileBlock);
        if (n != 0) {
            if (fileHeader.headerSize < minBlockSize)
                return 0;
            nextBlock = blockStart + fileHeader.headerSize;
            if (fileHeader.flags & dataFollows)
                nextBlock += fileHeader.packedSize;
            if (nextBlock <= blockStart)
                return 0;
        }
        if (n == 0 || fileHeader.headerType == fileBlock || fileHeader.headerType == subBlock)
            break;
        if (fseeko(archive, nextBlock, SEEK_SET) != 0)
            return 0;
    }
    blockType = fileHeader.headerType;
    if (n > 0 && blockType == fileBlock) {
        int nameSize = fileHeader.nameSize > maxArchiveName ? maxArchiveName : fileHeader.nameSize;
        storedNameSize = int(std::fread(storedName, 1, size_t(nameSize), archive));
        storedName[storedNameSize] = 0;
        // A name cut short is unusable, unless its text part ended in what was read.
        storedNameUsable = fileHeader.nameSize <= maxArchiveName ||
                           std::memchr(storedName, 0, size_t(storedNameSize)) != nullptr;
        return n + nameSize;
    }
    fileHeader = remembered;
    fseeko(archive, blockStart, SEEK_SET);
    return n;
}

int ArchiveSession::readPacked(uint8_t* destination, int count)
{
    if (count <= 0)
        return 0;
    if (uint32_t(count) > packedLeft)
        count = int(packedLeft);
    if (!archive || count == 0)
        return 0;
    int n = int(std::fread(destination, 1, size_t(count), archive));
    packedLeft -= uint32_t(n);
    if (encryptionVersion >= cipherVersion)
        for (int offset = 0; offset < n; offset += EntryCipher::blockSize)
            cipher.decryptBlock(destination + offset);
    return n;
}

bool ArchiveSession::copyStored()
{
    if (!output)
        return true;
    uint32_t size = fileHeader.unpackedSize;
    if (encryptionVersion < cipherVersion) {
        outputCount = uint32_t(readPacked(output, int(size)));
        return true;
    }
    // Whole cipher blocks go through a buffer of their own, so the padding of the
    // last block never lands outside the output.
    static_assert(storedChunk % EntryCipher::blockSize == 0);
    auto* chunk = static_cast<uint8_t*>(std::malloc(storedChunk + EntryCipher::blockSize));
    if (!chunk)
        return false;
    int n;
    while ((n = readPacked(chunk, storedChunk)) > 0) {
        uint32_t take = uint32_t(n) < size - outputCount ? uint32_t(n) : size - outputCount;
        std::memcpy(output + outputCount, chunk, take);
        outputCount += take;
    }
    explicit_bzero(chunk, storedChunk + EntryCipher::blockSize);
    std::free(chunk);
    return true;
}

bool ArchiveSession::verifyOutput() const
{
    return outputCount == fileHeader.unpackedSize &&
           crc32(output, fileHeader.unpackedSize) == fileHeader.fileCrc;
}

// Checked before the output is allocated, so a damaged header cannot ask for memory
// that the archive could never fill.
bool ArchiveSession::sizesFit() const
{
    off_t dataStart = blockStart + fileHeader.headerSize;
    if (off_t(fileHeader.packedSize) > archiveSize - dataStart)
        return false;
    if (fileHeader.method != methodStored)
        return true;
    uint64_t needed = fileHeader.unpackedSize;
    if (passphrase[0] && (fileHeader.flags & fileEncrypted) && fileHeader.versionNeeded >= cipherVersion)
        needed = (needed + EntryCipher::blockSize - 1) / EntryCipher::blockSize * EntryCipher::blockSize;
    return fileHeader.packedSize >= needed;
}

bool ArchiveSession::extractCurrent()
{
    if (fileHeader.versionNeeded < firstVersion || fileHeader.versionNeeded > lastVersion)
        return false;
    encryptionVersion = 0;
    if (passphrase[0] && (fileHeader.flags & fileEncrypted)) {
        encryptionVersion = fileHeader.versionNeeded;
        cipher.setKey(passphrase);
    }
    packedLeft = fileHeader.packedSize;
    // The packed data follows the whole header, which may hold comments and extra
    // fields after the name.
    if (fseeko(archive, blockStart + fileHeader.headerSize, SEEK_SET) != 0)
        return false;
    bool complete = true;
    if (fileHeader.method == methodStored) {
        complete = copyStored();
    } else {
        UnpackOutput out{output, outputCount};
        // The decoder outlives the call: nothing but this archive's own entries may
        // carry into the one decoded.
        UnpackEntry entry{decoded && (fileHeader.flags & fileSolid) != 0, fileHeader.unpackedSize,
                          output ? &out : nullptr};
        decoded = true;
        complete = decoder->unpack(*this, entry);
        outputCount = out.count;
    }
    return complete && (!output || verifyOutput());
}

bool ArchiveSession::extractEntry()
{
    archive = openHostFile(archivePath, "rb");
    struct stat st;
    if (!archive || fstat(fileno(archive), &st) != 0 || !checkMarker())
        return false;
    archiveSize = st.st_size;
    decoder = threadDecoder();
    if (!decoder || !decoder->valid())
        return false;
    if (fseeko(archive, off_t(mainHeader.headerSize) - mainHeaderSize, SEEK_CUR) != 0)
        return false;
    if (nextFileBlock() <= 0)
        return false;
    for (;;) {
        if (blockType == subBlock)
            return false;
        if (storedNameUsable && namesMatch(entryName, {storedName, size_t(storedNameSize)})) {
            nameMatched = true;
            // The size is handed over as an int.
            if (fileHeader.unpackedSize > uint32_t(INT_MAX) || !sizesFit())
                return false;
            output = static_cast<uint8_t*>(std::malloc(fileHeader.unpackedSize ? fileHeader.unpackedSize : 1));
            outputCount = 0;
            if (!output)
                return false;
        }
        if (((mainHeader.flags & mainSolid) || nameMatched) && !extractCurrent())
            return false;
        if (fseeko(archive, nextBlock, SEEK_SET) != 0)
            return false;
        if (nameMatched)
            return true;
        if (nextFileBlock() <= 0)
            return false;
    }
}

bool fits(const char* text, size_t limit) { return text && strnlen(text, limit + 1) <= limit; }

} // namespace

int readArchiveEntry(uint8_t** data, int* size, const char* entryName, const char* archivePath,
                     const char* passphrase)
{
    *data = nullptr;
    *size = 0;
    if (!fits(entryName, maxArchiveName) || !fits(archivePath, maxArchiveName) ||
        (passphrase && !fits(passphrase, maxArchivePassphrase)))
        return 0;
    ArchiveSession session(entryName, archivePath, passphrase);
    if (!session.extractEntry())
        return 0;
    *data = session.output;
    *size = int(session.outputCount);
    session.output = nullptr;
    return 1;
}
