// Sample data generators; fixed seeds, so every run sees the same bytes.
#include "WriterCorpus.h"

#include <cmath>
#include <string>

namespace corpus {

namespace {

// Generates repeatable test data of several characters: word text, noise, 16-bit sound, grid
// meshes and record-like bytes with repeats. Each random generator seeds its own xorshift state,
// which must never be 0 because it would then stay 0; the "| 1" in the seeding ensures that. Those
// given a byte count write past it in whole units, or fill it exactly, and cut the result to size.
struct Random {
    uint32_t state;
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

} // namespace

// Low byte first, keeping only the low 16 bits, so -1 becomes FF FF.
void put16(std::vector<uint8_t>& out, int value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// Writes the vertex count, the vertices row by row, the triangle count and three indices per
// triangle. A side of 50 gives 2500 vertices and 4802 triangles. Above a side of 182 the triangle
// count no longer fits in 16 bits.
void appendGridMesh(std::vector<uint8_t>& out, int side, const std::function<std::array<int, 3>(int x, int y)>& vertex)
{
    put16(out, side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int coordinate : vertex(x, y))
                put16(out, coordinate);
    put16(out, (side - 1) * (side - 1) * 2);
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            int a = y * side + x;
            // Splits each cell along one diagonal: with side 50 the first cell gives triangles 0,
            // 1, 50 and 1, 51, 50.
            for (int v : {a, a + 1, a + side, a + 1, a + side + 1, a + side})
                put16(out, v);
        }
}

std::vector<uint8_t> text(size_t bytes, uint32_t seed)
{
    static const char* words[] = {"the", "beat", "tunnel", "ring", "light", "of", "and", "mesh", "frame",
                                  "window", "slowly", "turns", "into", "a", "flash", "over", "sound", "music"};
    Random r{seed * 2654435761u | 1};
    std::vector<uint8_t> out;
    while (out.size() < bytes) {
        std::string w = words[r.next() % (sizeof words / sizeof *words)];
        out.insert(out.end(), w.begin(), w.end());
        out.push_back(r.next() % 11 == 0 ? '\n' : ' ');
    }
    out.resize(bytes);
    return out;
}

std::vector<uint8_t> noise(size_t bytes, uint32_t seed)
{
    Random r{seed * 2246822519u | 1};
    std::vector<uint8_t> out(bytes);
    for (uint8_t& b : out)
        b = uint8_t(r.next() >> 24);
    return out;
}

std::vector<uint8_t> audio16(size_t bytes, int channels, uint32_t seed)
{
    Random r{seed * 3266489917u | 1};
    std::vector<uint8_t> out;
    // Whole frames are written, one sample per channel, so channels must be at least 1 or the loop
    // never ends.
    for (size_t i = 0; out.size() < bytes; ++i)
        for (int c = 0; c < channels; ++c) {
            double t = double(i) / 44100.0;
            // The peak stays near 10000, well inside a signed 16-bit sample. The 440 Hz tone is
            // multiplied per channel, while the 97 Hz tone is common to them.
            double v = 7000 * std::sin(t * 440 * 6.2832 * (c + 1)) + 3000 * std::sin(t * 97 * 6.2832) +
                       double(int(r.next() % 64) - 32);
            put16(out, int(v));
        }
    out.resize(bytes);
    return out;
}

std::vector<uint8_t> mesh(int side)
{
    std::vector<uint8_t> out;
    // Centres the grid on the origin: with side 50, x runs from -1600 to 1536.
    appendGridMesh(out, side, [side](int x, int y) {
        return std::array<int, 3>{x * 64 - side * 32, int(300 * std::sin(x * 0.3) * std::cos(y * 0.2)),
                                  y * 64 - side * 32};
    });
    return out;
}

std::vector<uint8_t> records(size_t bytes, uint32_t seed)
{
    Random r{seed * 668265263u | 1};
    std::vector<uint8_t> pool = noise(4096, seed + 7);
    std::vector<uint8_t> out;
    while (out.size() < bytes) {
        uint32_t kind = r.next() % 4;
        if (kind == 0 && out.size() > 300000) { // a far repeat
            // The copy distance is 299001 to 300000, beyond the 262144 that the parser test needs
            // for its far match; output shorter than 300000 bytes has no such repeats.
            size_t from = out.size() - 300000 + r.next() % 1000;
            size_t n = 20 + r.next() % 200;
            for (size_t i = 0; i < n; ++i)
                out.push_back(out[from + i]);
        } else {
            // The start is at most 4031 and the length at most 63, so the slice stays inside the
            // 4096-byte pool.
            size_t at = r.next() % (pool.size() - 64);
            size_t n = 4 + r.next() % 60;
            out.insert(out.end(), pool.begin() + at, pool.begin() + at + n);
            // A changing position stamp separates the pool slices, as a field in a record would.
            put16(out, int(out.size() & 0xFFFF));
        }
    }
    out.resize(bytes);
    return out;
}

} // namespace corpus
