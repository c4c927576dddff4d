/*
 * Checks the import window that CrearFormularioImportar builds: its design-time caption,
 * visibility, default and cancel buttons, and how the short and long disable sets and the long
 * re-enable switch controls. Each test builds its own window, so the tests share no state.
 */
#include "import_control/FormularioImportar.h"

#include <gtest/gtest.h>

using namespace control;

TEST(FormularioImportar, StartsInItsDesignState) {
    const auto ventana = CrearFormularioImportar();
    EXPECT_EQ(ventana->Caption(), "Importación");
    EXPECT_FALSE(ventana->Visible());
    EXPECT_FALSE(ventana->Control(kCmdTaras).visible);
    EXPECT_FALSE(ventana->Control(kLblProgreso).visible);
    EXPECT_EQ(ventana->Control(Command1(7)).text, "Command1");
    EXPECT_EQ(ventana->DefaultButton(), kCmdImportar);
    EXPECT_EQ(ventana->CancelButton(), kCmdCancelar);
}

TEST(FormularioImportar, TheLongSetAddsFamiliesAndSellersAndCancelIsNeverDisabled) {
    const auto ventana = CrearFormularioImportar();
    // The short set leaves kCmdFamilias enabled, and only the long set, applied on top, reaches
    // kCmdVend. kCmdCancelar stays enabled through both, and re-enabling the long set still leaves
    // the file box off.
    DeshabilitarJuegoCorto(*ventana);
    EXPECT_FALSE(ventana->Control(kTxtFichero).enabled);
    EXPECT_FALSE(ventana->Control(Command1(0)).enabled);
    EXPECT_TRUE(ventana->Control(kCmdFamilias).enabled);
    DeshabilitarJuegoLargo(*ventana);
    EXPECT_FALSE(ventana->Control(kCmdVend).enabled);
    EXPECT_TRUE(ventana->Control(kCmdCancelar).enabled);
    HabilitarJuegoLargoSinFichero(*ventana);
    EXPECT_TRUE(ventana->Control(kCmdVend).enabled);
    EXPECT_TRUE(ventana->Control(Command1(7)).enabled);
    EXPECT_FALSE(ventana->Control(kTxtFichero).enabled);
}
