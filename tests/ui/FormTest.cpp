/*
 * Exercises ui::Form, a window model of named controls. Setters change state and tell each
 * FormObserver only of real changes. User actions store their state, then run the handlers
 * registered with On, and only when the window is shown and the control is enabled and visible.
 * ShowModal pumps the thread's MessageLoop until the window is hidden. The fixture builds one form
 * of five controls whose handlers append to trace, so each test compares trace with the order
 * expected.
 */
#include "ui/Form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/MessageLoop.h"
#include "ui/Toolkit.h"

using ui::ControlKind;
using ui::Form;

namespace {

// Records what a view would be told.
struct Recorder : ui::FormObserver {
    // Names of the controls changed, in order, with "<window>" for a change to the window itself.
    std::vector<std::string> changes;
    bool destroyed = false;
    void ControlChanged(const std::string& name) override { changes.push_back(name); }
    void WindowChanged() override { changes.push_back("<window>"); }
    void FormDestroyed() override { destroyed = true; }
};

struct FormFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the form goes first, while the recorder can still
    // take FormDestroyed.
    Recorder recorder;  // outlives the form, which tells it of its end
    Form form{"prueba"};
    std::string trace;

    FormFixture() {
        form.AddControl("cmdok", ControlKind::Button, "OK");
        form.AddControl("txt", ControlKind::TextBox);
        form.AddControl("chk", ControlKind::CheckBox);
        form.AddControl("cmb", ControlKind::ComboBox);
        form.AddControl("lista", ControlKind::ListView);
        form.SetItems("cmb", {"uno", "dos"});
        form.SetDefaultButton("cmdok");
        form.On(ui::UserAction::Click, "cmdok", [this] { trace += "ok;"; });
        form.On(ui::UserAction::Edit, "txt",
                [this] { trace += "edit:" + form.Control("txt").text + ";"; });
        form.On(ui::UserAction::Click, "chk",
                [this] { trace += form.Control("chk").checked ? "on;" : "off;"; });
        form.On(ui::UserAction::Select, "cmb",
                [this] { trace += "cmb:" + form.Control("cmb").text + ";"; });
        // Added last, so the fixture's own setup leaves changes empty when each test starts.
        form.AddObserver(&recorder);
    }
};

}  // namespace

TEST_F(FormFixture, SettersTellObserversOnlyOfRealChanges) {
    form.SetText("txt", "a");
    form.SetText("txt", "a");
    form.SetEnabled("cmdok", true);  // already enabled
    form.SetEnabled("cmdok", false);
    form.SetCaption("Ventana");
    // The repeated text and enabling a button already enabled add nothing; the caption counts as a
    // window change.
    EXPECT_EQ(recorder.changes, (std::vector<std::string>{"txt", "cmdok", "<window>"}));
    EXPECT_THROW(form.SetText("nada", "x"), std::out_of_range);
    // An unknown name throws out_of_range, and a name already used throws invalid_argument.
    EXPECT_THROW(form.AddControl("txt", ControlKind::Label), std::invalid_argument);
}

TEST_F(FormFixture, UserActionsStoreTheirStateThenRunTheHandler) {
    form.Show();
    form.Edit("txt", "hola");
    form.Click("chk");
    form.Click("chk");
    // Index 1 picks "dos", which becomes the combo's text.
    form.Select("cmb", 1);
    // With no control focused, Enter presses the default button.
    form.PressEnter();
    EXPECT_EQ(trace, "edit:hola;on;off;cmb:dos;ok;");
}

TEST_F(FormFixture, EnterPressesAFocusedButtonOrRunsTheControlsOwnHandlerOrTheDefault) {
    form.AddControl("cmdotro", ControlKind::Button, "Otro");
    form.On(ui::UserAction::Click, "cmdotro", [this] { trace += "otro;"; });
    form.On(ui::UserAction::Enter, "cmb", [this] { trace += "enter cmb;"; });
    form.Show();
    for (const char* focused : {"cmdotro", "cmb", "txt", "chk", ""}) {
        form.PressEnter(focused);
    }
    // A focused button presses itself, cmb runs its own Enter handler, and txt, chk and no focus
    // fall back to cmdok.
    EXPECT_EQ(trace, "otro;enter cmb;ok;ok;ok;");
    trace.clear();
    form.SetDefaultButton("");
    form.SetEnabled("cmb", false);
    for (const char* focused : {"txt", "", "cmb", "cmdotro"}) {
        form.PressEnter(focused);
    }
    // With no default button and cmb disabled, only the focused button still answers; the disabled
    // cmb's Enter handler does not run.
    EXPECT_EQ(trace, "otro;");
}

TEST_F(FormFixture, TheFocusIsAControlOfTheWindowAndObserversAreToldOfIt) {
    form.SetFocus("txt");
    form.SetFocus("txt");
    EXPECT_EQ(form.Focus(), "txt");
    // Setting the same focus twice tells once, and focus counts as a window change, not a
    // control's.
    EXPECT_EQ(recorder.changes, std::vector<std::string>{"<window>"});
    EXPECT_THROW(form.SetFocus("nada"), std::out_of_range);
    // A refused focus leaves the earlier one in place.
    EXPECT_EQ(form.Focus(), "txt");
}

TEST_F(FormFixture, ActionsOnDisabledOrHiddenControlsOrAHiddenWindowAreNotDelivered) {
    form.Click("cmdok");  // window not shown
    form.Show();
    form.SetEnabled("cmdok", false);
    form.Click("cmdok");
    // Enter with the default button disabled runs nothing.
    form.PressEnter();
    form.SetEnabled("cmdok", true);
    form.SetVisible("txt", false);
    form.Edit("txt", "x");
    EXPECT_EQ(trace, "");
    // An edit to a hidden control is not stored either.
    EXPECT_EQ(form.Control("txt").text, "");
}

TEST_F(FormFixture, CloseRunsTheCloseHandlerOrHidesTheWindow) {
    form.Show();
    form.PressEscape();  // no cancel button: the close box
    EXPECT_FALSE(form.Visible());
    form.On(ui::UserAction::Close, "", [this] { trace += "close;"; });
    form.Show();
    form.RequestClose();
    // With a Close handler registered, closing runs it instead of hiding the window.
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(trace, "close;");
}

TEST_F(FormFixture, ListsKeepTheirSelectionInsideTheirRows) {
    form.SetRows("lista", {{"a"}, {"b"}});
    form.SetSelected("lista", 1);
    form.SetRows("lista", {{"a"}});
    // Index 1 no longer exists in one row, so the selection resets to -1.
    EXPECT_EQ(form.Control("lista").selected, -1);
}

TEST_F(FormFixture, OnlyReplacingAListAsAWholeCountsAsANewGeneration) {
    const unsigned items = form.Control("cmb").itemsGeneration;
    form.AddItem("cmb", "tres");
    form.SetItems("cmb", {"uno", "dos", "tres"});  // the same entries
    // Neither AddItem nor replacing the items with equal ones counts as a new generation.
    EXPECT_EQ(form.Control("cmb").itemsGeneration, items);
    form.SetItems("cmb", {"uno", "dos", "cuatro"});
    EXPECT_EQ(form.Control("cmb").itemsGeneration, items + 1);
    form.SetRows("lista", {{"a"}});
    form.SetRows("lista", {{"a"}});
    // lista starts here at generation 0, so after two equal SetRows calls it reads 1.
    EXPECT_EQ(form.Control("lista").rowsGeneration, 1u);
}

TEST(FormLifetime, ObserversAreToldOfTheFormsEndAndMayLeaveWhileTold) {
    Recorder survivor;
    struct Leaver : ui::FormObserver {
        Form* form = nullptr;
        ui::FormObserver* other = nullptr;
        void ControlChanged(const std::string&) override { form->RemoveObserver(other); }
        void WindowChanged() override {}
        void FormDestroyed() override {}
    } leaver;
    {
        auto form = std::make_unique<Form>("prueba");
        form->AddControl("lbl", ControlKind::Label);
        leaver.form = form.get();
        leaver.other = &survivor;
        form->AddObserver(&leaver);
        form->AddObserver(&survivor);
        // The leaver is told first, as it was added first, and removes the survivor while the form
        // is telling its observers.
        form->SetText("lbl", "x");  // the leaver removes the survivor first
        EXPECT_TRUE(survivor.changes.empty());
        // Added again, so it is told of the form's end when the block closes.
        form->AddObserver(&survivor);
    }
    EXPECT_TRUE(survivor.destroyed);
}

TEST(HeadlessModal, RunsTheMessageLoopUntilTheWindowIsHidden) {
    Form form("prueba");
    form.AddControl("cmdcerrar", ControlKind::Button);
    form.On(ui::UserAction::Click, "cmdcerrar", [&form] { form.Hide(); });
    int ticks = 0;
    // The timer runs on the thread's loop, which ShowModal pumps; on the third tick it clicks the
    // button that hides the window.
    const int timer = ui::MessageLoop::Current().StartTimer(1, true, [&] {
        if (++ticks == 3) {
            form.Click("cmdcerrar");
        }
    });
    form.ShowModal();
    // The thread's loop outlives the test, so the timer is stopped here.
    ui::MessageLoop::Current().StopTimer(timer);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(form.Visible());
}

TEST(HeadlessModal, ReturnsAndClosesWhenNothingCouldCloseTheWindow) {
    Form form("prueba");
    // No control or handler could hide this window, so ShowModal returns at once and leaves it
    // hidden.
    form.ShowModal();
    EXPECT_FALSE(form.Visible());
}
