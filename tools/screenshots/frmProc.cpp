// The archiver's progress window: an empty, a half and a full bar.

#include "archiver/frmProc.h"
#include "tools/screenshots/Screenshots.h"

namespace {

// The maximum is set before the value; the states use 0 and 5 of 10, and 11 of 11 for the full
// bar.
void Bar(screenshots::Camera& camera, int value, int maximum) {
    archiver::frmProc ventana;
    ventana.procbar.Max = maximum;
    ventana.procbar.Value = value;
    ventana.Show();
    // The photo is taken before ventana is destroyed on return.
    camera.Photo(ventana.Ventana());
}

const screenshots::Register frmProc("frmProc", {
                                                   {"empty", [](auto& c) { Bar(c, 0, 10); }},
                                                   {"half", [](auto& c) { Bar(c, 5, 10); }},
                                                   {"full", [](auto& c) { Bar(c, 11, 11); }},
                                               });

}  // namespace
