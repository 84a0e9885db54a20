// The hand assembly of archives and packed streams for the reader's tests.
#include "ArchiveKit.h"

#include "data/Crc32.h"
#include "data/EntryCipher.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace kit {

// Appends the low n bits of value, highest first; bits of value above n are dropped. For example
// put(5, 3) on an empty writer leaves the single byte 0xA0.
void BitWriter::put(uint32_t value, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        // A new byte starts as zero and only one bits are ORed in, so the unused tail of the last
        // byte is already the zero padding.
        if (count % 8 == 0)
            data.push_back(0);
        if ((value >> i) & 1)
            data.back() |= uint8_t(0x80 >> (count % 8));
        ++count;
    }
}

Bytes BitWriter::bytes() const { return data; }

// Codes are handed out in rising order within a length and doubled on passing to the next length.
// Lengths {2, 1, 2} give symbol 1 the code 0, then symbols 0 and 2 the codes 10 and 11. A length
// of 0 means no code, and lengths above 15 are never assigned one.
Code Code::canonical(const std::vector<uint8_t>& lengths)
{
    Code c{lengths, std::vector<uint32_t>(lengths.size(), 0)};
    uint32_t code = 0;
    for (int b = 1; b < 16; ++b) {
        for (size_t s = 0; s < lengths.size(); ++s)
            if (lengths[s] == b)
                c.codes[s] = code++;
        code <<= 1;
    }
    return c;
}

void Code::write(BitWriter& out, int symbol) const
{
    if (symbol < 0 || size_t(symbol) >= lengths.size() || lengths[size_t(symbol)] == 0)
        throw std::logic_error("symbol without a code: " + std::to_string(symbol));
    out.put(codes[size_t(symbol)], lengths[size_t(symbol)]);
}

void StreamWriter::tableHeader(bool audio, bool keepOld)
{
    bits.put(audio ? 1 : 0, 1);
    bits.put(keepOld ? 1 : 0, 1);
    // With zeros as the base, the differences that codeLengths writes are the lengths themselves.
    if (!keepOld)
        std::fill(oldLengths.begin(), oldLengths.end(), 0);
}

void StreamWriter::codeLengths(const std::vector<uint8_t>& lengths)
{
    // The 19 symbols of this helper code all get 5 bits, which leaves some of the 32 codes unused
    // but needs no counting. Only symbols 0 to 15 are written afterwards.
    std::vector<uint8_t> bdLengths(19, 5);
    for (uint8_t l : bdLengths)
        bits.put(l, 4);
    bd = Code::canonical(bdLengths);
    // Differences wrap modulo 16: going from length 9 to 7 is sent as 14.
    for (size_t i = 0; i < lengths.size(); ++i)
        bd.write(bits, (lengths[i] - oldLengths[i]) & 15);
    // The rest is cleared first, so that after a short set such as 374 lengths nothing of a longer
    // earlier set remains in the base for the next one.
    std::fill(oldLengths.begin(), oldLengths.end(), 0);
    std::copy(lengths.begin(), lengths.end(), oldLengths.begin());
}

// One list of lengths serves three codes in a fixed order: 298 for literals and controls, 48 for
// distance slots, 28 for repeat slots, 374 together.
void StreamWriter::lzTables(const std::vector<uint8_t>& lengths, bool keepOld)
{
    tableHeader(false, keepOld);
    codeLengths(lengths);
    ld = Code::canonical({lengths.begin(), lengths.begin() + 298});
    dd = Code::canonical({lengths.begin() + 298, lengths.begin() + 346});
    rd = Code::canonical({lengths.begin() + 346, lengths.begin() + 374});
}

// Takes 1 to 4 channels, since the count less one must fit in two bits. Each channel brings 257
// lengths, so four channels fill the 1028 places of oldLengths exactly.
void StreamWriter::audioTables(int channels, const std::vector<uint8_t>& lengths, bool keepOld)
{
    tableHeader(true, keepOld);
    bits.put(uint32_t(channels - 1), 2);
    codeLengths(lengths);
    for (int ch = 0; ch < channels; ++ch)
        md[ch] = Code::canonical({lengths.begin() + 257 * ch, lengths.begin() + 257 * (ch + 1)});
}

namespace {
constexpr uint32_t lbase[28] = {0,  1,  2,  3,  4,  5,  6,   7,   8,   10,  12,  14,  16, 20,
                                24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
uint32_t lbits(int i) { return i < 8 ? 0 : uint32_t(i / 4 - 1); }
uint32_t dbits(int i) { return i < 4 ? 0 : uint32_t(std::min(16, i / 2 - 1)); }
// A slot starts where the ranges of all slots before it end: slots 0 to 3 hold one value each,
// slots 4 and 5 two each, so dbase(6) is 8.
uint32_t dbase(int i)
{
    uint32_t b = 0;
    for (int k = 0; k < i; ++k)
        b += 1u << dbits(k);
    return b;
}
} // namespace

void StreamWriter::match(uint32_t length, uint32_t distance)
{
    // Far matches are stored one shorter from 0x2000 and two shorter from 0x40000, and the
    // shortest length is 3. The subtraction is unsigned, so a match shorter than its distance
    // allows would wrap to a huge value.
    uint32_t encoded = length - (distance >= 0x40000) - (distance >= 0x2000) - 3;
    int i = 27;
    while (lbase[i] > encoded)
        --i;
    int d = 47;
    while (dbase(d) > distance - 1)
        --d;
    // Length 10 at distance 100 encodes as 7, which is symbol 277 without extra bits. The distance
    // less one, 99, falls in slot 13, which starts at 96, so 3 follows in 5 bits.
    symbol(270 + i);
    extra(encoded - lbase[i], int(lbits(i)));
    dd.write(bits, d);
    extra(distance - 1 - dbase(d), int(dbits(d)));
}

std::vector<uint8_t> flatLzLengths()
{
    std::vector<uint8_t> l(374);
    // The first code keeps within its space: 256 literals of 9 bits take half of it and 42
    // controls of 7 bits take 42/128.
    for (int i = 0; i < 374; ++i)
        l[size_t(i)] = i < 256 ? 9 : i < 298 ? 7 : i < 346 ? 6 : 5;
    return l;
}

Entry stored(const std::string& name, const Bytes& content)
{
    Entry e;
    e.name = name;
    e.packed = content;
    e.unpackedSize = uint32_t(content.size());
    e.crc = crc32(content.data(), content.size());
    return e;
}

Entry compressed(const std::string& name, const Bytes& packed, const Bytes& content, uint16_t flags)
{
    // Starting from stored() makes the size and CRC describe the unpacked content; only the packed
    // bytes are replaced.
    Entry e = stored(name, content);
    e.packed = packed;
    e.method = 0x33;
    e.flags = flags;
    return e;
}

Bytes encipher(const Bytes& plain, const std::string& passphrase)
{
    Bytes out = plain;
    // Rounds up to a multiple of 16: 17 bytes become 32, while 16 and 0 stay as they are.
    out.resize((out.size() + 15) / 16 * 16, 0);
    EntryCipher cipher;
    cipher.setKey(passphrase.c_str());
    for (size_t i = 0; i < out.size(); i += 16)
        cipher.encryptBlock(out.data() + i);
    return out;
}

namespace {
void put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// The CRC skips its own two bytes at start, so it must be set after every other header field is in
// place.
void setHeaderCrc(Bytes& b, size_t start, size_t end)
{
    uint32_t crc = crc32(b.data() + start + 2, end - start - 2);
    b[start] = uint8_t(crc);
    b[start + 1] = uint8_t(crc >> 8);
}
} // namespace

Bytes fileBlock(const Entry& e)
{
    Bytes b;
    put16(b, 0);
    b.push_back(0x74);
    put16(b, e.flags | 0x8000);
    // The fixed fields, from the CRC to the attributes, take 32 bytes.
    put16(b, uint32_t(32 + e.name.size() + e.headerExtra.size()));
    put32(b, uint32_t(e.packed.size()));
    put32(b, e.unpackedSize);
    b.push_back(e.hostOs);
    put32(b, e.crc);
    put32(b, e.fileTime);
    b.push_back(e.version);
    b.push_back(e.method);
    put16(b, uint32_t(e.name.size()));
    put32(b, e.attributes);
    b.insert(b.end(), e.name.begin(), e.name.end());
    b.insert(b.end(), e.headerExtra.begin(), e.headerExtra.end());
    // Done before the packed data is appended, while the end of b is still the end of the header.
    setHeaderCrc(b, 0, b.size());
    b.insert(b.end(), e.packed.begin(), e.packed.end());
    return b;
}

Bytes otherBlock(uint8_t type, const Bytes& body, bool dataFollows)
{
    Bytes b;
    put16(b, 0);
    b.push_back(type);
    put16(b, dataFollows ? 0x8000 : 0);
    // With data following, the header is the 7 common bytes and a 4-byte data size, and the body
    // lies outside it. Otherwise the body counts as part of the header.
    put16(b, dataFollows ? 11 : uint32_t(7 + body.size()));
    if (dataFollows)
        put32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    setHeaderCrc(b, 0, dataFollows && type != 0x77 ? 11 : b.size()); // an old sub-block's CRC covers its data
    return b;
}

Bytes archive(const std::vector<Bytes>& blocks, const ArchiveOptions& o)
{
    Bytes b = o.alternativeMarker ? text("VorliX!") : Bytes{0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
    put16(b, 0);
    b.push_back(0x73);
    put16(b, o.mainFlags);
    put16(b, uint32_t(13 + o.mainExtra.size()));
    put16(b, 0);
    put32(b, 0);
    b.insert(b.end(), o.mainExtra.begin(), o.mainExtra.end());
    // Both markers are 7 bytes long, so the main header starts at offset 7 either way.
    setHeaderCrc(b, 7, b.size());
    for (const Bytes& block : blocks)
        b.insert(b.end(), block.begin(), block.end());
    return b;
}

uint32_t dosTime(int year, int month, int day, int hour, int minute, int second)
{
    // Seconds are kept in steps of two, so 59 becomes 58. Midnight on 1 January 1980 gives
    // 0x00210000.
    return uint32_t(year - 1980) << 25 | uint32_t(month) << 21 | uint32_t(day) << 16 | uint32_t(hour) << 11 |
           uint32_t(minute) << 5 | uint32_t(second / 2);
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string writeTemp(const Bytes& bytes)
{
    // One folder per process, removed when the process ends.
    static const TempDir folder("trox-reader");
    static std::atomic<int> counter{0};
    auto path = folder.path / ("a" + std::to_string(counter++) + ".job");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path.string());
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path.string();
}

Bytes noise(size_t count, uint32_t seed)
{
    Bytes b(count);
    for (auto& x : b) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after very few
        // steps; the lowest one merely alternates.
        x = uint8_t(seed >> 24);
    }
    return b;
}

int VectorInput::readPacked(uint8_t* destination, int count)
{
    // Near the end this gives fewer bytes than asked for, and 0 once everything has been read.
    const int n = int(std::min<size_t>(size_t(count), bytes.size() - pos));
    if (n > 0)
        std::memcpy(destination, bytes.data() + pos, size_t(n));
    pos += size_t(n);
    return n;
}

} // namespace kit
