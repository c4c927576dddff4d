/*
 * Tests the path helpers: joining backslash-separated sub-paths, finding names whatever their
 * letter case, creating, copying and deleting through that lookup, and locating the application
 * and program folders. Failed file operations throw FileError.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/FileError.h"
#include "tests/support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;
using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

// Backslashes become separators and the pieces are joined as text, so an empty base gives a root
// path and a relative base stays relative.
TEST(Paths, SubPathJoinsBackslashPiecesAsText) {
    struct Case {
        const char* base;
        const char* sub;
        const char* joined;
    };
    const Case cases[] = {
        {"/a", "\\etc\\x.fia", "/a/etc/x.fia"},
        {"/a/", "etc\\x.fia", "/a/etc/x.fia"},
        {"/a", "\\S", "/a/S"},
        {"", "\\logsarnow.txt", "/logsarnow.txt"},
        {"/", "\\x", "/x"},
        {"rel", "\\x", "rel/x"},
        {"/a", "", "/a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SubPath(c.base, c.sub), fs::path(c.joined)) << c.base << " + " << c.sub;
    }
}

// Each path component is matched regardless of letter case. When names differ only in case, the
// exact spelling wins; without an exact match, SAME.TXT is expected to give Same.txt.
TEST(Paths, FindsEveryComponentLetterCaseAside) {
    TempDir dir;
    fs::create_directories(dir / "Etc");
    writeBytes(dir / "Etc" / "Articulo.FIA", "");
    writeBytes(dir / "tavole.tav", "");
    writeBytes(dir / "Same.txt", "upper");
    writeBytes(dir / "same.txt", "lower");

    EXPECT_EQ(FindNoCase(dir / "ETC" / "articulo.fia"), dir / "Etc" / "Articulo.FIA");
    EXPECT_EQ(FindNoCase(SubPath(dir.path(), "\\TAVOLE.TAV")), dir / "tavole.tav");
    EXPECT_EQ(FindNoCase(dir / "same.txt"), dir / "same.txt");  // exact match preferred
    EXPECT_EQ(FindNoCase(dir / "SAME.TXT"), dir / "Same.txt");
    EXPECT_EQ(FindNoCase(dir / "etc" / "missing.fia"), std::nullopt);
    EXPECT_EQ(FindNoCase(""), std::nullopt);

    // FileExists is false for a folder. ResolveNoCase maps the existing folders to their real case
    // and keeps a last name that does not exist as given.
    EXPECT_TRUE(FileExists(dir / "TAVOLE.TAV"));
    EXPECT_FALSE(FileExists(dir / "ETC"));
    EXPECT_TRUE(FolderExists(dir / "ETC"));
    EXPECT_FALSE(FileExists(dir / "nothing"));
    EXPECT_EQ(ResolveNoCase(dir / "ETC" / "new.fia"), dir / "Etc" / "new.fia");
}

// Each operation looks names up regardless of case first, so CreateFolder does not make s beside
// S, and CopyFile overwrites To.txt rather than creating to.txt.
TEST(Paths, CreatesCopiesAndDeletes) {
    TempDir dir;
    CreateFolder(dir / "S" / "deep");
    CreateFolder(dir / "s");  // already there, letter case aside
    EXPECT_TRUE(fs::is_directory(dir / "S" / "deep"));
    EXPECT_FALSE(fs::exists(dir / "s"));

    writeBytes(dir / "from.txt", "new");
    writeBytes(dir / "To.txt", "old");
    CopyFile(dir / "FROM.TXT", dir / "to.txt");
    EXPECT_EQ(readBytes(dir / "To.txt"), "new");
    EXPECT_FALSE(fs::exists(dir / "to.txt"));

    DeleteFile(dir / "TO.TXT");
    EXPECT_FALSE(fs::exists(dir / "To.txt"));
    // Once the file is gone, deleting it again throws, and so do copying a missing source and
    // copying into a missing folder.
    EXPECT_THROW(DeleteFile(dir / "to.txt"), FileError);
    EXPECT_THROW(CopyFile(dir / "missing", dir / "x"), FileError);
    EXPECT_THROW(CopyFile(dir / "from.txt", dir / "no" / "x"), FileError);
}

// With neither environment variable set, or with an empty one, both folders are the running
// executable's folder; a set value is used as it is. Both variables are cleared at the end so
// later tests see the default.
TEST(Paths, FoldersComeFromTheEnvironmentOrTheRunningFiles) {
    const auto exe = fs::read_symlink("/proc/self/exe").parent_path();
    ::unsetenv("QUILLORA_APP_DIR");
    ::unsetenv("TREZZOVESK_DIR");
    EXPECT_EQ(ApplicationFolder(), exe);  // the platform code is linked into this program
    EXPECT_EQ(ProgramFolder(), exe);
    ::setenv("QUILLORA_APP_DIR", "", 1);
    EXPECT_EQ(ApplicationFolder(), exe);
    ::setenv("QUILLORA_APP_DIR", "/opt/app", 1);
    ::setenv("TREZZOVESK_DIR", "/opt/archiver", 1);
    EXPECT_EQ(ApplicationFolder(), fs::path("/opt/app"));
    EXPECT_EQ(ProgramFolder(), fs::path("/opt/archiver"));
    ::unsetenv("QUILLORA_APP_DIR");
    ::unsetenv("TREZZOVESK_DIR");
}
