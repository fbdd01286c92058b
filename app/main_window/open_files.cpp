#include "app/main_window/open_files.h"

#include "app/editor/editor_window.h"
#include "app/main_window/dialog_control_host.h"
#include "platform/com/collection.h"
#include "platform/com/cpp/ptr.h"
#include "platform/com/cpp/values.h"
#include "platform/dialogs/message_box.h"
#include "platform/forms/form_instance.h"
#include "platform/text/kept_backup.h"
#include "platform/text/rich_text_box.h"

#include <QCoreApplication>

#include <optional>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(OpenFiles) }; // the translator's context of this file's texts
} // namespace

namespace vostrel {

namespace {

const QString caption = QStringLiteral("Vosterl");

void putText(IDispatch* cm, DISPID member, const QString& text) {
    const com::Variant value = com::Variant::fromString(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
    ComDispatchPut(cm, member, &value.get(), nullptr);
}

// cFileName as it now stands: its object, or nothing (none yet, or the read failed).
com::Ptr<IDispatch> fileNames(IDispatch* cm) {
    com::Variant value;
    if (FAILED(ComDispatchGet(cm, cmMembers::cFileName, value.put(), nullptr)) || value.type() != VT_DISPATCH)
        return {};
    return com::Ptr<IDispatch>::retain(value.get().pdispVal);
}

std::optional<LONG> countOf(IDispatch* collection) {
    com::Variant count;
    if (!collection || FAILED(ComDispatchGet(collection, COM_DISPID_COLLECTION_COUNT, count.put(), nullptr)))
        return std::nullopt;
    com::Variant asLong;
    if (FAILED(VariantChangeType(asLong.put(), &count.get(), 0, VT_I4)))
        return std::nullopt;
    return asLong.get().lVal;
}

std::optional<QString> itemText(IDispatch* collection, LONG index) {
    com::Variant position = com::Variant::fromI4(index), item;
    if (!collection || FAILED(ComDispatchCall(collection, COM_DISPID_COLLECTION_ITEM, &position.get(), 1,
                                              item.put(), nullptr)))
        return std::nullopt;
    com::Variant text;
    if (FAILED(VariantChangeType(text.put(), &item.get(), 0, VT_BSTR)))
        return std::nullopt;
    BSTR b = text.get().bstrVal;
    return QString(reinterpret_cast<const QChar*>(b), qsizetype(SysStringLen(b)));
}

// A save that wrote into a file and did not finish left the old content in a backup beside it: the
// user hears of it when the file is opened again, so that it is neither lost nor forgotten.
QStringList backupNotices(const QString& path) {
    const QStringList kept = platform::keptBackupsOf(path);
    if (kept.isEmpty())
        return {};
    return {Texts::tr("An earlier save of \"%1\" did not finish; its old content is kept in \"%2\".")
                .arg(path, kept.join(QStringLiteral("\", \"")))};
}

// Each load replaces the editor's whole text; a refused file is passed over. What is to be said of a
// loaded file (a backup an unfinished save left) is gathered into `notices`.
void loadIntoEditor(const QString& path, QStringList& notices) {
    if (platform::FormInstance<Form2>::get().rtb()->LoadFile(path).ok())
        notices << backupNotices(path);
}

void showEditorOrSayNoText(const QStringList& notices, QWidget* window) {
    Form2& editor = platform::FormInstance<Form2>::show();
    for (const QString& notice : notices)
        platform::MsgBox(notice, platform::MsgBoxStyle::Information, caption, &editor);
    if (editor.rtb()->isEmpty()) {
        editor.setVisible(false);
        platform::MsgBox(Texts::tr(" No Text Found"), platform::MsgBoxStyle::Exclamation, caption,
                         window);
    }
}

} // namespace

void openTextFiles(DialogControlHost& host, QWidget* window) {
    IDispatch* cm = host.dispatch();
    if (!cm) {
        platform::MsgBox(host.missing(), platform::MsgBoxStyle::Exclamation, {}, window);
        return;
    }
    putText(cm, cmMembers::DialogTitle, caption);
    //: The open dialog's filter: a description, then the pattern after the bar, kept as it is.
    putText(cm, cmMembers::Filter, Texts::tr("Text Files Only | *.txt|"));
    const com::Ptr<IDispatch> before = fileNames(cm);
    com::Variant ignored;
    ComDispatchCall(cm, cmMembers::ShowOpen, nullptr, 0, ignored.put(), nullptr);

    // Only a confirmed dialog brings a new collection; the same one means nothing was chosen now.
    const com::Ptr<IDispatch> chosen = fileNames(cm);
    QStringList notices;
    if (chosen && chosen.get() != before.get()) {
        const LONG count = countOf(chosen.get()).value_or(0);
        for (LONG i = 1; i <= count; ++i) {
            if (const std::optional<QString> path = itemText(fileNames(cm).get(), i))
                loadIntoEditor(*path, notices);
        }
    }
    showEditorOrSayNoText(notices, window);
}

void openTextFiles(const QStringList& paths, QWidget* window) {
    QStringList notices;
    for (const QString& path : paths)
        loadIntoEditor(path, notices);
    showEditorOrSayNoText(notices, window);
}

} // namespace vostrel
