// A run killed at any moment loses no row and archives none twice: each row
// of the host is, once every run has ended, either still in the host
// database or in exactly one archive, once. The program runs as a child
// process and is killed at chosen or random moments.
//
// QUILLORA_KILL_ROWS sets the number of ticket lines of the random-kill test
// (default 20,000; 200,000 makes a run of a few seconds to kill within), and
// QUILLORA_KILL_SEED repeats the moments of an earlier run.

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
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
    const char* value;  // a column the host corrects
};
constexpr Tagged kTables[] = {
    {"cabecera", "D_FECHA", "NUME", "SECCION"},
    {"gthora", "FECHA", "HORA", "TIQUET"},
    {"tickets", "D_FECHA", "NUME", "PLU"},
};

long EnvNumber(const char* name, long otherwise) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : otherwise;
}

class KillTest : public ArchiverTest {
  protected:
    // Rows of every table spread over the twelve months of a year, in the
    // order a host writes them: by date. Among the hourly totals, one row in
    // a hundred has an empty HORA, which the archive refuses: those stay in
    // the host while the rows around them move.
    void Fill(const std::map<std::string, int>& rowsPerTable) {
        dao::DBEngine engine;
        dao::Database host = engine.OpenDatabase(hostPath.string());
        host.BeginTrans();
        for (const Tagged& t : kTables) {
            const int rows = rowsPerTable.at(t.table);
            dao::Recordset rs = host.OpenRecordset(std::string("SELECT * FROM ") + t.table);
            for (int i = 0; i < rows; ++i) {
                const std::string tag = std::string(t.table).substr(0, 2) + std::to_string(i);
                inserted[t.table].insert(tag);
                const int day = static_cast<int>(static_cast<long long>(i) * 12 * 28 / rows);
                const platform::DateTime date =
                    Date(2023, 1 + day / 28, 1 + day % 28, i % 24, 0, 0);
                rs.AddNew();
                rs.Fields(t.tag) = tag;
                rs.Fields(t.date) = date;
                rs.Update();
                if (std::string(t.table) == "gthora" && i % 100 == 50) {
                    rs.AddNew();
                    rs.Fields(t.tag) = "";
                    rs.Fields(t.date) = date;
                    rs.Update();
                    ++refused[t.table];
                }
            }
        }
        host.CommitTrans();
    }

    // Starts the program on the fixture's folder (the fixture has set
    // TREZZOVESK_DIR) and kills it after `delay` unless it ended by then.
    // True when it was killed.
    bool RunKilledAfter(std::chrono::microseconds delay) {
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

    std::chrono::microseconds TimedRun() {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(RunKilledAfter(std::chrono::minutes(10)));
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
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

    // Every row inserted is still somewhere, and no archive holds one twice
    // (between a killed run and the next one a row may be both in the host
    // and in its archive: the next run's start finishes that move).
    void ExpectNoRowLostNorArchivedTwice() {
        for (const Tagged& t : kTables) {
            const std::multiset<std::string> host = [&] {
                const std::vector<std::string> tags = HostColumn(t.table, t.tag);
                return std::multiset<std::string>(tags.begin(), tags.end());
            }();
            const std::multiset<std::string> tags = Everywhere(t);
            std::size_t lost = 0;
            std::size_t twice = 0;
            for (const std::string& tag : inserted[t.table]) {
                const std::size_t n = tags.count(tag);
                lost += n == 0 ? 1 : 0;
                twice += n - host.count(tag) > 1 ? 1 : 0;
            }
            EXPECT_EQ(lost, 0u) << t.table << " lost rows";
            EXPECT_EQ(twice, 0u) << t.table << " rows archived twice";
        }
    }

    // Every row inserted is in exactly one place, and nothing else is; the
    // refused rows are all still in the host.
    void ExpectEachRowOnce() {
        for (const Tagged& t : kTables) {
            std::multiset<std::string> tags = Everywhere(t);
            EXPECT_EQ(tags.count(""), refused[t.table]) << t.table << " refused rows";
            tags.erase("");
            const std::set<std::string>& expected = inserted[t.table];
            std::size_t lost = 0;
            std::size_t twice = 0;
            for (const std::string& tag : expected) {
                const std::size_t n = tags.count(tag);
                lost += n == 0 ? 1 : 0;
                twice += n > 1 ? 1 : 0;
            }
            EXPECT_EQ(lost, 0u) << t.table << " lost rows";
            EXPECT_EQ(twice, 0u) << t.table << " rows in more than one place";
            EXPECT_EQ(tags.size(), expected.size()) << t.table;
        }
    }

    // Nothing but the refused rows.
    void ExpectHostEmpty() {
        for (const Tagged& t : kTables) {
            EXPECT_EQ(HostColumn(t.table, t.tag), std::vector<std::string>(refused[t.table], ""))
                << t.table;
        }
    }

    // What the host application does while no run holds its write lock, as
    // a till does, in each table: it corrects a row still in the host (its
    // value column), voids another, and voids the newest row to ring a sale
    // dated inside the window, which takes its key. `values` keeps the value
    // each corrected row was given last, by table and tag.
    void TillWrites(int round, std::map<std::string, std::map<std::string, std::string>>& values) {
        sqlite3* till = nullptr;
        ASSERT_EQ(sqlite3_open(hostPath.c_str(), &till), SQLITE_OK);
        sqlite3_busy_timeout(till, 10000);
        const auto exec = [&](const std::string& sql) {
            EXPECT_EQ(sqlite3_exec(till, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sql << ": " << sqlite3_errmsg(till);
        };
        for (const Tagged& t : kTables) {
            const std::string table = t.table;
            const auto pick = [&](const std::string& order) {
                std::string tag;
                sqlite3_stmt* q = nullptr;
                sqlite3_prepare_v2(till,
                                   ("SELECT " + std::string(t.tag) + " FROM " + table + " WHERE " +
                                    t.tag + " <> '' ORDER BY " + order + " LIMIT 1")
                                       .c_str(),
                                   -1, &q, nullptr);
                if (sqlite3_step(q) == SQLITE_ROW) {
                    tag = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
                }
                sqlite3_finalize(q);
                return tag;
            };
            const std::string where = std::string(" WHERE ") + t.tag + " = '";
            const std::string spread = "(rowid * 7919 + " + std::to_string(round) + ") % 1009";
            if (const std::string corrected = pick(spread); !corrected.empty()) {
                const std::string value = std::to_string(1000 + round);
                values[table][corrected] = value;
                exec("UPDATE " + table + " SET " + t.value + " = " + value + where + corrected +
                     "'");
            }
            for (const std::string& voided : {pick(spread + " DESC"), pick("rowid DESC")}) {
                if (!voided.empty()) {
                    exec("DELETE FROM " + table + where + voided + "'");
                    inserted[table].erase(voided);
                    values[table].erase(voided);
                }
            }
            const std::string sale = table.substr(0, 2) + "S" + std::to_string(round);
            exec("INSERT INTO " + table + " (" + t.tag + ", " + t.date + ") VALUES ('" + sale +
                 "', '2023-06-15 10:00:00')");
            inserted[table].insert(sale);
        }
        sqlite3_close(till);
    }

    // The value of every row of the table, wherever it is, by its tag.
    std::multimap<std::string, std::string> ValuesEverywhere(const Tagged& t) {
        std::vector<std::filesystem::path> stores{hostPath};
        for (const auto& entry : std::filesystem::directory_iterator(hostDir / "S")) {
            if (entry.path().extension() == ".mdb") {
                stores.push_back(entry.path());
            }
        }
        std::multimap<std::string, std::string> values;
        for (const auto& store : stores) {
            dao::DBEngine engine;
            dao::Database db = engine.OpenDatabase(store.string());
            dao::Recordset rs = db.OpenRecordset("SELECT * FROM " + std::string(t.table));
            for (; !rs.IsEOF(); rs.MoveNext()) {
                values.emplace(rs.Get(t.tag).asText(), rs.Get(t.value).asText());
            }
        }
        return values;
    }

    std::map<std::string, std::set<std::string>> inserted;
    std::map<std::string, std::size_t> refused;
};

// Kill after kill, each run resuming what the last one left.
TEST_F(KillTest, RunsKilledOneAfterAnotherLoseNoRowAndCopyNoneTwice) {
    Fill({{"cabecera", 3000}, {"gthora", 3000}, {"tickets", 3000}});
    WriteFifo("procsiosi");
    WriteIni("0", "");
    int kills = 0;
    for (const int ms : {5, 20, 40, 70, 100, 150, 220, 300, 400}) {
        SCOPED_TRACE(ms);
        kills += RunKilledAfter(std::chrono::milliseconds(ms)) ? 1 : 0;
        ExpectNoRowLostNorArchivedTwice();
    }
    EXPECT_GT(kills, 0);
    TimedRun();
    ExpectEachRowOnce();
    ExpectHostEmpty();
}

// Between the killed runs the host corrects, voids and sells, also rows that
// a killed run had copied and not yet deleted: once a clean run has ended,
// every line is in exactly one place as the host last wrote it, and no
// voided line is anywhere.
TEST_F(KillTest, WhatTheHostWritesBetweenKilledRunsIsKept) {
    Fill({{"cabecera", 300}, {"gthora", 300}, {"tickets", 3000}});
    WriteFifo("procsiosi");
    WriteIni("0", "");
    std::map<std::string, std::map<std::string, std::string>> values;
    int kills = 0;
    int round = 0;
    for (const int ms : {5, 20, 40, 60, 80, 100, 130, 160, 200, 250, 300, 400}) {
        SCOPED_TRACE(ms);
        kills += RunKilledAfter(std::chrono::milliseconds(ms)) ? 1 : 0;
        TillWrites(round++, values);
    }
    EXPECT_GT(kills, 0);
    TimedRun();
    ExpectEachRowOnce();
    for (const Tagged& t : kTables) {
        const std::multimap<std::string, std::string> everywhere = ValuesEverywhere(t);
        for (const auto& [tag, last] : values[t.table]) {
            SCOPED_TRACE(tag);
            ASSERT_EQ(everywhere.count(tag), 1u);
            EXPECT_EQ(everywhere.find(tag)->second, last);
        }
    }
}

// Twenty kills at random moments of a run over a large host, each followed
// by a clean run on what the killed one left.
TEST_F(KillTest, AKilledRunFollowedByACleanOneMovesEveryRowOnce) {
    const int ticketLines = static_cast<int>(EnvNumber("QUILLORA_KILL_ROWS", 20000));
    const auto seed =
        static_cast<unsigned>(EnvNumber("QUILLORA_KILL_SEED", std::random_device{}()));
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("QUILLORA_KILL_SEED=" + std::to_string(seed));
    Fill({{"cabecera", ticketLines / 7}, {"gthora", 500}, {"tickets", ticketLines}});
    const std::filesystem::path original = temp / "original.mdb";
    std::filesystem::copy_file(hostPath, original);
    WriteFifo("procsiosi");
    WriteIni("0", "");

    const auto reset = [&] {
        std::filesystem::remove_all(hostDir);
        std::filesystem::create_directories(hostDir);
        std::filesystem::copy_file(original, hostPath);
        WriteIni("0", "");
    };
    reset();
    const std::chrono::microseconds whole = TimedRun();
    ExpectHostEmpty();
    std::mt19937 random(seed);
    // Moments up to nine tenths of the quickest whole run seen so far. A run
    // that ends before its moment shows that runs have become quicker (a
    // machine's load changes), so the range shrinks to it and the attempt is
    // made again: twenty kills are made however fast the runs go.
    long bound = whole.count() * 9 / 10;
    int kills = 0;
    for (int attempt = 0; kills < 20 && attempt < 40; ++attempt) {
        const std::chrono::microseconds at(std::uniform_int_distribution<long>(0, bound)(random));
        SCOPED_TRACE("killed after " + std::to_string(at.count()) + " us");
        reset();
        const auto start = std::chrono::steady_clock::now();
        if (RunKilledAfter(at)) {
            ++kills;
        } else {
            const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start);
            bound = std::min(bound, took.count() * 9 / 10);
        }
        TimedRun();
        ExpectEachRowOnce();
        ExpectHostEmpty();
        EXPECT_FALSE(std::filesystem::exists(hostDir / "S" / "traspaso.txt"));
    }
    EXPECT_EQ(kills, 20);
}

}  // namespace
}  // namespace archivertest
