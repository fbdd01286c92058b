#pragma once
// The list view under the folder and file lists: a flat list of names held in a vector and shown by a
// uniform-item QListView, so that a folder of 100,000 files lists and paints in about the time the
// directory walk takes. Only the rows on screen are ever laid out or painted.
//
// The control keeps the size its form gives it; only whole rows are shown in it, at any font and scale.
//
// Events, as the forms run time raises them: Click when the user highlights an entry, with the mouse
// or with the keyboard; Open when the user opens one (double click, Enter or Return).

#include <QAbstractListModel>
#include <QIcon>
#include <QListView>

#include <vector>

namespace platform {

struct ListEntry {
    QString name;
    int indent = 0; // levels, for the folder list's tree of ancestors
    enum class Icon { None, OpenFolder, Folder } icon = Icon::None;
};

class NameListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit NameListModel(QObject* parent = nullptr);

    void reset(std::vector<ListEntry> entries);
    const ListEntry& entry(int row) const { return m_entries[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ListEntry> m_entries;
    const QIcon m_openFolder;
    const QIcon m_folder;
};

class NameListView : public QListView {
    Q_OBJECT
public:
    explicit NameListView(QWidget* parent = nullptr);

    int count() const { return m_model.rowCount(); }
    // Text of an entry as listed.
    QString entryName(int row) const { return m_model.entry(row).name; }
    // The highlighted row, -1 when none is.
    int highlightedRow() const;
    // Highlights `row` (-1 clears the highlight) without raising Click.
    void highlightRow(int row);

signals:
    void Click();
    void Open(int row);

protected:
    void setEntries(std::vector<ListEntry> entries);
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void updateGeometries() override;
    bool viewportEvent(QEvent* event) override;

private:
    // Like the classic list box's integral height: the rows shown are whole rows, the spare pixels at
    // the bottom stay empty inside the frame, so no half-cut entry looks like the last one.
    void keepRowsWhole();

    NameListModel m_model;
};

} // namespace platform
