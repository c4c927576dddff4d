// The Qt toolkit: Qt's events inside the wait step, modal windows with the
// thread's message loop running, other threads headless, and the run-time
// choice of the toolkit.

#include "ui/qt/QtToolkit.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "import_engine/fio.h"
#include "tests/ui_qt/QtFixture.h"
#include "ui/Dialogs.h"
#include "ui/Form.h"
#include "ui/MessageLoop.h"
#include "ui/qt/Application.h"
#include "ui/qt/FormView.h"

namespace uiqttest {
namespace {

using ui::ControlKind;
using ui::Form;
using ui::UserAction;

// A window with a Cancel button whose handler sets a flag, as a long
// import's window has.
struct CancelWindow {
    Form form{"prueba_cancelar"};
    bool cancelled = false;
    // The handler captures this, so it sets the flag of the object that built it.
    CancelWindow() {
        form.AddControl("cmdcancelar", ControlKind::Button, "&Cancelar");
        form.On(UserAction::Click, "cmdcancelar", [this] { cancelled = true; });
    }
};

// The click is only queued, so nothing happens until the first Esperar call, which handles it. The
// loop therefore counts exactly one line. The cap of 1000 makes a click that never arrives fail
// the expectations instead of hanging the test.
TEST_F(QtTest, WaitStepHandlesAClickWhileALongLoopYields) {
    CancelWindow window;
    window.form.Show();
    QWidget* button = toolkit.View(window.form)->Widget("cmdcancelar");
    ASSERT_NE(button, nullptr);
    QueueClick(*button);
    EXPECT_FALSE(window.cancelled);  // nothing is handled until the loop yields

    int lines = 0;
    while (!window.cancelled && lines < 1000) {
        ++lines;
        engine::Esperar();
    }
    EXPECT_TRUE(window.cancelled);
    // One line means the click was handled in the first wait step, not a later one.
    EXPECT_EQ(lines, 1);
}

// A single Esperar call runs both the posted callback and the timer started with 0 as its delay.
// The trace "posted timer" also checks that the posted callback runs first.
TEST_F(QtTest, WaitStepStillRunsPostedCallbacksAndTimers) {
    std::string trace;
    ui::MessageLoop::Current().Post([&] { trace += "posted "; });
    ui::MessageLoop::Current().StartTimer(0, false, [&] { trace += "timer"; });
    engine::Esperar();
    EXPECT_EQ(trace, "posted timer");
}

// Once a window has been shown, a plain QEventLoop that MessageLoop does not drive still fires the
// timers started through MessageLoop.
TEST_F(QtTest, AnyQtEventLoopRunsTheThreadsTimersOnceWindowsAreDrawn) {
    CancelWindow window;
    window.form.Show();
    // The host's own event loop, idle: a window's timer still fires in it.
    QEventLoop hostLoop;
    bool fired = false;
    ui::MessageLoop::Current().StartTimer(10, false, [&] {
        fired = true;
        hostLoop.exit();
    });
    // This guard is 10000 ms against the timer's 10 ms, so a timer that never fires ends the loop
    // and fails the expectation rather than blocking forever.
    QTimer::singleShot(10000, &hostLoop,
                       [&hostLoop] { hostLoop.exit(); });  // in case it never does
    // Blocks until one of the two callbacks calls exit.
    hostLoop.exec();
    EXPECT_TRUE(fired);
}

TEST_F(QtTest, ModalWindowRunsUntilHiddenWithTheMessageLoopRunning) {
    CancelWindow window;
    // This handler also hides the form, which is what lets ShowModal return.
    window.form.On(UserAction::Click, "cmdcancelar", [&window] {
        window.cancelled = true;
        window.form.Hide();
    });
    bool modalOnScreen = false;
    // A person clicks Cancel a little after the window opens.
    ui::MessageLoop::Current().StartTimer(20, false, [&] {
        QWidget* shown = toolkit.Window(window.form);
        modalOnScreen = shown != nullptr && shown->isVisible() && shown->isModal();
        QueueClick(*toolkit.View(window.form)->Widget("cmdcancelar"));
    });
    window.form.ShowModal();
    EXPECT_TRUE(modalOnScreen);
    EXPECT_TRUE(window.cancelled);
    EXPECT_FALSE(window.form.Visible());
    // The Qt window still exists after ShowModal returns, and it is hidden there too, not only in
    // the Form's state.
    EXPECT_TRUE(toolkit.Window(window.form)->isHidden());
}

TEST_F(QtTest, AHandlersExceptionLeavesTheModalLoopToItsCaller) {
    CancelWindow window;
    window.form.On(UserAction::Click, "cmdcancelar", [] { throw std::runtime_error("fallo"); });
    // The posted callback queues the click once the modal loop runs; the handler's exception must
    // come out of ShowModal.
    ui::MessageLoop::Current().Post(
        [&] { QueueClick(*toolkit.View(window.form)->Widget("cmdcancelar")); });
    EXPECT_THROW(window.form.ShowModal(), std::runtime_error);
    // The wait step goes on working afterwards.
    window.form.Hide();
    EXPECT_NO_THROW(engine::Esperar());
}

// The main thread has set up Qt, and a second thread must get none of it. There, InstallIfDisplay
// returns false and its toolkit makes no view. Its MsgBox is recorded once in the thread's
// headless dialogs.
TEST_F(QtTest, OtherThreadsStayHeadless) {
    ASSERT_NE(ui::qt::ThreadApplication("prueba"), nullptr);  // this thread owns Qt
    // These start at the opposite of the expected values, so the expectations fail if the thread
    // body never assigns them.
    bool installed = true;
    bool viewMade = true;
    std::size_t recorded = 0;
    std::thread other([&] {
        installed = ui::qt::InstallIfDisplay("prueba");
        ui::qt::QtToolkit otherToolkit("prueba");
        ui::qt::QtDialogs otherDialogs("prueba");
        ui::SetCurrentToolkit(&otherToolkit);
        ui::SetCurrentDialogs(&otherDialogs);
        Form form("prueba");
        form.Show();
        viewMade = otherToolkit.View(form) != nullptr;
        ::testing::internal::CaptureStderr();
        ui::CurrentDialogs().MsgBox("sin pantalla", "", ui::Icon::None);
        ::testing::internal::GetCapturedStderr();
        recorded = ui::ThreadHeadlessDialogs().Messages().size();
        // These are reset before the thread's toolkit and dialogs go out of scope, so the thread
        // is not left pointing at destroyed objects.
        ui::SetCurrentToolkit(nullptr);
        ui::SetCurrentDialogs(nullptr);
    });
    // The thread is joined before its results are read.
    other.join();
    EXPECT_FALSE(installed);
    EXPECT_FALSE(viewMade);
    EXPECT_EQ(recorded, 1u);
}

// The environment of one case: nullptr leaves a variable unset.
struct Environment {
    const char* quilloraUi;
    const char* display;
    const char* wayland;
    const char* platform;
    bool wanted;
};

// A null value unsets the variable; otherwise it is set, overwriting any value already there.
void Put(const char* name, const char* value) {
    if (value == nullptr) {
        ::unsetenv(name);
    } else {
        ::setenv(name, value, 1);
    }
}

// The variables as they were, put back when the test ends.
class KeptEnvironment {
  public:
    // Each variable is recorded with std::optional, so an unset variable stays distinct from one
    // set to the empty string (DISPLAY "" is its own case).
    KeptEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            kept_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // Puts back each recorded value and unsets the ones that were unset, even when an expectation
    // failed.
    ~KeptEnvironment() {
        for (const auto& [name, value] : kept_) {
            Put(name, value ? value->c_str() : nullptr);
        }
    }

  private:
    static constexpr const char* kNames[] = {"QUILLORA_UI", "DISPLAY", "WAYLAND_DISPLAY",
                                             "QT_QPA_PLATFORM"};
    std::vector<std::pair<const char*, std::optional<std::string>>> kept_;
};

TEST(DisplayChoice, WindowsOnlyWhereAPersonCanSeeThemUnlessHeadlessIsAsked) {
    const KeptEnvironment kept;
    // For example, DISPLAY ":0" alone wants windows, but adding QT_QPA_PLATFORM "offscreen" does
    // not. QUILLORA_UI "headless" turns them off even with ":0" or "xcb", and "qt" with ":0" keeps
    // them on.
    const Environment cases[] = {
        {nullptr, nullptr, nullptr, nullptr, false},
        {nullptr, ":0", nullptr, nullptr, true},
        {nullptr, "", nullptr, nullptr, false},
        {nullptr, nullptr, "wayland-0", nullptr, true},
        {nullptr, nullptr, nullptr, "xcb", true},
        {nullptr, nullptr, nullptr, "vnc:size=800x600", true},
        {nullptr, ":0", nullptr, "offscreen", false},
        {nullptr, nullptr, nullptr, "minimal", false},
        {"headless", ":0", nullptr, nullptr, false},
        {"headless", nullptr, nullptr, "xcb", false},
        {"qt", ":0", nullptr, nullptr, true},
    };
    // Every case sets all four variables, so nothing carries over from the case before.
    for (const Environment& c : cases) {
        Put("QUILLORA_UI", c.quilloraUi);
        Put("DISPLAY", c.display);
        Put("WAYLAND_DISPLAY", c.wayland);
        Put("QT_QPA_PLATFORM", c.platform);
        // On failure it prints the case's four values, with "-" for an unset one.
        EXPECT_EQ(ui::qt::DisplayWanted(), c.wanted)
            << (c.quilloraUi ? c.quilloraUi : "-") << ' ' << (c.display ? c.display : "-") << ' '
            << (c.wayland ? c.wayland : "-") << ' ' << (c.platform ? c.platform : "-");
    }
}

}  // namespace
}  // namespace uiqttest
