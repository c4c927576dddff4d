// Start-up of the archiver: command line, hand-off file, host configuration,
// run mode, and what a failed start tells: its message box, the run log's
// line naming the cause, and its exit code.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string_view>

#include "archiver/boot.h"
#include "archiver/tools.h"
#include "archiver/var.h"
#include "platform/Conversion.h"
#include "platform/Process.h"
#include "tests/archiver/ArchiverFixture.h"
#include "ui/WindowLanguage.h"

namespace archivertest {
namespace {

// Box text expected when the hand-off file is absent or the program folder is unusable; both tests
// that expect it also expect the windows to be in English while it shows.
const std::string kNotFromHost = "This program must be executed by Sarnow+";
// Box text expected, with Spanish windows, when the hand-off file names a host configuration that
// cannot be opened.
const std::string kNoIni = "Error accediendo a sarnowvesk.ini";
// Box text every failing case of the parameterised suite expects, with Spanish windows.
const std::string kClosing = "Este programa sólo puede ser ejecutado desde Sarnow+";

// Headless boxes that also note the language of the windows while each box
// is up: the language its button speaks.
class LanguageOfBoxes : public ui::HeadlessDialogs {
  public:
    // The language is read before the box is shown, so it is the language at display time even if
    // the program changes it back afterwards, as the first test shows by finding Spanish again
    // after an English box.
    void MsgBox(const std::string& text, const std::string& title, ui::Icon icon) override {
        languages.push_back(ui::WindowLanguage());
        HeadlessDialogs::MsgBox(text, title, icon);
    }
    // One entry per box, appended in the same order as the boxes, so index 0 here belongs to the
    // first entry of Messages().
    std::vector<ui::Language> languages;
};

class StartupTest : public ArchiverTest {
  protected:
    // The base fixture goes first so the fixture's folders exist; the boxes are installed before
    // any Main runs. The "old run" line lets tests tell a replaced run log from a kept one, and
    // the T1 row dated May 2023 is what ExpectNothingMoved looks for.
    void SetUp() override {
        ArchiverTest::SetUp();
        ui::SetCurrentDialogs(&boxes);
        ui::SetWindowLanguage(ui::Language::Spanish);  // as the program sets it
        testsupport::writeBytes(programDir / "registro.txt", "old run\r\n");
        Insert("cabecera", {{"NUME", "T1"}, {"D_FECHA", Date(2023, 5, 1)}});
    }

    void TearDown() override {
        ui::SetWindowLanguage(ui::Language::English);
        ArchiverTest::TearDown();
    }

    // Requires exactly one box, so a start that showed two boxes fails here; the language compared
    // is the one recorded while the box was up, Spanish unless the caller says otherwise.
    void ExpectMessage(const std::string& text, ui::Language language = ui::Language::Spanish) {
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, text);
        EXPECT_EQ(boxes.Messages()[0].title, "TrezzoVesk");
        EXPECT_EQ(boxes.Messages()[0].icon, ui::Icon::Critical);
        EXPECT_EQ(boxes.languages.at(0), language);
    }
    // Nothing moved: the host keeps its row and no archive was made.
    void ExpectNothingMoved() {
        // T1 still in the host and no archive for 202305, the month of its D_FECHA, together mean
        // the row was neither copied nor removed.
        EXPECT_EQ(HostColumn("cabecera", "NUME"), std::vector<std::string>{"T1"});
        EXPECT_FALSE(std::filesystem::exists(Archive("202305")));
    }
    // The run log holds only the line that names the cause.
    void ExpectLogged(const std::string& line) {
        // rfind with position 0 tests for a prefix, so the expected text may be the leading part
        // of a longer logged line; the single-line check also proves the seeded "old run" line was
        // replaced.
        const std::vector<std::string> log = RunLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].rfind(line, 0), 0u) << log[0] << "\nexpected to begin with\n" << line;
    }
    // "@ini", "@fifo" and "@dir" stand for the fixture's paths.
    std::string Paths(std::string text) const {
        // Each mark is replaced everywhere before the next mark is tried; "@host" is also handled.
        // For example "@dir/otro.mdb" becomes the host folder followed by "/otro.mdb".
        for (const auto& [mark, path] :
             {std::pair{std::string("@ini"), iniPath},
              std::pair{std::string("@fifo"), programDir / "fifo"},
              std::pair{std::string("@host"), hostPath}, std::pair{std::string("@dir"), hostDir}}) {
            for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
                text.replace(at, mark.size(), path.string());
            }
        }
        return text;
    }

    // Installed as the current dialogs in SetUp, so every box Main shows during a test lands here.
    LanguageOfBoxes boxes;
};

// No hand-off file is written, so the start fails on it; the program folder exists, so the cause
// goes to the run log and standard error stays empty.
TEST_F(StartupTest, WithoutFifoTheRunLogNamesIt) {
    WriteIni("#FALSE#", "");
    std::ostringstream errores;
    EXPECT_EQ(archiver::Main(errores), archiver::kSalidaArranque);
    EXPECT_EQ(errores.str(), "");  // all told in the run log
    ExpectMessage(kNotFromHost, ui::Language::English);
    ExpectLogged(Paths("Error:53 --> File not found: the hand-off file '" +
                       (programDir / "fifo").string() + "'"));
    // No archive folder S is made, so the start stops before the archive folder is created.
    EXPECT_FALSE(std::filesystem::exists(hostDir / "S"));
    ExpectNothingMoved();
    EXPECT_EQ(ui::WindowLanguage(), ui::Language::Spanish);  // the program's, as it was
}

// A program folder that is missing or is no folder holds no run log: the
// cause goes to standard error, naming the folder looked for and what it
// is; the box stays the one of a start without its hand-off file.
TEST_F(StartupTest, AProgramFolderThatIsNoFolderIsNamedOnStandardError) {
    // The configuration is written but the program folder is pointed away from it, so the start
    // fails on the folder itself.
    WriteIni("#FALSE#", "");
    const std::filesystem::path file = temp / "fichero";
    testsupport::writeBytes(file, "x");
    for (const auto& [folder, what] :
         {std::pair{temp / "no" / "such", "does not exist"}, std::pair{file, "is not a folder"}}) {
        SCOPED_TRACE(folder);
        ::setenv("TREZZOVESK_DIR", folder.c_str(), 1);
        std::ostringstream errores;
        EXPECT_EQ(archiver::Main(errores), archiver::kSalidaArranque);
        // The exact text, with the "trezzovesk: " prefix and a closing newline, is checked, not
        // just a prefix as in the run log.
        EXPECT_EQ(errores.str(), "trezzovesk: Error:76 --> Path not found: the program folder '" +
                                     folder.string() + "' (TREZZOVESK_DIR) " + what + "\n");
        // back() is used because boxes pile up over both passes; the last one belongs to this
        // pass.
        ASSERT_FALSE(boxes.Messages().empty());
        EXPECT_EQ(boxes.Messages().back().text, kNotFromHost);
        EXPECT_EQ(boxes.languages.back(), ui::Language::English);
    }
    // Main neither creates the missing folder nor changes the plain file it was pointed at.
    EXPECT_FALSE(std::filesystem::exists(temp / "no"));
    EXPECT_EQ(testsupport::readBytes(file), "x");
    ExpectNothingMoved();
}

TEST_F(StartupTest, UnreadableConfigurationIsNamedAfterTheHostsFile) {
    WriteFifo("procsiosi");
    EXPECT_EQ(archiver::Main(), archiver::kSalidaArranque);
    ExpectMessage(kNoIni);
    ExpectLogged(
        Paths("Error:53 --> File not found: the host configuration '@ini' (line 2 of the "
              "hand-off file) cannot be opened"));
    // Unlike a start without a hand-off file, here the archive folder S exists, so it is made
    // before the configuration is opened.
    EXPECT_TRUE(std::filesystem::is_directory(hostDir / "S"));
    ExpectNothingMoved();
}

// One parameterised start; its defaults give a completing run with the usual hand-off file and
// configuration.
struct Start {
    const char* name;
    std::vector<std::string> fifo = {};  // empty: the usual seven lines with `mode`
    std::string mode = "procsiosi";
    std::string lineEnd = "\r\n";
    std::vector<std::string> ini = {};         // empty: 77 pairs, entry 5 "0"
    std::optional<std::string> iniText = {};   // used instead of `ini` when set
    std::optional<std::string> fifoText = {};  // used instead of `fifo` when set
    // 0: the run completes. Otherwise the closing message, nothing moved,
    // and the run log's one line, which begins so.
    int exit = archiver::kSalidaCompleta;
    std::string logged = {};
    // Lets gtest print a case by its name alone.
    friend void PrintTo(const Start& s, std::ostream* os) { *os << s.name; }
};

class StartupCases : public StartupTest, public ::testing::WithParamInterface<Start> {};

// Builds count empty entries and sets index 5. Pairs(5) holds indices 0 to 4 only, so it has
// nothing for entry 5, which is the FivePairs case.
std::vector<std::string> Pairs(std::size_t count, const std::string& entry5 = "0") {
    std::vector<std::string> entries(count, "");
    if (count > 5) {
        entries[5] = entry5;
    }
    return entries;
}

std::vector<std::string> Fifo(const std::string& host, std::size_t lines = 7) {
    std::vector<std::string> all{host, "@ini", "procsiosi", "", "Y", "admin", "3"};
    all.resize(lines);
    return all;
}

// The hand-off file comes from fifoText when set, else from fifo with each line's marks replaced,
// else from WriteFifo with the case's mode and line end.
TEST_P(StartupCases, RunsOrTellsWhyNot) {
    const Start& s = GetParam();
    if (s.fifoText) {
        testsupport::writeBytes(programDir / "fifo", Paths(*s.fifoText));
    } else if (s.fifo.empty()) {
        WriteFifo(s.mode, s.lineEnd);
    } else {
        std::vector<std::string> lines = s.fifo;
        for (std::string& line : lines) {
            line = Paths(line);
        }
        WriteFifoLines(lines, s.lineEnd);
    }
    if (s.iniText) {
        testsupport::writeBytes(iniPath, *s.iniText);
    } else {
        WriteIni(s.ini.empty() ? Pairs(77) : s.ini);
    }
    EXPECT_EQ(archiver::Main(), s.exit);
    // A completed run shows no box, leaves no NUME in the host's cabecera table and writes a run
    // log.
    if (s.exit == archiver::kSalidaCompleta) {
        EXPECT_TRUE(boxes.Messages().empty());
        EXPECT_TRUE(HostColumn("cabecera", "NUME").empty());
        EXPECT_FALSE(RunLog().empty());
    } else {
        ExpectMessage(kClosing);
        ExpectNothingMoved();
        ExpectLogged(Paths(s.logged));
    }
}

constexpr int kFailed = archiver::kSalidaArranque;
const std::string kIni = "the host configuration '@ini'";

INSTANTIATE_TEST_SUITE_P(
    Archiver, StartupCases,
    ::testing::Values(
        Start{.name = "Procsiosi"}, Start{.name = "UpperCaseMode", .mode = "PROCSIOSI"},
        Start{.name = "MixedCaseMode", .mode = "ProcTotalHistorico"},
        Start{.name = "LoneCarriageReturns", .lineEnd = "\r"},
        Start{.name = "LoneLineFeeds", .lineEnd = "\n"},
        Start{.name = "ModeWithBlank",
              .mode = "procsiosi ",
              .exit = kFailed,
              .logged = "Error:1000 --> Unknown run mode 'procsiosi ' on line 3 of the hand-off "
                        "file '@fifo': procsiosi or proctotalhistorico expected"},
        Start{.name = "UnknownMode",
              .mode = "archivar",
              .exit = kFailed,
              .logged = "Error:1000 --> Unknown run mode 'archivar' on line 3"},
        Start{.name = "Pairs151", .ini = Pairs(151)},
        Start{
            .name = "Pairs152",
            .ini = Pairs(152),
            .exit = kFailed,
            .logged = "Error:9 --> Subscript out of range: " + kIni + " holds more than 151 pairs"},
        Start{.name = "FivePairs",
              .ini = Pairs(5),
              .exit = kFailed,
              .logged = "Error:13 --> Type mismatch: " + kIni +
                        " holds 5 pairs, none for entry 5: True, False or a number expected"},
        Start{.name = "EmptyConfiguration",
              .iniText = "",
              .exit = kFailed,
              .logged = "Error:13 --> Type mismatch: " + kIni + " holds 0 pairs, none for entry 5"},
        Start{.name = "Entry5Empty",
              .ini = Pairs(77, ""),
              .exit = kFailed,
              .logged = "Error:13 --> Type mismatch: entry 5 of " + kIni + " is ''"},
        Start{.name = "Entry5True", .ini = Pairs(77, "#TRUE#")},
        Start{.name = "Entry5Word",
              .ini = Pairs(77, "Si"),
              .exit = kFailed,
              .logged = "Error:13 --> Type mismatch: entry 5 of " + kIni + " is 'Si'"},
        Start{.name = "PairCutShort",
              .iniText = "\"a\",1\r\n\"b\"\r\n",
              .exit = kFailed,
              .logged = "Error:62 --> Input past end of file: " + kIni + " ends inside pair 1"},
        Start{.name = "SixLineFifo",
              .fifo = Fifo("@host", 6),
              .exit = kFailed,
              .logged = "Error:62 --> Input past end of file: the hand-off file '@fifo' holds 6 "
                        "of its seven lines"},
        Start{.name = "EmptyFifo",
              .fifoText = "",
              .exit = kFailed,
              .logged = "Error:62 --> Input past end of file: the hand-off file '@fifo' holds 0 "
                        "of its seven lines"},
        Start{.name = "BinaryFifo",
              .fifoText = "@host" + std::string(1, '\0') +
                          "\x01\r\n@ini\r\nprocsiosi\r\n\r\nY\r\na\r\n3\r\n",
              .exit = kFailed,
              .logged = "Error:75 --> Path/File access error: line 1 of the hand-off file "
                        "'@fifo' holds a NUL character"},
        Start{.name = "PathWithoutFolder",
              .fifo = Fifo("host.mdb"),
              .exit = kFailed,
              .logged = "Error:52 --> Bad file name or number: the database path 'host.mdb' (line "
                        "1 of the hand-off file) names no folder"},
        Start{.name = "ArchiveFolderWithoutParent",
              .fifo = Fifo("@dir/falta/host.mdb"),
              .exit = kFailed,
              .logged = "Error:76 --> Path not found: the archive folder '@dir/falta/S' cannot be "
                        "created"},
        Start{.name = "HostDatabaseMissing",
              .fifo = Fifo("@dir/otro.mdb"),
              .exit = kFailed,
              .logged = "Error:3024 --> Could not find file '@dir/otro.mdb'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, Entry76SetsTheDaysKept) {
    struct Case {
        std::string entry76;
        int exit;
        std::string logged;
    };
    // 10 March 2024: 7 days keep 3 March onwards; the row of 1 March goes.
    Insert("cabecera", {{"NUME", "T2"}, {"D_FECHA", Date(2024, 3, 4)}});
    // 40000 is above 32767, so it is reported as overflow; "siete" is no number. Both stop the
    // start with DiasHistorico still 0, and only "7" completes.
    for (const Case& c :
         {Case{"40000", archiver::kSalidaArranque,
               "Error:6 --> Overflow: entry 76 of " + kIni +
                   " is '40000': empty or a whole number from -32768 to 32767 expected"},
          Case{"siete", archiver::kSalidaArranque, "Error:13 --> Type mismatch: entry 76"},
          Case{"7", archiver::kSalidaCompleta, ""}}) {
        SCOPED_TRACE(c.entry76);
        // Cleared each pass, so the box count checked below belongs to this pass alone.
        boxes.Clear();
        // The entry under test is passed as the third argument to Run.
        EXPECT_EQ(Run("proctotalhistorico", "0", c.entry76), c.exit);
        EXPECT_EQ(boxes.Messages().size(), c.exit == archiver::kSalidaCompleta ? 0u : 1u);
        // DiasHistorico takes the parsed value only on success and stays 0 after either failure.
        EXPECT_EQ(archiver::Variables().DiasHistorico, c.logged.empty() ? 7 : 0);
        if (!c.logged.empty()) {
            ExpectLogged(Paths(c.logged));
        }
    }
    // The failing passes moved nothing, so the completing pass took T1 and kept T2.
    EXPECT_EQ(HostColumn("cabecera", "NUME"), std::vector<std::string>{"T2"});
}

// `--help` and any other argument run nothing, whatever the hand-off file
// asks for; the run log of the last run stays.
TEST_F(StartupTest, TheCommandLineRunsNothing) {
    // The hand-off file and configuration would allow a full run, so only the argument can be what
    // stops it.
    WriteFifo("procsiosi");
    WriteIni("0", "");
    // The built program is run as its own process, from the folder this variable names or from the
    // current folder.
    const char* bin = std::getenv("QUILLORA_TEST_BIN");
    const std::filesystem::path program =
        std::filesystem::path(bin != nullptr ? bin : ".") / "archiver" / "trezzovesk";
    for (const auto& [argument, exit] :
         {std::pair{"--help", archiver::kSalidaCompleta}, std::pair{"--run", archiver::kSalidaUso},
          std::pair{"procsiosi", archiver::kSalidaUso}}) {
        SCOPED_TRACE(argument);
        // --help ends as a completed run; any other argument ends with the usage code.
        EXPECT_EQ(platform::Process::Start(program, {argument}).Wait(), exit);
        // The seeded line is still the whole run log, so no argument starts a run or rewrites the
        // log.
        EXPECT_EQ(RunLog(), std::vector<std::string>{"old run"});
        ExpectNothingMoved();
        EXPECT_FALSE(std::filesystem::exists(hostDir / "S"));
    }
}

// LineaDeOrdenes returns the exit code when there are arguments and nullopt when there are none.
TEST(ArchiverCommandLine, HelpTellsWhatTheProgramReadsAndWrites) {
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string_view> help{"--help"};
    EXPECT_EQ(archiver::LineaDeOrdenes(help, out, err), archiver::kSalidaCompleta);
    for (const char* word :
         {"TREZZOVESK_DIR", "fifo", "procsiosi", "proctotalhistorico", "entry 5", "entry 76",
          "registro.txt", "S/yyyymm.mdb", "Exit codes", "3  the start failed"}) {
        EXPECT_NE(out.str().find(word), std::string::npos) << word;
    }
    // Checked before the second call, since out and err are reused.
    EXPECT_TRUE(err.str().empty());
    const std::vector<std::string_view> other{"--help", "x"};
    EXPECT_EQ(archiver::LineaDeOrdenes(other, out, err), archiver::kSalidaUso);
    // A usage error points to --help on standard error.
    EXPECT_NE(err.str().find("--help"), std::string::npos);
    EXPECT_EQ(archiver::LineaDeOrdenes({}, out, err), std::nullopt);
}

// True and False are read in any letter case, along with #TRUE# and #FALSE#. Any nonzero number,
// 2.5 included, is true, and blanks around " 0 " are accepted. Empty text, words, #NULL# and
// trailing junk throw ConversionError.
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

// Empty text gives 0 but a lone blank throws. 2.5 gives 2, and the range stops at 32767, so 32768
// throws.
TEST(ArchiverTools, TextToDays) {
    EXPECT_EQ(archiver::TextoAEntero(""), 0);
    EXPECT_EQ(archiver::TextoAEntero("7"), 7);
    EXPECT_EQ(archiver::TextoAEntero("2.5"), 2);
    EXPECT_EQ(archiver::TextoAEntero("-32768"), -32768);
    for (const char* bad : {"32768", "siete", " "}) {
        EXPECT_THROW(archiver::TextoAEntero(bad), platform::ConversionError) << bad;
    }
}

// Both separators count, and a name right under the root gives an empty folder. A name with no
// separator throws, as in the PathWithoutFolder start.
TEST(ArchiverTools, DatabaseFolder) {
    EXPECT_EQ(archiver::CarpetaDe("C:\\datos\\host.mdb"), "C:\\datos");
    EXPECT_EQ(archiver::CarpetaDe("/srv/datos/host.mdb"), "/srv/datos");
    EXPECT_EQ(archiver::CarpetaDe("\\host.mdb"), "");
    EXPECT_THROW(archiver::CarpetaDe("host.mdb"), std::exception);
}

}  // namespace
}  // namespace archivertest
