#pragma once

// The state of a window and its controls, as the window's logic sees it, kept
// apart from any window toolkit. A window's model owns a Form, changes it
// through the setters below and registers its event handlers on it; a view
// (ui/qt) draws the Form, redraws whatever the Form announces as changed, and
// forwards a person's clicks, edits and keys to it as user actions. Nothing a
// rule reads lives in a view, so every rule runs and is tested without a
// screen.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ui {

enum class ControlKind {
    Label,
    Button,
    TextBox,
    CheckBox,
    ComboBox,
    ListBox,
    ListView,
    ProgressBar,
    Picture,
};

// One control. Which members matter depends on its kind.
struct ControlState {
    ControlKind kind = ControlKind::Label;
    std::string text;  // caption; a text box's contents; a combo box's text
    std::string hint;  // tool tip
    bool enabled = true;
    bool visible = true;
    bool checked = false;                        // check box
    std::vector<std::string> items;              // combo box and list box entries
    std::vector<std::string> columns;            // list view column headers
    std::vector<std::vector<std::string>> rows;  // list view rows
    int selected = -1;                           // selected entry or row; -1 none
    int topIndex = 0;                            // first visible entry or row
    float minimum = 0;                           // progress bar
    float maximum = 100;
    float value = 0;
    // Counts the times the entries or the rows were replaced as a whole (an
    // added entry does not count), so that a view can tell a list that only
    // grew and draw just the new entries.
    unsigned itemsGeneration = 0;
    unsigned rowsGeneration = 0;
};

// What a person does to a window; views and tests raise them.
enum class UserAction {
    Click,      // a button or a check box was pressed
    Edit,       // a text box's contents were changed
    Select,     // a combo box entry, list entry or list view row was chosen
    ItemClick,  // a list view row was clicked
    Enter,      // Enter was pressed with the focus on the control
    Close,      // the window's close box was pressed (or Esc without a cancel button)
};

// Told of every change of a Form it watches.
class FormObserver {
  public:
    virtual ~FormObserver() = default;
    // A control's state changed.
    virtual void ControlChanged(const std::string& name) = 0;
    // The window's caption or visibility changed.
    virtual void WindowChanged() = 0;
    // The Form is being destroyed; it must not be used any more.
    virtual void FormDestroyed() = 0;
};

class Form {
  public:
    using Handler = std::function<void()>;

    // `definition` names the window definition that a view draws the window
    // from (for example "frmimportar").
    explicit Form(std::string definition);
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& Definition() const { return definition_; }

    // --- Controls -------------------------------------------------------
    // Adds a control; names are unique within the window. Arrays of controls
    // are named with their index after an underscore ("Command1_0").
    ControlState& AddControl(const std::string& name, ControlKind kind,
                             const std::string& text = {});
    bool HasControl(const std::string& name) const;
    // The control of that name; std::out_of_range when the window has none.
    const ControlState& Control(const std::string& name) const;
    // Names in the order the controls were added.
    const std::vector<std::string>& ControlNames() const { return order_; }

    void SetText(const std::string& name, const std::string& text);
    void SetHint(const std::string& name, const std::string& hint);
    void SetEnabled(const std::string& name, bool enabled);
    void SetVisible(const std::string& name, bool visible);
    void SetChecked(const std::string& name, bool checked);
    void SetItems(const std::string& name, std::vector<std::string> items);
    void AddItem(const std::string& name, const std::string& item);
    void SetColumns(const std::string& name, std::vector<std::string> columns);
    void SetRows(const std::string& name, std::vector<std::vector<std::string>> rows);
    void SetSelected(const std::string& name, int index);
    void SetTopIndex(const std::string& name, int index);
    void SetRange(const std::string& name, float minimum, float maximum);
    void SetValue(const std::string& name, float value);

    // --- The window -----------------------------------------------------
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Visible() const { return visible_; }
    bool Modal() const { return modal_; }
    // Shows the window without waiting (modeless); the current toolkit
    // (ui/Toolkit.h) gives it a view.
    void Show();
    // Shows the window and returns when it is hidden again.
    void ShowModal();
    void Hide();
    // Draws the visible window on the screen at once, as it stands, without
    // handling a person's input (for runs that process no window messages).
    void Refresh();

    // The button that Enter presses (see PressEnter) and the one that Esc
    // presses; a window may have neither.
    const std::string& DefaultButton() const { return defaultButton_; }
    const std::string& CancelButton() const { return cancelButton_; }
    void SetDefaultButton(const std::string& name);
    void SetCancelButton(const std::string& name);

    // The control that has the keyboard focus: a view gives it the focus
    // when this changes and whenever the window is shown. "" leaves the
    // focus to the view.
    const std::string& Focus() const { return focus_; }
    void SetFocus(const std::string& name);

    // --- User actions ---------------------------------------------------
    // Registers the handler of an action on a control ("" for the window's
    // Close). One handler per action and control; a later one replaces it.
    void On(UserAction action, const std::string& control, Handler handler);
    // A person's action. The state it carries is stored first (the text, the
    // check mark, the selection), then the handler runs. Actions on a
    // disabled or hidden control, or on a hidden window, do nothing, as a
    // toolkit would not deliver them. A Click on a check box toggles it.
    void Click(const std::string& name);
    void Edit(const std::string& name, const std::string& text);
    void Select(const std::string& name, int index);
    void ItemClick(const std::string& name, int index);
    // The close box: runs the Close handler when there is one, otherwise
    // hides the window.
    void RequestClose();
    // Enter, with the focus on `focused` ("" none): a button with the focus
    // is pressed; a control with an Enter handler of its own runs it; any
    // other control leaves Enter to the default button, when the window has
    // one. Nothing happens on a disabled or hidden control.
    void PressEnter(const std::string& focused = {});
    // Esc: presses the cancel button, or else is the close box.
    void PressEscape();

    // --- Observers ------------------------------------------------------
    void AddObserver(FormObserver* observer);
    void RemoveObserver(FormObserver* observer);

  private:
    ControlState& control(const std::string& name);
    bool deliverable(const std::string& name) const;
    void run(UserAction action, const std::string& control);
    bool watching(const FormObserver* observer) const;
    void controlChanged(const std::string& name);
    void windowChanged();

    std::string definition_;
    std::map<std::string, ControlState> controls_;
    std::vector<std::string> order_;
    std::string caption_;
    bool visible_ = false;
    bool modal_ = false;
    std::string defaultButton_;
    std::string cancelButton_;
    std::string focus_;
    std::map<std::pair<UserAction, std::string>, Handler> handlers_;
    std::vector<FormObserver*> observers_;
};

}  // namespace ui
