// Scratch folders and whole-file reads for tests that work with real files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under the system's temporary one (or under `parent`), removed with
// everything in it at destruction. Throws when none can be made, so a test never
// writes to a null path.
struct TempDir {
    explicit TempDir(const char* prefix = "trox", const std::filesystem::path& parent = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return (path / name).string(); }

    std::filesystem::path path;
};

// A TempDir that is the working directory while it lives, for code that opens
// relative paths as the show does.
struct WorkingDir : TempDir {
    explicit WorkingDir(const char* prefix = "trox");
    ~WorkingDir();

    std::filesystem::path previous;
};

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path);
// Makes the folders above the file as needed; false when the bytes were not all written.
bool writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
