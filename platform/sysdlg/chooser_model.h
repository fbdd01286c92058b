#pragma once
// The file chooser's list (toolkit side): a folder's entries with their name, size, type and time of
// change, folders first. Names are read once for the folder; sizes and times are read from the file
// system only for the rows that are shown or when the list is sorted by them, so that a folder of a
// hundred thousand files lists as fast as its names can be read.

#include <QAbstractTableModel>
#include <QDateTime>

#include <cstdint>
#include <future>
#include <string>
#include <vector>

namespace platform::sysdlg {

// A name as shown: each byte that is not UTF-8 as the replacement mark.
QString shownName(const QString& name);

class ChooserModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, SizeColumn, TypeColumn, ModifiedColumn, ColumnCount };

    struct Entry {
        QString name; // lossless: bad bytes as lone surrogates
        bool folder = false;
    };

    struct Details {
        qint64 size = -1; // -1: unreadable
        QDateTime modified;
    };
    // A row as the list holds it; made where the folder is read, so that a large folder's rows are
    // ready when they reach the list.
    struct Row {
        Entry entry;
        int nameRank = 0; // its place in the reader's order
        mutable bool detailsRead = false; // size and time are read when first shown
        mutable Details details = {};
    };

    // Where the rows after the first ones go once they are sorted: for each place after the first
    // `ordered` rows, the row (counted from there) that belongs in it. Sorted while the list is
    // already on the screen.
    struct LaterOrder {
        std::size_t ordered = 0;
        std::future<std::vector<std::uint32_t>> order;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // The rows of `folder`, folders first, each kind in the order given (the reader's, by name, as
    // their nameRank counts); with `later`, only its first rows are in that order yet.
    void reset(const QString& folder, std::vector<Row> rows, LaterOrder later);
    void reset(const QString& folder, std::vector<Row> rows);
    const Entry& entry(int row) const { return placed(row).entry; }
    // Puts the rows sorted later in their places, if they are sorted by now (or, with Wait::Yes, once
    // they are). Nobody has seen them before, so the list does not change for anyone.
    enum class Wait { No, Yes };
    void placeLaterRows(Wait wait) const;
    bool allPlaced() const { return !m_later.order.valid(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Loads the entries' icons, which the first paint would otherwise wait for.
    static void loadIcons();

private:
    const Details& details(const Row& row) const;
    const Row& placed(int row) const;

    std::string m_folderBytes;
    mutable std::vector<Row> m_rows;
    mutable LaterOrder m_later;
    int m_sortColumn = NameColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// The type shown for a file: its extension in capitals and " File" ("TXT File"), or "File".
QString fileTypeName(const QString& name);

// A size as shown: "0 bytes", "1 byte", "1.5 KB", "12 MB" (units of 1,024).
QString sizeText(qint64 bytes);

} // namespace platform::sysdlg
