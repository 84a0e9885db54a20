// trox-tool assets: writes the complete default data set into a directory.
#include "tools/Commands.h"
#include "tools/assets/DataSet.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char usageText[] =
    "usage: trox-tool assets OUTDIR\n"
    "\n"
    "Writes the show's default data set: OUTDIR/data/ with the thirteen pictures and\n"
    "the soundtrack 5.mp3, and OUTDIR/blow.job, the encrypted archive holding the\n"
    "meshes. The same build always writes the same bytes. The archive is encrypted\n"
    "with the archive passphrase setting (TROX_ARCHIVE_PASSPHRASE, else the default).\n";

} // namespace

int assetsCommand(int argc, char** argv)
{
    if (argc == 1 && (!std::strcmp(argv[0], "--help") || !std::strcmp(argv[0], "-h"))) {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (argc != 1 || argv[0][0] == '-') {
        std::fputs(usageText, stderr);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    if (!writeDataSet(argv[0], &error)) {
        std::fprintf(stderr, "trox-tool assets: %s\n", error.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "trox-tool assets: data set written to %s in %.1f s\n", argv[0], seconds);
    return 0;
}
