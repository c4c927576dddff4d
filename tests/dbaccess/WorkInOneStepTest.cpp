// The engine's calls while it works in one step of a statement, where its
// progress handler is not called: a table emptied, a commit, the wait for
// the write lock. Statement steps never call here, so every call comes from
// that work.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "dbaccess/dao.h"
#include "tests/dbaccess/DbFixture.h"

namespace {

constexpr int kNoStatementSteps = std::numeric_limits<int>::max();

class WorkInOneStep : public dbtest::DbTest {
  protected:
    // About a hundred pages of rows, on the disk: the database opened again
    // has none of them in memory.
    void SetUp() override {
        DbTest::SetUp();
        CreateTable("t", {{"text", dao::FieldType::Memo}});
        AddRow("t", {{"text", std::string(400, 'x')}});
        for (int doubled = 0; doubled < 10; ++doubled) {
            db.Execute("INSERT INTO t (text) SELECT text FROM t");
        }
        db.Close();
        db = engine.OpenDatabase(path());
        engine.WhileWorking([this] { ++calls; }, kNoStatementSteps);
    }

    void TearDown() override { engine.WhileWorking(nullptr); }

    int calls = 0;
};

// Emptied at once, the table's pages are read one by one in one step.
TEST_F(WorkInOneStep, ATableEmptiedAtOnceCalls) {
    db.Execute("DELETE FROM t");
    EXPECT_GT(calls, 0);
    EXPECT_EQ(db.OpenRecordset("SELECT count(*) FROM t").Get(0).asInt32(), 0);
}

// The rows a transaction added (some hundred pages, all in memory until
// then) are written to the journal by its commit, in one step.
TEST_F(WorkInOneStep, ACommitWritingManyPagesCalls) {
    db.BeginTrans();
    db.Execute("INSERT INTO t (text) SELECT text FROM t");
    calls = 0;
    db.CommitTrans();
    EXPECT_GT(calls, 0);
    EXPECT_EQ(db.OpenRecordset("SELECT count(*) FROM t").Get(0).asInt32(), 2048);
}

TEST_F(WorkInOneStep, AWriteCallsWhileItWaitsForTheLock) {
    dao::DBEngine till;
    dao::Database other = till.OpenDatabase(path());
    other.BeginTrans();
    EXPECT_EQ(dbtest::ErrorOf([&] { db.Execute("DELETE FROM t"); }), dao::err::RowLocked);
    EXPECT_GT(calls, 0);
    other.Rollback();
}

// A database opened once the calls are ended calls nothing.
TEST_F(WorkInOneStep, NoCallsOnceEnded) {
    engine.WhileWorking(nullptr);
    dao::Database again = engine.OpenDatabase(path());
    again.Execute("DELETE FROM t");
    db.Execute("INSERT INTO t (text) VALUES ('x')");
    EXPECT_EQ(calls, 0);
}

}  // namespace
