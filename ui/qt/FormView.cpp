#include "ui/qt/FormView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QUiLoader>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "ui/qt/LineListView.h"
#include "ui/qt/ListModel.h"
#include "ui/qt/MessagePump.h"
#include "ui/qt/ScreenPace.h"

namespace ui::qt {

// The top-level window: a dialog, so that Esc and the close box come as a
// person expects; both go to the model, which decides whether the window
// closes. Enter goes to the model too, with the control that has the focus,
// and the model decides what it presses: Qt's own choice of a default button
// (the first button of a window without one) never applies. It is painted at
// the pace of its screen, the view's work left for a frame done first.
class FormWindow final : public QDialog {
  public:
    explicit FormWindow(FormView& view)
        : view_(&view), pace_(*this, [this] {
              if (view_ != nullptr) {
                  view_->DrawFrame();
              }
          }) {
        setWindowFlags(Qt::Window);
    }
    void Detach() { view_ = nullptr; }
    ScreenPace& Pace() { return pace_; }

  protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && pace_.Hold()) {
            return true;
        }
        return QDialog::event(event);
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (view_ != nullptr) {
            view_->CloseBox();
        }
    }
    void reject() override {
        if (view_ != nullptr) {
            view_->Escape();
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            QDialog::keyPressEvent(event);
            return;
        }
        if (view_ != nullptr) {
            view_->Enter(focusWidget());
        }
    }

  private:
    FormView* view_;
    ScreenPace pace_;
};

namespace {

using Drawn = FormView::Drawn;
using Alive = std::shared_ptr<bool>;

// How long the first repaint of a window just shown waits for the display to
// put it on the screen, and how often it looks meanwhile.
constexpr int kExposureWaitMs = 2000;
constexpr int kExposurePollMs = 5;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string S(const QString& text) {
    return text.toStdString();
}

QStringList QList(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts) {
        list.append(Q(text));
    }
    return list;
}

// Brings what a widget shows of a list to what the model holds: a list that
// only grew since it was drawn (entries added, none replaced) gets its new
// entries added, any other list is drawn anew.
template <typename T, typename Clear, typename Add>
void SyncEntries(Drawn::Entries& drawn, unsigned generation, const std::vector<T>& wanted,
                 Clear clear, Add add) {
    if (drawn.generation != generation || drawn.count > wanted.size()) {
        clear();
        drawn = {generation, 0};
    }
    for (std::size_t i = drawn.count; i < wanted.size(); ++i) {
        add(wanted[i]);
    }
    drawn.count = wanted.size();
}

// --- Drawing, one function per class of widget ---------------------------

void DrawProgress(QWidget* widget, const ControlState& state, Drawn&) {
    auto* bar = static_cast<QProgressBar*>(widget);
    const int minimum = static_cast<int>(std::lround(state.minimum));
    // An empty range would make Qt animate a busy bar; it shows an empty one.
    const int maximum = std::max(static_cast<int>(std::lround(state.maximum)), minimum + 1);
    bar->setRange(minimum, maximum);
    bar->setValue(std::clamp(static_cast<int>(std::lround(state.value)), minimum, maximum));
}

void DrawButton(QWidget* widget, const ControlState& state, Drawn&) {
    auto* button = static_cast<QAbstractButton*>(widget);
    button->setText(Q(state.text));
    if (button->isCheckable()) {
        button->setChecked(state.checked);
    }
}

void DrawLineEdit(QWidget* widget, const ControlState& state, Drawn&) {
    auto* edit = static_cast<QLineEdit*>(widget);
    if (edit->text() != Q(state.text)) {
        edit->setText(Q(state.text));
    }
}

void DrawPlainText(QWidget* widget, const ControlState& state, Drawn&) {
    auto* edit = static_cast<QPlainTextEdit*>(widget);
    if (edit->toPlainText() != Q(state.text)) {
        edit->setPlainText(Q(state.text));
    }
}

void DrawCombo(QWidget* widget, const ControlState& state, Drawn& drawn) {
    auto* combo = static_cast<QComboBox*>(widget);
    SyncEntries(
        drawn.items, state.itemsGeneration, state.items, [combo] { combo->clear(); },
        [combo](const std::string& item) { combo->addItem(Q(item)); });
    if (combo->isEditable()) {
        combo->setCurrentIndex(state.selected);
        if (combo->currentText() != Q(state.text)) {
            combo->setEditText(Q(state.text));
        }
        return;
    }
    const int index = state.selected >= 0 ? state.selected : combo->findText(Q(state.text));
    combo->setCurrentIndex(index);
}

// The entries a list shows follow the model's at once when they are replaced;
// the new entries of a list that grew, and its scrolling, wait for the next
// frame, so that a list growing by a line a millisecond grows and scrolls on
// the screen once a frame, not once a line.
void DrawList(QWidget* widget, const ControlState& state, Drawn& drawn) {
    auto* list = static_cast<LineListView*>(widget);
    auto* model = dynamic_cast<ListModel*>(list->model());
    if (model == nullptr) {
        return;
    }
    const std::size_t count = state.items.size();
    if (drawn.items.generation != state.itemsGeneration || model->Shown() > count) {
        model->Reset(count);
        drawn.items = {state.itemsGeneration, count};
        drawn.topIndex = -1;
    }
    const bool scroll =
        drawn.topIndex != state.topIndex && state.topIndex < static_cast<int>(count);
    drawn.waiting = !drawn.frame && (model->Shown() < count || scroll);
    if (!drawn.waiting) {
        model->Grow(count);
        if (scroll) {
            list->scrollTo(model->index(state.topIndex), QAbstractItemView::PositionAtTop);
            drawn.topIndex = state.topIndex;
        }
    }
    const QModelIndex selected = model->index(state.selected);  // none for -1
    if (list->currentIndex() != selected) {
        list->setCurrentIndex(selected);
    }
    if (state.selected < 0) {
        list->clearSelection();
    }
}

void DrawTree(QWidget* widget, const ControlState& state, Drawn& drawn) {
    auto* tree = static_cast<QTreeWidget*>(widget);
    // Without columns of the model the widget keeps the header it was made with.
    if (drawn.columns != state.columns && !state.columns.empty()) {
        tree->setColumnCount(static_cast<int>(state.columns.size()));
        tree->setHeaderLabels(QList(state.columns));
        tree->setHeaderHidden(false);
    }
    drawn.columns = state.columns;
    SyncEntries(
        drawn.rows, state.rowsGeneration, state.rows,
        [tree, &drawn] {
            tree->clear();
            drawn.topIndex = -1;
        },
        [tree](const std::vector<std::string>& row) {
            tree->addTopLevelItem(new QTreeWidgetItem(QList(row)));
        });
    if (tree->indexOfTopLevelItem(tree->currentItem()) != state.selected) {
        tree->setCurrentItem(tree->topLevelItem(state.selected));
    }
    if (state.selected < 0) {
        tree->clearSelection();
    }
    if (drawn.topIndex != state.topIndex && state.topIndex < tree->topLevelItemCount()) {
        tree->scrollToItem(tree->topLevelItem(state.topIndex), QAbstractItemView::PositionAtTop);
        drawn.topIndex = state.topIndex;
    }
}

void DrawLabel(QWidget* widget, const ControlState& state, Drawn&) {
    auto* label = static_cast<QLabel*>(widget);
    if (state.kind == ControlKind::Picture) {
        // A picture names its image file; without one it shows what it was made with.
        if (!state.text.empty()) {
            label->setPixmap(QPixmap(Q(state.text)));
        }
    } else {
        label->setText(Q(state.text));
    }
}

// Any other widget: its text, when it has one.
void DrawOther(QWidget* widget, const ControlState& state, Drawn&) {
    const int index = widget->metaObject()->indexOfProperty("text");
    if (index >= 0 && widget->metaObject()->property(index).isWritable()) {
        widget->setProperty("text", Q(state.text));
    }
}

// --- A person's actions, one function per class of widget ----------------

void WireNothing(FormView&, const std::string&, QWidget*, const Alive&) {}

void WireButton(FormView& view, const std::string& name, QWidget* widget, const Alive& alive) {
    QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, widget,
                     [&view, name, alive] {
                         if (*alive) {
                             view.Click(name);
                         }
                     });
}

void WireLineEdit(FormView& view, const std::string& name, QWidget* widget, const Alive& alive) {
    QObject::connect(static_cast<QLineEdit*>(widget), &QLineEdit::textEdited, widget,
                     [&view, name, alive](const QString& text) {
                         if (*alive) {
                             view.Edit(name, S(text));
                         }
                     });
}

void WirePlainText(FormView& view, const std::string& name, QWidget* widget, const Alive& alive) {
    auto* edit = static_cast<QPlainTextEdit*>(widget);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [&view, name, alive, edit] {
        if (*alive) {
            view.Edit(name, S(edit->toPlainText()));
        }
    });
}

void WireCombo(FormView& view, const std::string& name, QWidget* widget, const Alive& alive) {
    auto* combo = static_cast<QComboBox*>(widget);
    QObject::connect(combo, &QComboBox::activated, combo, [&view, name, alive](int index) {
        if (*alive) {
            view.Select(name, index);
        }
    });
    if (combo->lineEdit() != nullptr) {
        WireLineEdit(view, name, combo->lineEdit(), alive);
    }
}

void WireList(FormView& view, const std::string& name, QWidget* widget, const Alive& alive) {
    auto* list = static_cast<LineListView*>(widget);
    QObject::connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, list,
                     [&view, name, alive](const QModelIndex& current) {
                         if (*alive) {
                             view.Select(name, current.row());
                         }
                     });
}

void WireTree(FormView& view, const std::string& name, QWidget* widget, const Alive& alive) {
    auto* tree = static_cast<QTreeWidget*>(widget);
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                     [&view, name, alive, tree](QTreeWidgetItem* current) {
                         if (*alive) {
                             view.Select(name, tree->indexOfTopLevelItem(current));
                         }
                     });
    QObject::connect(tree, &QTreeWidget::itemClicked, tree,
                     [&view, name, alive, tree](QTreeWidgetItem* item) {
                         if (*alive) {
                             view.ItemClick(name, tree->indexOfTopLevelItem(item));
                         }
                     });
}

template <typename W>
bool Is(QWidget* widget) {
    return qobject_cast<W*>(widget) != nullptr;
}

// A list box's view (it declares no meta-object of its own).
bool IsLineList(QWidget* widget) {
    return dynamic_cast<LineListView*>(widget) != nullptr;
}

bool Any(QWidget*) {
    return true;
}

// --- Widgets of windows (or controls) without a definition ---------------

template <typename W>
QWidget* Make() {
    return new W;
}

QWidget* MakeCombo() {
    auto* combo = new QComboBox;
    combo->setEditable(true);
    return combo;
}

QWidget* MakeTree() {
    auto* tree = new QTreeWidget;
    tree->setRootIsDecorated(false);
    tree->setHeaderHidden(true);  // until the model gives it columns
    return tree;
}

QWidget* MakeProgress() {
    auto* bar = new QProgressBar;
    bar->setTextVisible(false);
    return bar;
}

QWidget* MakePicture() {
    auto* label = new QLabel;
    label->setFrameShape(QFrame::Box);
    return label;
}

struct KindWidget {
    ControlKind kind;
    QWidget* (*make)();
};

constexpr std::array kKindWidgets = {
    KindWidget{ControlKind::Label, Make<QLabel>},
    KindWidget{ControlKind::Button, Make<QPushButton>},
    KindWidget{ControlKind::TextBox, Make<QLineEdit>},
    KindWidget{ControlKind::CheckBox, Make<QCheckBox>},
    KindWidget{ControlKind::ComboBox, MakeCombo},
    KindWidget{ControlKind::ListBox, Make<LineListView>},
    KindWidget{ControlKind::ListView, MakeTree},
    KindWidget{ControlKind::ProgressBar, MakeProgress},
    KindWidget{ControlKind::Picture, MakePicture},
};

QWidget* MakeWidget(ControlKind kind) {
    const auto found = std::find_if(kKindWidgets.begin(), kKindWidgets.end(),
                                    [kind](const KindWidget& entry) { return entry.kind == kind; });
    return found != kKindWidgets.end() ? found->make() : new QLabel;
}

// Reads window definitions, making the widgets of this view's own classes.
class Loader final : public QUiLoader {
  public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        if (className != LineListView::kClassName) {
            return QUiLoader::createWidget(className, parent, name);
        }
        auto* list = new LineListView(parent);
        list->setObjectName(name);
        return list;
    }
};

// The widgets of the window definition `name`, from the built-in Qt Designer
// file; nullptr when there is none or it cannot be read.
QWidget* LoadDefinition(const std::string& name) {
    QFile file(":/ventanas/" + Q(name) + ".ui");
    if (name.empty() || !file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    Loader loader;
    QWidget* design = loader.load(&file);
    if (design == nullptr) {
        qWarning("window definition %s unreadable: %s", name.c_str(),
                 qPrintable(loader.errorString()));
    }
    return design;
}

}  // namespace

// Most specific classes first.
struct FormView::WidgetClass {
    bool (*fits)(QWidget*);
    void (*draw)(QWidget*, const ControlState&, Drawn&);
    void (*wire)(FormView&, const std::string&, QWidget*, const Alive&);
};

namespace {

constexpr std::array kWidgetClasses = {
    FormView::WidgetClass{Is<QProgressBar>, DrawProgress, WireNothing},
    FormView::WidgetClass{Is<QAbstractButton>, DrawButton, WireButton},
    FormView::WidgetClass{Is<QLineEdit>, DrawLineEdit, WireLineEdit},
    FormView::WidgetClass{Is<QPlainTextEdit>, DrawPlainText, WirePlainText},
    FormView::WidgetClass{Is<QComboBox>, DrawCombo, WireCombo},
    FormView::WidgetClass{IsLineList, DrawList, WireList},
    FormView::WidgetClass{Is<QTreeWidget>, DrawTree, WireTree},
    FormView::WidgetClass{Is<QLabel>, DrawLabel, WireNothing},
    FormView::WidgetClass{Any, DrawOther, WireNothing},
};

const FormView::WidgetClass& ClassOf(QWidget* widget) {
    return *std::find_if(
        kWidgetClasses.begin(), kWidgetClasses.end(),
        [widget](const FormView::WidgetClass& entry) { return entry.fits(widget); });
}

}  // namespace

FormView::FormView(Form& form, Gone gone) : form_(&form), gone_(std::move(gone)) {
    build();
    form_->AddObserver(this);
}

FormView::~FormView() {
    *alive_ = false;
    if (form_ != nullptr) {
        form_->RemoveObserver(this);
    }
    if (window_.isNull() || QCoreApplication::instance() == nullptr) {
        return;  // the host's application went first, taking Qt with it
    }
    window_->Detach();
    window_->hide();
    // Inside a handler that a widget of this window called, the widgets are
    // still in use: they go once Qt is back in its event loop.
    if (dispatching_ > 0) {
        window_->deleteLater();
    } else {
        delete window_.data();
    }
}

void FormView::build() {
    window_ = new FormWindow(*this);
    auto* column = new QVBoxLayout(window_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetMinAndMaxSize);

    QSize size;
    QWidget* design = LoadDefinition(form_->Definition());
    if (design != nullptr) {
        size = design->size();
        design->setWindowFlags(Qt::Widget);
        if (design->layout() == nullptr) {
            design->setMinimumSize(size);  // controls placed by position keep their room
        }
        column->addWidget(design);
    }
    QWidget* extra = nullptr;
    for (const std::string& name : form_->ControlNames()) {
        QWidget* widget = design != nullptr ? design->findChild<QWidget*>(Q(name)) : nullptr;
        if (widget == nullptr) {
            if (extra == nullptr) {
                extra = new QWidget;
                new QVBoxLayout(extra);
                column->addWidget(extra);
            }
            if (design != nullptr) {
                qWarning("window definition %s has no widget for the control %s",
                         form_->Definition().c_str(), name.c_str());
            }
            widget = MakeWidget(form_->Control(name).kind);
            widget->setObjectName(Q(name));
            extra->layout()->addWidget(widget);
        }
        bind(name, widget);
    }
    // A button presses itself on Enter only when it is the model's default
    // one; Enter on any other goes to the model (FormWindow::keyPressEvent).
    for (QPushButton* button : window_->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
    }
    if (auto* button = qobject_cast<QPushButton*>(Widget(form_->DefaultButton()))) {
        button->setDefault(true);
    }
    for (const std::string& name : form_->ControlNames()) {
        draw(name);
    }
    window_->resize(window_->sizeHint().expandedTo(size));
    drawWindow();
}

void FormView::bind(const std::string& name, QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setTextFormat(Qt::PlainText);  // a model's text is never markup
    }
    // Entries are the model's: none stay from the definition.
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        combo->clear();
    } else if (auto* list = dynamic_cast<LineListView*>(widget)) {
        list->setModel(new ListModel(form_->Control(name).items, list));
    } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
        tree->clear();
    }
    const WidgetClass& widgetClass = ClassOf(widget);
    widgetClass.wire(*this, name, widget, alive_);
    bindings_[name] = Binding{widget, &widgetClass, {}};
}

bool FormView::HasWindow() const {
    return !window_.isNull();
}

QWidget& FormView::Window() const {
    return *window_;
}

QWidget* FormView::Widget(const std::string& control) const {
    const auto found = bindings_.find(control);
    return found != bindings_.end() && HasWindow() ? found->second.widget : nullptr;
}

void FormView::draw(const std::string& name) {
    const auto found = bindings_.find(name);
    // The widgets go with the window.
    if (form_ == nullptr || found == bindings_.end() || !HasWindow()) {
        return;
    }
    const ControlState& state = form_->Control(name);
    Binding& binding = found->second;
    QWidget* widget = binding.widget;
    const QSignalBlocker quiet(widget);
    const QScopedValueRollback<bool> drawing(drawing_, true);
    widget->setEnabled(state.enabled);
    widget->setVisible(state.visible);
    widget->setToolTip(Q(state.hint));
    binding.widgetClass->draw(widget, state, binding.drawn);
    if (binding.drawn.waiting) {
        window_->Pace().Ask();
    }
}

void FormView::DrawFrame() {
    for (auto& [name, binding] : bindings_) {
        if (binding.drawn.waiting) {
            binding.drawn.frame = true;
            draw(name);
            binding.drawn.frame = false;
        }
    }
}

void FormView::drawWindow() {
    if (form_ == nullptr || !HasWindow()) {
        return;
    }
    window_->setWindowTitle(Q(form_->Caption()));
    const Qt::WindowModality modality = form_->Modal() ? Qt::ApplicationModal : Qt::NonModal;
    if (window_->windowModality() != modality) {
        window_->hide();  // Qt takes a new modality only while the window is hidden
        window_->setWindowModality(modality);
    }
    const bool showing = form_->Visible() && window_->isHidden();
    if (showing || form_->Focus() != focusDrawn_) {
        focusDrawn_ = form_->Focus();
        if (QWidget* focused = Widget(focusDrawn_)) {
            focused->setFocus(Qt::OtherFocusReason);  // taken when the window is activated
        }
    }
    if (showing) {
        window_->show();
        awaitingExposure_ = true;
        Raise();
    } else if (!form_->Visible() && !window_->isHidden()) {
        window_->hide();
    }
}

void FormView::Raise() {
    window_->raise();
    window_->activateWindow();
}

bool FormView::exposed() const {
    const QWindow* handle = window_->windowHandle();
    return handle != nullptr && handle->isExposed();
}

// A window just shown is on the screen only once the display has mapped and
// exposed it, a round trip through the window manager; a repaint before that
// draws nothing, and a window whose program then works for a long while
// without handling events would stay unpainted all that time.
void FormView::awaitExposure() {
    const Alive alive = alive_;
    const QDeadlineTimer deadline(kExposureWaitMs);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kExposurePollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!*alive || !HasWindow() || window_->isHidden() || exposed() || deadline.hasExpired()) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void FormView::Repaint() {
    if (!HasWindow() || window_->isHidden()) {
        return;
    }
    const Alive alive = alive_;
    if (awaitingExposure_) {
        awaitingExposure_ = false;
        awaitExposure();
    } else {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (!*alive || !HasWindow() || window_->isHidden()) {
        return;
    }
    window_->Pace().Now([this] { window_->repaint(); });
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

template <typename Action>
void FormView::forward(const std::string& control, Action action) {
    // What a widget signals while the view draws it is the view's doing.
    if (form_ == nullptr || drawing_) {
        return;
    }
    const Alive alive = alive_;
    ++dispatching_;
    try {
        action(*form_);
    } catch (...) {
        KeepError();
    }
    if (!*alive) {
        return;  // the handler destroyed the window
    }
    --dispatching_;
    if (!control.empty()) {
        draw(control);
    }
}

void FormView::Click(const std::string& control) {
    forward(control, [&control](Form& form) { form.Click(control); });
}

void FormView::Edit(const std::string& control, const std::string& text) {
    forward(control, [&control, &text](Form& form) { form.Edit(control, text); });
}

void FormView::Select(const std::string& control, int index) {
    forward(control, [&control, index](Form& form) { form.Select(control, index); });
}

void FormView::ItemClick(const std::string& control, int index) {
    forward(control, [&control, index](Form& form) { form.ItemClick(control, index); });
}

void FormView::CloseBox() {
    forward({}, [](Form& form) { form.RequestClose(); });
}

void FormView::Escape() {
    forward({}, [](Form& form) { form.PressEscape(); });
}

void FormView::Enter(QWidget* focused) {
    const std::string control = ControlOf(focused);
    forward(control, [&control](Form& form) { form.PressEnter(control); });
}

std::string FormView::ControlOf(QWidget* widget) const {
    for (; widget != nullptr && HasWindow() && widget != window_.data();
         widget = widget->parentWidget()) {
        for (const auto& [name, binding] : bindings_) {
            if (binding.widget == widget) {
                return name;
            }
        }
    }
    return {};
}

void FormView::ControlChanged(const std::string& name) {
    draw(name);
}

void FormView::WindowChanged() {
    drawWindow();
}

void FormView::FormDestroyed() {
    form_ = nullptr;
    // The lists' entries went with the model.
    if (HasWindow()) {
        for (auto& [name, binding] : bindings_) {
            if (auto* list = dynamic_cast<LineListView*>(binding.widget)) {
                if (auto* model = dynamic_cast<ListModel*>(list->model())) {
                    model->Forget();
                }
            }
        }
    }
    const Gone gone = gone_;  // it may destroy this view
    gone(*this);
}

}  // namespace ui::qt
