#pragma once

// The window toolkit on Qt 6 Widgets: every window model shown gets a view
// (FormView) drawn from its window definition, kept in step with the model
// and destroyed with it. Once it draws, whatever Qt event loop runs (the
// host's own, a modal window's, a box's, the wait step's) also runs the
// thread's ui::MessageLoop, so that posted callbacks and timers work as
// they do headless. Only the thread that owns the QApplication draws
// windows; on any other thread the toolkit acts as the headless one.

#include <map>
#include <memory>
#include <string>

#include "ui/Toolkit.h"

class QWidget;

namespace ui::qt {

class FormView;
class MessagePump;

class QtToolkit final : public Toolkit {
  public:
    // `programName` names the QApplication made when the process has none.
    explicit QtToolkit(std::string programName);
    ~QtToolkit() override;
    QtToolkit(const QtToolkit&) = delete;
    QtToolkit& operator=(const QtToolkit&) = delete;

    void FormShown(Form& form) override;
    // Runs a Qt event loop until `form` is hidden, running the thread's
    // posted callbacks and timers meanwhile. An exception of a handler or a
    // callback ends the loop and is thrown from here.
    void RunModal(Form& form) override;
    // Qt's pending events, without waiting; then an exception that one of
    // their handlers threw.
    void ProcessEvents() override;
    void Repaint(Form& form) override;
    bool Draws() override { return drawing(); }

    // The view of `form`, the window that draws it; nullptr when it has none
    // (never shown, or shown where Qt does not draw).
    FormView* View(const Form& form) const;
    QWidget* Window(const Form& form) const;

    // Draws `form` inside `parent`, a widget of a host's own, as a child
    // widget that fills it: the form is shown and its view's window becomes
    // the child (added to the parent's layout, or to a new one). nullptr when
    // Qt draws no windows on this thread or no parent is given.
    QWidget* Embed(Form& form, QWidget* parent);

  private:
    bool drawing();
    void pumpWhileIdle();
    void forget(FormView& view);

    std::string programName_;
    HeadlessToolkit headless_;
    std::map<const Form*, std::unique_ptr<FormView>> views_;
    std::unique_ptr<MessagePump> idle_;
};

}  // namespace ui::qt
