// Pessimistic locking: Edit, AddNew and Delete take the database's write
// lock; saving, cancelling, moving or closing releases it. A write that finds
// the lock held elsewhere waits about two seconds for it, then fails with
// 3260; readers never wait.

#include <sqlite3.h>

#include <chrono>

#include "tests/dbaccess/DbFixture.h"
#include "tests/support/WriteLockHolder.h"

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

    // True when another connection holds the write lock: a connection that
    // never waits cannot take it.
    bool LockedElsewhere() const {
        sqlite3* raw = nullptr;
        sqlite3_open(path().c_str(), &raw);
        const bool locked =
            sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_BUSY;
        sqlite3_close(raw);  // rolls back what it took
        return locked;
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
        EXPECT_TRUE(LockedElsewhere());
        dao::Recordset theirs = other.OpenRecordset("select * from seccion where codi_ident=2");
        EXPECT_EQ(theirs.Get("multiple"), Value(std::int16_t{1}));  // readers are not blocked
        end(mine);
        EXPECT_FALSE(LockedElsewhere());
        theirs.Edit();
        theirs.CancelUpdate();
    }
    EXPECT_EQ(other.OpenRecordset("select * from seccion where codi_ident=1").Get("multiple"),
              Value(std::int16_t{-1}));
}

// Each write tries for the lock for the whole wait before it reports it.
TEST_F(LockTest, EveryWriteWaitsForTheLockThenReportsIt) {
    using Clock = std::chrono::steady_clock;
    const auto wait = std::chrono::milliseconds(dao::kWriteLockTries * dao::kWriteLockRetryMs);
    const std::function<void(dao::Database&, dao::Recordset&)> writes[] = {
        [](dao::Database&, dao::Recordset& rs) { rs.Edit(); },
        [](dao::Database&, dao::Recordset& rs) { rs.AddNew(); },
        [](dao::Database&, dao::Recordset& rs) { rs.Delete(); },
        [](dao::Database& d, dao::Recordset&) { d.Execute("delete from seccion"); },
        [](dao::Database& d, dao::Recordset&) { d.BeginTrans(); },
    };
    dao::DBEngine host;
    dao::Database other = host.OpenDatabase(path());
    dao::Recordset theirs = other.OpenRecordset("select * from seccion where codi_ident=2");
    dao::Recordset mine = db.OpenRecordset("select * from seccion");
    mine.Edit();
    for (const auto& write : writes) {
        const auto start = Clock::now();
        EXPECT_EQ(ErrorOf([&] { write(other, theirs); }), dao::err::RowLocked);
        EXPECT_GE(Clock::now() - start, wait * 9 / 10);
    }
    mine.CancelUpdate();
    EXPECT_EQ(other.OpenRecordset("select count(*) from seccion").Get(0), Value(2));
}

// A lock that another connection lets go within the wait costs the write
// nothing but the wait.
TEST_F(LockTest, ALockReleasedWithinTheWaitIsWaitedOut) {
    const std::function<void(dao::Recordset&)> writes[] = {
        [](dao::Recordset& rs) { rs.Edit(); },
        [](dao::Recordset& rs) { rs.AddNew(); },
    };
    for (const auto& write : writes) {
        dao::Recordset rs = db.OpenRecordset("select * from seccion where codi_ident=1");
        {
            testsupport::WriteLockHolder holder(path(), std::chrono::milliseconds(400));
            ASSERT_TRUE(holder.Taken());
            EXPECT_EQ(ErrorOf([&] { write(rs); }), 0);
        }
        rs.Fields("multiple") = 6;
        rs.Update();
    }
    dao::Recordset all = db.OpenRecordset("select multiple from seccion order by multiple");
    std::vector<Value> seen;
    for (; !all.IsEOF(); all.MoveNext()) {
        seen.push_back(all.Get(0));
    }
    EXPECT_EQ(seen, (std::vector<Value>{Value(std::int16_t{1}), Value(std::int16_t{6}),
                                        Value(std::int16_t{6})}));
}

}  // namespace
