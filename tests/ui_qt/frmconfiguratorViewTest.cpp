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

#include "import_control/frmconfigurator.h"
#include "import_engine/VarPublics.h"
#include "tests/support/TempDir.h"
#include "tests/ui_qt/QtFixture.h"

namespace uiqttest {
namespace {

template <typename W>
W& Hijo(QWidget& ventana, const char* nombre) {
    W* widget = ventana.findChild<W*>(nombre);
    if (widget == nullptr) {
        throw std::runtime_error(std::string("no widget ") + nombre);
    }
    return *widget;
}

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
    EXPECT_EQ(testsupport::readBytes(jwr / "etc" / "tec.dat.FIA"),
              "0\r\n\"COD\",\"C\xF3"
              "digo\",1,6,0\r\n");
}

}  // namespace
}  // namespace uiqttest
