/*
 * Each Qt test runs on the offscreen platform, with the fixture's toolkit and dialogs installed as
 * the current ones. Tests get ways to act as a person: answering a modal box from the message
 * loop, queuing clicks, and comparing a widget with its window's backing store. The platform
 * variable is set during static initialization, before any test creates the application. SetUp
 * asserts that this happened, and TearDown clears both current pointers so no later test uses this
 * fixture's objects.
 */
#include "tests/ui_qt/QtFixture.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <utility>

#include "ui/Dialogs.h"
#include "ui/MessageLoop.h"
#include "ui/Toolkit.h"

namespace uiqttest {
namespace {

// Before any test makes the application: Qt draws offscreen, whatever
// display the machine has.
const bool offscreen = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
}();

void QueueButton(QWidget& widget, QEvent::Type type) {
    const QPointF inside(widget.width() / 2.0, widget.height() / 2.0);
    QCoreApplication::postEvent(
        &widget, new QMouseEvent(type, inside, widget.mapToGlobal(inside), Qt::LeftButton,
                                 type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                 Qt::NoModifier));
}

}  // namespace

void QtTest::SetUp() {
    ASSERT_TRUE(offscreen);
    ui::SetCurrentToolkit(&toolkit);
    ui::SetCurrentDialogs(&dialogs);
}

void QtTest::TearDown() {
    ui::SetCurrentToolkit(nullptr);
    ui::SetCurrentDialogs(nullptr);
}

// The posted task reposts itself on each turn of the message loop until a modal widget other than
// over is active. The answer is held in a shared_ptr so every copy of the task shares one
// callable.
void WhenModal(std::function<void(QWidget&)> answer, const QWidget* over) {
    auto shared = std::make_shared<std::function<void(QWidget&)>>(std::move(answer));
    ui::MessageLoop::Current().Post([shared, over] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal != over) {
            (*shared)(*modal);
        } else {
            WhenModal(*shared, over);  // not on the screen yet
        }
    });
}

void QueueClick(QWidget& widget) {
    QueueButton(widget, QEvent::MouseButtonPress);
    QueueButton(widget, QEvent::MouseButtonRelease);
}

bool OnScreenAsItStands(QWidget& widget) {
    QBackingStore* store = widget.window()->backingStore();
    const auto* screen =
        store != nullptr ? dynamic_cast<const QImage*>(store->paintDevice()) : nullptr;
    if (screen == nullptr) {
        return false;
    }
    const QRect where(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
    return screen->copy(where).convertToFormat(QImage::Format_RGB32) ==
           widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace uiqttest
