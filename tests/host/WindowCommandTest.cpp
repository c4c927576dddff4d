// quillora-host window with the control library this build makes: the host
// window and the import window drawn offscreen, the test acting as the person
// in front of them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "dbaccess/dao.h"
#include "host/CommandLine.h"
#include "host/HostSchema.h"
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
    // import window (given the host window), then the host window is closed.
    Salida Correr(const std::function<void(QWidget& anfitrion)>& persona) {
        QTimer mirar;
        mirar.setInterval(10);
        QObject::connect(&mirar, &QTimer::timeout, [&] {
            QWidget* anfitrion = Ventana("quillora-host");
            if (anfitrion == nullptr || Boton("cmdcancelar") == nullptr)
                return;
            mirar.stop();
            persona(*anfitrion);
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

    // A host database with one section and an item file of `lineas` lines,
    // with its layout as the first layout button.
    void ArticulosParaImportar(int lineas) {
        host::CreateHostDatabase((dir / "host.mdb").string());
        dao::DBEngine motor;
        dao::Database db = motor.OpenDatabase((dir / "host.mdb").string());
        db.Execute("insert into seccion (codi_ident, secc_maqui, borrado) values (1, 1, 0)");
        db.Close();
        testsupport::writeBytes(jwr / "etc" / "articulo.bal.fia",
                                "0\r\n\"COD\",\"c\",1,6,0\r\n\"MOS\",\"m\",7,8,0\r\n"
                                "\"PLU\",\"p\",9,12,0\r\n\"PRC\",\"p\",13,18,0\r\n");
        std::string bytes;
        char linea[32];
        for (int i = 1; i <= lineas; ++i) {
            std::snprintf(linea, sizeof linea, "%06d01%04d001250\r\n", i, i % 10000);
            bytes += linea;
        }
        testsupport::writeBytes(ficheros / "articulo.bal", bytes);
    }

    testsupport::TempDir dir;
    fs::path app = dir / "app";
    fs::path jwr = dir / "jwr";
    fs::path ficheros = dir / "ficheros";
};

TEST_F(OrdenWindow, TheExitCodeIsTheFinalStatusItPrints) {
    // Closed before anything was imported: the run ends as cancelled.
    const Salida cerrada = Correr([](QWidget&) {});
    EXPECT_EQ(cerrada.out, "Exito=1\n");
    EXPECT_EQ(cerrada.codigo, 1);

    // A layout button whose input file is missing.
    testsupport::writeBytes(jwr / "etc" / "otro.fia", "0\r\n\"COD\",\"c\",1,6,0\r\n");
    QString cancelar;
    const Salida importada = Correr([&cancelar](QWidget&) {
        cancelar = Boton("cmdcancelar")->text();
        Boton("Command1_0")->click();
    });
    EXPECT_EQ(cancelar, "Cancelar");  // --idioma pt reached the control
    EXPECT_EQ(importada.out, "Exito=11\n");
    EXPECT_EQ(importada.codigo, 11);
}

TEST_F(OrdenWindow, ClosingTheHostWindowDuringAnImportRunsTheTerminationAtOnce) {
    constexpr int Lineas = 3000;  // some seconds: one wait step of 1 ms a line at least
    ArticulosParaImportar(Lineas);
    bool importacionTrasCerrar = true;
    const Salida salida = Correr([&importacionTrasCerrar](QWidget& anfitrion) {
        QTimer::singleShot(300, &anfitrion, [&] {
            anfitrion.close();
            importacionTrasCerrar = Boton("cmdcancelar") != nullptr;
        });
        Boton("Command1_0")->click();
    });
    EXPECT_FALSE(importacionTrasCerrar) << "the import window is still shown";
    EXPECT_EQ(salida.out, "Exito=1\n");
    EXPECT_EQ(salida.codigo, 1);
    const std::string resultado = testsupport::readBytes(app / "articulo.log");
    EXPECT_LT(std::count(resultado.begin(), resultado.end(), '\n'), Lineas);
}

// A host that polls Exito while the import window is shown lets the window's
// messages through between the reads: a person's click reaches the window,
// and the poll ends with the status of the import it started.
TEST_F(OrdenWindow, APollOfExitoLetsTheShownImportWindowWork) {
    ArticulosParaImportar(3);
    QTimer persona;
    persona.setInterval(10);
    QObject::connect(&persona, &QTimer::timeout, [&persona] {
        if (QAbstractButton* boton = Boton("Command1_0")) {
            persona.stop();
            boton->click();
        }
    });
    persona.start();
    // A poll that lets nothing through never ends: Ctrl-C ends it, late.
    std::mutex mutex;
    std::condition_variable hecho;
    bool terminado = false;
    std::thread guarda([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!hecho.wait_for(lock, std::chrono::seconds(30), [&] { return terminado; }))
            ::kill(::getpid(), SIGINT);
    });
    std::ostringstream out;
    std::ostringstream err;
    const int codigo = host::RunCommandLine(
        {"control", "--library", QUILLORA_LIBRARY, "--set",
         "PathBase=" + (dir / "host.mdb").string(), "--set", "PathJWR=" + jwr.string(), "--set",
         "PathFile=" + ficheros.string(), "--set", "MuestraMensajes=False", "--call", "importar",
         "--poll-exito"},
        out, err);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        terminado = true;
    }
    hecho.notify_one();
    guarda.join();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(out.str(), "Exito=0\n");
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(
        testsupport::readBytes(app / "articulo.log").starts_with("000001010001001250 --> "));
}

// A person acting on the windows of a command and, once a window shows a
// box of the control that waits (or, without `caja`, once `listo` holds),
// a stop signal sent to this process. Should that not come within a minute,
// the signal is sent all the same, and a box still waiting a minute later is
// answered by the test, which says so: the test never hangs.
class SenalCuandoEspere {
  public:
    SenalCuandoEspere(std::function<bool()> listo, bool caja)
        : listo_(std::move(listo)), caja_(caja) {
        mirar_.setInterval(10);
        QObject::connect(&mirar_, &QTimer::timeout, [this] { Mirar(); });
        mirar_.start();
    }
    // Whether the signal was sent when it should be.
    bool Enviada() const { return enviada_ && !tarde_; }
    bool CajaRespondidaPorLaPrueba() const { return respondida_; }

  private:
    void Mirar() {
        auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        const bool vencido = std::chrono::steady_clock::now() > limite_;
        if (!enviada_ && ((listo_() && (!caja_ || caja != nullptr)) || vencido)) {
            enviada_ = true;
            tarde_ = vencido;
            limite_ = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            ::raise(SIGTERM);
        } else if (enviada_ && caja != nullptr && vencido) {
            respondida_ = true;
            caja->reject();
        }
    }

    std::function<bool()> listo_;
    bool caja_;
    QTimer mirar_;
    bool enviada_ = false;
    bool tarde_ = false;
    bool respondida_ = false;
    std::chrono::steady_clock::time_point limite_ =
        std::chrono::steady_clock::now() + std::chrono::seconds(60);
};

// A stop signal does what closing the host window does: the control's
// termination, which also closes the failed line's box that waits for a
// person; the run has ended with 18, which is the exit code.
TEST_F(OrdenWindow, AStopSignalRunsTheTerminationAndClosesABoxThatWaits) {
    ArticulosParaImportar(1);
    testsupport::writeBytes(ficheros / "articulo.bal",
                            "000001010001001250\r\nABCDEF010002001250\r\n000003010003001250\r\n");
    bool pulsado = false;
    SenalCuandoEspere senal(
        [&pulsado] {
            if (QAbstractButton* boton = Boton("Command1_0"); boton != nullptr && !pulsado) {
                pulsado = true;
                // The import runs inside the click, its box too; not inside
                // this timer, which Qt does not fire again while it runs.
                QTimer::singleShot(0, boton, &QAbstractButton::click);
            }
            return pulsado;
        },
        true);
    std::ostringstream out;
    std::ostringstream err;
    const int codigo = host::RunCommandLine(
        {"window", "--library", QUILLORA_LIBRARY, "--path-base", (dir / "host.mdb").string(),
         "--path-jwr", jwr.string(), "--path-file", ficheros.string(), "--muestra-mensajes", "1"},
        out, err);
    EXPECT_TRUE(senal.Enviada());
    EXPECT_FALSE(senal.CajaRespondidaPorLaPrueba());
    EXPECT_EQ(err.str(),
              "quillora-host window: stopped by SIGTERM, which ran the control's termination\n");
    EXPECT_EQ(out.str(), "Exito=18\n");
    EXPECT_EQ(codigo, 18);
    EXPECT_EQ(Ventana("quillora-host"), nullptr);
    EXPECT_TRUE(testsupport::readBytes(app / "articulo.log").ends_with("...\r\n"));
}

TEST_F(OrdenWindow, AStopSignalClosesTheLayoutEditorThroughTheTermination) {
    SenalCuandoEspere senal([] { return Boton("cmdeditar") != nullptr; }, false);
    std::ostringstream out;
    std::ostringstream err;
    const int codigo = host::RunCommandLine(
        {"configure", "--library", QUILLORA_LIBRARY, "--path-jwr", jwr.string()}, out, err);
    EXPECT_TRUE(senal.Enviada());
    EXPECT_EQ(err.str(),
              "quillora-host configure: stopped by SIGTERM, which ran the control's termination\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(codigo, 1);
    EXPECT_EQ(Boton("cmdeditar"), nullptr);
}

}  // namespace
