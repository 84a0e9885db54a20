// The registry of temporaries to remove on a signal, shared by the staged outputs
// and the signal handler; internal to this library.
#pragma once

namespace output::detail {

struct Removal;

// Registers `name` inside the open folder `folderFd` (which must stay open until
// release) for removal. Throws std::bad_alloc when no memory is left, so nothing is
// ever left unregistered without a word.
Removal* registerRemoval(int folderFd, const char* name);
// The entry is no longer removed on a signal; null is ignored.
void releaseRemoval(Removal* removal) noexcept;

// Removes name inside folderFd, a folder with everything below it. Async-signal-safe;
// false when something stayed.
bool removeEntry(int folderFd, const char* name) noexcept;

// Around registering a temporary and making it: a thread that would make one while a
// handler removes them for the process's end waits for that end instead, and the
// handler waits for those already making theirs, so none appears after it has swept.
void beginMaking() noexcept;
void endMaking() noexcept;

// Writes one line to standard error with async-signal-safe calls only.
void sayLeftBehind(const char* name) noexcept;

} // namespace output::detail
