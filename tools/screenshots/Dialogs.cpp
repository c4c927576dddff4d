// Message boxes, plain and with the critical-error icon, and the input box.

#include <QInputDialog>
#include <QMessageBox>

#include "tools/screenshots/Screenshots.h"
#include "ui/WindowLanguage.h"
#include "ui/qt/QtDialogs.h"

namespace {

// The boxes' texts are Spanish, so their standard buttons are drawn in Spanish too.
void Message(screenshots::Camera& camera, const char* text, const char* title, ui::Icon icon) {
    ui::SetWindowLanguage(ui::Language::Spanish);
    // The box is made but not executed. The camera's widget Photo shows it if hidden and grabs it,
    // so no modal loop runs.
    const auto box = camera.Dialogs().MakeMessageBox(text, title, icon);
    camera.Photo(*box);
}

// Two states, written as MsgBox-critical.png and MsgBox-message.png.
const screenshots::Register msgBox(
    "MsgBox", {
                  {"critical",
                   [](auto& c) {
                       Message(c, "Este programa sólo puede ser ejecutado desde Sarnow+",
                               "TrezzoVesk", ui::Icon::Critical);
                   }},
                  {"message",
                   [](auto& c) {
                       // The \r\n splits the text into two lines in the box.
                       Message(c, "Importación finalizada.\r\nLíneas importadas: 120", "",
                               ui::Icon::None);
                   }},
              });

// The windows are sorted by name, so "InputBox" is drawn before "MsgBox". It therefore sets the
// language itself rather than relying on Message having done it.
const screenshots::Register inputBox("InputBox",
                                     {
                                         {"default",
                                          [](auto& c) {
                                              ui::SetWindowLanguage(ui::Language::Spanish);
                                              // The label, title and default value "0" are passed
                                              // to the box, which is only built and photographed
                                              // here.
                                              const auto box = c.Dialogs().MakeInputBox(
                                                  "Número de la línea de texto extra", "Diseño",
                                                  "0");
                                              c.Photo(*box);
                                          }},
                                     });

}  // namespace
