// Qt's own texts of the boxes (their standard buttons) in the language of the
// thread's windows, which the control's Idioma sets.

#include "ui/qt/QtTranslation.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QMessageBox>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "import_engine/VarPublics.h"
#include "tests/support/TempDir.h"
#include "tests/ui_qt/QtFixture.h"
#include "ui/WindowLanguage.h"
#include "ui/qt/Application.h"

namespace uiqttest {
namespace {

// The buttons' texts, sorted, as the box shows them (an input box makes its
// buttons once its size is asked for).
QStringList ButtonTexts(const QWidget& box) {
    box.sizeHint();
    QStringList texts;
    for (const QAbstractButton* button : box.findChildren<QAbstractButton*>()) {
        texts << button->text();
    }
    texts.sort();
    return texts;
}

class QtTranslationTest : public QtTest {
  protected:
    void SetUp() override {
        QtTest::SetUp();
        ASSERT_NE(ui::qt::ThreadApplication("prueba"), nullptr);
    }
    void TearDown() override {
        engine::FijarIdioma(engine::VarPublics{}.Idioma);
        ui::SetWindowLanguage(ui::Language::English);
        ui::qt::FollowWindowLanguage();
        QtTest::TearDown();
    }

    QStringList MessageBoxButtons() const {
        return ButtonTexts(*dialogs.MakeMessageBox("Texto", "", ui::Icon::None));
    }
    QStringList InputBoxButtons() const {
        return ButtonTexts(*dialogs.MakeInputBox("Campo extra", "", "0"));
    }
};

TEST_F(QtTranslationTest, TheButtonsOfTheBoxesFollowTheControlsLanguage) {
    struct Case {
        std::int16_t idioma;
        QStringList messageBox;
        QStringList inputBox;
    };
    // Any order of languages, each one in turn replacing the one before.
    const Case cases[] = {
        {0, {"Aceptar"}, {"Aceptar", "Cancelar"}},
        {1000, {"OK"}, {"Cancel", "OK"}},
        {2000, {"OK"}, {"Cancelar", "OK"}},
        {0, {"Aceptar"}, {"Aceptar", "Cancelar"}},
        // A value above 2000 is English; a base that is no language's keeps
        // Qt's own English texts.
        {3000, {"OK"}, {"Cancel", "OK"}},
        {2000, {"OK"}, {"Cancelar", "OK"}},
        {1, {"OK"}, {"Cancel", "OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idioma);
        engine::FijarIdioma(c.idioma);
        EXPECT_EQ(MessageBoxButtons(), c.messageBox);
        EXPECT_EQ(InputBoxButtons(), c.inputBox);
    }
}

TEST_F(QtTranslationTest, ANewControlsDefaultLanguageIsEnglish) {
    engine::FijarIdioma(0);
    ASSERT_EQ(MessageBoxButtons(), QStringList{"Aceptar"});
    engine::InicializarEstadoControl();
    EXPECT_EQ(ui::WindowLanguage(), ui::Language::English);
    EXPECT_EQ(InputBoxButtons(), (QStringList{"Cancel", "OK"}));
}

TEST_F(QtTranslationTest, AMissingTranslationLeavesQtsOwnEnglishTexts) {
    const testsupport::TempDir empty;
    ui::SetWindowLanguage(ui::Language::Spanish);
    EXPECT_FALSE(ui::qt::UseQtTexts(ui::Language::Spanish, QString::fromStdString(empty.path())));
    EXPECT_EQ(MessageBoxButtons(), QStringList{"OK"});
    EXPECT_EQ(InputBoxButtons(), (QStringList{"Cancel", "OK"}));
    EXPECT_TRUE(ui::qt::UseQtTexts(ui::Language::English, QString::fromStdString(empty.path())));
}

}  // namespace
}  // namespace uiqttest
