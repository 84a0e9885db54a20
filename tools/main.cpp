// trox-tool: the show's companion program, one subcommand per job.
#include "tools/Commands.h"

#include "output/Interrupts.h"

#include <cstdio>
#include <cstring>

namespace {

// Looks the first argument up in a table of subcommands and hands the rest of the line to the one
// whose name matches; what that returns becomes the exit status. The help and version requests are
// answered before the lookup, and a missing or unknown name ends with a line on standard error and
// exit 2.
struct Command {
    const char* name;
    int (*run)(int, char**);
    const char* summary;
};

const Command commands[] = {
    {"archive", archiveCommand, "list, test, extract, create archives; cat one entry"},
    {"assets", assetsCommand, "write the default data set into a directory"},
    {"mesh", meshCommand, "import a Wavefront OBJ mesh; describe a mesh"},
    {"timeline", timelineCommand, "print what the show draws at given times, as JSON lines"},
    {"capture", captureCommand, "render the show headless: frames, video, contact sheet, benchmark"},
};

void usage()
{
    std::printf("usage: trox-tool COMMAND [ARGS...]\n   or: trox-tool --version\n\ncommands:\n");
    for (const Command& c : commands)
        std::printf("  %-10s %s\n", c.name, c.summary);
    std::printf("\ntrox-tool COMMAND --help describes each one.\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "trox-tool: missing COMMAND (trox-tool --help)\n");
        return 2;
    }
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        usage();
        return 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("trox-tool %s\n", TROX_VERSION);
        return 0;
    }
    // Every command's half-written output goes with the process on an interrupt.
    output::ownInterrupts();
    // The program's and the command's own names are dropped: for "trox-tool mesh info a.ob3" the
    // command gets argc 2, with "info" as argv[0].
    for (const Command& c : commands)
        if (!std::strcmp(argv[1], c.name))
            return c.run(argc - 2, argv + 2);
    std::fprintf(stderr, "trox-tool: unknown command '%s' (trox-tool --help)\n", argv[1]);
    return 2;
}
