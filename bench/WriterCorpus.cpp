// Corpus assembly: system files in name order, generated data from fixed seeds, so
// every run on one machine measures the same bytes.
#include "WriterCorpus.h"

#include "tests/data/WriterCorpus.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

constexpr size_t kindBytes = 4u << 20;

std::vector<uint8_t> filesFrom(const std::vector<std::string>& roots, bool (*wanted)(const fs::path&))
{
    std::vector<std::string> paths;
    for (const std::string& root : roots) {
        std::error_code ec;
        // Errors go to ec instead of throwing: a missing root yields no files, and a failed step
        // ends the walk of that root.
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec) && !it->is_symlink(ec) && wanted(it->path()))
                paths.push_back(it->path().string());
    }
    // The order of a directory walk is unspecified; sorting fixes which files fall within the
    // limit.
    std::sort(paths.begin(), paths.end());
    std::vector<uint8_t> out;
    for (const std::string& p : paths) {
        if (out.size() >= kindBytes)
            break;
        std::ifstream in(p, std::ios::binary);
        out.insert(out.end(), std::istreambuf_iterator<char>(in), {});
    }
    // The last file is read whole and may overshoot, so the excess goes; the min keeps a smaller
    // collection at its own size instead of padding it with zeros.
    out.resize(std::min(out.size(), kindBytes));
    return out;
}

bool isText(const fs::path& p)
{
    return p.filename() == "copyright" || p.parent_path().filename() == "common-licenses";
}

bool isProgram(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    // The content decides, so scripts are left out, and a file shorter than four bytes fails on
    // the zeros left in magic. With each file under 2 MiB, filling the kind takes at least three.
    return magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F' && fs::file_size(p) < (2u << 20);
}

// Stereo 44.1 kHz: a bass line, a melody with harmonics, a little noise.
std::vector<uint8_t> audio()
{
    std::vector<uint8_t> out;
    uint32_t seed = 12345;
    for (size_t i = 0; out.size() < kindBytes; ++i) {
        double t = double(i) / 44100.0;
        double beat = std::fmod(t * 3.0, 1.0);
        // Three notes a second climb by semitones over seven steps, from 220 to about 311 Hz, then
        // start again.
        double note = 220.0 * std::pow(2.0, double(int(t * 3.0) % 7) / 12.0);
        double bass = 5000 * std::sin(6.2832 * 55 * t) * std::exp(-3 * beat);
        double melody = 4000 * (std::sin(6.2832 * note * t) + 0.3 * std::sin(6.2832 * 2 * note * t));
        seed = seed * 1664525u + 1013904223u;
        int noise = int(seed >> 26) - 32;
        // The peaks add up to at most 5000 + 5200 + 32 = 10232, well inside 16 bits.
        corpus::put16(out, int(bass + melody) + noise);
        corpus::put16(out, int(bass - 0.5 * melody) + noise);
    }
    out.resize(kindBytes);
    return out;
}

// Grid meshes of varying shapes: vertex count, x y z as 16-bit values, faces.
std::vector<uint8_t> meshes()
{
    std::vector<uint8_t> out;
    for (int m = 0; out.size() < kindBytes; ++m) {
        // Sides stay within 60 to 139: 60, 77, 94, 111, 128, then 65.
        int side = 60 + (m * 17) % 80;
        corpus::appendGridMesh(out, side, [side, m](int x, int y) {
            double a = x * 6.2832 / side, b = y * 3.1416 / side;
            // The radius stays between 920 and 1080, so the coordinates fit 16 bits; m varies the
            // number of bumps around from 2 to 6.
            double r = 1000 + 80 * std::sin(a * (m % 5 + 2)) * std::cos(b * 3);
            return std::array<int, 3>{int(r * std::cos(a) * std::sin(b)), int(r * std::cos(b)),
                                      int(r * std::sin(a) * std::sin(b))};
        });
    }
    out.resize(kindBytes);
    return out;
}

} // namespace

const std::vector<CorpusKind>& benchCorpus()
{
    // Benchmark arguments index this list, so its order matters, and a kind without files keeps
    // its place with empty bytes.
    static const std::vector<CorpusKind> corpus = {
        {"text", filesFrom({"/usr/share/common-licenses", "/usr/share/doc"}, isText)},
        {"binaries", filesFrom({"/usr/bin"}, isProgram)},
        {"audio", audio()},
        {"meshes", meshes()},
    };
    return corpus;
}
