/*
 * Puts window models on screen through Qt when the thread has an application, and otherwise hands
 * each call to the headless toolkit. views_ maps each shown Form to its FormView, and a view
 * removes its own entry through forget when its window goes. The first drawing check makes an idle
 * pump that lives as long as the toolkit, so any Qt loop also runs the message loop. RunModal adds
 * a pump of its own that can stop its loop.
 */
#include "ui/qt/QtToolkit.h"

#include <QApplication>
#include <QEventLoop>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

#include "ui/Form.h"
#include "ui/qt/Application.h"
#include "ui/qt/FormView.h"
#include "ui/qt/MessagePump.h"
#include "ui/qt/QtTranslation.h"

namespace ui::qt {

QtToolkit::QtToolkit(std::string programName) : programName_(std::move(programName)) {}

QtToolkit::~QtToolkit() = default;

bool QtToolkit::drawing() {
    if (ThreadApplication(programName_) == nullptr) {
        return false;
    }
    pumpWhileIdle();
    return true;
}

void QtToolkit::pumpWhileIdle() {
    if (!idle_) {
        idle_ = std::make_unique<MessagePump>();
    }
}

void QtToolkit::FormShown(Form& form) {
    if (!drawing()) {
        headless_.FormShown(form);
        return;
    }
    FollowWindowLanguage();
    // operator[] makes an empty slot on a first show, which the new view fills below.
    std::unique_ptr<FormView>& view = views_[&form];
    if (view && view->HasWindow()) {
        view->Raise();
        return;
    }
    // A first show, or a window that went with the host's widget it was
    // embedded in: a new view draws the model as it stands.
    view = std::make_unique<FormView>(form, [this](FormView& gone) { forget(gone); });
}

void QtToolkit::forget(FormView& view) {
    for (auto it = views_.begin(); it != views_.end(); ++it) {
        if (it->second.get() == &view) {
            views_.erase(it);
            return;
        }
    }
}

void QtToolkit::RunModal(Form& form) {
    if (!drawing()) {
        headless_.RunModal(form);
        return;
    }
    QEventLoop loop;
    // The loop exits once the form is hidden or a handler's exception was kept. That exception is
    // thrown here, after Qt has returned.
    const MessagePump pump([&form] { return !form.Visible(); }, [&loop] { loop.exit(); });
    loop.exec();
    RethrowKeptError();
}

void QtToolkit::ProcessEvents() {
    if (ThreadHasApplication()) {
        pumpWhileIdle();
        // Without an application this only rethrows an exception kept earlier.
        QCoreApplication::processEvents();
    }
    RethrowKeptError();
}

void QtToolkit::Repaint(Form& form) {
    if (FormView* view = View(form)) {
        view->Repaint();
    }
    RethrowKeptError();
}

FormView* QtToolkit::View(const Form& form) const {
    const auto found = views_.find(&form);
    return found != views_.end() ? found->second.get() : nullptr;
}

QWidget* QtToolkit::Window(const Form& form) const {
    FormView* view = View(form);
    return view != nullptr && view->HasWindow() ? &view->Window() : nullptr;
}

QWidget* QtToolkit::Embed(Form& form, QWidget* parent) {
    if (parent == nullptr || !drawing()) {
        return nullptr;
    }
    // The window is looked up after the show, since a form never shown has no view.
    form.Show();
    QWidget* window = Window(form);
    if (window == nullptr) {
        return nullptr;
    }
    window->setParent(parent, Qt::Widget);
    // A window keeps to the size of its design; a child follows its parent.
    if (QLayout* own = window->layout()) {
        own->setSizeConstraint(QLayout::SetDefaultConstraint);
    }
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A parent without a layout gets one with no margins, so the window fills it.
    QLayout* layout = parent->layout();
    if (layout == nullptr) {
        layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(window);
    window->show();
    return window;
}

}  // namespace ui::qt
