// trox-tool assets: writes the complete default data set into a directory.
#include "tools/Commands.h"
#include "tools/assets/DataSet.h"
#include "tools/cli/ArgParser.h"
#include "tools/cli/Failure.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Command-line front end for building the data set: assetsCommand passes this spec and writeAssets
// to cli::runCommand, and writeAssets turns the parsed line into a single writeDataSet call. A
// failure goes out through cli::fail with the error text, a success prints the elapsed time and
// returns 0.
const cli::CommandSpec spec{
    "trox-tool assets",
    {"OUTDIR"},
    "Writes the show's default data set: OUTDIR/data/ with the thirteen pictures and\n"
    "the soundtrack 5.mp3, and OUTDIR/blow.job, the encrypted archive holding the\n"
    "meshes. The same build always writes the same bytes. The archive is encrypted\n"
    "with the archive passphrase setting (TROX_ARCHIVE_PASSPHRASE, else the default).\n",
    {},
    ""};

int writeAssets(const cli::ParsedLine& line)
{
    const std::string& dir = line.operand(0, "OUTDIR");
    line.noOperandsAfter(1);
    // The steady clock keeps the reported seconds right even when the system time is changed
    // during the run.
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    if (!writeDataSet(dir, &error))
        return cli::fail(spec.name, error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "trox-tool assets: data set written to %s in %.1f s\n", dir.c_str(), seconds);
    return 0;
}

} // namespace

int assetsCommand(int argc, char** argv)
{
    return cli::runCommand(spec, writeAssets, argc, argv);
}
