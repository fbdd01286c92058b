#pragma once
// The program in the user's language. Its texts are written in English in the code (the source texts);
// a catalog per language, built from translations/vostrel_<language>.ts, replaces them where the user
// asked for that language, together with the toolkit's own catalog for the texts of its dialogs. A
// language without a catalog, English, and the C locale all show the source texts.

#include <QString>
#include <QStringList>

namespace platform {

// The locale variables as the C library's message catalogs read them.
struct LocaleEnvironment {
    QString all;      // LC_ALL
    QString messages; // LC_MESSAGES
    QString lang;     // LANG
    QString language; // LANGUAGE: a list of languages by preference, "de:fr"

    static LocaleEnvironment current();
};

// The languages to look for a catalog in, most wanted first, each given in full and then without its
// country ("de_AT", "de"). Empty when the messages' locale is C or POSIX (which ignores LANGUAGE, as the
// C library does) or when English is wanted before any other language: the source texts then.
QStringList wantedLanguages(const LocaleEnvironment& environment);

// Where the program's catalogs are, found from the program's own folder so that a moved tree keeps them:
// <prefix>/bin/vostrel reads <prefix>/share/vostrel/translations, as does a build tree's bin/.
QString catalogFolder(const QString& programFolder);

// Loads into the application the program's catalog for the first of `languages` that has one in
// `folder`, and the toolkit's catalog for the same language where there is one. Returns the language
// loaded; empty when the source texts stay. Catalogs loaded by an earlier call are removed first.
QString installTranslations(const QStringList& languages, const QString& folder);

// The same for the user's locale and the catalogs beside the running program.
QString installUserTranslations();

// Back to the source texts.
void removeTranslations();

} // namespace platform
