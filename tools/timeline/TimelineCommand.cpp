// trox-tool timeline: what the show draws at chosen show times, one JSON object per line.
#include "scenes/CameraPath.h"
#include "timeline/Schedule.h"
#include "tools/Commands.h"
#include "tools/cli/ArgParser.h"
#include "tools/cli/Failure.h"
#include "tools/timeline/TimelineJson.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using cli::UsageError;

// Prints the frame plan for a list or a range of show times. The spec declares the options and
// their help, timeline checks which were given together and works out the times, and printTime
// plans and writes each one as a line of JSON. Output goes through stdout's buffer, so write
// errors are looked for once, at the end.
const cli::CommandSpec spec{
    "trox-tool timeline",
    {"--ms MS[,MS...]", "--from MS --to MS [--step MS]"},
    "Prints, for each show time (milliseconds, 400 when the music starts), one JSON\n"
    "object per line: ms, beat, scene_time, e, f, n, odd, camera, calls (the scheduled\n"
    "3D layers and overlays in drawing order), freeze and quit.\n",
    {
        {"ms", 0, "LIST", "the show times, separated by commas, in their own order"},
        {"from", 0, "MS", "the first time of a range"},
        {"to", 0, "MS", "the last time of a range (included)"},
        {"step", 0, "MS", "the range's step (default 1000)"},
    },
    ""};

constexpr const char* msWanted = "a whole number of milliseconds";

std::vector<int32_t> parseList(const cli::Given& g)
{
    std::vector<int32_t> times;
    for (size_t start = 0;;) {
        size_t comma = g.value.find(',', start);
        // Without a further comma the rest of the text is the item. For 400,1000 the comma is at
        // 3, giving 400, and the next search starts at 4. The item keeps the option it came from,
        // for wholeValue.
        cli::Given item{g.option, g.value.substr(start, comma == std::string::npos ? comma : comma - start)};
        times.push_back(int32_t(cli::wholeValue(item, INT32_MIN, INT32_MAX, "whole milliseconds separated by commas")));
        if (comma == std::string::npos)
            return times;
        start = comma + 1;
    }
}

// The caller's string is cleared and reused, so a long range doesn't need a new buffer for each
// line.
void printTime(int32_t ms, std::string& line)
{
    const FramePlan plan = planFrame(ms);
    line.clear();
    appendPlanJson(plan, scenes::cameraSetupName(plan.q.beat), line);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

int timeline(const cli::ParsedLine& line)
{
    line.noOperandsAfter(0);
    line.refuseTogether({"ms", "from"});
    line.refuseTogether({"ms", "to"});
    line.refuseTogether({"ms", "step"});
    std::vector<int32_t> list;
    // Repeated --ms options add up in the order given, while for the range options the last one
    // counts.
    for (const cli::Given* g : line.all("ms")) {
        std::vector<int32_t> more = parseList(*g);
        list.insert(list.end(), more.begin(), more.end());
    }
    const cli::Given *from = line.last("from"), *to = line.last("to"), *step = line.last("step");
    if (list.empty() && !from && !to)
        throw UsageError("no show times given: --ms LIST, or --from and --to");
    std::string text;
    if (!list.empty()) {
        for (int32_t ms : list)
            printTime(ms, text);
    } else {
        if (!from || !to)
            throw UsageError("--from and --to go together");
        const int64_t first = cli::wholeValue(*from, INT32_MIN, INT32_MAX, msWanted);
        // Using first as the lower limit means the range holds at least one time.
        const int64_t last = cli::wholeValue(*to, first, INT32_MAX, "a time no earlier than --from");
        const int64_t stride = step ? cli::wholeValue(*step, 1, INT32_MAX, "a positive number of milliseconds") : 1000;
        // Counting in 64 bits lets the last step pass INT32_MAX without overflow, so the loop
        // ends. From 0 to 2500 by 1000 prints 0, 1000 and 2000; the end itself appears only when a
        // step lands on it.
        for (int64_t ms = first; ms <= last; ms += stride)
            printTime(int32_t(ms), text);
    }
    // fflush reports what was still buffered, and ferror remembers a failure of any earlier
    // fwrite, whose results printTime doesn't check.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return cli::fail(spec.name, "could not write the output");
    return 0;
}

} // namespace

int timelineCommand(int argc, char** argv)
{
    return cli::runCommand(spec, timeline, argc, argv);
}
