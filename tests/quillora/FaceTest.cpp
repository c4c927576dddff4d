// The control's face in a Qt host: the label LblProgreso drawn inside the
// host's widget, dark blue with cyan text and no caption, gone with the
// control.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <cstdlib>

#include "tests/quillora/ControlPrueba.h"
#include "ui/Toolkit.h"
#include "ui/qt/Application.h"
#include "ui/qt/QtToolkit.h"

namespace pruebas_quillora {
namespace {

class Cara : public ControlPrueba {
  protected:
    void SetUp() override {
        // The offscreen platform is set before the base setup and the application are created, so
        // the test needs no display.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ControlPrueba::SetUp();
        ASSERT_NE(ui::qt::ThreadApplication("prueba"), nullptr);
    }
    void TearDown() override {
        // The toolkit is a member of the fixture and dies with it, so it stops being the current
        // toolkit first.
        ui::SetCurrentToolkit(nullptr);
        ControlPrueba::TearDown();
    }

    ui::qt::QtToolkit toolkit{"prueba"};
};

TEST_F(Cara, TheFaceFillsTheHostsWidgetUntilTheControlGoes) {
    // With a current toolkit the control can make its face; WithoutWindowsThereIsNoFace shows that
    // without one it answers E_NOTIMPL.
    ui::SetCurrentToolkit(&toolkit);
    Referencia c = CrearControl();
    QWidget anfitrion;
    void* cara = nullptr;
    ASSERT_EQ(QuilloraEmbedFace(c.get(), &anfitrion, &cara), S_OK);
    ASSERT_NE(cara, nullptr);
    // QPointer turns null once the widget is deleted, which the last check relies on.
    const QPointer<QWidget> widget(static_cast<QWidget*>(cara));
    EXPECT_EQ(widget->parentWidget(), &anfitrion);
    EXPECT_FALSE(widget->isWindow());
    auto* etiqueta = widget->findChild<QLabel*>("LblProgreso");
    ASSERT_NE(etiqueta, nullptr);
    EXPECT_EQ(etiqueta->text(), "");
    EXPECT_TRUE(etiqueta->styleSheet().contains("background-color: #000080"));
    EXPECT_TRUE(etiqueta->styleSheet().contains("color: #00ffff"));
    anfitrion.resize(400, 60);
    anfitrion.show();
    // Processing events lets the resize reach the face before the sizes are compared.
    QApplication::processEvents();
    EXPECT_EQ(widget->size(), anfitrion.size());
    c.Soltar();
    QApplication::processEvents();
    EXPECT_TRUE(widget.isNull());
}

TEST_F(Cara, WithoutWindowsThereIsNoFace) {
    Referencia c = CrearControl();
    QWidget anfitrion;
    // `cara` starts non-null so the test can see the failed call clear it. A null host or a null
    // control answers E_POINTER.
    void* cara = &anfitrion;
    EXPECT_EQ(QuilloraEmbedFace(c.get(), &anfitrion, &cara), E_NOTIMPL);
    EXPECT_EQ(cara, nullptr);
    EXPECT_EQ(QuilloraEmbedFace(c.get(), nullptr, &cara), E_POINTER);
    EXPECT_EQ(QuilloraEmbedFace(nullptr, &anfitrion, &cara), E_POINTER);
}

}  // namespace
}  // namespace pruebas_quillora
