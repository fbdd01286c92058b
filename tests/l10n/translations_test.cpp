// The program in the user's language: which catalog a locale picks, that the built catalogs replace the
// windows' texts (and the toolkit's own), plural forms, and that the C locale keeps the source texts.

#include "app/editor/editor_window.h"
#include "app/editor/find_dialog.h"
#include "app/main_window/main_window.h"
#include "platform/forms/control_placement.h"
#include "platform/forms/form_instance.h"
#include "platform/forms/progress_text.h"
#include "platform/l10n/translations.h"
#include "support/temp_dir.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;
using testing_support::TempDir;

namespace {

QString builtCatalogs() {
    return catalogFolder(QCoreApplication::applicationDirPath());
}

template <class Control> QString captionOf(QWidget* window, const char* name) {
    auto* control = window->findChild<Control*>(QString::fromLatin1(name));
    return control ? control->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

class Translations : public ::testing::Test {
protected:
    void TearDown() override {
        FormInstance<vostrel::Form3>::unload();
        FormInstance<vostrel::Form2>::unload();
        removeTranslations();
    }
};

// Sets the locale variables for one test and puts back what was there.
class LocaleVariables {
public:
    explicit LocaleVariables(const LocaleEnvironment& wanted) {
        for (const auto& [name, value] : entries(wanted)) {
            const char* old = std::getenv(name);
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name, value.toLocal8Bit().constData(), 1);
        }
    }
    ~LocaleVariables() {
        for (const auto& [name, value] : m_saved)
            value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }

private:
    static std::vector<std::pair<const char*, QString>> entries(const LocaleEnvironment& e) {
        return {{"LC_ALL", e.all}, {"LC_MESSAGES", e.messages}, {"LANG", e.lang}, {"LANGUAGE", e.language}};
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

} // namespace

TEST(WantedLanguages, FollowTheMessageLocaleAsTheCLibraryDoes) {
    struct Case {
        LocaleEnvironment environment; // LC_ALL, LC_MESSAGES, LANG, LANGUAGE
        QStringList languages;
    };
    const Case cases[] = {
        {{{}, {}, "de_DE.UTF-8", {}}, {"de_DE", "de"}},
        {{{}, {}, "ru_RU.UTF-8", {}}, {"ru_RU", "ru"}},
        {{"de_AT.ISO-8859-1@euro", {}, "ru_RU.UTF-8", {}}, {"de_AT", "de"}},
        {{{}, "ru_RU.UTF-8", "de_DE.UTF-8", {}}, {"ru_RU", "ru"}},
        // LANGUAGE orders the languages, but only outside the C locale.
        {{{}, {}, "de_DE.UTF-8", "ru:de"}, {"ru", "de"}},
        {{{}, {}, "fr_FR.UTF-8", "fr_FR:de"}, {"fr_FR", "fr", "de"}},
        {{{}, {}, "C.UTF-8", "de"}, {}},
        {{"C", {}, "de_DE.UTF-8", "de"}, {}},
        {{{}, {}, "POSIX", {}}, {}},
        {{{}, {}, {}, {}}, {}},
        // The source texts are English: a language listed after English is not used.
        {{{}, {}, "en_US.UTF-8", {}}, {}},
        {{{}, {}, "de_DE.UTF-8", "en_GB:de"}, {}},
        {{{}, {}, "de_DE.UTF-8", "fr:en:de"}, {"fr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.environment.all + u'|' + c.environment.messages + u'|' + c.environment.lang + u'|' +
                      c.environment.language)
                         .toStdString());
        EXPECT_EQ(wantedLanguages(c.environment), c.languages);
    }
}

TEST_F(Translations, TheFirstLanguageWithACatalogIsLoadedWithTheToolkitsOwn) {
    EXPECT_EQ(installTranslations({"fr_FR", "fr", "de_DE", "de"}, builtCatalogs()), QStringLiteral("de"));
    EXPECT_EQ(QCoreApplication::translate("vostrel::Form1", "&Copy "), QStringLiteral("&Kopieren"));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));

    // A second call replaces the first language instead of stacking on it.
    EXPECT_EQ(installTranslations({"ru"}, builtCatalogs()), QStringLiteral("ru"));
    EXPECT_EQ(QCoreApplication::translate("vostrel::Form1", "&Copy "), QStringLiteral("&Копировать"));

    removeTranslations();
    EXPECT_EQ(QCoreApplication::translate("vostrel::Form1", "&Copy "), QStringLiteral("&Copy "));
    EXPECT_EQ(installTranslations({"fr", "es"}, builtCatalogs()), QString());
    EXPECT_EQ(installTranslations({"de"}, QStringLiteral("/nonexistent")), QString());
}

TEST_F(Translations, CatalogsAreFoundFromTheProgramsFolderInAMovedTree) {
    TempDir moved;
    ASSERT_TRUE(QDir().mkpath(moved.path() + QStringLiteral("/share/vostrel/translations")));
    ASSERT_TRUE(QDir().mkpath(moved.path() + QStringLiteral("/bin")));
    ASSERT_TRUE(QFile::copy(builtCatalogs() + QStringLiteral("/vostrel_ru.qm"),
                            moved.path() + QStringLiteral("/share/vostrel/translations/vostrel_ru.qm")));
    EXPECT_EQ(installTranslations({"ru"}, catalogFolder(moved.path() + QStringLiteral("/bin"))),
              QStringLiteral("ru"));
}

// What a user with a German or Russian desktop meets: the windows' captions, their accessible names
// and the menus in that language; in the C locale exactly the source texts, whatever LANGUAGE says.
TEST_F(Translations, TheWindowsSpeakTheLanguageOfTheLocale) {
    struct Case {
        const char* lang;
        const char* language;
        const char* copy;   // Form1's Command1
        const char* from;   // Label1
        const char* pane;   // Drive1's accessible name
        const char* title;  // Form2
        const char* prompt; // Form3's Label1
    };
    const Case cases[] = {
        {"C.UTF-8", "de", "&Copy ", "From:", "From: drive", "Create File", "Enter The Word You Wish To Find:"},
        {"en_US.UTF-8", "", "&Copy ", "From:", "From: drive", "Create File",
         "Enter The Word You Wish To Find:"},
        {"de_DE.UTF-8", "", "&Kopieren", "Von:", "Von: Laufwerk", "Datei erstellen",
         "Geben Sie das gesuchte Wort ein:"},
        {"ru_RU.UTF-8", "", "&Копировать", "Откуда:", "Откуда: диск", "Создание файла", "Введите слово для поиска:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const LocaleVariables locale({{}, {}, QString::fromLatin1(c.lang), QString::fromLatin1(c.language)});
        installUserTranslations();
        // A window made now takes its texts from the catalog just loaded.
        vostrel::Form1 form;
        EXPECT_EQ(captionOf<QPushButton>(&form, "Command1"), QString::fromUtf8(c.copy));
        EXPECT_EQ(captionOf<QLabel>(&form, "Label1"), QString::fromUtf8(c.from));
        // Accessible names follow the shown caption, access key and padding taken out.
        auto* command1 = form.findChild<QPushButton*>(QStringLiteral("Command1"));
        ASSERT_NE(command1, nullptr);
        EXPECT_EQ(command1->accessibleName(), shownCaption(command1->text()).trimmed());
        auto* drive1 = form.findChild<QWidget*>(QStringLiteral("Drive1"));
        ASSERT_NE(drive1, nullptr);
        EXPECT_EQ(drive1->accessibleName(), QString::fromUtf8(c.pane));

        auto& editor = FormInstance<vostrel::Form2>::show();
        EXPECT_EQ(editor.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(editor.accessibleName(), editor.windowTitle());
        auto& find = FormInstance<vostrel::Form3>::show();
        EXPECT_EQ(captionOf<QLabel>(&find, "Label1"), QString::fromUtf8(c.prompt));
        FormInstance<vostrel::Form3>::unload();
        FormInstance<vostrel::Form2>::unload();
    }
}

// Russian has three plural forms, chosen by the last two digits, and a count after "of" takes the
// genitive ("1 из 2 элементов", where two items alone are "2 элемента"); German two forms.
TEST_F(Translations, CountsTakeThePluralFormOfTheirNumber) {
    struct Case {
        const char* language;
        std::uint64_t items;
        const char* total;   // "1 of N items"
        const char* counted; // "N items" while counting
    };
    const Case cases[] = {
        {"ru", 1, "1 из %1 элемента", "%1 элемент"},
        {"ru", 2, "1 из %1 элементов", "%1 элемента"},
        {"ru", 5, "1 из %1 элементов", "%1 элементов"},
        {"ru", 11, "1 из %1 элементов", "%1 элементов"},
        {"ru", 21, "1 из %1 элемента", "%1 элемент"},
        {"ru", 104, "1 из %1 элементов", "%1 элемента"},
        {"ru", 4'000'000'021, "1 из %1 элемента", "%1 элемент"},
        {"de", 1, "1 von %1 Element", "%1 Element"},
        {"de", 2, "1 von %1 Elementen", "%1 Elemente"},
        {"de", 21, "1 von %1 Elementen", "%1 Elemente"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.items));
        ASSERT_FALSE(installTranslations({QString::fromLatin1(c.language)}, builtCatalogs()).isEmpty());
        const QString count = QLocale().toString(static_cast<qulonglong>(c.items));
        ProgressSnapshot known;
        known.totalKnown = true;
        known.itemsDone = 1;
        known.itemsTotal = c.items;
        EXPECT_EQ(amountText(known, 0, c.items), QString::fromUtf8(c.total).arg(count));
        ProgressSnapshot counting;
        EXPECT_TRUE(amountText(counting, 0, c.items).endsWith(QString::fromUtf8(c.counted).arg(count)))
            << amountText(counting, 0, c.items).toStdString();
    }
}
