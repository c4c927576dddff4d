/*
 * Tests starting a program by path with arguments and a working folder, polling and waiting for
 * its exit code, and changing the current folder. script writes a small shell script into the
 * temporary folder and marks it executable unless told not to, so each test controls what the
 * child does and how it ends.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "platform/FileError.h"
#include "tests/support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;
using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

namespace {

fs::path script(const TempDir& dir, const std::string& name, const std::string& body,
                bool executable = true) {
    const fs::path file = dir / name;
    writeBytes(file, "#!/bin/sh\n" + body + "\n");
    ::chmod(file.c_str(), executable ? 0755 : 0644);
    return file;
}

}  // namespace

// The script writes each argument followed by | into its working folder. The file shows both that
// the folder was used and that the space, $HOME and * arrived unchanged.
TEST(Process, RunsAProgramByPathWithArgumentsAndReadsItsExitCode) {
    TempDir dir;
    fs::create_directories(dir / "work");
    // Arguments arrive as they are: no shell splits or expands them.
    const auto program = script(dir, "conv.sh", "printf '%s|' \"$@\" > \"$PWD/args.txt\"\nexit 7");
    Process process = Process::Start(program, {"a b", "$HOME", "*"}, dir / "work");
    EXPECT_EQ(process.Wait(), 7);
    EXPECT_FALSE(process.Running());
    EXPECT_EQ(process.ExitCode(), 7);
    EXPECT_EQ(readBytes(dir / "work" / "args.txt"), "a b|$HOME|*|");
}

// The child loops while the go file exists, so the test decides when it ends; until then ExitCode
// reports kStillActive.
TEST(Process, ReportsStillActiveUntilTheProgramEnds) {
    TempDir dir;
    writeBytes(dir / "go", "");
    const auto program = script(dir, "wait.sh", "while [ -e \"$1\" ]; do sleep 0.01; done\nexit 0");
    Process process = Process::Start(program, {(dir / "go").string()});
    EXPECT_TRUE(process.Running());
    EXPECT_EQ(process.ExitCode(), Process::kStillActive);
    fs::remove(dir / "go");
    EXPECT_EQ(process.Wait(), 0);
    EXPECT_FALSE(process.Running());
}

// A missing file, a file without execute permission, a folder, and a working folder that does not
// exist each make Start throw rather than return a process.
TEST(Process, AProgramThatCannotStartThrows) {
    TempDir dir;
    const auto plain = script(dir, "plain.sh", "exit 0", false);
    const auto good = script(dir, "good.sh", "exit 0");
    EXPECT_THROW(Process::Start(dir / "missing"), ProcessError);
    EXPECT_THROW(Process::Start(plain), ProcessError);
    EXPECT_THROW(Process::Start(dir.path()), ProcessError);
    EXPECT_THROW(Process::Start(good, {}, dir / "no-such-folder"), ProcessError);
}

// The original folder is restored before the failing call, so later tests run where they started.
TEST(Process, ChangesTheCurrentFolder) {
    TempDir dir;
    const fs::path before = fs::current_path();
    ChangeCurrentFolder(dir.path());
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(dir.path()));
    ChangeCurrentFolder(before);
    EXPECT_THROW(ChangeCurrentFolder(dir / "missing"), FileError);
}

TEST(Process, AProgramReapedElsewhereStillReadsAsEnded) {
    // A host that ignores SIGCHLD has its children reaped by the system; their
    // status is lost, but a caller polling until the code is no longer "still
    // active" must stop.
    TempDir dir;
    const auto program = script(dir, "quick.sh", "exit 3");
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGCHLD, &ignore, &previous);
    Process polled = Process::Start(program);
    // Polling gives up after about five seconds. Once the system has reaped the child, ExitCode
    // must read kExitUnknown rather than stay at kStillActive.
    for (int poll = 0; poll < 5000 && polled.ExitCode() == Process::kStillActive; ++poll) {
        ::usleep(1000);
    }
    // Wait in the same setting must also return kExitUnknown rather than fail.
    Process waited = Process::Start(program);
    const int waitedCode = waited.Wait();
    ::sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_EQ(polled.ExitCode(), Process::kExitUnknown);
    EXPECT_FALSE(polled.Running());
    EXPECT_EQ(waitedCode, Process::kExitUnknown);
}
