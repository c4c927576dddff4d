// Start-up of the archiver: hand-off file, host configuration, run mode and
// the messages that end a failed start.

#include <gtest/gtest.h>

#include "archiver/boot.h"
#include "archiver/tools.h"
#include "archiver/var.h"
#include "platform/Conversion.h"
#include "tests/archiver/ArchiverFixture.h"

namespace archivertest {
namespace {

const std::string kNotFromHost = "This program must be executed by Sarnow+";
const std::string kNoIni = "Error accediendo a sarnowvesk.ini";
const std::string kClosing = "Este programa sólo puede ser ejecutado desde Sarnow+";

class StartupTest : public ArchiverTest {
  protected:
    void SetUp() override {
        ArchiverTest::SetUp();
        testsupport::writeBytes(programDir / "registro.txt", "old run\r\n");
        Insert("cabecera", {{"NUME", "T1"}, {"D_FECHA", Date(2023, 5, 1)}});
    }

    void ExpectMessage(const std::string& text) {
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].text, text);
        EXPECT_EQ(dialogs.Messages()[0].title, "TrezzoVesk");
        EXPECT_EQ(dialogs.Messages()[0].icon, ui::Icon::Critical);
    }
    // A run that got as far as the archive leaves the host without its row.
    bool Archived() { return HostColumn("cabecera", "NUME").empty(); }
};

TEST_F(StartupTest, WithoutFifoOnlyTheOldRunLogGoes) {
    WriteIni("#FALSE#", "");
    archiver::Main();
    ExpectMessage(kNotFromHost);
    EXPECT_FALSE(std::filesystem::exists(programDir / "registro.txt"));
    EXPECT_FALSE(std::filesystem::exists(hostDir / "S"));
    EXPECT_FALSE(Archived());
}

TEST_F(StartupTest, UnreadableConfigurationIsNamedAfterTheHostsFile) {
    WriteFifo("procsiosi");
    archiver::Main();
    ExpectMessage(kNoIni);
    EXPECT_TRUE(std::filesystem::is_directory(hostDir / "S"));
    EXPECT_FALSE(std::filesystem::exists(programDir / "registro.txt"));
    EXPECT_FALSE(Archived());
}

struct Start {
    const char* name;
    std::vector<std::string> fifo;  // empty: the usual seven lines with `mode`
    std::string mode;
    std::string lineEnd;
    std::vector<std::string> ini;  // empty: 77 pairs, entry 5 "#FALSE#"
    std::string iniText;           // used instead of `ini` when set
    bool runs;
    // A start that fails before the run has no run log; a run that fails
    // to open the host database logs the error that ended it.
    std::string loggedError = {};
    friend void PrintTo(const Start& s, std::ostream* os) { *os << s.name; }
};

class StartupCases : public StartupTest, public ::testing::WithParamInterface<Start> {};

std::vector<std::string> Pairs(std::size_t count, const std::string& entry5 = "0") {
    std::vector<std::string> entries(count, "");
    if (count > 5) {
        entries[5] = entry5;
    }
    return entries;
}

TEST_P(StartupCases, RunsOrEndsWithTheClosingMessage) {
    const Start& s = GetParam();
    if (s.fifo.empty()) {
        WriteFifo(s.mode, s.lineEnd);
    } else {
        // "@host", "@ini" and "@dir" stand for the fixture's paths.
        std::vector<std::string> lines = s.fifo;
        for (std::string& line : lines) {
            for (const auto& [mark, path] : {std::pair{std::string("@host"), hostPath},
                                             std::pair{std::string("@ini"), iniPath},
                                             std::pair{std::string("@dir"), hostDir}}) {
                if (line.rfind(mark, 0) == 0) {
                    line = path.string() + line.substr(mark.size());
                }
            }
        }
        WriteFifoLines(lines, s.lineEnd);
    }
    if (!s.iniText.empty()) {
        testsupport::writeBytes(iniPath, s.iniText);
    } else {
        WriteIni(s.ini.empty() ? Pairs(77) : s.ini);
    }
    archiver::Main();
    if (s.runs) {
        EXPECT_TRUE(dialogs.Messages().empty());
        EXPECT_TRUE(Archived());
        EXPECT_FALSE(RunLog().empty());
    } else {
        ExpectMessage(kClosing);
        EXPECT_FALSE(Archived());
        const std::vector<std::string> log = RunLog();
        if (s.loggedError.empty()) {
            EXPECT_TRUE(log.empty());
        } else {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].rfind(s.loggedError, 0), 0u) << log[0];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Archiver, StartupCases,
    ::testing::Values(
        Start{"Procsiosi", {}, "procsiosi", "\r\n", {}, "", true},
        Start{"UpperCaseMode", {}, "PROCSIOSI", "\r\n", {}, "", true},
        Start{"MixedCaseMode", {}, "ProcTotalHistorico", "\r\n", {}, "", true},
        Start{"LoneCarriageReturns", {}, "procsiosi", "\r", {}, "", true},
        Start{"LoneLineFeeds", {}, "procsiosi", "\n", {}, "", true},
        Start{"ModeWithBlank", {}, "procsiosi ", "\r\n", {}, "", false},
        Start{"UnknownMode", {}, "archivar", "\r\n", {}, "", false},
        Start{"Pairs151", {}, "procsiosi", "\r\n", Pairs(151), "", true},
        Start{"Pairs152", {}, "procsiosi", "\r\n", Pairs(152), "", false},
        Start{"FivePairs", {}, "procsiosi", "\r\n", Pairs(5), "", false},
        Start{"Entry5Empty", {}, "procsiosi", "\r\n", Pairs(77, ""), "", false},
        Start{"Entry5True", {}, "procsiosi", "\r\n", Pairs(77, "#TRUE#"), "", true},
        Start{"Entry5Word", {}, "procsiosi", "\r\n", Pairs(77, "Si"), "", false},
        Start{"PairCutShort", {}, "procsiosi", "\r\n", {}, "\"a\",1\r\n\"b\"\r\n", false},
        Start{"SixLineFifo",
              {"@host", "@ini", "procsiosi", "", "Y", "admin"},
              "",
              "\r\n",
              {},
              "",
              false},
        Start{"PathWithoutFolder",
              {"host.mdb", "@ini", "procsiosi", "", "Y", "admin", "3"},
              "",
              "\r\n",
              {},
              "",
              false},
        Start{"ArchiveFolderWithoutParent",
              {"@dir/falta/host.mdb", "@ini", "procsiosi", "", "Y", "admin", "3"},
              "",
              "\r\n",
              {},
              "",
              false},
        Start{"HostDatabaseMissing",
              {"@dir/otro.mdb", "@ini", "procsiosi", "", "Y", "admin", "3"},
              "",
              "\r\n",
              {},
              "",
              false,
              "Error:3024 --> Could not find file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, Entry76SetsTheDaysKept) {
    struct Case {
        std::string entry76;
        bool runs;
    };
    // 10 March 2024: 7 days keep 3 March onwards; the row of 1 March goes.
    Insert("cabecera", {{"NUME", "T2"}, {"D_FECHA", Date(2024, 3, 4)}});
    for (const Case& c : {Case{"40000", false}, Case{"siete", false}, Case{"7", true}}) {
        SCOPED_TRACE(c.entry76);
        dialogs.Clear();
        Run("proctotalhistorico", "0", c.entry76);
        EXPECT_EQ(dialogs.Messages().size(), c.runs ? 0u : 1u);
        EXPECT_EQ(archiver::Variables().DiasHistorico, c.runs ? 7 : 0);
    }
    EXPECT_EQ(HostColumn("cabecera", "NUME"), std::vector<std::string>{"T2"});
}

TEST(ArchiverTools, TextToBoolean) {
    struct Case {
        const char* text;
        bool value;
    };
    for (const Case& c : {Case{"#TRUE#", true}, Case{"True", true}, Case{"tRUE", true},
                          Case{"-1", true}, Case{"2.5", true}, Case{"#FALSE#", false},
                          Case{"false", false}, Case{"0", false}, Case{" 0 ", false}}) {
        EXPECT_EQ(archiver::TextoABooleano(c.text), c.value) << c.text;
    }
    for (const char* bad : {"", "yes", "#NULL#", "1x"}) {
        EXPECT_THROW(archiver::TextoABooleano(bad), platform::ConversionError) << bad;
    }
}

TEST(ArchiverTools, TextToDays) {
    EXPECT_EQ(archiver::TextoAEntero(""), 0);
    EXPECT_EQ(archiver::TextoAEntero("7"), 7);
    EXPECT_EQ(archiver::TextoAEntero("2.5"), 2);
    EXPECT_EQ(archiver::TextoAEntero("-32768"), -32768);
    for (const char* bad : {"32768", "siete", " "}) {
        EXPECT_THROW(archiver::TextoAEntero(bad), platform::ConversionError) << bad;
    }
}

TEST(ArchiverTools, DatabaseFolder) {
    EXPECT_EQ(archiver::CarpetaDe("C:\\datos\\host.mdb"), "C:\\datos");
    EXPECT_EQ(archiver::CarpetaDe("/srv/datos/host.mdb"), "/srv/datos");
    EXPECT_EQ(archiver::CarpetaDe("\\host.mdb"), "");
    EXPECT_THROW(archiver::CarpetaDe("host.mdb"), std::exception);
}

}  // namespace
}  // namespace archivertest
