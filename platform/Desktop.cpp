// The process-wide choice of window-system backend.
#include "platform/Desktop.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Not owned: the backend must outlive its use here.
Desktop* current = nullptr;
}

Desktop& desktop()
{
    if (!current) {
        std::fputs("trox: no window-system backend was chosen before first use\n", stderr);
        std::abort();
    }
    return *current;
}

void setDesktop(Desktop* backend)
{
    current = backend;
}

void Desktop::messageBox(const char* text, const char* title, BoxIcon icon)
{
    // Counted before the modal box opens, so errorReports() already includes this one while it
    // shows.
    if (icon == BoxIcon::error)
        ++errorBoxes;
    showMessageBox(text, title, icon);
}
