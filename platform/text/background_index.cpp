#include "platform/text/background_index.h"

#include "platform/bridge/error_text.h"
#include "platform/bridge/path_text.h"
#include "platform/dialogs/message_box.h"
#include "platform/forms/long_operation.h"
#include "platform/text/document_file.h"
#include "platform/text/rich_text_view.h"

#include <QCoreApplication>
#include <QWidget>

#include <cerrno>
#include <unistd.h>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(RichTextBox) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

// How often what the scan has done is settled: seldom enough that the view is laid out again only a
// few times a second.
constexpr int kSettleMilliseconds = 100;
// The end shown at once holds at least this much, so that a last region cut short still fills a screen.
constexpr std::uint64_t kLeastEnd = 1024 * 1024;

} // namespace

BackgroundIndex::BackgroundIndex(text::TextModel& model, RichTextView& view, QWidget* owner)
    : QObject(owner), m_model(model), m_view(view), m_owner(owner) {
    m_timer.setInterval(kSettleMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] { settleReady(); });
    m_view.setCompletion({[this] { return complete(); }, [this] { showEnd(); }});
}

BackgroundIndex::~BackgroundIndex() = default;

QString BackgroundIndex::path() const { return pathFromBytes(m_model.original()->path()); }

void BackgroundIndex::start(std::size_t regionBytes) {
    stop();
    if (m_model.complete())
        return;
    m_regionBytes = text::RegionScanner::regionSize(regionBytes);
    m_headBytes = m_model.pendingFrom();
    ++m_scans;
    // The head is region 0; the builder cuts the rest as the head was cut.
    m_builder = std::make_unique<text::IndexBuilder>(m_model.original(), m_model.encoding(), m_regionBytes, 1);
    m_timer.start();
}

void BackgroundIndex::stop() {
    m_timer.stop();
    m_builder.reset();
    m_failure = 0;
    m_told = false;
}

void BackgroundIndex::failed(int code) {
    m_timer.stop();
    m_builder.reset();
    m_failure = code;
    if (m_told)
        return;
    m_told = true;
    MsgBox(errorText(restUnreadable(path(), code)), MsgBoxStyle::Exclamation, {}, m_owner->window());
}

void BackgroundIndex::settleReady() {
    if (!m_builder)
        return;
    switch (m_builder->state()) {
    case text::IndexBuilder::State::NotUtf8:
        return restartAsLatin1();
    case text::IndexBuilder::State::Failed:
        return failed(m_builder->failure());
    case text::IndexBuilder::State::Running:
    case text::IndexBuilder::State::Done:
        break;
    }
    std::vector<text::ScannedRegion> regions = m_builder->takeReady();
    if (!regions.empty()) {
        std::vector<text::Piece> pieces;
        for (text::ScannedRegion& region : regions)
            pieces.insert(pieces.end(), region.pieces.begin(), region.pieces.end());
        bool settled = false;
        m_view.keepPlaceWhile([&] { settled = m_model.settle(pieces); });
        if (!settled) // pieces that do not fit what is pending: the rest is not to be trusted
            return failed(EIO);
    }
    endIfComplete();
}

void BackgroundIndex::endIfComplete() {
    if (m_model.complete()) {
        m_timer.stop();
        m_builder.reset();
    }
}

// Nothing has been edited: the text is loaded again from its head, as Latin-1, the view keeping its place.
void BackgroundIndex::restartAsLatin1() {
    const auto source = m_model.original();
    const int descriptor = ::dup(source->descriptor());
    if (descriptor < 0)
        return failed(errno);
    auto head = text::TextModel::prepareFileHead(descriptor, source->path(), source->loaded(),
                                                 TextEncoding::Latin1, {}, m_regionBytes);
    if (!head)
        return failed(head.error().code());
    const std::size_t regionBytes = m_regionBytes;
    m_builder.reset();
    m_view.keepPlaceWhile([&] { m_model.load(std::move(head).value()); });
    start(regionBytes);
}

void BackgroundIndex::showEnd() {
    settleReady();
    if (!m_builder || m_model.complete() || m_model.pendingFrom() + m_model.pendingBytes() != m_model.byteSize())
        return;
    const std::size_t regions = m_builder->regions();
    const std::uint64_t size = m_model.byteSize();
    std::size_t first = regions - 1;
    if (first > 0 && size - std::uint64_t(first) * m_regionBytes < kLeastEnd)
        --first;
    first = std::max(first, m_builder->nextToTake());
    m_builder->stopAt(first);
    std::vector<text::Piece> pieces;
    text::ScannedRegion region;
    for (std::size_t index = first; index < regions; ++index) {
        auto scanned = m_builder->scanHere(index, region);
        if (!scanned)
            return failed(scanned.error().code());
        if (!scanned.value())
            return restartAsLatin1();
        pieces.insert(pieces.end(), region.pieces.begin(), region.pieces.end());
    }
    // What the builder finished before `first` goes in first, so that the end is placed right after it;
    // a scan begun again meanwhile (the file is not UTF-8) makes this end's pieces wrong.
    const std::uint64_t scan = m_scans;
    settleReady();
    if (scan != m_scans || !m_builder)
        return;
    bool settled = false;
    m_view.keepPlaceWhile([&] { settled = m_model.settle(pieces); });
    if (!settled)
        return failed(EIO);
    endIfComplete();
}

bool BackgroundIndex::complete() {
    // One long operation at a time: asked while one runs (a reader asking for text meanwhile), the text
    // stays as it is.
    if (!m_model.complete() && longOperationRunning())
        return false;
    const bool toldBefore = m_told;
    while (!m_model.complete()) {
        if (!m_builder) {
            // Told once when it happened; again when the user asks for what it keeps from them.
            if (m_failure != 0 && toldBefore)
                MsgBox(errorText(restUnreadable(path(), m_failure)), MsgBoxStyle::Exclamation, {}, m_owner->window());
            return false;
        }
        const text::IndexBuilder& builder = *m_builder;
        const std::uint64_t head = m_headBytes;
        const auto wait = [&builder, head](fs::Progress& progress) -> Result<void> {
            const bool done = builder.wait([&](std::uint64_t scanned) {
                progress.advanced(head + scanned, 0);
                return !progress.cancelRequested();
            });
            if (!done)
                return Error::cancelled();
            return {};
        };
        const auto countSize = [size = m_model.byteSize()](WorkTally& tally, const std::atomic<bool>&) {
            tally.bytes += size;
            tally.complete = true;
        };
        // The builder stays while the worker waits on it: nothing settles meanwhile.
        m_timer.stop();
        const Result<void> waited =
            runLongOperation(m_owner->window(), Texts::tr("Reading %1").arg(path()), wait, countSize);
        m_timer.start();
        if (!waited)
            return false;
        settleReady();
    }
    return true;
}

} // namespace platform
