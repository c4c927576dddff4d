#include "platform/PathWatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/support/TempDir.h"

using platform::PathWatch;
using testsupport::TempDir;
using testsupport::writeBytes;

namespace fs = std::filesystem;

namespace {

// What can make the path name another file is reported once; a report seen
// leaves the watch quiet again.
TEST(PathWatch, ReportsWhatCanChangeWhatThePathNames) {
    TempDir dir;
    fs::create_directories(dir / "a" / "b");
    const fs::path file = dir / "a" / "b" / "log.txt";
    writeBytes(file, "x");
    PathWatch watch;
    ASSERT_TRUE(watch.Watch(file));
    EXPECT_TRUE(watch.Quiet());
    writeBytes(file, "y");  // written in place: the path still names it
    EXPECT_TRUE(watch.Quiet());

    const struct {
        const char* what;
        std::function<void()> change;
    } kChanges[] = {
        {"deleted", [&] { fs::remove(file); }},
        {"created", [&] { writeBytes(file, "z"); }},
        {"moved away", [&] { fs::rename(file, dir / "a" / "b" / "old.txt"); }},
        {"replaced",
         [&] {
             writeBytes(dir / "a" / "b" / "new.txt", "n");
             fs::rename(dir / "a" / "b" / "new.txt", file);
         }},
    };
    for (const auto& c : kChanges) {
        c.change();
        EXPECT_FALSE(watch.Quiet()) << c.what;
        EXPECT_TRUE(watch.Quiet()) << c.what;
    }

    // A folder above moved away, and another put at its name.
    fs::rename(dir / "a", dir / "a-old");
    fs::create_directories(dir / "a" / "b");
    EXPECT_FALSE(watch.Quiet());
}

TEST(PathWatch, WatchesNothingWhereALinkOrARelativePathCouldMoveUnseen) {
    TempDir dir;
    fs::create_directories(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "link");
    PathWatch watch;
    EXPECT_FALSE(watch.Watch(dir / "link" / "log.txt"));
    EXPECT_FALSE(watch.Quiet());
    EXPECT_FALSE(watch.Watch("relative/log.txt"));
    EXPECT_FALSE(watch.Watch(dir / "missing" / "log.txt"));
    EXPECT_TRUE(watch.Watch(dir / "real" / "log.txt"));
    watch.Stop();
    EXPECT_FALSE(watch.Quiet());
}

}  // namespace
