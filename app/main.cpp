// The show's entry point: the real window system, then the show.
#include "app/DemoApp.h"
#include "platform/sdl/SdlDesktop.h"
#include "platform/sdl/SdlSignals.h"

int main()
{
    SdlDesktop backend;
    setDesktop(&backend);
    int exitCode = runShow(nullptr);
    setDesktop(nullptr);
    return exitStatusAfterSignals(exitCode);
}
