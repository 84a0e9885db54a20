// Writing extracted entries below a target directory without ever leaving it: each
// directory on the way is opened without following symbolic links, and a file is
// staged beside its place and renamed into it only when complete and sound.
#pragma once

#include "output/StagedOutput.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// What an extracted file, link or directory keeps of its entry.
struct EntryFacts {
    std::time_t mtime = -1; // -1: left as made
    int mode = -1;          // permission bits; -1: as the umask makes them
};

class ExtractTarget {
public:
    ExtractTarget(std::string directory, bool overwrite);
    ~ExtractTarget();
    ExtractTarget(const ExtractTarget&) = delete;
    ExtractTarget& operator=(const ExtractTarget&) = delete;

    // relative has '/' between its parts and is already checked to stay inside.
    // Each call that can fail gives the reason in *why.

    // Starts a file; its bytes go to write(), and it appears only at commitFile().
    bool openFile(const std::string& relative, std::string* why);
    void write(const uint8_t* bytes, size_t count); // a failure shows at commitFile
    bool commitFile(const EntryFacts& facts, std::string* why);
    void discardFile();

    // Makes the directory and those above it; its time and mode are set by finish(),
    // once nothing more is written inside it.
    bool makeDirectory(const std::string& relative, const EntryFacts& facts, std::string* why);
    // A symbolic link whose target stays inside the directory.
    bool makeLink(const std::string& relative, const std::string& target, const EntryFacts& facts, std::string* why);

    // The directories' times and modes, deepest first.
    bool finish(std::string* why);

    const std::string& directory() const { return root; }

private:
    int openParents(const std::vector<std::string>& parts, size_t count, std::string* why);
    int openFresh(const std::vector<std::string>& parts, size_t count, std::string* why) const;
    std::string shown(const std::string& relative) const;

    std::string root;
    bool overwrite;
    std::string cachedParent; // the parts joined, of the directory cachedFd holds
    int cachedFd = -1;
    output::StagedFile staged;
    std::string stagedRelative;
    int writeError = 0; // errno of the first failed write of the staged file
    struct Later {
        std::string relative;
        EntryFacts facts;
    };
    std::vector<Later> directories;
};

// Whether a link at `relative` pointing to `target` stays inside the directory it
// is extracted to; if not, the reason in *why.
bool linkStaysInside(const std::string& relative, const std::string& target, std::string* why);
