// The one owner of SIGINT, SIGTERM and SIGHUP in programs that write staged outputs.
//
// Owned, each of them removes every registered temporary and ends the process by the
// same signal, as the shell expects. Inside an InterruptNote they are only noted
// instead, for work that checks InterruptNote::arrived() in its loops and unwinds by
// itself; a second signal there does not wait. A signal the process ignores (as
// nohup arranges) stays ignored, and one the program already handles (the show's own
// handlers) is left to it. SIGXFSZ is ignored when owned, so that writing past a file
// size limit fails as an error that removes the temporary, rather than ending the
// process with it left behind.
#pragma once

#include <csignal>

namespace output {

// Takes the signals (idempotent); every StagedFile and StagedFolder calls it.
void ownInterrupts();

class InterruptNote {
public:
    InterruptNote();
    ~InterruptNote(); // back to removing and ending at once
    InterruptNote(const InterruptNote&) = delete;
    InterruptNote& operator=(const InterruptNote&) = delete;

    // The signal noted, or 0.
    static int arrived();
    // When a signal was noted: removes what is still registered and ends the process
    // by that signal; otherwise returns.
    void raiseAgain();
};

} // namespace output
