// The benchmark corpus: real text and programs from this system, and generated
// 16-bit audio and meshes, a few MiB of each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CorpusKind {
    std::string name;
    std::vector<uint8_t> bytes;
};

// text, binaries, audio, meshes; an empty kind when the system has no such files.
const std::vector<CorpusKind>& benchCorpus();
