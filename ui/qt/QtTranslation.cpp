#include "ui/qt/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QVariant>

#include <array>
#include <utility>

namespace ui::qt {
namespace {

// Qt ships one Portuguese translation of its base module, the Brazilian one;
// the words of its boxes are those a Portuguese user reads too.
constexpr std::array<std::pair<Language, const char*>, 2> kTranslations{{
    {Language::Spanish, "qtbase_es"},
    {Language::Portuguese, "qtbase_pt_BR"},
}};

// The installed translation is a child of the application, named so that
// every copy of this code in the process (a program and the control library
// it loads) finds the same one; it carries the language it was asked for.
constexpr const char* kTranslatorName = "quillora-qt-texts";
constexpr const char* kLanguageProperty = "quilloraLanguage";

QTranslator* Installed() {
    QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr
               ? application->findChild<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly)
               : nullptr;
}

Language AskedFor(const QTranslator* translator) {
    return translator != nullptr
               ? static_cast<Language>(translator->property(kLanguageProperty).toInt())
               : Language::English;
}

// The file name (without ".qm") of the translation into `language`; empty
// for English.
QString TranslationFile(Language language) {
    for (const auto& [translated, file] : kTranslations) {
        if (translated == language) {
            return QString::fromLatin1(file);
        }
    }
    return {};
}

}  // namespace

bool UseQtTexts(Language language, const QString& folder) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return false;
    }
    if (QTranslator* before = Installed()) {
        QCoreApplication::removeTranslator(before);
        delete before;
    }
    auto* translator = new QTranslator(application);
    translator->setObjectName(kTranslatorName);
    translator->setProperty(kLanguageProperty, static_cast<int>(language));
    const QString file = TranslationFile(language);
    if (file.isEmpty()) {
        return true;
    }
    return translator->load(file, folder) && QCoreApplication::installTranslator(translator);
}

void FollowWindowLanguage() {
    const Language language = WindowLanguage();
    if (QCoreApplication::instance() == nullptr || AskedFor(Installed()) == language) {
        return;
    }
    UseQtTexts(language, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace ui::qt
