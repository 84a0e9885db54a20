// The show's entry point: the real window system, then the show.
#include "app/DemoApp.h"
#include "app/InstalledData.h"
#include "platform/sdl/SdlDesktop.h"

#include <unistd.h>

int main()
{
    // Started outside a data set (from the menu, in the home folder): the show reads
    // its files relative to the working directory, so play the installed one.
    const std::string installed = installedDataDirectory();
    if (!holdsDataSet(".") && holdsDataSet(installed) && ::chdir(installed.c_str()) != 0)
        return 1;
    SdlDesktop backend;
    setDesktop(&backend);
    int exitCode = runShow(nullptr);
    setDesktop(nullptr);
    return exitCode;
}
