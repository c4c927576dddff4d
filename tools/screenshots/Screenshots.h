#pragma once

// The screenshot program draws every window offscreen in its characteristic
// states and writes one PNG per state, WINDOW-STATE.png. A window adds its
// states in a file of its own in this folder, with one Register object:
//
//     const screenshots::Register frmProc("frmProc", {
//         {"half", [](screenshots::Camera& camera) {
//              archiver::frmProc ventana;
//              ventana.procbar.Value = 5;
//              ventana.Show();
//              camera.Photo(ventana.Ventana());
//          }},
//     });
//
// A state builds its window model, drives it into the state (as the program
// would), shows it modeless with Show() and hands it to the camera; the model
// is destroyed when the state returns. A window the program shows modally is
// photographed from a callback posted to ui::MessageLoop::Current() before
// ShowModal(), which then hides it. The Qt toolkit and boxes are the thread's
// current ones while states run.

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace ui {
class Form;
namespace qt {
class QtDialogs;
}
}  // namespace ui

namespace screenshots {

// Takes the picture of the state being drawn: exactly one per state.
class Camera {
  public:
    virtual ~Camera() = default;
    // A window model shown on the Qt toolkit, as its window stands now.
    virtual void Photo(const ui::Form& form) = 0;
    // Any widget (a message box of Dialogs(), ...); shown when hidden.
    virtual void Photo(QWidget& widget) = 0;
    // The Qt message and input boxes, to make a box without waiting for an answer.
    virtual const ui::qt::QtDialogs& Dialogs() const = 0;
};

struct State {
    std::string name;
    std::function<void(Camera&)> take;
};

// The states of one window, registered for the program when it starts.
class Register {
  public:
    Register(std::string window, std::vector<State> states);
};

struct Window {
    std::string name;
    std::vector<State> states;
};

// Every window registered, in the order of registration.
const std::vector<Window>& Windows();

}  // namespace screenshots
