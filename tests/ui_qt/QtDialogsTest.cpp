// Message and input boxes on Qt, answered by the test as a person would.

#include "ui/qt/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <optional>
#include <string>

#include "tests/ui_qt/QtFixture.h"
#include "ui/BoxWait.h"
#include "ui/Dialogs.h"
#include "ui/Form.h"
#include "ui/MessageLoop.h"
#include "ui/qt/FormView.h"

namespace uiqttest {
namespace {

struct MessageCase {
    std::string text;
    std::string title;
    ui::Icon icon;
    QString shownTitle;
    QString shownText;
    QMessageBox::Icon shownIcon;
};

TEST_F(QtTest, MessageBoxShowsTextTitleAndIconWithOkOnly) {
    const MessageCase cases[] = {
        {"Error accediendo a sarnowvesk.ini", "TrezzoVesk", ui::Icon::Critical, "TrezzoVesk",
         "Error accediendo a sarnowvesk.ini", QMessageBox::Critical},
        // The default title is the program's name; CR LF ends a line.
        {"Fichero importado\r\nsin errores", "", ui::Icon::None, "prueba",
         "Fichero importado\nsin errores", QMessageBox::NoIcon},
        // A message is text, never markup.
        {"<b>año</b>", "Importación", ui::Icon::None, "Importación", "<b>año</b>",
         QMessageBox::NoIcon},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.text);
        bool answered = false;
        WhenModal([&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), c.shownTitle);
            EXPECT_EQ(box->text(), c.shownText);
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->icon(), c.shownIcon);
            EXPECT_EQ(box->buttons().size(), 1);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
            answered = true;
            box->button(QMessageBox::Ok)->click();
        });
        ui::CurrentDialogs().MsgBox(c.text, c.title, c.icon);
        EXPECT_TRUE(answered);
    }
    EXPECT_TRUE(ui::ThreadHeadlessDialogs().Messages().empty());
}

// A window manager's title bar holds the window's icon and three buttons
// beside the title, each about a line of its font wide.
TEST_F(QtTest, ABoxWithoutAnIconHasNoStripAndIsWideEnoughForItsTitle) {
    const std::string title = "Importación de artículos";
    for (const ui::Icon icon : {ui::Icon::None, ui::Icon::Critical}) {
        bool answered = false;
        WhenModal([&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            ASSERT_NE(box, nullptr);
            const auto* text = box->findChild<QLabel*>("qt_msgbox_label");
            ASSERT_NE(text, nullptr);
            const int margin = box->layout()->contentsMargins().left();
            if (icon == ui::Icon::None) {
                EXPECT_EQ(text->geometry().left(), margin);
            } else {
                EXPECT_GT(text->geometry().left(), margin + 16);  // after the icon
            }
            QFont font = QApplication::font("QMdiSubWindowTitleBar");
            font.setBold(true);
            const QFontMetrics metrics(font);
            EXPECT_GE(box->width(), metrics.horizontalAdvance(QString::fromStdString(title)) +
                                        6 * metrics.height());
            answered = true;
            box->button(QMessageBox::Ok)->click();
        });
        ui::CurrentDialogs().MsgBox("Error.", title, icon);
        EXPECT_TRUE(answered);
    }
}

TEST_F(QtTest, InputBoxGivesWhatIsTypedAndNothingOnCancel) {
    WhenModal([](QWidget& modal) {
        auto* box = qobject_cast<QInputDialog*>(&modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->labelText(), "Campo extra");
        EXPECT_EQ(box->windowTitle(), "Diseño");
        EXPECT_EQ(box->textValue(), "0");
        box->setTextValue("12");
        box->accept();
    });
    EXPECT_EQ(ui::CurrentDialogs().InputBox("Campo extra", "Diseño", "0"), "12");

    WhenModal([](QWidget& modal) {
        auto* box = qobject_cast<QInputDialog*>(&modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "prueba");
        box->setTextValue("no vale");
        box->reject();
    });
    EXPECT_EQ(ui::CurrentDialogs().InputBox("Campo extra", "", "0"), std::nullopt);

    // An empty answer is an answer, not a cancel.
    WhenModal([](QWidget& modal) {
        auto* box = qobject_cast<QInputDialog*>(&modal);
        ASSERT_NE(box, nullptr);
        box->setTextValue("");
        box->accept();
    });
    EXPECT_EQ(ui::CurrentDialogs().InputBox("Campo extra", "Diseño", "0"), "");
    EXPECT_TRUE(ui::ThreadHeadlessDialogs().Questions().empty());
}

// A box on the screen that no person answers is closed by the program from
// the thread's message loop (a stop signal noticed by a timer): a message box
// returns, an input box answers as cancelled, and the box is gone.
TEST_F(QtTest, ABoxThatWaitsIsClosedByTheProgram) {
    for (const bool input : {false, true}) {
        SCOPED_TRACE(input ? "input box" : "message box");
        bool shown = false;
        WhenModal([&shown](QWidget&) {
            shown = true;
            ui::MessageLoop::Current().Post([] { EXPECT_TRUE(ui::CloseWaitingBoxes()); });
        });
        if (input) {
            EXPECT_EQ(ui::CurrentDialogs().InputBox("Campo extra", "Diseño", "0"), std::nullopt);
        } else {
            ui::CurrentDialogs().MsgBox("Error 3163", "", ui::Icon::Critical);
        }
        EXPECT_TRUE(shown);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// What a person sees of a box that a window's button opened, and of the
// window once the box is answered.
struct BoxOverWindow {
    bool windowActive = false;
    bool transientForTheWindow = false;
    bool active = false;
    bool focused = false;
    bool painted = false;
    bool windowActiveAgain = false;
    bool focusBackWhereItWas = false;
};

enum class Box { Message, Input };

// Whether `window` is soon the application's active window (activation
// comes from the platform, a window manager on a display).
bool BecomesActive(QWidget& window) {
    return QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }, 2000);
}

// A window with a text box and a button that opens a box, as the layout
// editor's Add does, shown modally (the editor) or not (the import window).
class BoxTest : public QtTest {
  protected:
    BoxOverWindow Open(Box kind, bool modal) {
        ui::Form form("prueba_caja");
        form.AddControl("txtinicio", ui::ControlKind::TextBox);
        form.AddControl("cmdnuevo", ui::ControlKind::Button, "Añadir");
        form.On(ui::UserAction::Click, "cmdnuevo", [kind] {
            if (kind == Box::Message) {
                ui::CurrentDialogs().MsgBox("Inicio y Fin deben ser numéricos", "", ui::Icon::None);
            } else {
                ui::CurrentDialogs().InputBox("¿TXT (0-40) ?", "Sarnow Basic", "");
            }
        });
        BoxOverWindow seen;
        if (modal) {
            WhenModal([&](QWidget&) {
                press(form, seen);
                form.Hide();
            });
            form.ShowModal();
        } else {
            form.Show();
            press(form, seen);
        }
        return seen;
    }

  private:
    // The person's focus is in the text box when the button opens the box.
    void press(ui::Form& form, BoxOverWindow& seen) {
        ui::qt::FormView& view = *toolkit.View(form);
        QWidget& window = view.Window();
        QWidget* text = view.Widget("txtinicio");
        window.activateWindow();
        seen.windowActive = BecomesActive(window);
        text->setFocus();
        WhenModal(
            [&](QWidget& box) {
                seen.active = BecomesActive(box);
                seen.transientForTheWindow =
                    box.windowHandle() != nullptr &&
                    box.windowHandle()->transientParent() == window.windowHandle();
                seen.focused = QApplication::focusWidget() != nullptr &&
                               QApplication::focusWidget()->window() == &box;
                seen.painted = OnScreenAsItStands(box);
                qobject_cast<QDialog*>(&box)->reject();
            },
            &window);
        qobject_cast<QPushButton*>(view.Widget("cmdnuevo"))->click();
        seen.windowActiveAgain = BecomesActive(window);
        seen.focusBackWhereItWas = QApplication::focusWidget() == text;
    }
};

// A box stays over the window it came from (a window manager keeps a
// transient above its window), takes the focus, and gives it back.
TEST_F(BoxTest, ABoxComesOverItsWindowWithTheFocusAndGivesItBack) {
    const struct {
        Box kind;
        bool modal;
    } cases[] = {{Box::Message, true}, {Box::Input, true}, {Box::Message, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.kind == Box::Message ? "message" : "input")
                                        << (c.modal ? " over a modal window" : ""));
        const BoxOverWindow seen = Open(c.kind, c.modal);
        ASSERT_TRUE(seen.windowActive);
        EXPECT_TRUE(seen.transientForTheWindow);
        EXPECT_TRUE(seen.active);
        EXPECT_TRUE(seen.focused);
        EXPECT_TRUE(seen.painted);
        EXPECT_TRUE(seen.windowActiveAgain);
        EXPECT_TRUE(seen.focusBackWhereItWas);
    }
}

}  // namespace
}  // namespace uiqttest
