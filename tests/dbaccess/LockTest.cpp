// Pessimistic locking: Edit, AddNew and Delete take the database's write lock
// at once or fail with 3260; saving, cancelling, moving or closing releases it.

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/dbaccess/DbFixture.h"

namespace {

using dao::FieldType;
using dao::Value;
using dbtest::ErrorOf;

class LockTest : public dbtest::DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        CreateTable("seccion",
                    {{"codi_ident", FieldType::Integer}, {"multiple", FieldType::Integer}});
        AddRow("seccion", {{"codi_ident", 1}, {"multiple", 1}});
        AddRow("seccion", {{"codi_ident", 2}, {"multiple", 1}});
    }
};

TEST_F(LockTest, AnEditHoldsTheLockUntilItEnds) {
    const std::function<void(dao::Recordset&)> endings[] = {
        [](dao::Recordset& rs) { rs.Update(); },
        [](dao::Recordset& rs) { rs.CancelUpdate(); },
        [](dao::Recordset& rs) { rs.MoveNext(); },
        [](dao::Recordset& rs) { rs.Close(); },
    };
    dao::DBEngine host;
    dao::Database other = host.OpenDatabase(path());
    for (const auto& end : endings) {
        dao::Recordset mine = db.OpenRecordset("select * from seccion");
        mine.Edit();
        mine.Fields("multiple") = -1;
        dao::Recordset theirs = other.OpenRecordset("select * from seccion where codi_ident=2");
        EXPECT_EQ(theirs.Get("multiple"), Value(std::int16_t{1}));  // readers are not blocked
        EXPECT_EQ(ErrorOf([&] { theirs.Edit(); }), dao::err::RowLocked);
        EXPECT_EQ(ErrorOf([&] { theirs.AddNew(); }), dao::err::RowLocked);
        EXPECT_EQ(ErrorOf([&] { theirs.Delete(); }), dao::err::RowLocked);
        EXPECT_EQ(ErrorOf([&] { other.Execute("delete from seccion"); }), dao::err::RowLocked);
        end(mine);
        theirs.Edit();
        theirs.CancelUpdate();
    }
    EXPECT_EQ(other.OpenRecordset("select * from seccion where codi_ident=1").Get("multiple"),
              Value(std::int16_t{-1}));
}

// Another process holds the write lock for about a second; every Edit in
// that time fails at once with 3260, and the first one after it succeeds.
TEST_F(LockTest, ALockHeldByAnotherProcessIsReportedUntilReleased) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* raw = nullptr;
        sqlite3_open(path().c_str(), &raw);
        const int rc = sqlite3_exec(raw, "BEGIN IMMEDIATE; UPDATE seccion SET multiple = 5",
                                    nullptr, nullptr, nullptr);
        const char flag = rc == SQLITE_OK ? '1' : '0';
        (void)!write(ready[1], &flag, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        _exit(0);
    }
    char flag = 0;
    ASSERT_EQ(read(ready[0], &flag, 1), 1);
    ASSERT_EQ(flag, '1');
    dao::Recordset rs = db.OpenRecordset("select * from seccion");
    int refused = 0;
    for (;;) {
        const int error = ErrorOf([&] { rs.Edit(); });
        if (error == 0) {
            break;
        }
        ASSERT_TRUE(error == dao::err::RowLocked || error == dao::err::DataChanged) << error;
        refused += error == dao::err::RowLocked ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(refused, 10);
    EXPECT_EQ(rs.Get("multiple"), Value(std::int16_t{5}));  // the other process's committed value
    rs.Fields("multiple") = 6;
    rs.Update();
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
