#pragma once

// A program folder with its hand-off file and host configuration, a host
// database made by the host's own schema helper, a fixed clock and recorded
// message boxes: what the archiver needs to run in-process.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dbaccess/dao.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "tests/support/TempDir.h"
#include "ui/Dialogs.h"

namespace archivertest {

using Row = std::vector<std::pair<std::string, dao::Value>>;

class ArchiverTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Seven lines: the host database, the configuration, the mode, then
    // the reserved and user lines; `end` joins them.
    void WriteFifo(const std::string& mode, const std::string& end = "\r\n");
    void WriteFifoLines(const std::vector<std::string>& lines, const std::string& end = "\r\n");
    // One pair per entry, as the host's comma-separated write leaves them.
    void WriteIni(const std::vector<std::string>& entries);
    // An ini of 77 pairs with entry 5 and entry 76 set.
    void WriteIni(const std::string& conVacuno, const std::string& diasHistorico);

    // Hand-off in `mode`, configuration, then the program's start-up; its
    // exit code.
    int Run(const std::string& mode = "procsiosi", const std::string& conVacuno = "#FALSE#",
            const std::string& diasHistorico = "");

    void Insert(const std::string& table, const Row& row) { Insert(hostPath, table, row); }
    static void Insert(const std::filesystem::path& db, const std::string& table, const Row& row) {
        InsertAll(db, table, {row});
    }
    static void InsertAll(const std::filesystem::path& db, const std::string& table,
                          const std::vector<Row>& rows);
    // Values of `column` of every row of `table`, in rowid-free "ORDER BY column" order.
    static std::vector<std::string> Column(const std::filesystem::path& db,
                                           const std::string& table, const std::string& column);
    std::vector<std::string> HostColumn(const std::string& table, const std::string& column) {
        return Column(hostPath, table, column);
    }
    std::filesystem::path Archive(const std::string& yyyymm) const {
        return hostDir / "S" / (yyyymm + ".mdb");
    }
    std::vector<std::string> RunLog() const;
    // An archive as an older version made it: every table, but the ticket
    // lines' DPT of two characters only.
    void MakeNarrowArchive(const std::string& yyyymm);

    testsupport::TempDir temp;
    std::filesystem::path programDir;
    std::filesystem::path hostDir;
    std::filesystem::path hostPath;
    std::filesystem::path iniPath;
    platform::FixedClock clock{platform::DateTime{2024, 3, 10, 15, 30, 0}};
    ui::HeadlessDialogs dialogs;
};

platform::DateTime Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace archivertest
