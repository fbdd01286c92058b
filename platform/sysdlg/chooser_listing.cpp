#include "platform/sysdlg/chooser_listing.h"

#include "platform/bridge/path_text.h"
#include "platform/sysdlg/chooser_worker.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fnmatch.h>
#include <iterator>
#include <memory>
#include <mutex>

namespace platform::sysdlg {

namespace {

// A filter's patterns, ready to test many names: the usual "*.ext" and "*" without converting each name
// to bytes, any other pattern with fnmatch. Letter case is not told apart.
class NameMatcher {
public:
    explicit NameMatcher(const FileFilter* filter) {
        if (!filter || filter->patterns.empty()) {
            m_all = true;
            return;
        }
        for (const std::string& pattern : filter->patterns) {
            const bool plainTail = pattern.find_first_of("*?[", 1) == std::string::npos;
            if (pattern == "*" || pattern == "*.*")
                m_all = true;
            else if (pattern.size() > 1 && pattern[0] == '*' && plainTail)
                m_suffixes.push_back(pathFromBytes(pattern.substr(1)));
            else
                m_patterns.push_back(pattern);
        }
    }

    bool operator()(const QString& name) const {
        if (m_all)
            return true;
        for (const QString& suffix : m_suffixes) {
            if (name.endsWith(suffix, Qt::CaseInsensitive))
                return true;
        }
        if (m_patterns.empty())
            return false;
        const std::string bytes = pathToBytes(name);
        for (const std::string& pattern : m_patterns) {
            if (::fnmatch(pattern.c_str(), bytes.c_str(), FNM_CASEFOLD) == 0)
                return true;
        }
        return false;
    }

private:
    bool m_all = false;
    std::vector<QString> m_suffixes;
    std::vector<std::string> m_patterns;
};

// The rows sorted before the list is shown: more than any screen shows at once. A large folder's
// other rows are sorted by a worker while the list is painted.
constexpr std::size_t firstSortedRows = 256;

struct SortedRow {
    bool folder;
    QString key; // the name's reading key
    QString name;
};

bool listedBefore(const SortedRow& a, const SortedRow& b) {
    if (a.folder != b.folder)
        return a.folder;
    return readsBefore(a.key, a.name, b.key, b.name);
}

std::vector<std::uint32_t> sortedOrder(std::vector<SortedRow> rows) {
    std::vector<std::uint32_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = std::uint32_t(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return listedBefore(rows[a], rows[b]); });
    return order;
}

// A folder's names decoded, keyed and filtered while it is still being walked: each chunk of entries
// the walk hands over is taken by a worker or, once the walk is done, by the walking thread itself. On
// a large folder the decoding would otherwise take half as long again as the walk. Kept alive by all
// of them, so that a worker coming late touches nothing that has gone.
class DecodedRows {
public:
    struct Entry {
        std::string name;
        bool folder;
    };

    explicit DecodedRows(std::optional<FileFilter> filter) : m_filter(std::move(filter)) {}

    // From the walking thread: one more entry, handed over with every chunkSize of them.
    void add(const char* name, bool folder) {
        m_filling.push_back({name, folder});
        if (m_filling.size() == chunkSize)
            handOver();
    }

    // Decodes handed-over chunks until there are none (and, with `untilWalked`, until the walk is done).
    void work(bool untilWalked) {
        const NameMatcher matches(m_filter ? &*m_filter : nullptr);
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (untilWalked)
                m_changed.wait(lock, [&] { return !m_waiting.empty() || m_walked; });
            if (m_waiting.empty())
                return;
            auto [index, entries] = std::move(m_waiting.front());
            m_waiting.pop_front();
            lock.unlock();
            std::vector<SortedRow> rows;
            rows.reserve(entries.size());
            for (const Entry& entry : entries) {
                QString name = pathFromBytes(entry.name);
                if (entry.folder || matches(name))
                    rows.push_back({entry.folder, readingKey(name), std::move(name)});
            }
            lock.lock();
            m_decoded[index] = std::move(rows);
            ++m_done;
            m_changed.notify_all();
        }
    }

    // From the walking thread once the walk is over: every entry's row, the last chunks decoded here.
    std::vector<SortedRow> rows() {
        handOver();
        {
            const std::lock_guard lock(m_mutex);
            m_walked = true;
        }
        m_changed.notify_all();
        work(false);
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_done == m_decoded.size(); });
        std::size_t count = 0;
        for (const auto& chunk : m_decoded)
            count += chunk.size();
        std::vector<SortedRow> out;
        out.reserve(count);
        for (auto& chunk : m_decoded)
            std::move(chunk.begin(), chunk.end(), std::back_inserter(out));
        return out;
    }

private:
    static constexpr std::size_t chunkSize = 1024;

    void handOver() {
        if (m_filling.empty())
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_waiting.emplace_back(m_decoded.size(), std::move(m_filling));
            m_decoded.emplace_back();
        }
        m_changed.notify_one();
        m_filling = {};
        m_filling.reserve(chunkSize);
    }

    const std::optional<FileFilter> m_filter;
    std::vector<Entry> m_filling; // the walking thread's own
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<std::size_t, std::vector<Entry>>> m_waiting;
    std::vector<std::vector<SortedRow>> m_decoded;
    std::size_t m_done = 0;
    bool m_walked = false;
};

} // namespace

Result<Listing> readListing(const QString& folder, HiddenEntries hidden, std::optional<FileFilter> filter) {
    Listing listing{pathFromBytes(lexicallyNormal(pathToBytes(folder))), {}, {}};
    auto decoded = std::make_shared<DecodedRows>(std::move(filter));
    chooserWorkers().start([decoded] { decoded->work(true); });
    const Result<void> walked =
        walkStoredEntries(listing.folder, hidden, [&](const char* name, bool isFolder) { decoded->add(name, isFolder); });
    std::vector<SortedRow> rows = decoded->rows(); // also lets the worker go
    if (!walked.ok())
        return walked.error();
    // The first rows in their places, the others after them in any order to be sorted later.
    const std::size_t first = std::min(firstSortedRows, rows.size());
    if (first < rows.size())
        std::nth_element(rows.begin(), rows.begin() + std::ptrdiff_t(first), rows.end(), listedBefore);
    std::sort(rows.begin(), rows.begin() + std::ptrdiff_t(first), listedBefore);
    listing.rows.reserve(rows.size());
    for (SortedRow& row : rows)
        listing.rows.push_back({{row.name, row.folder}, int(listing.rows.size())});
    if (first < rows.size()) {
        rows.erase(rows.begin(), rows.begin() + std::ptrdiff_t(first));
        listing.later = {first, onChooserWorker([rows = std::move(rows)]() mutable { return sortedOrder(std::move(rows)); })};
    }
    return listing;
}

} // namespace platform::sysdlg
