// Files an archive command writes in place of its own, which an interrupt must not
// leave behind: while one is registered, SIGINT, SIGTERM and SIGHUP remove it before
// the process ends, through the staged outputs' registry and their signal owner.
#pragma once

#include <csignal>
#include <string>

namespace output::detail {
struct Removal;
}

namespace cli {

class PendingFile {
public:
    explicit PendingFile(const std::string& path);
    ~PendingFile(); // unregisters; does not remove the file
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Removes the file now and unregisters it.
    void discard();

private:
    std::string path;
    output::detail::Removal* removal;
};

// Holds back SIGINT, SIGTERM and SIGHUP while a file is made and registered, so none
// can end the process in between; one that came meanwhile arrives at the end.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous;
};

} // namespace cli
