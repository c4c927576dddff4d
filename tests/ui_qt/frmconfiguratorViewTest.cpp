// The layout editor on the screen: a person types a field in, adds it and
// saves the layout.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "import_control/frmconfigurator.h"
#include "import_engine/VarPublics.h"
#include "tests/support/TempDir.h"
#include "tests/ui_qt/QtFixture.h"

namespace uiqttest {
namespace {

// Looks up a descendant widget by object name and throws instead of returning null, so a renamed
// widget fails with its name rather than a null dereference.
template <typename W>
W& Hijo(QWidget& ventana, const char* nombre) {
    W* widget = ventana.findChild<W*>(nombre);
    if (widget == nullptr) {
        throw std::runtime_error(std::string("no widget ") + nombre);
    }
    return *widget;
}

// Each test starts from fresh global engine state whose PathJWR is a temporary folder. The etc
// subfolder is created because the layouts are read and written there. TearDown resets the state
// so that no later test sees the deleted folder.
class EditorEnPantalla : public QtTest {
  protected:
    void SetUp() override {
        QtTest::SetUp();
        engine::Estado() = engine::VarPublics();
        engine::Estado().PathJWR = jwr.path().string();
        engine::Estado().MuestraMensajes = true;
        std::filesystem::create_directories(jwr / "etc");
    }
    void TearDown() override {
        engine::Estado() = engine::VarPublics();
        QtTest::TearDown();
    }

    testsupport::TempDir jwr;
};

TEST_F(EditorEnPantalla, AFieldTypedInAddedAndAcceptedIsSaved) {
    int filas = -1;
    // The steps are registered before MostrarConfigurador is called, because filas is checked as
    // soon as that call returns.
    WhenModal([&filas](QWidget& ventana) {
        QTest::keyClicks(&Hijo<QLineEdit>(ventana, "txtfichero"), "tec.dat");
        QTest::mouseClick(&Hijo<QPushButton>(ventana, "cmdeditar"), Qt::LeftButton);
        auto& tipo = Hijo<QComboBox>(ventana, "cmbtipo");
        tipo.setFocus();
        QTest::keyClick(&tipo, Qt::Key_Down);  // the first code, COD
        QTest::keyClicks(&Hijo<QLineEdit>(ventana, "txtinicio"), "1");
        QTest::keyClicks(&Hijo<QLineEdit>(ventana, "txtfin"), "6");
        QTest::mouseClick(&Hijo<QPushButton>(ventana, "cmdnuevo"), Qt::LeftButton);
        filas = Hijo<QTreeWidget>(ventana, "Lista").topLevelItemCount();
        QTest::mouseClick(&Hijo<QPushButton>(ventana, "cmdaceptar"), Qt::LeftButton);
        control::DescargarConfigurador();  // should a click have missed
    });
    control::MostrarConfigurador();
    EXPECT_EQ(filas, 1);
    // The saved name is the typed one with ".FIA" appended: a header line "0", then the field's
    // code, description, start 1, end 6 and 0, with CRLF line ends.
    EXPECT_EQ(testsupport::readBytes(jwr / "etc" / "tec.dat.FIA"),
              "0\r\n\"COD\",\"C\xF3"
              "digo\",1,6,0\r\n");
}

// Enter pressed where the person's focus is: in the name box it opens the
// layout, in the other boxes it does nothing, on a button it presses it.
TEST_F(EditorEnPantalla, EnterInTheBoxesNeitherSavesNorClosesTheEditor) {
    // An existing layout with two fields, so opening it lists 2 rows.
    const std::string tres = "1\r\n\"COD\",\"x\",1,6,0\r\n\"PLU\",\"y\",7,10,0\r\n";
    testsupport::writeBytes(jwr / "etc" / "articulo.bal.fia", tres);
    const auto enter = [](QWidget& widget) {
        // The focus is set first so the key lands where a person's focus would be, which decides
        // what Enter does.
        widget.setFocus();
        QTest::keyClick(&widget, Qt::Key_Return);
    };
    std::vector<int> filas;
    bool abierto = false;
    WhenModal([&](QWidget& ventana) {
        auto& nombre = Hijo<QLineEdit>(ventana, "txtfichero");
        auto& lista = Hijo<QTreeWidget>(ventana, "Lista");
        QTest::keyClicks(&nombre, "articulo.bal");
        enter(nombre);
        // Opening a layout disables the name box, so that state shows whether Enter opened it.
        abierto = !nombre.isEnabled();
        filas.push_back(lista.topLevelItemCount());
        auto& tipo = Hijo<QComboBox>(ventana, "cmbtipo");
        tipo.setFocus();
        QTest::keyClick(&tipo, Qt::Key_Down);
        enter(tipo);
        QTest::keyClicks(&Hijo<QLineEdit>(ventana, "txtinicio"), "11");
        QTest::keyClicks(&Hijo<QLineEdit>(ventana, "txtfin"), "17");
        enter(Hijo<QLineEdit>(ventana, "txtfin"));
        enter(Hijo<QLineEdit>(ventana, "txtdescripcion"));
        enter(lista);
        // -1 records an editor that an Enter closed, instead of a row count.
        filas.push_back(ventana.isVisible() ? lista.topLevelItemCount() : -1);
        enter(Hijo<QPushButton>(ventana, "cmdnuevo"));
        filas.push_back(lista.topLevelItemCount());
        QTest::keyClick(&ventana, Qt::Key_Escape);
        control::DescargarConfigurador();  // should Esc have missed
    });
    control::MostrarConfigurador();
    EXPECT_TRUE(abierto);
    // Two rows after opening, still two after the Enters in the boxes, and three after Enter on
    // the New button.
    EXPECT_EQ(filas, (std::vector<int>{2, 2, 3}));
    // Esc leaves without saving, so the file keeps its three lines and the added row is lost. The
    // count below checks that no other file was written in etc.
    EXPECT_EQ(testsupport::readBytes(jwr / "etc" / "articulo.bal.fia"), tres);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(jwr / "etc"),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace uiqttest
