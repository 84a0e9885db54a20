// Scratch folders and whole-file reads and writes of the tests.
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

// Ties scratch folders to the lifetime of an object and moves files in and out whole. The
// working-directory kind notes the old directory before it enters the new one. Its destructor goes
// back first, and only then does the base class remove the folder.
TempDir::TempDir(const char* prefix, const std::filesystem::path& parent)
{
    const std::filesystem::path under = parent.empty() ? std::filesystem::temp_directory_path() : parent;
    std::filesystem::create_directories(under);
    std::string pattern = (under / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    // mkdtemp has replaced the six X in place, so the pattern now holds the real folder name.
    path = pattern;
}

TempDir::~TempDir()
{
    // With an error_code a file-system failure is not thrown, which from a destructor would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

WorkingDir::WorkingDir(const char* prefix) : TempDir(prefix), previous(std::filesystem::current_path())
{
    std::filesystem::current_path(path);
}

WorkingDir::~WorkingDir()
{
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
}

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as an empty vector, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}
