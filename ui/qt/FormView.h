#pragma once

// The Qt view of any window model (ui::Form). It builds its widgets from the
// window definition the Form names, the Qt Designer file
// resources/ventanas/NAME.ui, and binds each widget to the control of the
// same name (objectName == control name). Controls the definition lacks, and
// every control of a window that has no definition, get a widget of their
// kind in a plain column below, so that no window is ever invisible. The view
// redraws a widget whenever the model announces its control changed (the new
// entries of a list, and its scrolling, at the next frame of the screen), and
// forwards a person's clicks, edits, selections, Enter, Esc and close box to
// the model as user actions. It keeps no state that a rule reads.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "ui/Form.h"

class QWidget;

namespace ui::qt {

class FormWindow;

class FormView final : public FormObserver {
  public:
    // Told when the Form is destroyed; it may destroy the view.
    using Gone = std::function<void(FormView&)>;

    FormView(Form& form, Gone gone);
    ~FormView() override;
    FormView(const FormView&) = delete;
    FormView& operator=(const FormView&) = delete;

    // Whether the window is there: a host that embedded it in a widget of its
    // own may destroy that widget, taking the window with it. A view without
    // its window draws nothing.
    bool HasWindow() const;
    // The top-level (or embedded) window; only while HasWindow().
    QWidget& Window() const;
    // The widget drawing a control; nullptr for a name the window has not, or
    // once the window is gone.
    QWidget* Widget(const std::string& control) const;

    // The window was shown again: it comes to the front (only while HasWindow()).
    void Raise();
    // Draws the window on the screen now, without handling input.
    void Repaint();
    // Draws what waits for the next frame of the screen: the new entries of
    // lists that grew, and their scrolling. The window runs it at each frame.
    void DrawFrame();

    // A person's actions, forwarded to the model; the control is then drawn
    // again from the model, which may have refused or changed what was done.
    void Click(const std::string& control);
    void Edit(const std::string& control, const std::string& text);
    void Select(const std::string& control, int index);
    void ItemClick(const std::string& control, int index);
    void CloseBox();
    void Escape();
    // Enter, with the focus on `focused` (a widget of the window, a part of
    // one, or nullptr).
    void Enter(QWidget* focused);

    // The control whose widget is `widget` or holds it; "" for none.
    std::string ControlOf(QWidget* widget) const;

    void ControlChanged(const std::string& name) override;
    void WindowChanged() override;
    void FormDestroyed() override;

    // What a widget shows of a list, kept to draw only what changed: a list
    // that only grew gets its new entries added. No rule reads it.
    struct Drawn {
        struct Entries {
            unsigned generation = ~0u;  // none drawn yet
            std::size_t count = 0;
        };
        Entries items;
        Entries rows;
        std::vector<std::string> columns;
        int topIndex = -1;
        // A list's new entries and its scrolling are drawn at the screen's
        // pace: `waiting` while they wait for the next frame, `frame` while
        // the view draws one.
        bool waiting = false;
        bool frame = false;
    };

    // How one class of widget draws a control and forwards its actions.
    struct WidgetClass;

  private:
    struct Binding {
        QWidget* widget = nullptr;
        const WidgetClass* widgetClass = nullptr;
        Drawn drawn;
    };

    void build();
    void bind(const std::string& name, QWidget* widget);
    void draw(const std::string& name);
    void drawWindow();
    bool exposed() const;
    void awaitExposure();
    template <typename Action>
    void forward(const std::string& control, Action action);

    Form* form_;
    Gone gone_;
    QPointer<FormWindow> window_;
    std::map<std::string, Binding> bindings_;
    // False once the view is gone: slots and forwarded actions that outlive
    // it (a handler that destroyed the Form) look before they touch it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int dispatching_ = 0;
    bool drawing_ = false;
    // Set when the window is shown: its first repaint waits until it is on
    // the screen.
    bool awaitingExposure_ = false;
    // The model's focus control as last given to its widget.
    std::string focusDrawn_;
};

}  // namespace ui::qt
