// Archive assembly: marker, main header, then per entry a file block with its
// packed data, compressed, stored and enciphered as the options ask.
#include "data/ArchiveWriter.h"

#include "data/ArchiveFormat.h"
#include "data/ArchiveReader.h"
#include "data/Crc32.h"
#include "data/EntryCipher.h"
#include "data/EntryEncoder.h"

#include <cstdio>
#include <memory>

namespace {

constexpr uint8_t methodCompressed = 0x33;
constexpr uint8_t hostMsDos = 0;
constexpr uint16_t dictionary1M = 0x0080; // file flags: the window is 1 MiB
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
    uint32_t crc = crc32(header.data() + 2, header.size() - 2) & 0xFFFF;
    header[0] = uint8_t(crc);
    header[1] = uint8_t(crc >> 8);
}

std::vector<uint8_t> mainHeader(bool solid)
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

struct PackedEntry {
    std::vector<uint8_t> data;
    uint16_t flags = archive::dataFollows | dictionary1M;
    uint8_t method = archive::methodStored;
};

std::vector<uint8_t> fileHeader(const ArchiveInput& entry, const std::string& storedName, const PackedEntry& packed)
{
    std::vector<uint8_t> h;
    putU16(h, 0);
    h.push_back(archive::fileBlock);
    putU16(h, packed.flags);
    putU16(h, uint32_t(archive::fileHeaderSize + storedName.size()));
    putU32(h, uint32_t(packed.data.size()));
    putU32(h, uint32_t(entry.data.size()));
    h.push_back(hostMsDos);
    putU32(h, crc32(entry.data.data(), entry.data.size()));
    putU32(h, entry.dosTime);
    h.push_back(unpackVersion);
    h.push_back(packed.method);
    putU16(h, uint32_t(storedName.size()));
    putU32(h, entry.attributes);
    h.insert(h.end(), storedName.begin(), storedName.end());
    sealHeader(h);
    return h;
}

// Names are stored with the format's backslash between directories.
std::string storedNameOf(const std::string& name)
{
    std::string s = name;
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

bool checkInput(const ArchiveInput& entry, std::string* error)
{
    if (entry.name.empty() || entry.name.size() > size_t(maxArchiveName)) {
        *error = "entry name must have 1 to " + std::to_string(maxArchiveName) + " characters: '" + entry.name + "'";
        return false;
    }
    if (entry.data.size() > 0x7FFFFFFFu) {
        *error = "entry too large for the format (2 GiB at most): " + entry.name;
        return false;
    }
    return true;
}

void encipher(std::vector<uint8_t>& data, const std::string& passphrase)
{
    data.resize((data.size() + EntryCipher::blockSize - 1) / EntryCipher::blockSize * EntryCipher::blockSize, 0);
    auto cipher = std::make_unique<EntryCipher>();
    cipher->setKey(passphrase.c_str());
    for (size_t i = 0; i < data.size(); i += EntryCipher::blockSize)
        cipher->encryptBlock(data.data() + i);
    cipher->wipe();
}

struct Progress {
    void (*report)(double);
    size_t done;  // bytes of earlier entries
    size_t total; // bytes of all entries
};

void reportProgress(void* context, size_t entryDone)
{
    auto* p = static_cast<Progress*>(context);
    if (p->report && p->total)
        p->report(double(p->done + entryDone) / double(p->total));
}

PackedEntry packEntry(const ArchiveInput& entry, const ArchiveOptions& options, EntryEncoder& encoder,
                      bool& encoderUsed, Progress& progress)
{
    PackedEntry packed;
    // Empty entries are stored: they need no tables and leave a solid state alone.
    if (!options.store && !entry.data.empty()) {
        bool continuing = options.solid && encoderUsed;
        std::vector<uint8_t> bytes =
            encoder.encode(entry.data.data(), entry.data.size(), continuing, reportProgress, &progress);
        // A solid archive compresses every entry, as the next one may refer to it.
        if (options.solid || bytes.size() < entry.data.size()) {
            packed.data = std::move(bytes);
            packed.method = methodCompressed;
            if (continuing)
                packed.flags |= archive::fileSolid;
            encoderUsed = true;
        }
    }
    if (packed.method == archive::methodStored)
        packed.data = entry.data;
    if (!options.passphrase.empty()) {
        encipher(packed.data, options.passphrase);
        packed.flags |= archive::fileEncrypted;
    }
    return packed;
}

// In a solid archive the empty entries go last: some extractors lose their place
// in the compressed stream when an empty entry interrupts it.
std::vector<size_t> writingOrder(const std::vector<ArchiveInput>& entries, const ArchiveOptions& options)
{
    std::vector<size_t> order;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < entries.size(); ++i)
            if (!options.solid ? pass == 0 : entries[i].data.empty() == (pass == 1))
                order.push_back(i);
    return order;
}

bool writeAll(std::FILE* file, const std::vector<uint8_t>& bytes)
{
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

} // namespace

bool writeArchive(const std::string& path, const std::vector<ArchiveInput>& entries, const ArchiveOptions& options,
                  std::string* error, void (*progress)(double))
{
    std::string ignored;
    if (!error)
        error = &ignored;
    if (options.multimedia < -1 || options.multimedia > 4) {
        *error = "multimedia channels must be 1 to 4 (or automatic, or off)";
        return false;
    }
    if (options.passphrase.size() > size_t(maxArchivePassphrase)) {
        *error = "passphrase longer than " + std::to_string(maxArchivePassphrase) + " characters";
        return false;
    }
    Progress state{progress, 0, 0};
    for (const ArchiveInput& e : entries) {
        if (!checkInput(e, error))
            return false;
        state.total += e.data.size();
    }
    std::string temporary = path + ".partial";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        *error = "cannot create " + path;
        return false;
    }
    bool ok = writeAll(file, std::vector<uint8_t>(archive::standardMarker, archive::standardMarker + archive::markerSize)) &&
              writeAll(file, mainHeader(options.solid));
    EntryEncoder encoder(options.multimedia);
    bool encoderUsed = false;
    for (size_t i : writingOrder(entries, options)) {
        if (!ok)
            break;
        const ArchiveInput& e = entries[i];
        PackedEntry packed = packEntry(e, options, encoder, encoderUsed, state);
        ok = writeAll(file, fileHeader(e, storedNameOf(e.name), packed)) && writeAll(file, packed.data);
        state.done += e.data.size();
        reportProgress(&state, 0);
    }
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        std::remove(temporary.c_str());
        *error = "cannot write " + path;
    }
    return ok;
}
