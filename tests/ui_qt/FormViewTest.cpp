// The generic view: widgets built from a window definition or by kind,
// redrawn from the model, a person's actions forwarded to it.

#include "ui/qt/FormView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui_qt/QtFixture.h"
#include "ui/Form.h"
#include "ui/qt/Application.h"
#include "ui/qt/LineListView.h"

namespace uiqttest {
namespace {

using ui::ControlKind;
using ui::Form;
using ui::UserAction;

// The entries a list view shows.
QStringList Entries(const QAbstractItemView& list) {
    // Reads column 0 of each row through the view's model, so the result is what the model holds
    // now, whether or not it has been painted yet.
    QStringList entries;
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        entries.append(list.model()->index(row, 0).data().toString());
    }
    return entries;
}

// One control of every kind, in a window without a definition of its own.
class ViewTest : public QtTest {
  protected:
    // Every handler registered here appends to trace, so a test can compare trace with the exact
    // sequence of actions the model received. Default and cancel buttons are set for the Enter and
    // Esc test.
    void SetUp() override {
        QtTest::SetUp();
        form.SetCaption("Prueba");
        form.AddControl("Lbl", ControlKind::Label, "Fichero");
        form.AddControl("cmdaceptar", ControlKind::Button, "&Aceptar");
        form.AddControl("cmdcancelar", ControlKind::Button, "&Cancelar");
        form.AddControl("txt", ControlKind::TextBox, "uno");
        form.AddControl("Chk", ControlKind::CheckBox, "Vacuno");
        form.AddControl("cmb", ControlKind::ComboBox);
        form.AddControl("Lista", ControlKind::ListBox);
        form.AddControl("lv", ControlKind::ListView);
        form.AddControl("barra", ControlKind::ProgressBar);
        form.SetDefaultButton("cmdaceptar");
        form.SetCancelButton("cmdcancelar");
        // Each lambda captures its own copy of the control's name, so trace tells the clicked
        // controls apart, as in "click Chk;".
        for (const char* name : {"cmdaceptar", "cmdcancelar", "Chk", "Lista", "lv", "txt"}) {
            const std::string control = name;
            form.On(UserAction::Click, control,
                    [this, control] { trace += "click " + control + ";"; });
        }
        // The handler reads the model's text when it runs, so typing "dos" key by key records
        // "edit d;edit do;edit dos;". This shows the model already holds each keystroke before its
        // handler is called.
        form.On(UserAction::Edit, "txt",
                [this] { trace += "edit " + form.Control("txt").text + ";"; });
        form.On(UserAction::Select, "Lista", [this] { trace += "select Lista;"; });
        form.On(UserAction::ItemClick, "lv", [this] { trace += "itemclick lv;"; });
        form.Show();
        // The view is asked for only after Show. If it is null, the ASSERT is a fatal failure in
        // SetUp, and gtest then skips the test body.
        view = toolkit.View(form);
        ASSERT_NE(view, nullptr);
    }

    // Returns null when the widget is missing or is not a W, since qobject_cast gives null on a
    // type mismatch.
    template <typename W>
    W* widget(const std::string& name) {
        return qobject_cast<W*>(view->Widget(name));
    }

    // The list's meta-object reports QAbstractItemView, as the first test checks, so its concrete
    // type is tested with dynamic_cast.
    ui::qt::LineListView* list() {
        return dynamic_cast<ui::qt::LineListView*>(view->Widget("Lista"));
    }

    // The window name has no definition of its own, so the view builds each widget from the
    // control's kind alone.
    Form form{"prueba_sin_definicion"};
    ui::qt::FormView* view = nullptr;
    std::string trace;
};

TEST_F(ViewTest, WithoutADefinitionEveryControlGetsAWidgetOfItsKindByName) {
    const std::pair<const char*, const char*> expected[] = {
        {"Lbl", "QLabel"},     {"cmdaceptar", "QPushButton"}, {"txt", "QLineEdit"},
        {"Chk", "QCheckBox"},  {"cmb", "QComboBox"},          {"Lista", "QAbstractItemView"},
        {"lv", "QTreeWidget"}, {"barra", "QProgressBar"},
    };
    // Each widget is looked up by its control name, carries that name as its objectName, and is
    // visible because SetUp showed the form.
    for (const auto& [name, className] : expected) {
        QWidget* shown = view->Widget(name);
        ASSERT_NE(shown, nullptr) << name;
        EXPECT_EQ(shown->objectName(), name);
        EXPECT_STREQ(shown->metaObject()->className(), className);
        EXPECT_TRUE(shown->isVisible()) << name;
    }
    EXPECT_NE(list(), nullptr);
    EXPECT_EQ(view->Window().windowTitle(), "Prueba");
    EXPECT_TRUE(view->Window().isVisible());
    EXPECT_EQ(widget<QLabel>("Lbl")->text(), "Fichero");
    EXPECT_EQ(widget<QLineEdit>("txt")->text(), "uno");
}

TEST_F(ViewTest, EveryChangeTheModelAnnouncesIsRedrawn) {
    form.SetText("Lbl", "Línea : 7");
    form.SetEnabled("cmdaceptar", false);
    form.SetVisible("txt", false);
    form.SetHint("Chk", "Fichas de vacuno");
    form.SetChecked("Chk", true);
    form.SetItems("cmb", {"Español", "English", "Português"});
    form.SetSelected("cmb", 2);
    form.SetItems("Lista", {"a", "b"});
    form.AddItem("Lista", "c");
    form.SetSelected("Lista", 1);
    form.SetColumns("lv", {"Campo", "Inicio", "Fin"});
    form.SetRows("lv", {{"PLU", "1", "6"}, {"Precio", "7", "12"}});
    form.SetSelected("lv", 1);
    form.SetRange("barra", 0, 11);
    form.SetValue("barra", 4);
    form.SetCaption("Importación");

    EXPECT_EQ(widget<QLabel>("Lbl")->text(), "Línea : 7");
    EXPECT_FALSE(widget<QPushButton>("cmdaceptar")->isEnabled());
    EXPECT_TRUE(view->Widget("txt")->isHidden());
    EXPECT_EQ(widget<QCheckBox>("Chk")->toolTip(), "Fichas de vacuno");
    EXPECT_TRUE(widget<QCheckBox>("Chk")->isChecked());
    EXPECT_EQ(widget<QComboBox>("cmb")->count(), 3);
    EXPECT_EQ(widget<QComboBox>("cmb")->currentIndex(), 2);
    // The combo box shows "Deutsch" even though it is none of its three items.
    form.SetText("cmb", "Deutsch");
    EXPECT_EQ(widget<QComboBox>("cmb")->currentText(), "Deutsch");
    // A list's new entries are drawn at the next frame of the screen.
    QAbstractItemView* lista = list();
    ASSERT_NE(lista, nullptr);
    // qWaitFor processes events while it polls, letting the deferred drawing of the list's entries
    // happen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Entries(*lista) == QStringList{"a", "b", "c"}; }));
    EXPECT_EQ(lista->currentIndex().row(), 1);
    QTreeWidget* tree = widget<QTreeWidget>("lv");
    EXPECT_EQ(tree->headerItem()->text(2), "Fin");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Precio");
    EXPECT_EQ(tree->indexOfTopLevelItem(tree->currentItem()), 1);
    EXPECT_EQ(widget<QProgressBar>("barra")->maximum(), 11);
    EXPECT_EQ(widget<QProgressBar>("barra")->value(), 4);
    EXPECT_EQ(view->Window().windowTitle(), "Importación");

    // A list that grew gets only its new entries; one replaced, even by as
    // many entries, is drawn anew at once.
    const QSignalSpy added(lista->model(), &QAbstractItemModel::rowsInserted);
    const QSignalSpy replaced(lista->model(), &QAbstractItemModel::modelReset);
    form.AddItem("Lista", "d");
    EXPECT_TRUE(QTest::qWaitFor([&] { return lista->model()->rowCount() == 4; }));
    EXPECT_EQ(Entries(*lista).back(), "d");
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(replaced.count(), 0);
    form.SetItems("Lista", {"w", "x", "y", "z"});
    EXPECT_EQ(Entries(*lista), (QStringList{"w", "x", "y", "z"}));
    // Replacing the entries also drops the current row: it was 1 before and becomes -1, though the
    // single entry "z" could have been row 0.
    form.SetItems("Lista", {"z"});
    EXPECT_EQ(Entries(*lista), QStringList{"z"});
    EXPECT_EQ(lista->currentIndex().row(), -1);
    EXPECT_EQ(replaced.count(), 2);
    // Redrawing never speaks for the person: the model's changes ran no handler.
    EXPECT_EQ(trace, "");

    // Hide and Show keep the same FormView, and toolkit.View returns the same pointer rather than
    // building a new window.
    form.Hide();
    EXPECT_TRUE(view->Window().isHidden());
    form.Show();
    EXPECT_EQ(toolkit.View(form), view);  // the same window again
    EXPECT_TRUE(view->Window().isVisible());
}

// Each action below must reach the model's state and run its handler. The trace at the end holds
// them in order.
TEST_F(ViewTest, APersonsActionsReachTheModel) {
    QTest::mouseClick(view->Widget("cmdaceptar"), Qt::LeftButton);
    QWidget* check = view->Widget("Chk");
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));  // on the box
    EXPECT_TRUE(form.Control("Chk").checked);

    QLineEdit* edit = widget<QLineEdit>("txt");
    // Selecting all first makes the typed text replace "uno", so the model ends with exactly
    // "dos".
    edit->selectAll();
    QTest::keyClicks(edit, "dos");
    EXPECT_EQ(form.Control("txt").text, "dos");

    form.SetItems("Lista", {"a", "b", "c"});
    QAbstractItemView* lista = list();
    ASSERT_NE(lista, nullptr);
    const QRect third = lista->visualRect(lista->model()->index(2, 0));
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(form.Control("Lista").selected, 2);
    // The Up key moves the current row from 2 to 1 and fires Select a second time. That is why
    // trace holds "select Lista;" twice.
    QTest::keyClick(lista, Qt::Key_Up);
    EXPECT_EQ(form.Control("Lista").selected, 1);

    form.SetColumns("lv", {"Campo"});
    form.SetRows("lv", {{"PLU"}, {"Precio"}});
    QTreeWidget* tree = widget<QTreeWidget>("lv");
    const QRect second = tree->visualItemRect(tree->topLevelItem(1));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(form.Control("lv").selected, 1);

    QComboBox* combo = widget<QComboBox>("cmb");
    form.SetItems("cmb", {"Español", "English"});
    combo->activated(1);  // what Qt emits when a person picks an entry
    EXPECT_EQ(form.Control("cmb").selected, 1);
    EXPECT_EQ(form.Control("cmb").text, "English");

    // There is no "click Lista" or "click lv" despite their Click handlers. A list entry reaches
    // the model as Select and a tree row as ItemClick.
    EXPECT_EQ(trace,
              "click cmdaceptar;click Chk;edit d;edit do;edit dos;select Lista;select Lista;"
              "itemclick lv;");
}

// Scrolled to its end, by the model or by its scroll bar, a list whose height
// is no whole number of rows shows its top row whole at its top edge and its
// last row whole.
TEST_F(ViewTest, AListScrolledToItsEndShowsWholeRowsFromItsTop) {
    std::vector<std::string> entries;
    for (int i = 1; i <= 100; ++i) {
        entries.push_back("línea " + std::to_string(i));
    }
    form.SetItems("Lista", entries);
    QAbstractItemView* lista = list();
    ASSERT_NE(lista, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lista->model()->rowCount() == 100; }));
    const int row = lista->visualRect(lista->model()->index(0, 0)).height();
    // The widget's height minus its viewport's height is the frame around the rows. Adding 5 * row
    // + row / 2 gives a viewport of 5.5 rows, for example 110 pixels when a row is 20.
    lista->setFixedHeight(lista->height() - lista->viewport()->height() + 5 * row + row / 2);
    // The fixed height takes effect through layout, so the test waits for it. With a row of 20, it
    // waits until 110 % 20 == 10.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lista->viewport()->height() % row == row / 2; }));
    // whole holds when the row at the viewport's top edge starts exactly at y 0 and row 99 ends
    // inside the viewport, leaving the partial strip below the last row.
    const auto whole = [&] {
        const QRect top = lista->visualRect(lista->indexAt(QPoint(1, 0)));
        const QRect last = lista->visualRect(lista->model()->index(99, 0));
        return top.top() == 0 && last.bottom() < lista->viewport()->height();
    };
    // Row 97 has too few rows after it to fill 5.5 rows, so the list must end up scrolled to its
    // end with whole rows.
    form.SetTopIndex("Lista", 97);
    EXPECT_TRUE(QTest::qWaitFor(whole));
    // Dragging the scroll bar from 0 to its maximum takes a different path than SetTopIndex. The
    // check runs at once, without waiting.
    lista->verticalScrollBar()->setValue(0);
    lista->verticalScrollBar()->setValue(lista->verticalScrollBar()->maximum());
    EXPECT_TRUE(whole());
    // Paging up from the end must still leave a row aligned with the top edge.
    QTest::keyClick(lista, Qt::Key_PageUp);
    EXPECT_EQ(lista->visualRect(lista->indexAt(QPoint(1, 0))).top(), 0);
}

// With default and cancel buttons set, Enter in the text box reaches the model as a click on
// cmdaceptar and Esc as a click on cmdcancelar. Neither closes the window.
TEST_F(ViewTest, EnterEscAndTheCloseBoxGoToTheModel) {
    QTest::keyClick(view->Widget("txt"), Qt::Key_Return);
    QTest::keyClick(view->Widget("txt"), Qt::Key_Escape);
    EXPECT_EQ(trace, "click cmdaceptar;click cmdcancelar;");
    EXPECT_TRUE(view->Window().isVisible());

    // The close box asks the model; with a Close handler the window stays
    // until the handler hides it.
    form.On(UserAction::Close, "", [this] { trace += "close;"; });
    view->Window().close();
    EXPECT_EQ(trace, "click cmdaceptar;click cmdcancelar;close;");
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(view->Window().isVisible());
}

// With no Close handler, closing hides the model's form as well as the window.
TEST_F(ViewTest, TheCloseBoxWithoutAHandlerHidesTheWindow) {
    view->Window().close();
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(view->Window().isHidden());
}

// trace stays empty, so the "Chk" handler registered here replaced SetUp's handler for the same
// action and control. The disabled button passes no click to the model.
TEST_F(ViewTest, WidgetsShowWhatTheModelKeptNotWhatWasClicked) {
    // A handler that refuses the check mark, and a control the model disables.
    form.On(UserAction::Click, "Chk", [this] { form.SetChecked("Chk", false); });
    QWidget* check = view->Widget("Chk");
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    // The click first checks the box, then the handler clears the model, and the widget follows
    // the model.
    EXPECT_FALSE(widget<QCheckBox>("Chk")->isChecked());
    form.SetEnabled("cmdaceptar", false);
    QTest::mouseClick(view->Widget("cmdaceptar"), Qt::LeftButton);
    EXPECT_EQ(trace, "");
}

// "frmProc" has a window definition: the bar's hidden text and its width come from it. "nota" is
// not in the definition and is still added as a visible label.
TEST_F(QtTest, AWindowIsDrawnFromItsDefinitionWithMissingControlsAdded) {
    Form form("frmProc");
    form.AddControl("procbar", ControlKind::ProgressBar);
    form.AddControl("nota", ControlKind::Label, "no está en la definición");
    form.Show();
    ui::qt::FormView* view = toolkit.View(form);
    ASSERT_NE(view, nullptr);
    auto* bar = qobject_cast<QProgressBar*>(view->Widget("procbar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isTextVisible());  // as the definition says
    EXPECT_GE(bar->width(), 282);
    auto* note = qobject_cast<QLabel*>(view->Widget("nota"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
}

TEST_F(QtTest, TheWindowGoesWithItsModelEvenFromTheModelsOwnHandler) {
    auto form = std::make_unique<Form>("prueba");
    form->AddControl("cmdsalir", ControlKind::Button, "Salir");
    form->Show();
    QPointer<QWidget> window = toolkit.Window(*form);
    // Destroying the form destroys its window at once, which the QPointer sees as null.
    form.reset();
    EXPECT_TRUE(window.isNull());

    form = std::make_unique<Form>("prueba");
    form->AddControl("cmdsalir", ControlKind::Button, "Salir");
    // The handler destroys the form while its button's click is being dispatched. The window is
    // hidden at once and only deleted when deferred deletions are processed.
    form->On(UserAction::Click, "cmdsalir", [&form] { form.reset(); });
    form->Show();
    window = toolkit.Window(*form);
    QTest::mouseClick(toolkit.View(*form)->Widget("cmdsalir"), Qt::LeftButton);
    EXPECT_EQ(form, nullptr);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(QtTest, AWindowGoneWithTheHostsWidgetItWasEmbeddedInCanBeEmbeddedAgain) {
    Form form("prueba");
    form.AddControl("Lbl", ControlKind::Label, "uno");
    form.AddControl("Lista", ControlKind::ListBox);
    ASSERT_NE(ui::qt::ThreadApplication("prueba"), nullptr);
    auto host = std::make_unique<QWidget>();
    const QPointer<QWidget> first = toolkit.Embed(form, host.get());
    ASSERT_FALSE(first.isNull());
    // Destroying the host destroys the window embedded in it, while the form itself lives on.
    host.reset();
    ASSERT_TRUE(first.isNull());

    // The model goes on changing with no window to draw it in.
    form.SetText("Lbl", "dos");
    form.AddItem("Lista", "a");
    form.SetCaption("Otra");
    form.Refresh();
    form.Hide();
    EXPECT_EQ(toolkit.Window(form), nullptr);
    ASSERT_NE(toolkit.View(form), nullptr);
    EXPECT_EQ(toolkit.View(form)->Widget("Lbl"), nullptr);

    QWidget other;
    // Embedding again builds a fresh window under the new parent. It shows the model's current
    // state, including the text and entry set while no window existed.
    QWidget* again = toolkit.Embed(form, &other);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->parentWidget(), &other);
    EXPECT_EQ(toolkit.Window(form), again);
    auto* label = qobject_cast<QLabel*>(toolkit.View(form)->Widget("Lbl"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "dos");
    auto* list = qobject_cast<QAbstractItemView*>(toolkit.View(form)->Widget("Lista"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([list] { return Entries(*list) == QStringList{"a"}; }));
}

}  // namespace
}  // namespace uiqttest
