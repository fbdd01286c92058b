#include "platform/l10n/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

namespace {

constexpr const char* catalogName = "vostrel";
constexpr const char* toolkitCatalogName = "qtbase";
constexpr const char* loadedProperty = "platformTranslation";

bool isSourceLocale(const QString& name) {
    return name.isEmpty() || name == u"C" || name == u"POSIX" || name.startsWith(u"C.");
}

// "de_DE.UTF-8@euro" gives "de_DE" and "de"; "ru" gives "ru".
QStringList namesOf(const QString& locale) {
    QString name = locale.section(u'@', 0, 0).section(u'.', 0, 0);
    name.replace(u'-', u'_');
    QStringList names{name};
    const QString language = name.section(u'_', 0, 0);
    if (language != name)
        names << language;
    return names;
}

QString envText(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

// Only the catalog of that very name: the translator's own search would also take "vostrel_de" for
// "vostrel_de_AT", and the languages are tried in the user's order here.
bool load(QTranslator* translator, const QString& name, const QString& folder) {
    const QString file = folder + u'/' + name + QStringLiteral(".qm");
    return QFileInfo::exists(file) && translator->load(file);
}

void keep(QTranslator* translator) {
    translator->setProperty(loadedProperty, true);
    QCoreApplication::installTranslator(translator);
}

} // namespace

LocaleEnvironment LocaleEnvironment::current() {
    return {envText("LC_ALL"), envText("LC_MESSAGES"), envText("LANG"), envText("LANGUAGE")};
}

QStringList wantedLanguages(const LocaleEnvironment& environment) {
    const QString messages = !environment.all.isEmpty()        ? environment.all
                             : !environment.messages.isEmpty() ? environment.messages
                                                               : environment.lang;
    if (isSourceLocale(messages))
        return {};
    QStringList preferred = environment.language.split(u':', Qt::SkipEmptyParts);
    if (preferred.isEmpty())
        preferred << messages;
    QStringList languages;
    for (const QString& locale : preferred) {
        for (const QString& name : namesOf(locale)) {
            // The source texts are English: a catalog of a language wanted after it is not used.
            if (name == u"en" || name.startsWith(u"en_"))
                return languages;
            if (!languages.contains(name))
                languages << name;
        }
    }
    return languages;
}

QString catalogFolder(const QString& programFolder) {
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/vostrel/translations"));
}

QString installTranslations(const QStringList& languages, const QString& folder) {
    removeTranslations();
    auto* application = QCoreApplication::instance();
    if (!application)
        return {}; // the translators live as long as the application they are installed on
    for (const QString& language : languages) {
        auto* program = new QTranslator(application);
        if (!load(program, QString::fromLatin1(catalogName) + u'_' + language, folder)) {
            delete program;
            continue;
        }
        // The toolkit's catalog names only the language ("qtbase_de"), some also the country.
        auto* toolkit = new QTranslator(application);
        const QString toolkitFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        bool toolkitFound = false;
        for (const QString& name : namesOf(language)) {
            toolkitFound = load(toolkit, QString::fromLatin1(toolkitCatalogName) + u'_' + name, toolkitFolder);
            if (toolkitFound)
                break;
        }
        if (toolkitFound)
            keep(toolkit);
        else
            delete toolkit;
        keep(program);
        return language;
    }
    return {};
}

QString installUserTranslations() {
    return installTranslations(wantedLanguages(LocaleEnvironment::current()),
                               catalogFolder(QCoreApplication::applicationDirPath()));
}

void removeTranslations() {
    auto* application = QCoreApplication::instance();
    if (!application)
        return;
    for (QTranslator* translator : application->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly))
        if (translator->property(loadedProperty).toBool())
            delete translator; // leaves the application's list of translators as it goes
}

} // namespace platform
