// Outputs that appear whole or not at all: written under a temporary name beside
// their place, moved there in one rename once complete, and removed otherwise.
//
// Contract, for every program that writes files its users keep:
// - The temporary lies in the final path's folder (so the rename cannot cross file
//   systems), is named ".STEM-XXXXXX.EXT" (the final extension kept, for writers that
//   choose a format by it) and is created with mode 0666 (0777 for a folder) under the
//   process's umask, which is therefore the finished output's mode.
// - From before it exists until it is committed or removed, the temporary is
//   registered for removal: while this library owns SIGINT, SIGTERM and SIGHUP (see
//   Interrupts.h) they remove every registered temporary and end the process by the
//   same signal. Any number may be registered at once.
// - commit() flushes stream(), fsyncs the data (a folder's by syncing its file
//   system), renames the temporary to the final path and fsyncs the folder holding
//   it. With Existing::keep it never replaces anything: an existing final path makes
//   it fail with errno EEXIST (an empty folder counts as absent for a StagedFolder).
//   With Existing::replace an existing file is replaced in one step, and an existing
//   folder (or file) is swapped with the staged folder in one step and then removed.
// - The destructor, or discard(), removes whatever was not committed. A process made
//   by fork() never removes its parent's temporaries.
// On failure the functions that take `error` set it to one line naming the path and
// the cause, and leave errno set to the cause.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace output {

enum class Existing { keep, replace };

namespace detail {
struct Removal;

// What a staged file and a staged folder share: the temporary, registered for removal
// inside its open folder, and the rules for putting it in place.
class Staging {
public:
    // The temporary, where the output is written; empty when none is staged.
    const std::string& path() const { return temporary; }

protected:
    Staging() = default;
    ~Staging();
    Staging(Staging&& other) noexcept;
    Staging& operator=(Staging&& other) noexcept;

    // Makes the temporary through make(folderFd, name), which returns false with errno.
    // heldFolder >= 0 is the final path's folder, already open: a copy of it is kept.
    bool stage(const std::string& finalPath, Existing whenExisting, bool isFolder,
               bool (*make)(int folderFd, const char* name, void* context), void* context, std::string* error,
               int heldFolder = -1);
    // Renames the synced temporary to the final path as `existing` allows.
    bool place(std::string* error);
    // Removes the temporary, if any, and closes its folder.
    void drop() noexcept;

    std::string temporary, final, name; // name: the temporary's, inside `folder`
    int folder = -1;
    bool isFolder = false;
    bool durable = true; // commit() fsyncs

    Existing existing = Existing::keep;
    Removal* removal = nullptr;
};
} // namespace detail

// One file.
class StagedFile : private detail::Staging {
public:
    StagedFile() = default;
    ~StagedFile();
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Makes the empty temporary for finalPath; false (nothing made) when it cannot.
    bool open(const std::string& finalPath, Existing existing, std::string* error);
    // The same in a folder the caller holds open (folderFd stays the caller's):
    // finalPath's last part is the name in it, the whole path what errors show.
    // Spares opening the folder again by name for each of many files.
    bool openIn(int folderFd, const std::string& finalPath, Existing existing, std::string* error);

    // The temporary, for writers that open a file by name (they must write to this very
    // file, not replace it); empty when none is open.
    using Staging::path;
    // Open for writing, at offset 0 until written to; -1 when none is open.
    int fd() const { return descriptor; }
    // A stream over fd(), made on first use and flushed and closed by commit(); null
    // when none is open.
    std::FILE* stream();
    // Appends bytes through fd(); false, with the reason, when not all were written.
    bool write(const void* bytes, size_t size, std::string* error);

    bool commit(std::string* error);
    // Removes the temporary now; safe to call when nothing is open.
    void discard();
    // From now on commit() renames without the two fsyncs, leaving the writing back to
    // the system, as extractors of thousands of files do: the output still appears
    // whole or not at all, but a crash soon after may lose it.
    void leaveSyncToSystem() { durable = false; }

private:
    int descriptor = -1;
    std::FILE* file = nullptr;
};

// A folder whose files are written into path() and which becomes visible whole.
class StagedFolder : private detail::Staging {
public:
    StagedFolder() = default;
    ~StagedFolder();
    StagedFolder(StagedFolder&& other) noexcept = default;
    StagedFolder& operator=(StagedFolder&& other) noexcept = default;
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    bool open(const std::string& finalPath, Existing existing, std::string* error);
    using Staging::path;
    bool commit(std::string* error);
    void discard();
};

// bytes as the whole of finalPath, through a StagedFile.
bool writeWholeFile(const std::string& finalPath, const void* bytes, size_t size, Existing existing,
                    std::string* error);

// Removes every temporary this process has registered and not yet released. Only
// async-signal-safe calls: a program with signal handlers of its own may call it from
// them before it ends.
void removeStagedOutputs() noexcept;
// The same for a process about to end by a signal: no temporary is made after it has
// swept, and those being made as it starts are waited for (a moment at most).
void removeStagedOutputsAtEnd() noexcept;

} // namespace output
