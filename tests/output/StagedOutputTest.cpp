// Staged files and folders: whole or absent after a commit, a failure, a full file
// system, or any of the owned signals, with no temporary left either way.
#include "output/Interrupts.h"
#include "output/StagedOutput.h"

#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;
using output::Existing;
using output::StagedFile;
using output::StagedFolder;

namespace {

// Directory order is unspecified, so the names are sorted to compare with a literal list. Names
// beginning with a dot are listed too, so a leftover hidden temporary makes such a comparison
// fail.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

bool put(const std::string& path, const std::string& text)
{
    return writeFileBytes(path, bytes(text));
}

// Runs `body` in a child process under the file size limit; its wait status.
int inChild(const std::function<void()>& body, uint64_t fileSizeLimit = 0)
{
    // A body that returns counts as 0. The bodies below that expect to die by a signal end in
    // _exit with a nonzero code instead, so surviving the signal shows up as an ordinary exit in
    // the wait status.
    return waitStatus(forkCalling([&] { body(); return 0; }, fileSizeLimit));
}

TEST(StagedFile, AppearsOnlyAtCommitWithTheModeTheUmaskGives)
{
    TempDir dir;
    const std::string target = dir.file("still.png");
    // The umask belongs to the whole process, so it is put back straight after the open. The
    // commit therefore runs under the old umask, and the mode checked at the end must come from
    // the one in force at open: 0666 without the bits of 027 is 0640.
    const mode_t previous = ::umask(027);
    StagedFile file;
    std::string error;
    ASSERT_TRUE(file.open(target, Existing::keep, &error)) << error;
    ::umask(previous);
    // Hidden, beside the final path, the extension kept for writers that go by it.
    const fs::path temporary(file.path());
    EXPECT_EQ(dir.path, temporary.parent_path());
    EXPECT_EQ('.', temporary.filename().string()[0]);
    EXPECT_EQ(".png", temporary.extension());
    std::fputs("whole", file.stream());
    EXPECT_FALSE(fs::exists(target));
    ASSERT_TRUE(file.commit(&error)) << error;
    // The text went through stdio with no fflush here, so finding it whole shows that the commit
    // also gets buffered bytes to the file.
    EXPECT_EQ(bytes("whole"), readFileBytes(target));
    EXPECT_EQ(std::vector<std::string>{"still.png"}, namesIn(dir.path));
    struct stat st {};
    ASSERT_EQ(0, ::stat(target.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777);
}

TEST(StagedFile, KeepsOrReplacesAnExistingFileAsAsked)
{
    struct Case {
        Existing existing;
        bool commits;
        const char* after;
    } cases[] = {{Existing::keep, false, "old"}, {Existing::replace, true, "new"}};
    for (const Case& c : cases) {
        TempDir dir;
        const std::string target = dir.file("mesh.ob3");
        std::string error;
        // The file turns up while the new one is being written, as another process's would.
        StagedFile file;
        ASSERT_TRUE(file.open(target, c.existing, &error)) << error;
        // The target did not exist at open, so open cannot have decided the outcome: keep has to
        // refuse at the commit, and replace has to overwrite there.
        ASSERT_TRUE(put(target, "old"));
        std::fputs("new", file.stream());
        EXPECT_EQ(c.commits, file.commit(&error)) << error;
        if (!c.commits) {
            // errno is part of what a refused commit reports. It is read before the file checks
            // below, whose system calls could change it.
            EXPECT_EQ(EEXIST, errno);
            EXPECT_NE(std::string::npos, error.find(target)) << error;
        }
        EXPECT_EQ(bytes(c.after), readFileBytes(target));
        // The StagedFile is still alive here, so after a refused commit the temporary has to be
        // gone already, without waiting for the destructor.
        EXPECT_EQ(std::vector<std::string>{"mesh.ob3"}, namesIn(dir.path));
    }
}

TEST(StagedFile, WhatIsNotCommittedGoesAndThePreviousFileStays)
{
    TempDir dir;
    const std::string target = dir.file("5.mp3");
    ASSERT_TRUE(put(target, "previous"));
    std::string error;
    {
        StagedFile file;
        ASSERT_TRUE(file.open(target, Existing::replace, &error)) << error;
        // Written straight to the descriptor, so the bytes are in the temporary when the scope
        // ends without a commit. The destructor then has to remove a partly written file, not an
        // empty one.
        ASSERT_EQ(3, ::write(file.fd(), "cut", 3));
    }
    StagedFile moved;
    {
        StagedFile file;
        ASSERT_TRUE(file.open(target, Existing::replace, &error)) << error;
        // The move hands over the temporary, and the source is destroyed at the end of this scope
        // while its target lives on outside it.
        moved = std::move(file);
    }
    // Two names are the previous file and the temporary that `moved` now owns. Had the moved-from
    // object still removed it, there would be one.
    EXPECT_EQ(2u, namesIn(dir.path).size()); // the moved-from one removed nothing
    moved.discard();
    EXPECT_EQ(bytes("previous"), readFileBytes(target));
    EXPECT_EQ(std::vector<std::string>{"5.mp3"}, namesIn(dir.path));
}

// The folder is the one held open, wherever its path leads by the time of the commit,
// and it stays the caller's to use and close.
TEST(StagedFile, OpenedInAHeldFolderLandsThereAndLeavesItOpen)
{
    TempDir dir;
    fs::create_directory(dir.file("held"));
    fs::create_directory(dir.file("elsewhere"));
    const int held = ::open(dir.file("held").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    std::string error;
    StagedFile file;
    ASSERT_TRUE(file.openIn(held, dir.file("held/a.txt"), Existing::keep, &error)) << error;
    // After these two steps the old path leads through the link to the other folder, while the
    // descriptor still refers to the renamed one. A commit that looked the path up again would put
    // a.txt in `elsewhere`.
    fs::rename(dir.file("held"), dir.file("moved"));
    fs::create_directory_symlink("elsewhere", dir.file("held"));
    ASSERT_TRUE(file.write("bytes", 5, &error)) << error;
    ASSERT_TRUE(file.commit(&error)) << error;
    EXPECT_EQ(bytes("bytes"), readFileBytes(dir.file("moved/a.txt")));
    EXPECT_TRUE(namesIn(dir.file("elsewhere")).empty());

    // Keep holds in a held folder too, and the error names the path it was given.
    ASSERT_TRUE(file.openIn(held, "shown/a.txt", Existing::keep, &error)) << error;
    // No folder named "shown" was made: the file goes by its last name, a.txt, into the held
    // folder, where the first commit already left one. The same StagedFile serves for both rounds.
    EXPECT_FALSE(file.commit(&error));
    EXPECT_NE(std::string::npos, error.find("shown/a.txt")) << error;
    EXPECT_EQ(std::vector<std::string>{"a.txt"}, namesIn(dir.file("moved")));
    // A close that succeeds shows the descriptor was still open after two stagings. Had StagedFile
    // closed it, this would give -1.
    EXPECT_EQ(0, ::close(held));
}

TEST(StagedFile, SaysWhyWhenItCannotStart)
{
    TempDir dir;
    std::string error;
    StagedFile file;
    EXPECT_FALSE(file.open(dir.file("missing/x.png"), Existing::keep, &error));
    EXPECT_NE(std::string::npos, error.find("missing")) << error;
    // A failed open leaves nothing to commit, so the commit must report failure too, and the
    // descriptor stays at -1.
    EXPECT_FALSE(file.commit(&error));
    EXPECT_EQ(-1, file.fd());
}

TEST(StagedFolder, BecomesVisibleWholeInOneRename)
{
    TempDir dir;
    const std::string target = dir.file("frames");
    StagedFolder folder;
    std::string error;
    // The trailing slash must not count as part of the name: the folder still has to land as
    // "frames", with its temporary elsewhere than inside the target.
    ASSERT_TRUE(folder.open(target + "/", Existing::keep, &error)) << error;
    for (const char* name : {"000000.png", "000001.png"})
        ASSERT_TRUE(put(folder.path() + "/" + name, name));
    EXPECT_FALSE(fs::exists(target));
    ASSERT_TRUE(folder.commit(&error)) << error;
    EXPECT_EQ((std::vector<std::string>{"000000.png", "000001.png"}), namesIn(target));
    EXPECT_EQ(std::vector<std::string>{"frames"}, namesIn(dir.path));
}

TEST(StagedFolder, TakesAnEmptyFolderAndReplacesAFullOneOrAFileOnlyWhenAsked)
{
    // What stands at the target before the folder is staged. An empty folder gives way even under
    // keep, since nothing in it can be lost.
    enum Before { emptyFolder, fullFolder, plainFile };
    struct Case {
        const char* what;
        Before before;
        Existing existing;
        bool commits;
        std::vector<std::string> after; // names in the folder, or "(file)"
    } cases[] = {
        {"empty, kept", emptyFolder, Existing::keep, true, {"new.png"}},
        {"full, kept", fullFolder, Existing::keep, false, {"old.png"}},
        {"full, replaced", fullFolder, Existing::replace, true, {"new.png"}},
        {"file, kept", plainFile, Existing::keep, false, {"(file)"}},
        {"file, replaced", plainFile, Existing::replace, true, {"new.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string target = dir.file("frames");
        if (c.before == plainFile) {
            ASSERT_TRUE(put(target, "old"));
        } else {
            fs::create_directory(target);
            if (c.before == fullFolder) {
                ASSERT_TRUE(put(target + "/old.png", "old"));
            }
        }
        StagedFolder folder;
        std::string error;
        // The open succeeds in all five cases, even where keep will refuse, so the refusal is the
        // commit's to make.
        ASSERT_TRUE(folder.open(target, c.existing, &error)) << error;
        ASSERT_TRUE(put(folder.path() + "/new.png", "new"));
        EXPECT_EQ(c.commits, folder.commit(&error)) << error;
        // A plain file has no names to list, so "(file)" stands for it. In the refused cases this
        // shows that the old contents stayed and that new.png did not get in among them.
        EXPECT_EQ(c.after, fs::is_directory(target) ? namesIn(target) : std::vector<std::string>{"(file)"});
        // A replaced folder or file must not linger under another name beside the target, nor may
        // the temporary of a refused commit.
        EXPECT_EQ(std::vector<std::string>{"frames"}, namesIn(dir.path));
    }
}

TEST(StagedFolder, LeavesNothingWhenNotCommitted)
{
    TempDir dir;
    {
        StagedFolder folder;
        std::string error;
        ASSERT_TRUE(folder.open(dir.file("frames"), Existing::keep, &error)) << error;
        ASSERT_TRUE(put(folder.path() + "/000000.png", "x"));
        // A folder within the folder makes the clean-up recursive: removing just the direct files
        // would leave `inner`, and rmdir fails on a folder that is not empty.
        fs::create_directory(folder.path() + "/inner");
        ASSERT_TRUE(put(folder.path() + "/inner/y", "y"));
    }
    EXPECT_TRUE(namesIn(dir.path).empty());
}

// Each owned signal, with more outputs staged at once than any fixed table would hold:
// the process ends by that signal and nothing it staged is left.
TEST(StagedOutputSignals, EachOwnedSignalRemovesEveryTemporaryAndEndsByItself)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        ASSERT_TRUE(put(dir.file("kept.png"), "previous"));
        // Death by a signal runs no C++ destructors, so whatever disappears here was removed by
        // the signal's handling. Exit code 3 means the staging itself failed, and 4 that the
        // signal did not end the process.
        const int status = inChild([&] {
            std::vector<StagedFile> files(40);
            std::string error;
            // The first file is staged over the existing kept.png, so the sweep must take its
            // temporary and leave the file it was to replace. The other 39 have targets that do
            // not exist yet.
            for (size_t i = 0; i < files.size(); ++i)
                if (!files[i].open(dir.file(i == 0 ? "kept.png" : std::to_string(i) + ".png"), Existing::replace, &error))
                    ::_exit(3);
            StagedFolder folder;
            if (!folder.open(dir.file("frames"), Existing::keep, &error) || !put(folder.path() + "/0.png", "x"))
                ::_exit(3);
            std::raise(signal);
            ::_exit(4);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(signal, WTERMSIG(status));
        EXPECT_EQ(std::vector<std::string>{"kept.png"}, namesIn(dir.path));
        EXPECT_EQ(bytes("previous"), readFileBytes(dir.file("kept.png")));
    }
}

// Another thread keeps making temporaries while the signal's handler removes them: none
// may appear after it has swept, whatever the moment. Several rounds, as the moment varies.
TEST(StagedOutputSignals, NoTemporaryOfAnotherThreadOutlivesTheHandler)
{
    for (int round = 0; round < 20; ++round) {
        TempDir dir;
        const int status = inChild([&] {
            std::thread maker([&] {
                // Holding each file keeps its temporary on disk, and as the vector grows its
                // elements move to new storage, so the signal may also arrive in the middle of a
                // move.
                std::vector<StagedFile> kept;
                std::string error;
                for (int i = 0;; ++i) {
                    kept.emplace_back();
                    if (!kept.back().open(dir.file(std::to_string(i % 500) + ".png"), Existing::keep, &error))
                        ::_exit(3);
                }
            });
            ::usleep(2000 + 500 * round);
            // raise signals the calling thread, so the handler runs here while the maker goes on
            // opening files. The wait before it grows from 2 ms in the first round to 11.5 ms in
            // the last.
            std::raise(SIGINT);
            ::_exit(4);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(SIGINT, WTERMSIG(status));
        EXPECT_EQ(std::vector<std::string>{}, namesIn(dir.path)) << "round " << round;
    }
}

TEST(StagedOutputSignals, NotedSignalsWaitForTheWorkToUnwindAndASecondDoesNot)
{
    TempDir dir;
    const int unwound = inChild([&] {
        // While the note exists, a first signal is recorded instead of ending the process, so
        // raise returns and the code after it runs.
        output::InterruptNote note;
        {
            StagedFile file;
            std::string error;
            if (!file.open(dir.file("a.png"), Existing::keep, &error))
                ::_exit(3);
            std::raise(SIGTERM);
            // Both must hold: the signal was noted, and the temporary is still there because no
            // handler swept it. Its removal is then left to the destructor at the end of the
            // scope.
            if (output::InterruptNote::arrived() != SIGTERM || !fs::exists(file.path()))
                ::_exit(4);
        }
        // Called after the scope has closed, so the file is already cleaned up when the noted
        // signal finally ends the process. Exit code 5 would mean that it did not.
        note.raiseAgain();
        ::_exit(5);
    });
    ASSERT_TRUE(WIFSIGNALED(unwound)) << unwound;
    EXPECT_EQ(SIGTERM, WTERMSIG(unwound));

    const int insisted = inChild([&] {
        output::InterruptNote note;
        StagedFile file;
        std::string error;
        if (!file.open(dir.file("b.png"), Existing::keep, &error))
            ::_exit(3);
        std::raise(SIGINT);
        // The second signal does not wait for unwinding. The file is still open and its destructor
        // will not run, so the handler has to remove b.png's temporary.
        std::raise(SIGINT);
        ::_exit(4);
    });
    ASSERT_TRUE(WIFSIGNALED(insisted)) << insisted;
    EXPECT_EQ(SIGINT, WTERMSIG(insisted));
    EXPECT_TRUE(namesIn(dir.path).empty());
}

TEST(StagedOutputSignals, AForkedChildLeavesItsParentsTemporariesAlone)
{
    TempDir dir;
    StagedFile file;
    std::string error;
    ASSERT_TRUE(file.open(dir.file("video.mp4"), Existing::keep, &error)) << error;
    const int status = inChild([] {
        // fork copies the parent's memory, and with it the parent's record of what is staged. The
        // child tries both ways of sweeping, the direct call and the signal, and neither may touch
        // a file that the parent is still writing.
        output::removeStagedOutputs();
        std::raise(SIGINT);
    });
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(fs::exists(file.path()));
}

// A write that runs out of room fails as an error: the previous file stays as it was
// and no temporary is left, whether the limit is the file system's or the process's.
TEST(StagedOutputFull, AFullFileSystemFailsTheWriteAndLeavesThePreviousFile)
{
    // 256 KiB is four times the 64 KiB allowed by either limit below, so neither way of writing
    // can fit.
    const std::string big(256 * 1024, 'x');
    // Runs in a child and reports by exit code: 0 when both the whole write and the streamed one
    // failed, 4 when either claimed success.
    const auto attempt = [&](const std::string& target) {
        std::string error;
        const bool written = output::writeWholeFile(target, big.data(), big.size(), Existing::replace, &error);
        bool streamedOk = false;
        {
            // The inner scope matters because _exit runs no destructors: the streamed file has to
            // be destroyed before it, or its temporary would remain.
            StagedFile streamed;
            streamedOk = streamed.open(target, Existing::replace, &error);
            // Each step runs only if the one before succeeded, so a short fwrite skips the commit.
            // If stdio had buffered the tail and hidden the failure, the commit would have to
            // report it.
            streamedOk = streamedOk && std::fwrite(big.data(), 1, big.size(), streamed.stream()) == big.size();
            streamedOk = streamedOk && streamed.commit(&error);
        }
        ::_exit(written || streamedOk ? 4 : 0);
    };
    TempDir dir;
    ASSERT_TRUE(put(dir.file("data.jpg"), "previous"));
    // The process's file size limit, as `ulimit -f` sets it.
    const int limited = inChild([&] { attempt(dir.file("data.jpg")); }, 64 * 1024);
    // A normal exit is required, not just a failure: a write past the process's limit raises
    // SIGXFSZ, whose default action kills, and then no error would be returned to the writer.
    EXPECT_TRUE(WIFEXITED(limited) && WEXITSTATUS(limited) == 0) << limited;
    EXPECT_EQ(bytes("previous"), readFileBytes(dir.file("data.jpg")));
    EXPECT_EQ(std::vector<std::string>{"data.jpg"}, namesIn(dir.path));

    // A small tmpfs, where this process may mount one.
    const fs::path mountPoint = dir.path / "full";
    fs::create_directory(mountPoint);
    // Mounting usually needs privileges. Without them the test is reported as skipped, though the
    // checks above have already run.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "); the size limit was tried";
    const bool previousPut = put((mountPoint / "data.jpg").string(), "previous");
    const int full = inChild([&] { attempt((mountPoint / "data.jpg").string()); });
    // Checked only now and without ASSERT, which would return early from the test and leave the
    // tmpfs mounted inside the temporary folder.
    EXPECT_TRUE(previousPut);
    EXPECT_TRUE(WIFEXITED(full) && WEXITSTATUS(full) == 0) << full;
    EXPECT_EQ(bytes("previous"), readFileBytes(mountPoint / "data.jpg"));
    EXPECT_EQ(std::vector<std::string>{"data.jpg"}, namesIn(mountPoint));
    ::umount(mountPoint.c_str());
}

} // namespace
