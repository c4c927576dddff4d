#include "ui/qt/Application.h"

#include <QApplication>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "ui/Dialogs.h"
#include "ui/Toolkit.h"
#include "ui/qt/QtDialogs.h"
#include "ui/qt/QtToolkit.h"

namespace ui::qt {
namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Platforms on which no person sees a window: Qt draws there (tests,
// screenshots), but nobody could answer a box or close a window.
// `platform` may carry options after a colon ("offscreen:fontengine=...").
bool Unseen(std::string_view platform) {
    const std::string_view name = platform.substr(0, platform.find(':'));
    return name == "offscreen" || name == "minimal";
}

// The command line the application is made with; Qt keeps pointers into it
// for the application's whole life.
struct Arguments {
    std::string name;
    std::string platformOption = "-platform";
    std::string platforms;
    int argc = 1;
    char* argv[4] = {nullptr, nullptr, nullptr, nullptr};
};

// True when the display named could not be reached and Qt fell back to
// drawing offscreen: the windows stay headless then.
std::atomic<bool> fellBack = false;

void MakeApplication(const std::string& programName) {
    // Kept for the life of the process, like the application: windows and
    // window models may still be destroyed while the program ends, after
    // every other object would have gone.
    auto* arguments = new Arguments;
    arguments->name = programName.empty() ? std::string("quillora") : programName;
    arguments->argv[0] = arguments->name.data();
    const char* asked = std::getenv("QT_QPA_PLATFORM");
    const bool platformAsked = asked != nullptr && *asked != '\0';
    // A display that cannot be reached must not end the program (Qt aborts
    // when no platform of its list starts): Qt then draws offscreen, and the
    // windows are treated as headless. A platform asked for that no one sees
    // is taken as it is.
    const bool seenAsked = !platformAsked || !Unseen(asked);
    if (seenAsked) {
        if (platformAsked) {
            arguments->platforms = std::string(asked) + ";offscreen";
        } else {
            arguments->platforms =
                Set("WAYLAND_DISPLAY") ? "wayland;xcb;offscreen" : "xcb;offscreen";
        }
        arguments->argv[1] = arguments->platformOption.data();
        arguments->argv[2] = arguments->platforms.data();
        arguments->argc = 3;
    }
    auto* application = new QApplication(arguments->argc, arguments->argv);
    // Hiding the last window ends no event loop: the program decides when it ends.
    application->setQuitOnLastWindowClosed(false);
    fellBack = seenAsked && Unseen(QGuiApplication::platformName().toStdString());
}

QApplication* OwnApplication() {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application == nullptr || application->thread() != QThread::currentThread() || fellBack) {
        return nullptr;
    }
    return application;
}

}  // namespace

bool DisplayWanted() {
    const char* choice = std::getenv("QUILLORA_UI");
    if (choice != nullptr && std::string_view(choice) == "headless") {
        return false;
    }
    if (Set("QT_QPA_PLATFORM")) {
        return !Unseen(std::getenv("QT_QPA_PLATFORM"));
    }
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

QApplication* ThreadApplication(const std::string& programName) {
    static std::mutex making;
    if (QCoreApplication::instance() == nullptr) {
        const std::lock_guard<std::mutex> lock(making);
        if (QCoreApplication::instance() == nullptr) {
            MakeApplication(programName);
        }
    }
    return OwnApplication();
}

bool ThreadHasApplication() {
    return OwnApplication() != nullptr;
}

bool InstallIfDisplay(const std::string& programName) {
    // Headless or not, a box without a title of its own has the program's name.
    ThreadHeadlessDialogs().SetProgramName(programName);
    if (!DisplayWanted()) {
        return false;
    }
    if (QCoreApplication::instance() != nullptr && OwnApplication() == nullptr) {
        return false;
    }
    // One of each per thread, kept until the program ends: window models
    // held in thread or program variables are destroyed after the thread's
    // own objects, and their views must still find the toolkit then.
    thread_local QtToolkit* toolkit = new QtToolkit(programName);
    thread_local QtDialogs* dialogs = new QtDialogs(programName);
    SetCurrentToolkit(toolkit);
    SetCurrentDialogs(dialogs);
    return true;
}

}  // namespace ui::qt
