#include "platform/text/rich_text_box.h"

#include "platform/text/background_index.h"
#include "platform/text/case_folded_search.h"
#include "platform/text/document_file.h"
#include "platform/text/model_text.h"
#include "platform/text/rich_text_accessible.h"
#include "platform/text/rich_text_view.h"
#include "platform/text/text_file.h"
#include "platform/text/window_handles.h"

#include "platform/bridge/path_text.h"
#include "platform/dialogs/message_box.h"
#include "platform/forms/long_operation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScopeGuard>

#include <optional>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(RichTextBox) }; // the translator's context of this file's texts
} // namespace

namespace platform {

RichTextBox::RichTextBox(QWidget* parent)
    : QWidget(parent), m_view(new RichTextView(m_model, this)), m_handle(registerWindowHandle(this)) {
    m_index = new BackgroundIndex(m_model, *m_view, this);
    RichTextAccessible::install();
    m_view->setGeometry(rect());
    setFocusProxy(m_view);
    connect(m_view, &RichTextView::keyPress, this, [this](int& keyAscii) { emit KeyPress(keyAscii); });
    connect(m_view, &RichTextView::mousePressed, this, &RichTextBox::MouseDown);
    connect(m_view, &RichTextView::selectionChanged, this, &RichTextBox::SelChange);
}

RichTextBox::~RichTextBox() {
    m_index->stop(); // its threads end before the model goes
    unregisterWindowHandle(m_handle);
}

QString RichTextBox::Text() const {
    if (!m_index->complete())
        return {};
    return textBetween(m_model, 0, m_model.length());
}

bool RichTextBox::completeText() {
    return m_index->complete();
}

void RichTextBox::setText(const QString& text) {
    m_index->stop();
    const TextChangeNotice notice(*m_view, 0, m_model.length());
    m_model.setText(toView(text), m_model.lineBreaks());
    m_view->textReplaced(notice);
}

bool RichTextBox::isEmpty() const {
    return m_model.length() == 0;
}

Clipboard::DeferredText RichTextBox::deferredText() const {
    if (!m_index->complete())
        return {[] { return QString(); }, [] { return QByteArray(); }};
    return platform::deferredText(m_model.snapshot(0, m_model.length()));
}

std::int64_t RichTextBox::SelLength() const {
    return static_cast<std::int64_t>(m_view->selectionEnd() - m_view->selectionStart());
}

QString RichTextBox::SelText() const {
    if (m_model.meetsPending(m_view->selectionStart(), m_view->selectionEnd()) && !m_index->complete())
        return {};
    return m_view->selectedText();
}

void RichTextBox::setSelText(const QString& text) {
    m_view->replaceSelection(text);
}

std::int64_t RichTextBox::Find(const QString& word) {
    if (!m_index->complete())
        return -1;
    const QString needle = searchableWord(word);
    const std::int64_t found = m_model.find(toView(needle), m_view->selectionEnd(), caseFoldTable());
    if (found < 0)
        return -1;
    const auto start = static_cast<std::uint64_t>(found);
    m_view->setSelection(start, start + static_cast<std::uint64_t>(needle.size()));
    return found;
}

// The read and the scan run on a worker while the windows keep painting under a busy cursor; a load
// that takes longer than a second shows its progress, and a cancel leaves the text as it was.
Result<void> RichTextBox::LoadFile(const QString& path) {
    return LoadFile(path, LoadShape{});
}

Result<void> RichTextBox::LoadFile(const QString& path, const LoadShape& shape) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    std::optional<text::PreparedText> prepared;
    const auto load = [&](fs::Progress& progress) -> Result<void> {
        prepared = TRY(prepareDocument(path, progress, shape));
        return {};
    };
    const auto countSize = [bytes = pathToBytes(path)](WorkTally& tally, const std::atomic<bool>& stop) {
        countWork(bytes, CountBytes::Yes, tally, stop);
    };
    TRY_VOID(runLongOperation(window(), Texts::tr("Opening %1").arg(path), load, countSize,
                              std::chrono::seconds(1)));
    const TextChangeNotice notice(*m_view, 0, m_model.length());
    m_index->stop();
    m_model.load(std::move(*prepared));
    m_view->textReplaced(notice);
    m_index->start(shape.regionBytes);
    watchLoadedFile();
    return {};
}

// A file read on demand is watched, so that a change by another program is told when it happens, not
// only when the text is next read from it.
void RichTextBox::watchLoadedFile() {
    m_changeTold = false;
    if (m_watcher && !m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    const auto& source = m_model.original();
    if (!source || !source->onDemand())
        return;
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { noticeChange(); });
    }
    m_watcher->addPath(pathFromBytes(source->path()));
}

void RichTextBox::noticeChange() {
    const auto& source = m_model.original();
    if (m_changeTold || !source || !source->onDemand())
        return;
    const QString notice = changeNotice(pathFromBytes(source->path()), source->check());
    if (notice.isEmpty())
        return;
    m_changeTold = true;
    MsgBox(notice, MsgBoxStyle::Exclamation, {}, window());
}

Result<void> RichTextBox::SaveFile(const QString& path) {
    if (!m_index->complete())
        return Error::cancelled();
    // Only a save that loads the file again changes the text (see document_file.h).
    std::optional<TextChangeNotice> notice;
    if (m_model.original()->onDemand() && !m_model.savesVerbatim())
        notice.emplace(*m_view, 0, m_model.length());
    // The save runs while events are handled (it shows its progress): the watcher would hear this
    // program's own writing as another's, so it is stopped until the save is over.
    if (m_watcher && !m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    const Result<bool> saved = saveDocument(m_model, path, window());
    if (!saved.ok()) {
        const bool told = m_changeTold;
        watchLoadedFile();
        m_changeTold = told;
        return saved.error();
    }
    const bool reloaded = saved.value();
    if (reloaded && notice)
        m_view->textReplaced(*notice);
    // The file now named is the one written: what the watcher hears of it from here on is news.
    watchLoadedFile();
    return {};
}

void RichTextBox::SetFocus() {
    QWidget* top = window();
    if (!top->isVisible())
        top->show();
    top->raise();
    top->activateWindow();
    m_view->setFocus(Qt::OtherFocusReason);
}

// True means the message is known, not that something changed: WM_CUT with nothing selected still
// answers true.
bool RichTextBox::handleEditMessage(std::int32_t message) {
    switch (message) {
    case WM_CUT:
        m_view->cut();
        return true;
    case WM_COPY:
        m_view->copy();
        return true;
    case WM_PASTE:
        m_view->paste();
        return true;
    case EM_UNDO:
        m_view->undo();
        return true;
    default:
        return false;
    }
}

QSize RichTextBox::sizeHint() const {
    return m_view->sizeHint();
}

void RichTextBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the view, so it is fitted to the box by hand.
    m_view->setGeometry(rect());
}

} // namespace platform
