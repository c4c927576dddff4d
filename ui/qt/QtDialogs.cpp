#include "ui/qt/QtDialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QWindow>

#include <utility>

#include "ui/BoxWait.h"
#include "ui/qt/Application.h"
#include "ui/qt/MessagePump.h"
#include "ui/qt/QtTranslation.h"

namespace ui::qt {
namespace {

// A text as the box shows it: CR LF ends a line as LF does.
QString BoxText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar('\r'), QChar('\n'));
    return shown;
}

// What a window manager's title bar takes beside the title (the window's
// icon, its buttons and the room between them), in lines of the font.
constexpr int kTitleBarRoomLines = 8;

// A box without an icon starts its text at its margin, where an icon would
// stand: Qt leaves an indent of its own before it, an empty strip. The text
// takes the indent's columns too.
void DropIndent(QGridLayout& grid, QWidget& text) {
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid.getItemPosition(grid.indexOf(&text), &row, &column, &rows, &columns);
    for (int i = grid.count() - 1; i >= 0; --i) {
        int itemRow = 0;
        int itemColumn = 0;
        int itemRows = 0;
        int itemColumns = 0;
        grid.getItemPosition(i, &itemRow, &itemColumn, &itemRows, &itemColumns);
        if (grid.itemAt(i)->spacerItem() != nullptr && itemColumn < column) {
            delete grid.takeAt(i);
        }
    }
    grid.removeWidget(&text);
    grid.addWidget(&text, row, 0, rows, column + columns);
}

// A box as wide as its title bar needs, so that a window manager shows its
// title whole (Qt's own allowance is too small for most title bars): a row
// of that width below everything else.
void WidenForTitle(QGridLayout& grid, const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(title) + kTitleBarRoomLines * metrics.height();
    grid.addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid.rowCount(),
                 0, 1, grid.columnCount());
}

// The window a box comes from: the modal window that blocks the others (the
// layout editor), else the active one (the import window, a host's window);
// nullptr when the program has neither on the screen.
QWidget* Origin() {
    QWidget* origin = QApplication::activeModalWidget();
    if (origin == nullptr) {
        origin = QApplication::activeWindow();
    }
    return origin != nullptr && origin->isVisible() ? origin->window() : nullptr;
}

// Runs a box until it is answered, or closed by the program (CloseWaitingBoxes
// from the thread's message loop, which keeps running meanwhile).
// The box is transient for the window it comes from, so that a window
// manager keeps it above that window, modal or not, and centres it there (a
// box of no window belongs only to the program's group of windows, and
// managers differ on how they stack that over a modal window); once the box
// is answered, that window has the focus again, whichever window the manager
// would have given it to.
int Run(QDialog& box) {
    const QPointer<QWidget> origin = Origin();
    if (origin != nullptr) {
        box.winId();  // the box's own window, made before it is shown
        box.windowHandle()->setTransientParent(origin->windowHandle());
    }
    const BoxWait wait;
    const MessagePump pump([&wait] { return wait.Closed(); }, [&box] { box.reject(); });
    const int answer = box.exec();
    if (origin != nullptr && origin->isVisible()) {
        origin->activateWindow();
    }
    RethrowKeptError();
    return answer;
}

}  // namespace

QtDialogs::QtDialogs(std::string programName) : programName_(std::move(programName)) {}

QString QtDialogs::title(const std::string& title) const {
    return QString::fromStdString(title.empty() ? programName_ : title);
}

std::unique_ptr<QMessageBox> QtDialogs::MakeMessageBox(const std::string& text,
                                                       const std::string& title, Icon icon) const {
    FollowWindowLanguage();
    auto box = std::make_unique<QMessageBox>(
        icon == Icon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon, this->title(title),
        BoxText(text), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);  // a message is never markup
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (icon == Icon::None && label != nullptr && grid->indexOf(label) >= 0) {
            DropIndent(*grid, *label);
        }
        WidenForTitle(*grid, box->windowTitle());
    }
    return box;
}

std::unique_ptr<QInputDialog> QtDialogs::MakeInputBox(const std::string& prompt,
                                                      const std::string& title,
                                                      const std::string& defaultText) const {
    FollowWindowLanguage();
    auto box = std::make_unique<QInputDialog>();
    box->setWindowTitle(this->title(title));
    box->setInputMode(QInputDialog::TextInput);
    box->setLabelText(BoxText(prompt));
    box->setTextValue(QString::fromStdString(defaultText));
    for (QLabel* label : box->findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
    }
    return box;
}

void QtDialogs::MsgBox(const std::string& text, const std::string& title, Icon icon) {
    if (ThreadApplication(programName_) == nullptr) {
        ThreadHeadlessDialogs().MsgBox(text, title, icon);
        return;
    }
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(text, title, icon);
    Run(*box);
}

std::optional<std::string> QtDialogs::InputBox(const std::string& prompt, const std::string& title,
                                               const std::string& defaultText) {
    if (ThreadApplication(programName_) == nullptr) {
        return ThreadHeadlessDialogs().InputBox(prompt, title, defaultText);
    }
    const std::unique_ptr<QInputDialog> box = MakeInputBox(prompt, title, defaultText);
    if (Run(*box) != QDialog::Accepted) {
        return std::nullopt;
    }
    return box->textValue().toStdString();
}

}  // namespace ui::qt
