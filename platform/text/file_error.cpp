/*
 * Turns a failure into an Error holding a numeric code and a translated sentence: the action picks
 * the sentence, then the path and the reason, or the kind of node, fill its places.
 */
#include "platform/text/file_error.h"

#include "platform/bridge/error_text.h"
#include "platform/fs/fs_error.h"

#include <QCoreApplication>

#include <cerrno>
#include <sys/stat.h>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(TextFile) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

// A whole sentence for each action, so that a language words each its own way.
QString cannotText(const char* action) {
    const QLatin1String verb(action);
    if (verb == QLatin1String("open"))
        return Texts::tr("Cannot open \"%1\": %2.");
    if (verb == QLatin1String("read"))
        return Texts::tr("Cannot read \"%1\": %2.");
    // Any action other than "open" and "read" is worded as a save.
    return Texts::tr("Cannot save \"%1\": %2.");
}

} // namespace

Error fileError(const char* action, const QString& path, int code) {
    // The two-argument arg() fills both places in one pass, so a "%2" within the path itself stays
    // as it is.
    return errorFromText(code, cannotText(action).arg(path, QString::fromUtf8(fs::reasonText(code))));
}

Error notRegularFile(const char* action, const QString& path, mode_t mode) {
    const QString kind = S_ISFIFO(mode)                   ? Texts::tr("a named pipe")
                         : S_ISSOCK(mode)                 ? Texts::tr("a socket")
                         : S_ISCHR(mode) || S_ISBLK(mode) ? Texts::tr("a device")
                                                          : Texts::tr("something else");
    // Only "open" is told apart here; "read" would get the save wording.
    const QString sentence = QLatin1String(action) == QLatin1String("open")
                                 ? Texts::tr("Cannot open \"%1\": it is %2, not a regular file.")
                                 : Texts::tr("Cannot save \"%1\": it is %2, not a regular file.");
    // A mode brings no error number of its own, so the code is EINVAL.
    return errorFromText(EINVAL, sentence.arg(path, kind));
}

} // namespace platform
