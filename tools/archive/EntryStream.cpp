// Drives the show's own unpack decoder, cipher and CRC over the listed entries, the
// decoder's state carried from entry to entry as solid entries need it.
#include "tools/archive/EntryStream.h"

#include "data/ArchiveFormat.h"
#include "data/Crc32.h"
#include "data/EntryCipher.h"
#include "data/UnpackDecoder.h"

#include <cstdio>
#include <memory>
#include <new>

namespace {

// Unpacks listed entries in order with a single decoder and hands the results to a visitor. For
// each entry it takes, visitEntries calls readEntry, which checks the header values, seeks to the
// data and either copies stored bytes or runs the decoder; both pull packed bytes through an
// EntryInput, which deciphers them if needed. An entry that fails is passed on with ok = false and
// the walk continues. Only a failure to open the file or set up the decoder makes visitEntries
// return false.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

class EntryInput : public PackedInput {
public:
    EntryInput(std::FILE* file, const ListedEntry& entry, const char* passphrase) : file(file), left(entry.packedSize)
    {
        // Nothing is refused here: an encrypted entry read without a passphrase passes through as
        // stored, and the checks in readEntry judge the result.
        enciphered = passphrase && *passphrase && (entry.flags & archive::fileEncrypted) &&
                     entry.version >= archive::cipherVersion;
        if (enciphered)
            cipher.setKey(passphrase);
    }
    ~EntryInput() { cipher.wipe(); }

    // Whole cipher blocks are deciphered, as the decoder leaves room after count.
    int readPacked(uint8_t* destination, int count) override
    {
        if (count <= 0 || left == 0)
            return 0;
        // Stops at the end of this entry's packed data, since the bytes after it belong to the
        // next block.
        if (uint32_t(count) > left)
            count = int(left);
        int n = int(std::fread(destination, 1, size_t(count), file));
        left -= uint32_t(n);
        if (enciphered)
            for (int offset = 0; offset < n; offset += EntryCipher::blockSize)
                cipher.decryptBlock(destination + offset);
        return n;
    }

private:
    std::FILE* file;
    uint32_t left; // packed bytes not yet read
    bool enciphered = false;
    EntryCipher cipher;
};

bool readStored(EntryInput& input, const ListedEntry& e, std::vector<uint8_t>& bytes)
{
    // The extra block is the spare room that readPacked needs for deciphering.
    std::vector<uint8_t> packed(size_t(e.packedSize) + EntryCipher::blockSize);
    int n = input.readPacked(packed.data(), int(e.packedSize));
    // More bytes than the entry holds are fine, as with padding to whole cipher blocks; the
    // surplus is cut off below.
    if (n < 0 || uint32_t(n) < e.unpackedSize)
        return false;
    bytes.assign(packed.begin(), packed.begin() + e.unpackedSize);
    return true;
}

bool readEntry(std::FILE* file, long fileSize, UnpackDecoder& decoder, const ListedEntry& e, const char* passphrase,
               std::vector<uint8_t>& bytes)
{
    if (e.version < archive::firstVersion || e.version > archive::lastVersion)
        return false;
    // Sizes come from the archive: packed data must lie inside the file, and an
    // entry must fit the reader's limit, before anything is allocated for it.
    if (e.dataOffset + long(e.packedSize) > fileSize || e.unpackedSize > 0x7FFFFFFFu)
        return false;
    if (e.method == archive::methodStored && e.packedSize < e.unpackedSize)
        return false;
    if (std::fseek(file, e.dataOffset, SEEK_SET) != 0)
        return false;
    EntryInput input(file, e, passphrase);
    if (e.method == archive::methodStored)
        return readStored(input, e, bytes) && crc32(bytes.data(), bytes.size()) == e.crc;
    bytes.assign(e.unpackedSize, 0);
    UnpackOutput out{bytes.data(), 0};
    UnpackEntry entry{(e.flags & archive::fileSolid) != 0, e.unpackedSize, &out};
    return decoder.unpack(input, entry) && out.count == e.unpackedSize && crc32(bytes.data(), bytes.size()) == e.crc;
}

} // namespace

bool visitEntries(const std::string& path, const ArchiveListing& listing, const char* passphrase,
                  const EntryFilter& wanted, const EntryVisitor& visit, std::string* error)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    auto decoder = std::make_unique<UnpackDecoder>();
    if (!file || !decoder->valid()) {
        *error = file ? "out of memory" : "cannot open " + path;
        return false;
    }
    std::fseek(file.get(), 0, SEEK_END);
    long fileSize = std::ftell(file.get());
    for (const ListedEntry& e : listing.entries) {
        bool needed = wanted(e);
        if (!needed && !listing.solid)
            continue;
        // The buffer lasts for one turn of the loop, so a visitor that keeps the bytes must copy
        // them.
        std::vector<uint8_t> bytes;
        bool ok = false;
        try {
            // Sizes come from the archive, so running out of memory over one entry fails that
            // entry and not the whole pass.
            ok = readEntry(file.get(), fileSize, *decoder, e, passphrase, bytes);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (needed)
            visit(e, bytes, ok);
    }
    return true;
}
