/*
 * Keeps a window model: named controls and their states, plus the caption, visibility, focus,
 * default and cancel buttons, and handlers keyed by user action and control name. Setters change
 * one value and tell the observers only on a real change. User actions (Click, Edit, Select,
 * ItemClick, Enter, Escape, close) first check that the window and the control can take input,
 * then update the state as a person would and run the handler. The current toolkit is told when
 * the window is shown, runs the modal wait and repaints; the observers learn of control and window
 * changes and of destruction.
 */
#include "ui/Form.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "ui/Toolkit.h"

namespace ui {

Form::Form(std::string definition) : definition_(std::move(definition)) {}

Form::~Form() {
    // The list is copied and emptied before notifying, so an observer that removes itself in
    // FormDestroyed finds nothing to change.
    const std::vector<FormObserver*> observers = observers_;
    observers_.clear();
    for (FormObserver* observer : observers) {
        observer->FormDestroyed();
    }
}

ControlState& Form::AddControl(const std::string& name, ControlKind kind, const std::string& text) {
    // A duplicate name throws; order_ keeps the order in which controls were added, and the other
    // fields keep their ControlState defaults.
    const auto [it, added] = controls_.try_emplace(name);
    if (!added) {
        throw std::invalid_argument("control already in the window: " + name);
    }
    order_.push_back(name);
    it->second.kind = kind;
    it->second.text = text;
    return it->second;
}

bool Form::HasControl(const std::string& name) const {
    return controls_.count(name) != 0;
}

const ControlState& Form::Control(const std::string& name) const {
    const auto found = controls_.find(name);
    if (found == controls_.end()) {
        throw std::out_of_range("no control of that name in the window: " + name);
    }
    return found->second;
}

ControlState& Form::control(const std::string& name) {
    // The mutable lookup reuses the const one, so an unknown name throws std::out_of_range here
    // too, as it does for every setter.
    return const_cast<ControlState&>(std::as_const(*this).Control(name));
}

// Every setter changes one member and tells the observers only when the
// value is new, so that a view redraws no more than it must.
namespace {

template <typename T>
bool assign(T& member, T value) {
    // Equal values return false, so nothing is notified.
    if (member == value) {
        return false;
    }
    member = std::move(value);
    return true;
}

}  // namespace

void Form::SetText(const std::string& name, const std::string& text) {
    if (assign(control(name).text, text)) {
        controlChanged(name);
    }
}

void Form::SetHint(const std::string& name, const std::string& hint) {
    if (assign(control(name).hint, hint)) {
        controlChanged(name);
    }
}

void Form::SetEnabled(const std::string& name, bool enabled) {
    if (assign(control(name).enabled, enabled)) {
        controlChanged(name);
    }
}

void Form::SetVisible(const std::string& name, bool visible) {
    if (assign(control(name).visible, visible)) {
        controlChanged(name);
    }
}

void Form::SetChecked(const std::string& name, bool checked) {
    if (assign(control(name).checked, checked)) {
        controlChanged(name);
    }
}

void Form::SetItems(const std::string& name, std::vector<std::string> items) {
    ControlState& state = control(name);
    // itemsGeneration moves only when the list differs. Selection and top index are fitted either
    // way: with 3 items and selection 2, a new list of 2 items clears the selection to -1 and
    // clamps topIndex into 0..1; an empty list leaves topIndex 0.
    const bool changed = assign(state.items, std::move(items));
    if (changed) {
        ++state.itemsGeneration;
    }
    if (state.selected >= static_cast<int>(state.items.size())) {
        state.selected = -1;
    }
    state.topIndex = std::clamp(state.topIndex, 0, std::max(0, int(state.items.size()) - 1));
    if (changed) {
        controlChanged(name);
    }
}

void Form::AddItem(const std::string& name, const std::string& item) {
    // Always notifies, and leaves itemsGeneration, selection and top index as they are.
    control(name).items.push_back(item);
    controlChanged(name);
}

void Form::SetColumns(const std::string& name, std::vector<std::string> columns) {
    if (assign(control(name).columns, std::move(columns))) {
        controlChanged(name);
    }
}

void Form::SetRows(const std::string& name, std::vector<std::vector<std::string>> rows) {
    ControlState& state = control(name);
    // Like SetItems, with rowsGeneration and the row count, and no top index to fit.
    const bool changed = assign(state.rows, std::move(rows));
    if (changed) {
        ++state.rowsGeneration;
    }
    if (state.selected >= static_cast<int>(state.rows.size())) {
        state.selected = -1;
    }
    if (changed) {
        controlChanged(name);
    }
}

void Form::SetSelected(const std::string& name, int index) {
    // Any negative index is stored as -1; no upper bound is checked here.
    if (assign(control(name).selected, std::max(index, -1))) {
        controlChanged(name);
    }
}

void Form::SetTopIndex(const std::string& name, int index) {
    // A negative top index is stored as 0.
    if (assign(control(name).topIndex, std::max(index, 0))) {
        controlChanged(name);
    }
}

void Form::SetRange(const std::string& name, float minimum, float maximum) {
    ControlState& state = control(name);
    // Both ends are set, whichever changed.
    const bool minimumChanged = assign(state.minimum, minimum);
    const bool maximumChanged = assign(state.maximum, maximum);
    // One notification even when both ends changed.
    if (minimumChanged || maximumChanged) {
        controlChanged(name);
    }
}

void Form::SetValue(const std::string& name, float value) {
    if (assign(control(name).value, value)) {
        controlChanged(name);
    }
}

void Form::SetCaption(const std::string& caption) {
    if (assign(caption_, caption)) {
        windowChanged();
    }
}

void Form::Show() {
    // Observers hear only of a hidden window becoming visible, and an already visible window keeps
    // its modal flag; the toolkit is told on every call.
    if (!visible_) {
        visible_ = true;
        modal_ = false;
        windowChanged();
    }
    CurrentToolkit().FormShown(*this);
}

void Form::ShowModal() {
    // Unlike Show, the window change is notified even when the window was already visible.
    visible_ = true;
    modal_ = true;
    windowChanged();
    Toolkit& toolkit = CurrentToolkit();
    toolkit.FormShown(*this);
    toolkit.RunModal(*this);
    // A modal window that nothing is left to close (no screen, nothing
    // pending) is closed as it stands.
    Hide();
}

void Form::Hide() {
    // Hiding a hidden window notifies nothing.
    if (visible_) {
        visible_ = false;
        modal_ = false;
        windowChanged();
    }
}

void Form::Refresh() {
    // A hidden window is not repainted.
    if (visible_) {
        CurrentToolkit().Repaint(*this);
    }
}

void Form::SetDefaultButton(const std::string& name) {
    // The name is not checked here; an unknown name throws once Enter clicks it.
    defaultButton_ = name;
}

void Form::SetCancelButton(const std::string& name) {
    cancelButton_ = name;
}

void Form::SetFocus(const std::string& name) {
    if (!name.empty()) {
        Control(name);  // std::out_of_range for a name the window has not
    }
    // An empty name clears the focus.
    if (assign(focus_, name)) {
        windowChanged();
    }
}

void Form::On(UserAction action, const std::string& control, Handler handler) {
    // One handler per action and control: a later one replaces it. The close handler uses an empty
    // control name.
    handlers_[{action, control}] = std::move(handler);
}

bool Form::deliverable(const std::string& name) const {
    const ControlState& state = Control(name);
    // Throws for an unknown name; input is taken only while the window is visible and the control
    // enabled and visible.
    return visible_ && state.enabled && state.visible;
}

void Form::run(UserAction action, const std::string& control) {
    const auto found = handlers_.find({action, control});
    if (found == handlers_.end()) {
        return;
    }
    // A copy: the handler may replace itself or unload the window.
    const Handler handler = found->second;
    handler();
}

void Form::Click(const std::string& name) {
    if (!deliverable(name)) {
        return;
    }
    if (Control(name).kind == ControlKind::CheckBox) {
        // The check box flips before its handler runs, so the handler and the observers see the
        // new state.
        SetChecked(name, !Control(name).checked);
    }
    run(UserAction::Click, name);
}

void Form::Edit(const std::string& name, const std::string& text) {
    if (!deliverable(name)) {
        return;
    }
    // The text is set, and observers told, before the Edit handler runs.
    SetText(name, text);
    run(UserAction::Edit, name);
}

void Form::Select(const std::string& name, int index) {
    if (!deliverable(name)) {
        return;
    }
    SetSelected(name, index);
    const ControlState& state = Control(name);
    // A combo box takes the text of an item in range; -1 clears the selection but keeps the text.
    if (state.kind == ControlKind::ComboBox && index >= 0 &&
        index < static_cast<int>(state.items.size())) {
        SetText(name, state.items[static_cast<std::size_t>(index)]);
    }
    run(UserAction::Select, name);
}

void Form::ItemClick(const std::string& name, int index) {
    if (!deliverable(name)) {
        return;
    }
    SetSelected(name, index);
    run(UserAction::ItemClick, name);
}

void Form::RequestClose() {
    if (!visible_) {
        return;
    }
    // With a close handler the handler decides; without one the window just hides.
    if (handlers_.count({UserAction::Close, std::string()}) != 0) {
        run(UserAction::Close, std::string());
    } else {
        Hide();
    }
}

void Form::PressEnter(const std::string& focused) {
    if (!focused.empty()) {
        // Order: a focused button is clicked, then a focused control's Enter handler runs, then
        // the default button is clicked. A focused control that cannot take input swallows the
        // key.
        if (!deliverable(focused)) {
            return;
        }
        if (Control(focused).kind == ControlKind::Button) {
            Click(focused);
            return;
        }
        if (handlers_.count({UserAction::Enter, focused}) != 0) {
            run(UserAction::Enter, focused);
            return;
        }
    }
    if (!defaultButton_.empty()) {
        Click(defaultButton_);
    }
}

void Form::PressEscape() {
    // With no cancel button, Escape asks the window to close.
    if (!cancelButton_.empty()) {
        Click(cancelButton_);
    } else {
        RequestClose();
    }
}

void Form::AddObserver(FormObserver* observer) {
    // Adding an observer twice keeps one entry.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void Form::RemoveObserver(FormObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

bool Form::watching(const FormObserver* observer) const {
    return std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
}

void Form::controlChanged(const std::string& name) {
    // A copy: an observer told of a change may remove itself or another.
    for (FormObserver* observer : std::vector<FormObserver*>(observers_)) {
        // An observer removed by an earlier one in this round is skipped; one added in this round
        // is not told.
        if (watching(observer)) {
            observer->ControlChanged(name);
        }
    }
}

void Form::windowChanged() {
    // Same rules as controlChanged for window changes.
    for (FormObserver* observer : std::vector<FormObserver*>(observers_)) {
        if (watching(observer)) {
            observer->WindowChanged();
        }
    }
}

}  // namespace ui
