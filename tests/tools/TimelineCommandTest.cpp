// trox-tool timeline end to end: the lines it prints and its refusals.
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the built trox-tool through a shell and checks its exit status and standard output. runTool
// captures both into a ToolRun, and lines splits the output for the tests that look at single
// records. Good arguments must give status 0 and one JSON object per line; refused ones must give
// status 2 and print nothing to standard output.
struct ToolRun {
    int status;
    std::string out;
};

ToolRun runTool(const std::string& args)
{
    const std::string command = std::string(TROX_BINARY_DIR) + "/tools/trox-tool timeline " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun r{-1, {}};
    if (!pipe)
        return r;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        r.out.append(buffer.data(), n);
    const int raw = pclose(pipe);
    // A tool killed by a signal reports -1, as a failed popen does, so it matches neither the
    // expected 0 nor the expected 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    // Text after the last newline is dropped, so an unterminated final record shows up as a count
    // one too low.
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

} // namespace

TEST(TimelineCommand, RangeIncludesBothEnds)
{
    const ToolRun r = runTool("--from -500 --to 1500 --step 500");
    ASSERT_EQ(r.status, 0);
    const std::vector<std::string> got = lines(r.out);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].rfind("{\"ms\":-500,\"beat\":-2.5,", 0), 0u) << got[0];
    EXPECT_EQ(got[4].rfind("{\"ms\":1500,", 0), 0u) << got[4];
    for (const std::string& l : got)
        EXPECT_EQ(l.back(), '}');
}

TEST(TimelineCommand, ListInItsOwnOrderAndTheEnd)
{
    // 202334 ms is beat 606.002, past the end, and comes first to show that the list is not
    // sorted.
    const ToolRun r = runTool("--ms 202334,400,0");
    ASSERT_EQ(r.status, 0);
    const std::vector<std::string> got = lines(r.out);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NE(got[0].find("\"quit\":true}"), std::string::npos);
    EXPECT_EQ(got[1].rfind("{\"ms\":400,\"beat\":0.2,", 0), 0u) << got[1];
    EXPECT_NE(got[2].find("\"beat\":-1,"), std::string::npos);
    EXPECT_NE(got[2].find("\"quit\":false}"), std::string::npos);
}

TEST(TimelineCommand, RefusesBadArguments)
{
    const char* bad[] = {
        "",
        "--ms 1,x",
        "--ms 1,,2",
        "--ms",
        "--from 5",
        "--from 0 --to 10 --step 0",
        "--from 10 --to 0",
        "--from 0 --to 10 --ms 5",
        "--ms 99999999999",
        "--frobnicate",
    };
    for (const char* args : bad) {
        const ToolRun r = runTool(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_TRUE(r.out.empty()) << args;
    }
    EXPECT_EQ(runTool("--help").status, 0);
}
