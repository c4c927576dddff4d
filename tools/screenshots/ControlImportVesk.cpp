// The control's face, as a host shows it: the empty label LblProgreso.

#include "import_control/ControlImportVesk.h"
#include "tools/screenshots/Screenshots.h"
#include "ui/Form.h"

namespace {

// Registers the single state "face", written as ControlImportVesk-face.png.
const screenshots::Register face("ControlImportVesk", {
                                                          {"face",
                                                           [](auto& c) {
                                                               control::ControlImportVesk control;
                                                               // Shown first, because the camera's Photo for a form
                                                               // throws when its window is hidden.
                                                               control.Cara().Show();
                                                               c.Photo(control.Cara());
                                                           }},
                                                      });

}  // namespace
