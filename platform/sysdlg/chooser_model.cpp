/*
 * Turns a folder's rows into the texts, icons and order that the toolkit's views ask for, and puts
 * off the costly parts. The reset call may bring rows of which only the first are in order, with a
 * future for the order of the rest; entry and data reach a row through placed, which waits for
 * that future when a later row is wanted, and sort waits for it too. Sizes and times are cached in
 * the rows as details reads them. These const paths change mutable members without a lock, so one
 * thread at a time may use a model.
 */
#include "platform/sysdlg/chooser_model.h"

#include "platform/bridge/path_text.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include <algorithm>
#include <sys/stat.h>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(FileChooser) }; // the translator's context of this file's texts
} // namespace

namespace platform::sysdlg {

// For display only: the marks cannot be turned back into bytes, so paths are built from the stored
// name, as in details.
QString shownName(const QString& name) {
    QString out = name;
    for (QChar& c : out) {
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF)
            c = QChar(0xFFFD);
    }
    return out;
}

QString fileTypeName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // No dot, only a leading one (".profile") or a trailing one ("name.") means no extension;
    // "a.tar.gz" gives "GZ File".
    if (dot <= 0 || dot == name.size() - 1)
        return Texts::tr("File");
    return Texts::tr("%1 File").arg(shownName(name.mid(dot + 1)).toUpper());
}

QString sizeText(qint64 bytes) {
    if (bytes < 0)
        return {};
    if (bytes == 1)
        return Texts::tr("1 byte");
    if (bytes < 1024)
        return Texts::tr("%1 bytes", nullptr, int(bytes)).arg(bytes);
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes);
    int unit = -1;
    // At least 1024 comes in, so the loop runs once or more and unit ends between 0 and 4, inside
    // the table. 1536 becomes 1.5 and "1.5 KB"; 12582912 is divided twice and becomes "12 MB".
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', value < 10 ? 1 : 0), QLatin1String(units[unit]));
}

namespace {

struct Icons {
    QIcon folder;
    QIcon file;
};

const Icons& icons() {
    // Filled on the first call, which needs the QApplication and its style to exist already.
    static const Icons loaded = [] {
        Icons out{QApplication::style()->standardIcon(QStyle::SP_DirIcon),
                  QApplication::style()->standardIcon(QStyle::SP_FileIcon)};
        // The pixmaps are read when first drawn; drawn once here at the list's size.
        const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
        out.folder.pixmap(size);
        out.file.pixmap(size);
        return out;
    }();
    return loaded;
}

} // namespace

void ChooserModel::loadIcons() {
    icons();
}

void ChooserModel::reset(const QString& folder, std::vector<Row> rows, LaterOrder later) {
    beginResetModel();
    m_folderBytes = pathToBytes(folder);
    // Dropping the old future does not block, because it comes from a packaged_task and not from
    // std::async.
    m_later = std::move(later); // the last folder's sorting, if still under way, is no longer waited for
    m_rows.swap(rows);
    endResetModel();
    // A list the user sorted by another column stays sorted by it in the next folder.
    if (m_sortColumn != NameColumn || m_sortOrder != Qt::AscendingOrder)
        sort(m_sortColumn, m_sortOrder);
}

// Without a valid future the rows count as all placed.
void ChooserModel::reset(const QString& folder, std::vector<Row> rows) {
    reset(folder, std::move(rows), LaterOrder{});
}

void ChooserModel::placeLaterRows(Wait wait) const {
    if (!m_later.order.valid())
        return;
    if (wait == Wait::No && m_later.order.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    // Taking the result leaves the future invalid, so this runs once for each folder and allPlaced
    // turns true.
    const std::vector<std::uint32_t> order = m_later.order.get();
    const std::size_t first = m_later.ordered;
    std::vector<Row> later;
    later.reserve(order.size());
    // Moved out first, since writing straight into m_rows would overwrite rows still to be moved.
    // With 256 ordered rows and the order 2, 0, 1, place 256 gets row 258, place 257 row 256 and
    // place 258 row 257.
    for (const std::uint32_t from : order)
        later.push_back(std::move(m_rows[first + from]));
    for (std::size_t i = 0; i < later.size(); ++i) {
        m_rows[first + i] = std::move(later[i]);
        // The rank given before the sorting was provisional; sort relies on the final one.
        m_rows[first + i].nameRank = int(first + i);
    }
}

const ChooserModel::Row& ChooserModel::placed(int row) const {
    // The first rows never wait. The row number is not checked here, so callers must pass one in
    // range.
    if (std::size_t(row) >= m_later.ordered)
        placeLaterRows(Wait::Yes);
    return m_rows[std::size_t(row)];
}

int ChooserModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ChooserModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

const ChooserModel::Details& ChooserModel::details(const Row& row) const {
    if (!row.detailsRead) {
        Details read;
        const std::string path = m_folderBytes + (m_folderBytes.ends_with('/') ? "" : "/") + pathToBytes(row.entry.name);
        struct stat st;
        // A dangling link fails stat, and lstat then gives the link's own size and time.
        if (::stat(path.c_str(), &st) == 0 || ::lstat(path.c_str(), &st) == 0) {
            read.size = S_ISDIR(st.st_mode) ? -1 : qint64(st.st_size);
            read.modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
        }
        row.details = read;
        // Set after a failure too, so an unreadable file is not tried again until the next reset.
        row.detailsRead = true;
    }
    return row.details;
}

QVariant ChooserModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = placed(index.row());
    const Entry& e = row.entry;
    if (role == Qt::DecorationRole && index.column() == NameColumn)
        return e.folder ? icons().folder : icons().file;
    if (role == Qt::TextAlignmentRole && index.column() == SizeColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return shownName(e.name);
    case SizeColumn:
        return e.folder ? QString() : sizeText(details(row).size);
    case TypeColumn:
        return e.folder ? Texts::tr("Folder") : fileTypeName(e.name);
    case ModifiedColumn: {
        const QDateTime& when = details(row).modified;
        return when.isValid() ? QLocale().toString(when, QLocale::ShortFormat) : QString();
    }
    default:
        return {};
    }
}

QVariant ChooserModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return Texts::tr("Name");
    case SizeColumn:
        return Texts::tr("Size");
    case TypeColumn:
        return Texts::tr("Type");
    case ModifiedColumn:
        return Texts::tr("Modified");
    default:
        return {};
    }
}

void ChooserModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount)
        return;
    const bool changed = column != m_sortColumn || order != m_sortOrder;
    m_sortColumn = column;
    m_sortOrder = order;
    // Must come before the keys are made, which use nameRank, and before the early return, which
    // takes the rows to be in name order.
    placeLaterRows(Wait::Yes); // the other orders keep names in order among equals
    if (!changed && column == NameColumn && order == Qt::AscendingOrder)
        return; // the reader's own order
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Equals stay in name order under another column; folders stay first.
    std::vector<std::size_t> order_(m_rows.size());
    for (std::size_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    // Compared number first, then text, then rank: in ascending order two files of 10 bytes stay
    // in name order. Sorting by size or time reads the file system here for rows not yet cached.
    auto key = [&](std::size_t i) -> std::tuple<qint64, QString, int> {
        const Row& r = m_rows[i];
        switch (column) {
        case SizeColumn:
            return {r.entry.folder ? -1 : details(r).size, {}, r.nameRank};
        case TypeColumn:
            return {0, r.entry.folder ? QString() : fileTypeName(r.entry.name), r.nameRank};
        case ModifiedColumn:
            return {details(r).modified.toSecsSinceEpoch(), {}, r.nameRank};
        default:
            return {0, {}, r.nameRank};
        }
    };
    // Made once for each row, so that comparisons neither read files nor build texts.
    std::vector<std::tuple<qint64, QString, int>> keys(m_rows.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = key(i);
    const bool descending = order == Qt::DescendingOrder;
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        const bool fa = m_rows[a].entry.folder, fb = m_rows[b].entry.folder;
        // Decided before the direction is looked at, so folders lead in descending order too.
        if (fa != fb)
            return fa;
        return descending ? keys[b] < keys[a] : keys[a] < keys[b];
    });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newRow(m_rows.size());
    for (std::size_t i = 0; i < order_.size(); ++i) {
        // The inverse of order_: for 2, 0, 1 the old row 2 moves to 0, row 0 to 1 and row 1 to 2.
        newRow[order_[i]] = int(i);
        sorted.push_back(std::move(m_rows[order_[i]]));
    }
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after.push_back(this->index(newRow[std::size_t(index.row())], index.column()));
    // The rows must be in place before layoutChanged, when views read them again; until here
    // m_rows holds moved-from rows and only its size is used.
    m_rows = std::move(sorted);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace platform::sysdlg
