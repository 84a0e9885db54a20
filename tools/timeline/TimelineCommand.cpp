// trox-tool timeline: what the show draws at chosen show times, one JSON object per line.
#include "scenes/CameraPath.h"
#include "timeline/Schedule.h"
#include "tools/Commands.h"
#include "tools/timeline/TimelineJson.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char usageText[] =
    "usage: trox-tool timeline --ms MS[,MS...]\n"
    "       trox-tool timeline --from MS --to MS [--step MS]\n"
    "\n"
    "Prints, for each show time (milliseconds, 400 when the music starts), one JSON\n"
    "object per line: ms, beat, scene_time, e, f, n, odd, camera, calls (the scheduled\n"
    "3D layers and overlays in drawing order), freeze and quit.\n"
    "--from/--to include both ends; --step defaults to 1000.\n";

int fail(const char* what, const char* value)
{
    std::fprintf(stderr, "trox-tool timeline: %s%s%s\n", what, value ? ": " : "", value ? value : "");
    std::fprintf(stderr, "try 'trox-tool timeline --help'\n");
    return 2;
}

bool parseMs(const char* text, int32_t& value)
{
    if (!*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno || *end || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = int32_t(v);
    return true;
}

bool parseList(const char* text, std::vector<int32_t>& times)
{
    std::string item;
    for (const char* p = text;; ++p) {
        if (*p == ',' || !*p) {
            int32_t v;
            if (!parseMs(item.c_str(), v))
                return false;
            times.push_back(v);
            item.clear();
            if (!*p)
                return true;
        } else {
            item += *p;
        }
    }
}

struct Request {
    std::vector<int32_t> list;
    bool ranged = false;
    bool hasFrom = false, hasTo = false;
    int32_t from = 0, to = 0, step = 1000;
};

// Returns -1 when the arguments are good, else the exit status.
int parseArguments(int argc, char** argv, Request& r)
{
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            std::fputs(usageText, stdout);
            return 0;
        }
        const bool takesValue = !std::strcmp(a, "--ms") || !std::strcmp(a, "--from") || !std::strcmp(a, "--to")
            || !std::strcmp(a, "--step");
        if (!takesValue)
            return fail("unknown argument", a);
        if (i + 1 >= argc)
            return fail("missing value for", a);
        const char* v = argv[++i];
        if (!std::strcmp(a, "--ms")) {
            if (!parseList(v, r.list))
                return fail("not a list of whole milliseconds", v);
            continue;
        }
        int32_t value;
        if (!parseMs(v, value))
            return fail("not a whole number of milliseconds", v);
        r.ranged = true;
        if (!std::strcmp(a, "--from"))
            r.hasFrom = true, r.from = value;
        else if (!std::strcmp(a, "--to"))
            r.hasTo = true, r.to = value;
        else
            r.step = value;
    }
    if (r.ranged && !r.list.empty())
        return fail("give either --ms or --from/--to, not both", nullptr);
    if (!r.ranged && r.list.empty())
        return fail("no show times given", nullptr);
    if (r.ranged && !(r.hasFrom && r.hasTo))
        return fail("--from and --to go together", nullptr);
    if (r.ranged && r.step <= 0)
        return fail("--step must be positive", nullptr);
    if (r.ranged && r.to < r.from)
        return fail("--to is before --from", nullptr);
    return -1;
}

void printTime(int32_t ms, std::string& line)
{
    const FramePlan plan = planFrame(ms);
    line.clear();
    appendPlanJson(plan, scenes::cameraSetupName(plan.q.beat), line);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

} // namespace

int timelineCommand(int argc, char** argv)
{
    Request r;
    const int status = parseArguments(argc, argv, r);
    if (status >= 0)
        return status;
    std::string line;
    if (!r.ranged) {
        for (int32_t ms : r.list)
            printTime(ms, line);
    } else {
        for (int64_t ms = r.from; ms <= r.to; ms += r.step)
            printTime(int32_t(ms), line);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "trox-tool timeline: could not write the output\n");
        return 1;
    }
    return 0;
}
