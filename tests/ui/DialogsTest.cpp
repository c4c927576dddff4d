#include "ui/Dialogs.h"

#include <gtest/gtest.h>

#include <thread>

#include "ui/BoxWait.h"
#include "ui/MessageLoop.h"

using namespace ui;

TEST(Dialogs, HeadlessMessagesAreRecordedAndWrittenAsOneLine) {
    HeadlessDialogs dialogs;
    ::testing::internal::CaptureStderr();
    dialogs.MsgBox("Datos incorrectos\r\nen fichero", "Importar", Icon::None);
    dialogs.MsgBox("Format error", "Quillora", Icon::Critical);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[message] Importar: Datos incorrectos / en fichero\n"
              "[error] Quillora: Format error\n");
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Datos incorrectos\r\nen fichero");
    EXPECT_EQ(dialogs.Messages()[1].icon, Icon::Critical);
}

// A box without a title of its own reads as the program's, as a toolkit
// titles it; the title recorded stays the one given.
TEST(Dialogs, AHeadlessBoxWithoutTitleIsWrittenWithTheProgramsName) {
    HeadlessDialogs dialogs;
    ::testing::internal::CaptureStderr();
    dialogs.MsgBox("Format error", "", Icon::Critical);
    dialogs.SetProgramName("Quillora");
    dialogs.MsgBox("Format error", "", Icon::Critical);
    dialogs.MsgBox("Fallo", "TrezzoVesk", Icon::None);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[error] : Format error\n"
              "[error] Quillora: Format error\n"
              "[message] TrezzoVesk: Fallo\n");
    EXPECT_EQ(dialogs.Messages()[1].title, "");
}

TEST(Dialogs, HeadlessInputAnswersComeFromTheQueueThenCancel) {
    HeadlessDialogs dialogs;
    dialogs.QueueAnswer("12");
    dialogs.QueueAnswer(std::nullopt);
    dialogs.QueueAnswer("");
    EXPECT_EQ(dialogs.InputBox("Extra", "Campo", "0"), "12");
    EXPECT_EQ(dialogs.InputBox("Extra", "Campo", "0"), std::nullopt);
    EXPECT_EQ(dialogs.InputBox("Extra", "Campo", "0"), "");
    EXPECT_EQ(dialogs.InputBox("Extra", "Campo", "0"), std::nullopt);  // queue empty
    ASSERT_EQ(dialogs.Questions().size(), 4u);
    EXPECT_EQ(dialogs.Questions()[0].defaultText, "0");
    dialogs.Clear();
    EXPECT_TRUE(dialogs.Questions().empty());
}

TEST(Dialogs, EachThreadHasItsCurrentDialogs) {
    EXPECT_EQ(&CurrentDialogs(), &ThreadHeadlessDialogs());
    HeadlessDialogs replacement;
    SetCurrentDialogs(&replacement);
    EXPECT_EQ(&CurrentDialogs(), &replacement);
    const Dialogs* otherThread = nullptr;
    std::thread([&] { otherThread = &CurrentDialogs(); }).join();
    EXPECT_NE(otherThread, &replacement);
    SetCurrentDialogs(nullptr);
    EXPECT_EQ(&CurrentDialogs(), &ThreadHeadlessDialogs());
}

// A held box waits, as for a person who does not answer, until the program
// closes the boxes that wait (from the thread's message loop, which runs
// meanwhile); closing when none waits leaves a later box waiting, and a held
// box that nothing is left to close returns at once.
TEST(Dialogs, AHeldBoxWaitsUntilTheProgramClosesTheBoxesThatWait) {
    HeadlessDialogs dialogs;
    dialogs.HoldBoxes(true);
    EXPECT_FALSE(CloseWaitingBoxes());
    MessageLoop& loop = MessageLoop::Current();
    int ticks = 0;
    bool closed = false;
    const int timer = loop.StartTimer(1, true, [&] {
        if (++ticks == 3) {
            closed = CloseWaitingBoxes();
        }
    });
    ::testing::internal::CaptureStderr();
    dialogs.MsgBox("Error 3163", "Quillora", Icon::Critical);
    EXPECT_TRUE(closed);
    EXPECT_EQ(ticks, 3);
    ticks = 0;
    EXPECT_EQ(dialogs.InputBox("Extra", "Campo", "0"), std::nullopt);
    EXPECT_EQ(ticks, 3);
    loop.StopTimer(timer);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Questions().size(), 1u);

    dialogs.MsgBox("nothing can close it", "", Icon::None);
    EXPECT_EQ(dialogs.Messages().size(), 2u);
    dialogs.Clear();
    dialogs.QueueAnswer("7");
    EXPECT_EQ(dialogs.InputBox("Extra", "Campo", "0"), "7");  // no longer held
}
