// quillora-host window with the control library this build makes: the host
// window and the import window drawn offscreen, the test acting as the person
// in front of them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "host/CommandLine.h"
#include "tests/support/TempDir.h"
#include "ui/qt/Application.h"

namespace {

namespace fs = std::filesystem;

QWidget* Ventana(const QString& titulo) {
    for (QWidget* ventana : QApplication::topLevelWidgets()) {
        if (ventana->isVisible() && ventana->windowTitle() == titulo)
            return ventana;
    }
    return nullptr;
}

QAbstractButton* Boton(const QString& nombre) {
    for (QWidget* ventana : QApplication::topLevelWidgets()) {
        if (!ventana->isVisible())
            continue;
        if (auto* boton = ventana->findChild<QAbstractButton*>(nombre))
            return boton;
    }
    return nullptr;
}

class OrdenWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const fs::path& carpeta : {app, jwr / "etc", ficheros})
            fs::create_directories(carpeta);
        setenv("QUILLORA_APP_DIR", app.c_str(), 1);
        // Qt draws offscreen; the command and the control see a display.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ASSERT_NE(ui::qt::ThreadApplication("prueba"), nullptr);
        unsetenv("QT_QPA_PLATFORM");
        setenv("DISPLAY", ":prueba", 1);
        unsetenv("QUILLORA_UI");
    }
    void TearDown() override {
        setenv("QUILLORA_UI", "headless", 1);
        unsetenv("DISPLAY");
        unsetenv("QUILLORA_APP_DIR");
    }

    struct Salida {
        int codigo;
        std::string out;
    };

    // Runs the command; once the host window is up, `persona` acts on the
    // import window, then the host window is closed.
    Salida Correr(const std::function<void()>& persona) {
        QTimer mirar;
        mirar.setInterval(10);
        QObject::connect(&mirar, &QTimer::timeout, [&] {
            QWidget* anfitrion = Ventana("quillora-host");
            if (anfitrion == nullptr || Boton("cmdcancelar") == nullptr)
                return;
            mirar.stop();
            persona();
            anfitrion->close();
        });
        mirar.start();
        std::ostringstream out;
        std::ostringstream err;
        const int codigo = host::RunCommandLine(
            {"window", "--library", QUILLORA_LIBRARY, "--path-base", (dir / "host.mdb").string(),
             "--path-jwr", jwr.string(), "--path-file", ficheros.string(), "--muestra-mensajes",
             "0", "--idioma", "pt"},
            out, err);
        EXPECT_EQ(err.str().find("quillora-host window:"), std::string::npos) << err.str();
        return {codigo, out.str()};
    }

    testsupport::TempDir dir;
    fs::path app = dir / "app";
    fs::path jwr = dir / "jwr";
    fs::path ficheros = dir / "ficheros";
};

TEST_F(OrdenWindow, TheExitCodeIsTheFinalStatusItPrints) {
    // Closed before anything was imported: the run ends as cancelled.
    const Salida cerrada = Correr([] {});
    EXPECT_EQ(cerrada.out, "Exito=1\n");
    EXPECT_EQ(cerrada.codigo, 1);

    // A layout button whose input file is missing.
    testsupport::writeBytes(jwr / "etc" / "otro.fia", "0\r\n\"COD\",\"c\",1,6,0\r\n");
    QString cancelar;
    const Salida importada = Correr([&cancelar] {
        cancelar = Boton("cmdcancelar")->text();
        Boton("Command1_0")->click();
    });
    EXPECT_EQ(cancelar, "Cancelar");  // --idioma pt reached the control
    EXPECT_EQ(importada.out, "Exito=11\n");
    EXPECT_EQ(importada.codigo, 11);
}

}  // namespace
