// The mesh format's byte layout, its checks, and OBJ import through the command.
#include "tools/Commands.h"
#include "tools/mesh/FloatMesh.h"
#include "tools/mesh/MeshInfo.h"
#include "tools/mesh/ObjImport.h"
#include "tools/mesh/Ob3.h"

#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <csignal>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Spells out 16-bit values low byte first, whatever the machine's own byte order. Negative values
// come out in two's complement: -128 gives 0x80 0xff, and 258 gives 0x02 0x01.
std::vector<uint8_t> bytesOf(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values) {
        out.push_back(uint8_t(v & 0xff));
        out.push_back(uint8_t((v >> 8) & 0xff));
    }
    return out;
}

TEST(Ob3Format, EncodesLittleEndianRecordsAndDecodesThemBack)
{
    Ob3Mesh mesh;
    // The extremes of the signed range and 258 (0x0102) would expose a lost sign or swapped bytes,
    // which small symmetrical values would hide.
    mesh.vertices = {{-32768, 32767, 1}, {0, -1, 258}, {5, 6, 7}};
    mesh.faces = {{{2, 0, 1}, 9, {256, -128, 0, 1, -1, 512}}};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(encodeOb3(mesh, &bytes, &error)) << error;
    // Pins the layout: vertex count, face count, three values a vertex, then ten a face (three
    // corners, the fourth value, six texture coordinates). That is 2 + 9 + 10 = 21 values, or 42
    // bytes.
    EXPECT_EQ(bytesOf({3, 1, -32768, 32767, 1, 0, -1, 258, 5, 6, 7, 2, 0, 1, 9, 256, -128, 0, 1, -1, 512}), bytes);

    Ob3Mesh back;
    ASSERT_TRUE(decodeOb3(bytes.data(), bytes.size(), &back, &error)) << error;
    ASSERT_EQ(3u, back.vertices.size());
    EXPECT_EQ(-32768, back.vertices[0].x);
    EXPECT_EQ(258, back.vertices[1].z);
    ASSERT_EQ(1u, back.faces.size());
    EXPECT_EQ(2, back.faces[0].vertices[0]);
    EXPECT_EQ(9, back.faces[0].fourth);
    EXPECT_EQ(-128, back.faces[0].texCoords[1]);
    EXPECT_EQ(512, back.faces[0].texCoords[5]);
}

TEST(Ob3Format, RejectsDataItsCountsDoNotCover)
{
    // Three vertices and one face, a valid 42-byte mesh; the broken cases below differ from it in
    // one respect each.
    const std::vector<uint8_t> good = bytesOf({3, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* expected; // part of the message
    };
    std::vector<uint8_t> shortBody(good.begin(), good.end() - 1);
    std::vector<uint8_t> badIndex = good;
    // Skips 4 header bytes, three vertices of 6 bytes and two corners of 2, reaching byte 26, the
    // low byte of the last corner. Indices count from zero, so 3 is the first one out of range.
    badIndex[4 + 18 + 4] = 3; // corner 2 names vertex 3 of 3
    const Case cases[] = {
        {"no header", {1, 0, 0}, "shorter than the 4-byte header"},
        {"one byte short", shortBody, "shorter than the 42 its counts announce"},
        {"index past the vertices", badIndex, "face 0 names vertex 3 of 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ob3Mesh mesh;
        std::string error;
        EXPECT_FALSE(decodeOb3(c.bytes.data(), c.bytes.size(), &mesh, &error));
        EXPECT_NE(std::string::npos, error.find(c.expected)) << error;
    }
    std::vector<uint8_t> longer = good;
    longer.push_back(0xAB);
    Ob3Mesh mesh;
    std::string error;
    EXPECT_TRUE(decodeOb3(longer.data(), longer.size(), &mesh, &error)) << "bytes after the faces are ignored";
}

TEST(Quantise, RoundsScalesAndTurnsTextureTTheFormatsWay)
{
    FloatMesh mesh;
    // Rounding goes to the nearest integer: 0.4 becomes 0, and -2.6 becomes -3 where truncation
    // would give -2. The 10 is the largest coordinate in the mesh and so decides the fitted scale
    // further down.
    mesh.addVertex({0.4, -2.6, 10});
    mesh.addVertex({1, 1, 1});
    mesh.addVertex({-4, 0, 0});
    mesh.addTriangle({0, 0, 1}, {1, 1, 0}, {2, -0.5, 1.5});
    Ob3Mesh out;
    std::string error;
    ASSERT_TRUE(quantise(mesh, QuantiseOptions{}, &out, &error)) << error;
    EXPECT_EQ(0, out.vertices[0].x);
    EXPECT_EQ(-3, out.vertices[0].y);
    // s becomes s * 256 and t becomes (1 - t) * 256, so t 1 gives 0 and t 1.5 gives -128. Values
    // outside 0 ... 1 are kept, not clamped.
    const int16_t expected[6] = {0, 0, 256, 256, -128, -128};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(expected[k], out.faces[0].texCoords[k]) << k;

    // Fitting scales the largest absolute coordinate to fitSize: 1000 / 10 is a factor of 100,
    // which takes -4 to -400.
    QuantiseOptions fit;
    fit.fit = true;
    fit.fitSize = 1000;
    ASSERT_TRUE(quantise(mesh, fit, &out, &error)) << error;
    EXPECT_EQ(1000, out.vertices[0].z);
    EXPECT_EQ(-400, out.vertices[2].x);

    QuantiseOptions tooLarge;
    // Only the first vertex overflows, as 10 * 4000 = 40000 exceeds 32767 while the others stay
    // within 16000. The message therefore counts vertices from one, unlike the zero-based numbers
    // in the decoder's errors.
    tooLarge.scale = 4000;
    EXPECT_FALSE(quantise(mesh, tooLarge, &out, &error));
    EXPECT_NE(std::string::npos, error.find("vertex 1 falls outside the 16-bit range")) << error;
}

TEST(ObjImport, CutsPolygonsIntoFansAndResolvesEveryIndexForm)
{
    const char* text =
        "# a square and a triangle\n"
        "o thing\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n"
        "usemtl none\ns off\n"
        "f 1/1/1 2/2/1 3/3/1 4\n"
        "f -1//1 -2/-1 -3/1\n";
    FloatMesh mesh;
    std::string error;
    ASSERT_TRUE(parseObj(text, &mesh, &error)) << error;
    ASSERT_EQ(4u, mesh.positions.size());
    ASSERT_EQ(3u, mesh.triangles.size());
    // The square 1 2 3 4 fans out from its first corner into 0 1 2 and 0 2 3. Negative indices
    // count back from the latest vertex, so with four vertices -1 -2 -3 resolve to 3 2 1.
    const int expected[3][3] = {{0, 1, 2}, {0, 2, 3}, {3, 2, 1}};
    for (int t = 0; t < 3; ++t)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(expected[t][c], mesh.triangles[t][c].vertex) << t << " " << c;
    EXPECT_DOUBLE_EQ(1, mesh.triangles[0][2].t);
    EXPECT_DOUBLE_EQ(0, mesh.triangles[1][2].s) << "a corner without vt gets 0, 0";
    EXPECT_DOUBLE_EQ(1, mesh.triangles[2][1].s) << "vt -1 is the latest one";

    // Reuses the mesh that held three triangles; a count of one shows that parsing replaces the
    // old contents instead of adding to them.
    ASSERT_TRUE(parseObj("v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n", &mesh, &error)) << error;
    EXPECT_EQ(1u, mesh.triangles.size()) << "Windows line ends";
}

TEST(ObjImport, NamesTheLineOfMalformedInput)
{
    // Messages are compared whole. The index cases quote the entire corner as written, so '1/2' is
    // reported although its vertex half is valid and only the texture half points nowhere. Index 0
    // fails because the format counts from one.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"v 0 0 0\nv 1 0\n", "line 2: a vertex needs three numbers"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "line 4: bad or out-of-range index '4'"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face needs at least three corners"},
        {"v 0 0 0\nf 1/2 1 1\n", "line 2: bad or out-of-range index '1/2'"},
        {"v 0 0 x\n", "line 1: a vertex needs three numbers"},
        {"v 0 0 0\nf 0 1 1\n", "line 2: bad or out-of-range index '0'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FloatMesh mesh;
        std::string error;
        EXPECT_FALSE(parseObj(c.text, &mesh, &error));
        EXPECT_EQ(c.expected, error);
    }
}

TEST(MeshInfo, NotesAMeshTooHeavyForItsSlot)
{
    // The limit is inclusive: 300 triangles pass and 301 do not. The upper-case path shows that
    // the target is matched by file name alone, regardless of case or directory.
    const struct {
        size_t triangles;
        const char* target;
        const char* expected; // part of the note; empty: no note
    } cases[] = {
        {300, "data/nokat.ob3", ""},
        {301, "data/NOKAT.OB3", "as the bar mesh (nokat.ob3, drawn about 240 times a frame) 301 triangles"},
        {65535, "data/peto.ob3", ""},
        {2000, "model.ob3", "about 300 at most there"}, // any other name may yet replace the bars
    };
    for (const auto& c : cases) {
        std::string note = drawingCostNote(c.triangles, c.target);
        // An empty expectation needs its own branch, because searching for an empty string
        // succeeds in any note.
        if (*c.expected)
            EXPECT_NE(note.find(c.expected), std::string::npos) << c.target << ": " << note;
        else
            EXPECT_EQ(note, "") << c.target;
    }
}

class MeshCommandTest : public ::testing::Test {
protected:
    // Calls the command in this process and returns its exit status. The arguments are taken by
    // value because argv needs writable characters that stay alive during the call; the first one
    // is the subcommand, not a program name.
    int run(std::vector<std::string> args)
    {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        return meshCommand(int(argv.size()), argv.data());
    }

    // Must be declared before dir, which is initialised from it; members are constructed in
    // declaration order.
    const TempDir scratch{"trox-mesh"};
    const std::filesystem::path dir = scratch.path;
};

TEST_F(MeshCommandTest, ImportsACubeIntoAClosedMeshFittedToTheRange)
{
    const std::string obj = (dir / "cube.obj").string(), out = (dir / "cube.ob3").string();
    std::ofstream(obj) << "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                          "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                          "f 1/1 4/2 3/3 2/4\nf 5/1 6/2 7/3 8/4\nf 1/1 2/2 6/3 5/4\n"
                          "f 2/1 3/2 7/3 6/4\nf 3/1 4/2 8/3 7/4\nf 4/1 1/2 5/3 8/4\n";
    ASSERT_EQ(0, run({"import", obj, out}));
    Ob3Mesh mesh;
    std::string error;
    ASSERT_TRUE(readOb3File(out, &mesh, &error)) << error;
    ASSERT_EQ(8u, mesh.vertices.size());
    ASSERT_EQ(12u, mesh.faces.size());
    // Without options the import fits the mesh to the full range, so each coordinate of the cube,
    // -1 or 1, lands on -32767 or 32767.
    for (const Ob3Vertex& v : mesh.vertices)
        for (int c : {v.x, v.y, v.z})
            EXPECT_EQ(32767, std::abs(c));
    // Every edge of a closed, consistently wound mesh is walked once each way.
    std::multiset<std::pair<int, int>> edges;
    // Edges are stored with their direction. A face wound the wrong way would repeat its
    // neighbour's direction, leaving the reverse edge missing.
    for (const Ob3Face& f : mesh.faces)
        for (int c = 0; c < 3; ++c)
            edges.insert({f.vertices[c], f.vertices[(c + 1) % 3]});
    for (const auto& e : edges)
        EXPECT_EQ(1u, edges.count({e.second, e.first})) << e.first << "-" << e.second;
    EXPECT_EQ(256, mesh.faces[0].texCoords[1]) << "vt 0 0 becomes t value 256";
    EXPECT_EQ(256, mesh.faces[0].texCoords[2]) << "vt 1 0 becomes s value 256";

    // The size is 4 + 8 * 6 + 12 * 20 = 292 bytes, and the texture range is given in the original
    // units, not in 256ths.
    EXPECT_EQ("vertices 8\nfaces 12\nbytes 292\nbounds x -32767..32767 y -32767..32767 z -32767..32767\n"
              "texture s 0..1 t 0..1\n",
              describeMesh(mesh));

    // The output exists from the first import, so -y is needed here. The explicit scale replaces
    // the fitting: -1 becomes -100.
    ASSERT_EQ(0, run({"import", "--scale", "100", "-y", obj, out}));
    ASSERT_TRUE(readOb3File(out, &mesh, &error)) << error;
    EXPECT_EQ(-100, mesh.vertices[0].x);
}

// Two exit codes are told apart: 1 when the arguments are well formed but a file cannot be used, 2
// when the command line itself is wrong.
TEST_F(MeshCommandTest, FailsCleanlyOnBadArgumentsAndFiles)
{
    const std::string obj = (dir / "good.obj").string(), out = (dir / "out.ob3").string();
    std::ofstream(obj) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const struct {
        const char* what;
        // A std::string, since the garbage case contains zero bytes that would end a plain C
        // string; its length of 28 is passed explicitly for the same reason.
        std::string text;
    } badFiles[] = {
        {"garbage", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\nplain words here\n", 28)},
        {"no faces", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"},
        {"a bad index", "v 0 0 0\nf 1 1 9\n"},
        {"one endless line", std::string(200000, 'v')},
        {"too many vertices", [] {
             std::string t;
             // The loop includes 65535 and so writes 65536 vertices, one more than a 16-bit count
             // can express.
             for (int i = 0; i <= 65535; ++i)
                 t += "v 1 2 3\n";
             return t + "f 1 2 3\n";
         }()},
    };
    for (const auto& bad : badFiles) {
        const std::string path = (dir / "bad.obj").string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the import opens it.
        std::ofstream(path, std::ios::binary) << bad.text;
        EXPECT_EQ(1, run({"import", path, out})) << bad.what;
        EXPECT_FALSE(std::filesystem::exists(out)) << bad.what << ": nothing is written for a broken input";
    }
    EXPECT_EQ(1, run({"import", (dir / "missing.obj").string(), out}));
    // The input here is valid, so only the arguments can cause the failure: a negative scale,
    // scale and fit together, trailing characters in a number, a missing or extra path, an option
    // that info does not take, no subcommand and an unknown one.
    for (std::vector<std::string> usage : std::vector<std::vector<std::string>>{
             {"import", "--scale", "-2", obj, out},
             {"import", "--scale", "2", "--fit", "34", obj, out},
             {"import", "--fit", "34x", obj, out},
             {"import", obj},
             {"import", obj, out, "extra"},
             {"info", "--fit", "3", out},
             {},
             {"frobnicate"}})
        EXPECT_EQ(2, run(usage)) << ::testing::PrintToString(usage);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(1, run({"info", (dir / "missing.ob3").string()}));

    std::ofstream(out) << "kept";
    EXPECT_EQ(1, run({"import", obj, out})) << "an existing file is not replaced without -y";
    std::ifstream kept(out);
    EXPECT_EQ("kept", std::string(std::istreambuf_iterator<char>(kept), {}));
    EXPECT_EQ(0, run({"import", "--force", obj, out}));
    EXPECT_EQ(42u, std::filesystem::file_size(out)) << "three vertices and one face";
}

// Ten million faces arrive through a pipe as the import reads them; it must stop at
// the format's limit instead of holding them all (that took 1.4 GB).
TEST_F(MeshCommandTest, AHugeInputStopsAtTheLimitInBoundedMemory)
{
    const std::string out = (dir / "huge.ob3").string();
    int input[2], report[2];
    ASSERT_EQ(0, ::pipe(input));
    ASSERT_EQ(0, ::pipe(report));
    // The import runs in a child so that the peak memory measured is its own, and so that this
    // process can feed the pipe meanwhile.
    const pid_t child = ::fork();
    // The child drops its copy of the write end, which would otherwise keep its own input from
    // ever ending. It leaves through _exit, skipping the destructors and buffered output inherited
    // from the test.
    if (child == 0) {
        ::close(input[1]);
        ::close(report[0]);
        int status = run({"import", "/dev/fd/" + std::to_string(input[0]), out});
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        // Linux reports this figure in KiB.
        long peakKiB = usage.ru_maxrss;
        (void)!::write(report[1], &peakKiB, sizeof peakKiB);
        ::_exit(status);
    }
    ::close(input[0]);
    ::close(report[1]);
    // Once the import stops reading, a write would raise SIGPIPE and kill the test; ignored, it
    // fails with an error that the loop below can see.
    std::signal(SIGPIPE, SIG_IGN);
    std::string chunk = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const std::string face = "f 1 2 3\n";
    // sent counts faces, not bytes: 8192 faces of 8 bytes make 64 KiB a write. The first chunk
    // also carries the three vertices the faces refer to.
    for (long faces = 0, sent = 0; faces < 10'000'000; sent = 0) {
        for (; sent < 8192 && faces < 10'000'000; ++sent, ++faces)
            chunk += face;
        if (::write(input[1], chunk.data(), chunk.size()) != ssize_t(chunk.size()))
            break; // the import stopped reading
        chunk.clear();
    }
    ::close(input[1]);
    long peakKiB = 0;
    // Blocks until the child reports. As the parent has closed its own write end, a child that
    // dies early yields end of file and a failed assertion, not a hang.
    ASSERT_EQ(ssize_t(sizeof peakKiB), ::read(report[0], &peakKiB, sizeof peakKiB));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_LT(peakKiB, 200 * 1024) << "peak resident memory of the import, KiB";
}

// An import over an existing mesh, cut short while it reads its input (by an interrupt)
// or while it writes (by a file size limit, as `ulimit -f` sets), leaves that mesh as
// it was and no temporary beside it.
TEST_F(MeshCommandTest, AnImportCutShortLeavesTheOldMeshAsItWas)
{
    const std::string out = (dir / "kept.ob3").string(), fifo = (dir / "input.obj").string();
    std::ofstream(out) << "previous mesh";
    const std::vector<uint8_t> previous = readFileBytes(out);
    // A named pipe lets the test decide how much input the import sees and hold it waiting for
    // more.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    auto importing = [&](uint64_t fileSizeLimit) {
        return forkCalling([&] { return run({"import", "-y", fifo, out}); }, fileSizeLimit);
    };
    std::signal(SIGPIPE, SIG_IGN);

    const pid_t interrupted = importing(0);
    {
        std::ofstream input(fifo); // opens once the import reads
        // Flushed so that the data arrives now, while the open stream keeps the import from
        // reaching the end of its input.
        input << "v 0 0 0\nv 1 0 0\n" << std::flush;
        // Waits for the hidden temporary to appear; a signal sent earlier could end the import
        // before there was anything to clean up.
        ASSERT_TRUE(eventually([&] { return hiddenEntries(dir).size() == 1; })) << "the staged mesh";
        ::kill(interrupted, SIGINT);
        const int status = waitStatus(interrupted);
        // The import must die of the signal itself, not exit with a code, so that its parent can
        // tell it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    }
    EXPECT_EQ(previous, readFileBytes(out));
    EXPECT_EQ(std::vector<std::string>{}, hiddenEntries(dir));

    // The whole mesh would take 4 + 900 * 6 + 300 * 20 = 11404 bytes, far past this limit, so
    // writing fails after the input has been read.
    const pid_t full = importing(1024);
    {
        // The inner block closes the pipe before the wait below; left open, it would have both
        // processes waiting on each other.
        std::ofstream input(fifo);
        for (int i = 0; i < 300; ++i)
            input << "v " << i << " 0 0\nv " << i << " 1 0\nv " << i << " 0 1\nf -3 -2 -1\n";
    }
    EXPECT_EQ(1, exitCode(waitStatus(full)));
    EXPECT_EQ(previous, readFileBytes(out));
    EXPECT_EQ(std::vector<std::string>{}, hiddenEntries(dir));
}

} // namespace
