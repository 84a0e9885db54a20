// Output that appears whole or not at all: written under a hidden name beside its
// place and moved there only once it is complete.
#pragma once

#include <string>

// One file. The temporary keeps the final name's extension, so programs that pick a
// format by it (ffmpeg) pick the same one.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool open(const std::string& finalPath, std::string* error);
    const std::string& path() const { return temporary; }
    bool commit(std::string* error);

private:
    std::string temporary, final;
};

// Numbered files for a folder, written into a hidden folder inside it and moved up
// into it on commit. A folder that this made and that stays empty goes again.
class PendingFolder {
public:
    PendingFolder() = default;
    ~PendingFolder();
    PendingFolder(const PendingFolder&) = delete;
    PendingFolder& operator=(const PendingFolder&) = delete;

    bool open(const std::string& folder, std::string* error);
    const std::string& path() const { return staging; }
    bool commit(std::string* error);

private:
    std::string staging, final;
    bool madeFinal = false;
};
