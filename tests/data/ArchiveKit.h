// Archives and packed streams assembled by hand, small enough to show each fault.
#pragma once

#include "data/UnpackDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

using Bytes = std::vector<uint8_t>;

// Bits most significant first, as the decoder reads them.
class BitWriter {
public:
    void put(uint32_t value, int bits);
    Bytes bytes() const; // the last byte padded with zero bits
    size_t bitCount() const { return count; }

private:
    Bytes data;
    size_t count = 0;
};

// A canonical prefix code: by length, then by symbol value.
struct Code {
    std::vector<uint8_t> lengths;
    std::vector<uint32_t> codes;
    static Code canonical(const std::vector<uint8_t>& lengths);
    void write(BitWriter& out, int symbol) const;
};

// Writes table sets and symbols of a packed stream.
class StreamWriter {
public:
    static constexpr int lzTableSize = 374;

    BitWriter bits;
    std::vector<uint8_t> oldLengths = std::vector<uint8_t>(1028, 0);
    Code ld, dd, rd, bd;
    Code md[4];

    // A table set sent as differences from oldLengths (keepOld) or from zeros.
    void lzTables(const std::vector<uint8_t>& lengths, bool keepOld = false);
    void audioTables(int channels, const std::vector<uint8_t>& lengths, bool keepOld = false);
    void literal(uint8_t b) { ld.write(bits, b); }
    void symbol(int s) { ld.write(bits, s); }
    void extra(uint32_t value, int n) { bits.put(value, n); }
    // A new match (symbols 270 ... 297) with its length as the decoder will copy it.
    void match(uint32_t length, uint32_t distance);
    Bytes finish() const { return bits.bytes(); }

private:
    void tableHeader(bool audio, bool keepOld);
    void codeLengths(const std::vector<uint8_t>& lengths);
};

// Literals 9 bits, controls 7, distance slots 6, repeat slots 5: room for every symbol.
std::vector<uint8_t> flatLzLengths();

struct Entry {
    std::string name;
    Bytes packed;
    uint32_t unpackedSize = 0;
    uint32_t crc = 0;
    uint16_t flags = 0;
    uint8_t version = 20;
    uint8_t method = 0x30;
    Bytes headerExtra; // bytes after the name inside the header (comments, extra fields)
    uint8_t hostOs = 3;
    uint32_t attributes = 0x20; // DOS bits or a Unix mode, as hostOs says
    uint32_t fileTime = 0;      // DOS date and time
};

Entry stored(const std::string& name, const Bytes& content);
Entry compressed(const std::string& name, const Bytes& packed, const Bytes& content, uint16_t flags = 0);
// Pads to whole cipher blocks and enciphers them as the reader deciphers them.
Bytes encipher(const Bytes& plain, const std::string& passphrase);

// Blocks carry the low 16 bits of their header's CRC-32, as archivers write it.
Bytes fileBlock(const Entry& e);
Bytes otherBlock(uint8_t type, const Bytes& body, bool dataFollows);

struct ArchiveOptions {
    bool alternativeMarker = false;
    uint16_t mainFlags = 0;
    Bytes mainExtra; // bytes inside the main header after its fixed part
};
Bytes archive(const std::vector<Bytes>& blocks, const ArchiveOptions& options = {});

// DOS date and time of a local time.
uint32_t dosTime(int year, int month, int day, int hour, int minute, int second);

Bytes text(const std::string& s);
// A fresh file in the test's own temporary folder.
std::string writeTemp(const Bytes& bytes);

// The decoder's input over bytes in memory, which must outlive it.
class VectorInput final : public PackedInput {
public:
    explicit VectorInput(const Bytes& b) : bytes(b) {}
    int readPacked(uint8_t* destination, int count) override;

private:
    const Bytes& bytes;
    size_t pos = 0;
};
// The bytes an LCG gives, for incompressible history.
Bytes noise(size_t count, uint32_t seed);

} // namespace kit
