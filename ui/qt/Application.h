#pragma once

// The Qt application behind the windows, and the run-time choice of the
// window toolkit.

#include <string>

class QApplication;

namespace ui::qt {

// Whether the environment asks for windows: a Qt platform that a person sees
// is named (QT_QPA_PLATFORM other than "offscreen" or "minimal"), or else a
// display is (DISPLAY or WAYLAND_DISPLAY); and QUILLORA_UI is not "headless".
bool DisplayWanted();

// The process's QApplication when the calling thread may draw windows with
// it: the host's own when the host runs one on this thread, else one made now
// (named `programName`) when the process has none yet. nullptr when the
// process's application belongs to another thread or draws no widgets, and
// when the display named could not be reached.
QApplication* ThreadApplication(const std::string& programName);

// Whether the calling thread owns a QApplication already (none is made).
bool ThreadHasApplication();

// Makes the Qt window toolkit and the Qt message and input boxes the calling
// thread's when DisplayWanted() and no other thread owns the process's
// application; returns whether it did. In any case the thread's headless
// boxes take `programName` as the title of a box that has none. Otherwise nothing changes and the
// thread stays headless. The QApplication itself is made the first time a
// window or a box is shown.
bool InstallIfDisplay(const std::string& programName);

}  // namespace ui::qt
