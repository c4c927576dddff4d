// The import window on the screen, driven by a person's clicks: a layout
// button imports its file while the list fills, the list shows its latest
// lines while the import runs, and Cancel pressed during the import stops it.

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbaccess/dao.h"
#include "host/HostSchema.h"
#include "import_control/FormularioImportar.h"
#include "import_control/frmimportar.h"
#include "import_engine/VarPublics.h"
#include "import_engine/fio.h"
#include "tests/engine/importararticulosPrueba.h"
#include "tests/support/TempDir.h"
#include "tests/ui_qt/QtFixture.h"
#include "ui/MessageLoop.h"
#include "ui/qt/FormView.h"

namespace uiqttest {
namespace {

namespace fs = std::filesystem;
using control::Command1;
using control::frmimportar;

constexpr int Lineas = 40;

class frmimportarView : public QtTest {
  protected:
    void SetUp() override {
        QtTest::SetUp();
        for (const fs::path& carpeta : {app, jwr / "etc", ficheros})
            fs::create_directories(carpeta);
        ::setenv("QUILLORA_APP_DIR", app.c_str(), 1);
        host::CreateHostDatabase(base.string());
        dao::Database db = engine::Estado().Motor().OpenDatabase(base.string());
        db.Execute("insert into seccion (codi_ident, secc_maqui, borrado) values (1, 1, 0)");
        db.Close();
        std::string diseno = "0\r\n";
        for (const pruebas::Campo& c : pruebas::DisenoBasico)
            diseno += "\"" + c.codigo + "\",\"d\"," + std::to_string(c.inicio) + "," +
                      std::to_string(c.fin) + ",0\r\n";
        testsupport::writeBytes(jwr / "etc" / "articulo.bal.fia", diseno);
        EscribirArticulos(Lineas);
        engine::InicializarEstadoControl();
        engine::VarPublics& estado = engine::Estado();
        estado.PathBase = base.string();
        estado.PathJWR = jwr.string();
        estado.PathFile = ficheros.string();
        estado.MuestraMensajes = false;
        estado.Fichero.clear();
    }

    void TearDown() override {
        frmimportar::Descargar();
        engine::Estado() = engine::VarPublics();
        ::unsetenv("QUILLORA_APP_DIR");
        QtTest::TearDown();
    }

    void EscribirArticulos(int lineas) {
        std::string articulos;
        for (int i = 1; i <= lineas; ++i)
            articulos += pruebas::Linea(i, 1, i, 150, "Articulo") + "\r\n";
        testsupport::writeBytes(ficheros / "articulo.bal", articulos);
    }

    long Articulos() {
        dao::Database db = engine::Estado().Motor().OpenDatabase(base.string());
        dao::Recordset rs = db.OpenRecordset("select count(*) as n from articulo");
        const long n = rs.Get("n").asInt32();
        rs.Close();
        db.Close();
        return n;
    }

    testsupport::TempDir dir;
    fs::path app = dir / "app";
    fs::path jwr = dir / "jwr";
    fs::path ficheros = dir / "ficheros";
    fs::path base = dir / "host.mdb";
};

TEST_F(frmimportarView, ALayoutButtonClickedImportsItsFileAndTheListFills) {
    const auto ventana = frmimportar::Mostrar();
    ui::qt::FormView* vista = toolkit.View(ventana->Formulario());
    ASSERT_NE(vista, nullptr);
    auto* boton = qobject_cast<QPushButton*>(vista->Widget(Command1(0)));
    auto* lista = qobject_cast<QAbstractItemView*>(vista->Widget(control::kLista));
    ASSERT_NE(boton, nullptr);
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(boton->text().toStdString(), "articulo.bal");
    EXPECT_FALSE(vista->Widget(Command1(1))->isEnabled());
    EXPECT_TRUE(vista->Widget(control::kCmdTaras)->isHidden());
    EXPECT_TRUE(qobject_cast<QPushButton*>(vista->Widget(control::kCmdImportar))->isDefault());
    EXPECT_TRUE(lista->font().bold());
    EXPECT_EQ(lista->font().family().toStdString(), "Arial");

    QueueClick(*boton);
    engine::Esperar();  // the click runs the whole import
    EXPECT_EQ(engine::Estado().EstadoImportacion, 0);
    EXPECT_TRUE(QTest::qWaitFor([lista] { return lista->model()->rowCount() == Lineas; }));
    EXPECT_EQ(Articulos(), Lineas);
    EXPECT_TRUE(vista->Widget(control::kLblProgreso)->isVisible());
    EXPECT_FALSE(vista->Widget(Command1(3))->isEnabled());
}

// A person who types a file's name as the window opens and presses Enter
// imports that file.
TEST_F(frmimportarView, TheFileNameBoxHasTheFocusWhenTheWindowIsShown) {
    const auto ventana = frmimportar::Mostrar();
    ui::qt::FormView* vista = toolkit.View(ventana->Formulario());
    ASSERT_NE(vista, nullptr);
    QWidget* fichero = vista->Widget(control::kTxtFichero);
    ASSERT_NE(fichero, nullptr);
    EXPECT_EQ(vista->Window().focusWidget(), fichero);
    QWidget* conFoco = vista->Window().focusWidget();
    ASSERT_NE(conFoco, nullptr);
    QTest::keyClicks(conFoco, "articulo.bal");
    QTest::keyClick(conFoco, Qt::Key_Return);
    EXPECT_EQ(engine::Estado().EstadoImportacion, 0);
    EXPECT_EQ(Articulos(), Lineas);
}

// A key a person presses, queued as window events for the widget that has
// the focus of `ventana`, so that it is handled only when Qt's events are
// processed (between two lines of a running import).
void QueueKey(QWidget& ventana, Qt::Key tecla, const QString& texto) {
    QWidget* conFoco = ventana.focusWidget();
    ASSERT_NE(conFoco, nullptr);
    for (const QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(conFoco, new QKeyEvent(tipo, tecla, Qt::NoModifier, texto));
}

// The name typed and Enter, then, while the import runs, a second Enter (a
// habit, a scanner that ends with Enter) or a Space: the run goes on to its
// end, since the list has the focus, and the file box has it back once the
// run is over. Esc, Cancel's own key, still stops it.
TEST_F(frmimportarView, EnterOrSpaceDuringTheImportStopNothingAndEscStillCancels) {
    struct Caso {
        const char* nombre;
        Qt::Key tecla;
        QString texto;
        std::int16_t estado;
    };
    const std::vector<Caso> casos{
        {"Return", Qt::Key_Return, QStringLiteral("\r"), 0},
        {"Enter of the keypad", Qt::Key_Enter, QStringLiteral("\r"), 0},
        {"Space", Qt::Key_Space, QStringLiteral(" "), 0},
        {"Esc", Qt::Key_Escape, QStringLiteral("\x1b"), 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        dao::Database db = engine::Estado().Motor().OpenDatabase(base.string());
        db.Execute("delete from articulo");
        db.Close();
        engine::Estado().EstadoImportacion = 4;
        engine::Estado().Fichero.clear();  // an interactive window, the box empty
        const auto ventana = frmimportar::Mostrar();
        ui::qt::FormView* vista = toolkit.View(ventana->Formulario());
        ASSERT_NE(vista, nullptr);
        QWidget* fichero = vista->Widget(control::kTxtFichero);
        QWidget* lista = vista->Widget(control::kLista);
        QWidget* conFocoDurante = nullptr;
        bool pulsada = false;
        const int vigilante = ui::MessageLoop::Current().StartTimer(0, true, [&] {
            if (!pulsada && ventana->ListaCantidad() >= 3) {
                pulsada = true;
                conFocoDurante = vista->Window().focusWidget();
                QueueKey(vista->Window(), caso.tecla, caso.texto);
                QueueKey(vista->Window(), caso.tecla, caso.texto);
            }
        });
        ASSERT_EQ(vista->Window().focusWidget(), fichero);
        QTest::keyClicks(fichero, "articulo.bal");
        QTest::keyClick(fichero, Qt::Key_Return);  // the whole import runs in it
        ui::MessageLoop::Current().StopTimer(vigilante);
        EXPECT_TRUE(pulsada);
        EXPECT_EQ(conFocoDurante, lista);
        EXPECT_EQ(engine::Estado().EstadoImportacion, caso.estado);
        if (caso.estado == 0) {
            EXPECT_EQ(Articulos(), Lineas);
            EXPECT_TRUE(ventana->Cargada());
            EXPECT_TRUE(fichero->isEnabled());
            EXPECT_EQ(vista->Window().focusWidget(), fichero);
        } else {
            EXPECT_LT(Articulos(), Lineas);
            EXPECT_FALSE(ventana->Cargada());
        }
        frmimportar::Descargar();
    }
}

// What the list shows on the screen, looked at between two lines of a long
// import: the rows it holds, whether the last one is in sight and its text,
// and whether the pixels on the screen are the list as it stands.
struct ListaEnPantalla {
    int filas = 0;
    bool ultimaALaVista = false;
    std::string ultima;
    bool pintada = false;
};

ListaEnPantalla Mirar(QAbstractItemView& lista) {
    ListaEnPantalla vista;
    vista.filas = lista.model()->rowCount();
    QWidget* area = lista.viewport();
    const QModelIndex ultima = lista.model()->index(vista.filas - 1, 0);
    vista.ultimaALaVista = ultima.isValid() && area->rect().contains(lista.visualRect(ultima));
    vista.ultima = ultima.data().toString().toStdString();
    vista.pintada = OnScreenAsItStands(*area);
    return vista;
}

TEST_F(frmimportarView, WhileTheImportRunsTheListShowsItsLatestLines) {
    constexpr int Largas = 300;
    EscribirArticulos(Largas);
    const auto ventana = frmimportar::Mostrar();
    ui::qt::FormView* vista = toolkit.View(ventana->Formulario());
    ASSERT_NE(vista, nullptr);
    auto* lista = qobject_cast<QAbstractItemView*>(vista->Widget(control::kLista));
    ASSERT_NE(lista, nullptr);
    // Looked at halfway, after many frames of the import.
    ListaEnPantalla mitad;
    int cantidad = 0;
    const int vigilante = ui::MessageLoop::Current().StartTimer(0, true, [&] {
        if (cantidad == 0 && ventana->ListaCantidad() >= Largas / 2) {
            cantidad = ventana->ListaCantidad();
            mitad = Mirar(*lista);
        }
    });
    ventana->Formulario().Click(Command1(0));
    ui::MessageLoop::Current().StopTimer(vigilante);
    ASSERT_EQ(engine::Estado().EstadoImportacion, 0);
    ASSERT_GT(cantidad, 0);
    // The view keeps up within a few frames, scrolled to the last line it
    // holds, and the screen shows it.
    EXPECT_GT(mitad.filas, cantidad / 2);
    EXPECT_LE(mitad.filas, cantidad);
    ASSERT_GT(mitad.filas, 0);
    EXPECT_TRUE(mitad.ultimaALaVista);
    EXPECT_EQ(mitad.ultima, ventana->Formulario()
                                .Control(control::kLista)
                                .items.at(static_cast<std::size_t>(mitad.filas - 1)));
    EXPECT_TRUE(mitad.pintada);
    // Once over, the last lines are drawn.
    EXPECT_TRUE(QTest::qWaitFor([lista] { return lista->model()->rowCount() == Largas; }));
}

TEST_F(frmimportarView, CancelClickedDuringTheImportStopsItAndClosesTheWindow) {
    const auto ventana = frmimportar::Mostrar();
    ui::qt::FormView* vista = toolkit.View(ventana->Formulario());
    ASSERT_NE(vista, nullptr);
    QWidget* cancelar = vista->Widget(control::kCmdCancelar);
    bool pulsado = false;
    // A person presses Cancel once the list shows three lines.
    const int vigilante = ui::MessageLoop::Current().StartTimer(0, true, [&] {
        if (!pulsado && ventana->ListaCantidad() >= 3) {
            pulsado = true;
            QueueClick(*cancelar);
        }
    });
    ventana->Formulario().Edit(control::kTxtFichero, "articulo.bal");
    QueueClick(*vista->Widget(control::kCmdImportar));
    engine::Esperar();
    ui::MessageLoop::Current().StopTimer(vigilante);
    EXPECT_TRUE(pulsado);
    EXPECT_EQ(engine::Estado().EstadoImportacion, 1);
    EXPECT_LT(Articulos(), Lineas);
    EXPECT_FALSE(ventana->Cargada());
    const QWidget* ventanaQt = toolkit.Window(ventana->Formulario());
    EXPECT_TRUE(ventanaQt == nullptr || ventanaQt->isHidden());
}

}  // namespace
}  // namespace uiqttest
