#include "ui/qt/QtDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

#include <utility>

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

// Runs a box until it is answered, with the thread's message loop running.
int Run(QDialog& box) {
    const MessagePump pump([] { return false; }, [&box] { box.reject(); });
    const int answer = box.exec();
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
