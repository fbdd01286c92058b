#include "platform/text/document_file.h"

#include "platform/bridge/error_text.h"
#include "platform/bridge/path_text.h"
#include "platform/dialogs/message_box.h"
#include "platform/forms/long_operation.h"
#include "platform/fs/file_system_object.h"
#include "platform/fs/unique_fd.h"
#include "platform/text/file_error.h"
#include "platform/text/text_file.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(TextFile) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

Error scanFailure(const QString& path, const Error& error) {
    if (error.code() == ECANCELED)
        return Error::cancelled();
    if (error.code() == ESTALE)
        return errorFromText(ESTALE, Texts::tr("Cannot open \"%1\": another program changed the file while it "
                                               "was being read. Open it again.")
                                         .arg(path));
    return fileError("read", path, error.code());
}

// The file `path` names now, if any.
std::optional<struct stat> statOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info;
}

// A stretch copied from file to file goes in steps of this: the disk starts writing each step while the
// next is copied, so that the flush before the rename waits for little; and the progress moves and a
// cancel is heard.
constexpr std::uint64_t kCopyStep = 8 * 1024 * 1024;

} // namespace

Error restUnreadable(const QString& path, int code) {
    if (code == ESTALE)
        return errorFromText(ESTALE, Texts::tr("Another program changed \"%1\" while it was being read. Only part "
                                               "of its text is shown, and it cannot be edited, searched or saved. "
                                               "Open it again.")
                                         .arg(path));
    return fileError("read", path, code);
}

Result<text::PreparedText> prepareDocument(const QString& path, fs::Progress& progress, const LoadShape& shape) {
    OpenedFile opened = TRY(openRegularFile(path));
    fs::UniqueFd owned(opened.descriptor);
    const auto size = static_cast<std::uint64_t>(opened.info.st_size);
    if (size > shape.headFirstAbove) {
        auto head = text::TextModel::prepareFileHead(owned.release(), pathToBytes(path), text::identityOf(opened.info),
                                                     TextEncoding::Utf8, {}, shape.regionBytes);
        if (!head)
            return scanFailure(path, head.error());
        return std::move(head).value();
    }
    if (size <= kWholeInMemoryBytes) {
        owned.reset();
        FileContent content = TRY(readRegularFile(path, &progress));
        const std::size_t read = content.size;
        text::PreparedText prepared = text::TextModel::prepare(std::move(content.bytes), read);
        progress.advanced(read, 1);
        return prepared;
    }
    auto prepared = text::TextModel::prepareFile(owned.release(), pathToBytes(path), text::identityOf(opened.info),
                                                 [&progress](std::uint64_t done) {
                                                     progress.advanced(done, 0);
                                                     return !progress.cancelRequested();
                                                 });
    if (!prepared)
        return scanFailure(path, prepared.error());
    progress.advanced(size, 1);
    return std::move(prepared).value();
}

QString changeNotice(const QString& path, text::FileChange change) {
    switch (change) {
    case text::FileChange::None:
        break;
    case text::FileChange::Replaced:
        return Texts::tr("Another program has replaced or removed \"%1\" since it was opened. The text shown is "
                         "still the one that was opened.")
            .arg(path);
    case text::FileChange::Grown:
        return Texts::tr("Another program has added to \"%1\" since it was opened. The text shown ends where the "
                         "file ended when it was opened.")
            .arg(path);
    case text::FileChange::Rewritten:
        return Texts::tr("Another program has rewritten or shortened \"%1\" since it was opened. Parts of the "
                         "text shown may be wrong or missing; open the file again to see what it holds now.")
            .arg(path);
    }
    return {};
}

Result<bool> saveDocument(text::TextModel& model, const QString& path, QWidget* parent) {
    std::shared_ptr<const text::OriginalBytes> source = model.original();
    const bool onDemand = source && source->onDemand();
    const std::string target = pathToBytes(path);
    const std::optional<struct stat> before = statOf(target);
    const bool overLoaded =
        onDemand && (target == source->path() || (before && text::identityOf(*before).sameFile(source->loaded())));
    if (onDemand) {
        const text::FileChange change = source->check();
        // The document's unchanged text is the loaded file's bytes: once they may be gone, nothing built
        // from them is written anywhere.
        if (change == text::FileChange::Rewritten)
            return errorFromText(EIO, Texts::tr("Cannot save \"%1\": another program rewrote or shortened the file "
                                                "the text was opened from, and the text can no longer be read "
                                                "whole.")
                                          .arg(path));
        if (overLoaded && change != text::FileChange::None) {
            const QString question = changeNotice(QString::fromStdString(source->path()), change) + QLatin1Char(' ') +
                                     Texts::tr("Save over it with this text?");
            if (MsgBox(question, MsgBoxStyle::YesNo | MsgBoxStyle::Exclamation | MsgBoxStyle::DefaultButton2, {},
                       parent) != MsgBoxResult::Yes)
                return Error::cancelled();
        }
    }
    // The writing runs on a worker while the windows keep painting; the user's input goes only to the
    // progress dialog meanwhile, so the document stays as it is. A save of more than a moment shows its
    // progress, and a cancel leaves the old file as it was.
    const int descriptor = onDemand ? source->descriptor() : -1;
    const auto write = [&](fs::Progress& progress) -> Result<void> {
        return writeFileStreaming(path, [&](const ContentWriter& writer) {
            std::uint64_t done = 0;
            const auto advanced = [&](std::uint64_t bytes) -> Result<void> {
                progress.advanced(done += bytes, 0);
                if (progress.cancelRequested())
                    return Error::cancelled();
                return {};
            };
            return model.save(
                [&](const char* bytes, std::size_t size) -> Result<void> {
                    TRY_VOID(writer.write(QByteArrayView(bytes, static_cast<qsizetype>(size))));
                    return advanced(size);
                },
                [&](std::uint64_t offset, std::uint64_t size) -> Result<void> {
                    for (std::uint64_t at = 0; at < size; at += kCopyStep) {
                        const std::uint64_t part = std::min(kCopyStep, size - at);
                        TRY_VOID(writer.copy(descriptor, offset + at, part));
                        TRY_VOID(advanced(part));
                    }
                    return {};
                });
        });
    };
    TRY_VOID(runLongOperation(parent, Texts::tr("Saving %1").arg(path), write, std::chrono::seconds(1)));
    if (!overLoaded)
        return false;
    // The loaded file was replaced by the one written, or written into: the document reads the new one
    // from now on, so that the old one's space goes back to the volume and its bytes are not looked for
    // where they are no longer.
    OpenedFile saved = TRY(openRegularFile(path));
    fs::UniqueFd owned(saved.descriptor);
    const text::FileIdentity identity = text::identityOf(saved.info);
    if (model.savesVerbatim() && identity.size == model.byteSize()) {
        model.rebase(text::OriginalBytes::onDemand(owned.release(), target, identity));
        // Closing the replaced file, whose last name is gone, frees its blocks and its pages in the
        // cache, which takes a while for a large file: that is not the user's to wait for.
        std::thread([replaced = std::move(source)] {}).detach();
        return false;
    }
    // Saved transcoded: the bytes sit elsewhere than the document's. A replaced file is still read from
    // the old one, kept open; one written into itself is read again.
    if (!identity.sameFile(source->loaded())) {
        source->expectPath(identity);
        return false;
    }
    auto prepared = text::TextModel::prepareFile(owned.release(), target, identity, nullptr);
    if (!prepared)
        return scanFailure(path, prepared.error());
    model.load(std::move(prepared).value());
    return true;
}

} // namespace platform
