// The archiver's progress window as a real window following its model.

#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include <memory>

#include "archiver/frmProc.h"
#include "tests/ui_qt/QtFixture.h"
#include "ui/qt/FormView.h"

namespace uiqttest {
namespace {

// Counts what the run's own view is told, which goes on beside the window.
struct Counted : archiver::VistaProgreso {
    int& drawn;
    explicit Counted(int& count) : drawn(count) {}
    void Dibujar(const archiver::frmProc&) override { ++drawn; }
    void Cerrar(const archiver::frmProc&) override {}
};

TEST_F(QtTest, ProgressWindowFollowsTheBarAtEachRepaint) {
    int drawn = 0;
    auto ventana = std::make_unique<archiver::frmProc>();
    ventana->SetVista(std::make_unique<Counted>(drawn));
    ventana->procbar.Max = 11;
    ventana->Show();

    QWidget* window = toolkit.Window(ventana->Ventana());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "TrezzoVesk");
    auto* bar = qobject_cast<QProgressBar*>(toolkit.View(ventana->Ventana())->Widget("procbar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 11);
    EXPECT_EQ(bar->value(), 0);

    // The run sets the value, then repaints; the window follows the repaint.
    ventana->procbar.Value = 5;
    EXPECT_EQ(bar->value(), 0);
    ventana->Refresh();
    EXPECT_EQ(bar->value(), 5);
    ventana->procbar.Value = 11;
    ventana->Refresh();
    EXPECT_EQ(bar->value(), 11);
    // At once, though it comes sooner than the screen's next frame.
    EXPECT_TRUE(OnScreenAsItStands(*bar));
    EXPECT_EQ(drawn, 3);

    ventana->Unload();
    EXPECT_TRUE(window->isHidden());
    ventana->Show();
    EXPECT_EQ(toolkit.Window(ventana->Ventana()), window);
    EXPECT_TRUE(window->isVisible());

    QPointer<QWidget> gone = window;
    ventana.reset();
    EXPECT_TRUE(gone.isNull());
}

}  // namespace
}  // namespace uiqttest
