#include "app/startup/command_line.h"
#include "app/startup/graphical_session.h"
#include "platform/l10n/translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(main) }; // the translator's context of this file's texts
} // namespace

namespace vostrel {

namespace {

void describeOptions(QCommandLineParser& options) {
    options.setApplicationDescription(
        Texts::tr("A two-pane file manager: copy, move and delete files and folders, and write, find "
                  "and replace text in its editor."));
    options.addHelpOption();
    options.addVersionOption();
    options.addPositionalArgument(Texts::tr("files"),
                                  Texts::tr("Text files to open in the editor."),
                                  Texts::tr("[FILE...]"));
}

// The toolkit's own options (those of its application classes and of its X and Wayland plugins), known
// here so that they are not taken for mistakes before the toolkit has started and taken them out.
void acceptToolkitOptions(QCommandLineParser& options) {
    // The value name given to these options makes the parser consume the word after them: in
    // "-platform offscreen a.txt" only a.txt is left as a file, where a plain flag would leave
    // offscreen as one too.
    const char* const withValue[] = {"platform",
                                     "platformpluginpath",
                                     "platformtheme",
                                     "plugin",
                                     "qwindowgeometry",
                                     "geometry",
                                     "qwindowtitle",
                                     "title",
                                     "qwindowicon",
                                     "icon",
                                     "session",
                                     "display",
                                     "name",
                                     "style",
                                     "stylesheet",
                                     "qmljsdebugger"};
    const char* const flags[] = {"reverse", "widgetcount", "testability", "nograb", "dograb", "sync"};
    for (const char* name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), {}, QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options.addOption(option);
    }
    for (const char* name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options.addOption(option);
    }
}

// Needs a live application object, because the prefix is the last part of applicationFilePath:
// "/usr/bin/vostrel" gives "vostrel: " before the text.
void printLine(const QString& text) {
    std::fprintf(stderr, "%s: %s\n",
                 qPrintable(QCoreApplication::applicationFilePath().section(QLatin1Char('/'), -1)),
                 qPrintable(text));
}

} // namespace

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Vostrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VOSTREL_VERSION));
}

// The parse that lets the program start says nothing and needs no catalog: the catalogs are loaded once,
// with the windows. Only when something is to be printed are they loaded here, and the command line read
// again for texts in the user's language.
StartRequest answerBeforeWindows(int argc, char** argv) {
    QCoreApplication console(argc, argv);
    nameApplication();
    const auto parse = [](QCommandLineParser& options) {
        // The toolkit's options are single-dash words ("-platform offscreen"), and ours read the same way.
        options.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        describeOptions(options);
        acceptToolkitOptions(options);
        return options.parse(QCoreApplication::arguments());
    };
    const auto session = [](const QCommandLineParser& options) {
        return missingGraphicalSession(
            {options.value(QStringLiteral("platform")), options.value(QStringLiteral("display"))});
    };
    {
        QCommandLineParser options;
        if (parse(options) && !options.isSet(QStringLiteral("help")) &&
            !options.isSet(QStringLiteral("version")) && session(options).isEmpty())
            return {std::nullopt, options.positionalArguments()};
    }

    platform::installUserTranslations();
    QCommandLineParser options;
    if (!parse(options)) {
        printLine(options.errorText());
        return {1, {}};
    }
    if (options.isSet(QStringLiteral("help")))
        options.showHelp(0);
    if (options.isSet(QStringLiteral("version")))
        options.showVersion();
    const QString missing = session(options);
    if (!missing.isEmpty()) {
        printLine(missing);
        return {1, {}};
    }
    return {std::nullopt, options.positionalArguments()};
}

} // namespace vostrel
