// A run killed at any point loses no row: each row is still in the host
// database or already in an archive. The program runs as a child process and
// is killed after a range of delays, each run resuming what the last left.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

#include "platform/Process.h"
#include "tests/archiver/ArchiverFixture.h"

namespace archivertest {
namespace {

struct Tagged {
    const char* table;
    const char* date;
    const char* tag;
};
constexpr Tagged kTables[] = {
    {"cabecera", "D_FECHA", "NUME"},
    {"gthora", "FECHA", "HORA"},
    {"tickets", "D_FECHA", "NUME"},
};

class KillTest : public ArchiverTest {
  protected:
    // Starts the program on the fixture's folder (the fixture has set
    // TREZZOVESK_DIR) and kills it after `delay` unless it ended by then.
    // True when it was killed.
    bool RunKilledAfter(std::chrono::milliseconds delay) {
        const char* bin = std::getenv("QUILLORA_TEST_BIN");
        const std::filesystem::path program =
            std::filesystem::path(bin != nullptr ? bin : ".") / "archiver" / "trezzovesk";
        platform::Process run = platform::Process::Start(program);
        const auto deadline = std::chrono::steady_clock::now() + delay;
        while (run.Running()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(run.pid(), SIGKILL);
                run.Wait();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_EQ(run.ExitCode(), 0);
        return false;
    }

    // Tags of every row of the table in the host and in every archive.
    std::multiset<std::string> Everywhere(const Tagged& t) {
        std::multiset<std::string> tags;
        for (const std::string& tag : HostColumn(t.table, t.tag)) {
            tags.insert(tag);
        }
        if (std::filesystem::is_directory(hostDir / "S")) {
            for (const auto& entry : std::filesystem::directory_iterator(hostDir / "S")) {
                if (entry.path().extension() == ".mdb") {
                    for (const std::string& tag : Column(entry.path(), t.table, t.tag)) {
                        tags.insert(tag);
                    }
                }
            }
        }
        return tags;
    }

    void ExpectNoRowLost() {
        for (const Tagged& t : kTables) {
            const std::multiset<std::string> tags = Everywhere(t);
            for (const std::string& tag : inserted[t.table]) {
                ASSERT_TRUE(tags.count(tag) > 0) << t.table << " lost " << tag;
            }
        }
    }

    std::map<std::string, std::vector<std::string>> inserted;
};

TEST_F(KillTest, NoRowIsLostWhereverTheRunIsKilled) {
    constexpr int kRowsPerTable = 3000;
    {
        dao::DBEngine engine;
        dao::Database host = engine.OpenDatabase(hostPath.string());
        host.BeginTrans();
        for (const Tagged& t : kTables) {
            dao::Recordset rs = host.OpenRecordset(std::string("SELECT * FROM ") + t.table);
            for (int i = 0; i < kRowsPerTable; ++i) {
                const std::string tag = std::string(t.table).substr(0, 2) + std::to_string(i);
                inserted[t.table].push_back(tag);
                rs.AddNew();
                rs.Fields(t.tag) = tag;
                rs.Fields(t.date) = Date(2021 + i % 3, 1 + i % 12, 1 + i % 28, i % 24, 0, 0);
                rs.Update();
            }
        }
        host.CommitTrans();
    }
    WriteFifo("procsiosi");
    WriteIni("0", "");
    int kills = 0;
    for (const int ms : {5, 20, 40, 70, 100, 150, 220, 300, 400}) {
        SCOPED_TRACE(ms);
        kills += RunKilledAfter(std::chrono::milliseconds(ms)) ? 1 : 0;
        ExpectNoRowLost();
    }
    EXPECT_GT(kills, 0);
    RunKilledAfter(std::chrono::seconds(60));
    ExpectNoRowLost();
    for (const Tagged& t : kTables) {
        EXPECT_TRUE(HostColumn(t.table, t.tag).empty()) << t.table;
    }
}

}  // namespace
}  // namespace archivertest
