/*
 * Keeps a flat list of names in a vector model and shows it in a single-selection view that
 * reports the user's input as Click and Open. New entries replace the whole vector inside a model
 * reset; the view then asks the model for text, icon and indent row by row, and a delegate applies
 * the indent while painting. Click is raised from the mouse and key handling alone, so
 * highlighting a row from code stays silent.
 */
#include "platform/forms/name_list_view.h"

#include "platform/forms/accessibility.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

namespace platform {

namespace {

constexpr int indentPixels = 12;

// Shifts each entry right by its indent, drawing the folder list's tree of ancestors.
class IndentDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted = option;
        // Only the left edge moves, so the entry gets narrower instead of running past the right
        // side: indent 3 starts it 36 pixels in.
        shifted.rect.setLeft(option.rect.left() + index.data(Qt::UserRole).toInt() * indentPixels);
        QStyledItemDelegate::paint(painter, shifted, index);
    }
};

} // namespace

NameListModel::NameListModel(QObject* parent)
    : QAbstractListModel(parent), m_openFolder(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon)),
      m_folder(QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon)) {}

void NameListModel::reset(std::vector<ListEntry> entries) {
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int NameListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant NameListModel::data(const QModelIndex& index, int role) const {
    // entry() indexes the vector unchecked, so a row past the end has to be stopped here.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ListEntry& e = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return e.name;
    case Qt::UserRole:
        return e.indent;
    case Qt::DecorationRole:
        if (e.icon == ListEntry::Icon::None)
            return {};
        return e.icon == ListEntry::Icon::Folder ? m_folder : m_openFolder;
    default:
        return {};
    }
}

NameListView::NameListView(QWidget* parent) : QListView(parent), m_model(this) {
    installFormAccessibility();
    setModel(&m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new IndentDelegate(this));
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex&) { emit Click(); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit Open(index.row()); });
}

int NameListView::highlightedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void NameListView::highlightRow(int row) {
    // An out-of-range row counts as -1: clear() drops the current index along with the selection.
    if (row < 0 || row >= count()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_model.index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void NameListView::setEntries(std::vector<ListEntry> entries) {
    m_model.reset(std::move(entries));
}

void NameListView::updateGeometries() {
    QListView::updateGeometries();
    keepRowsWhole();
}

void NameListView::keepRowsWhole() {
    const int rowHeight = count() > 0 ? sizeHintForRow(0) : 0;
    if (rowHeight <= 0)
        return;
    // Measured inside the frame, not on the viewport, so the margin set below does not feed back
    // into the result. With 205 pixels and rows of 20, ten rows fit and 5 pixels are spare.
    int height = contentsRect().height();
    if (horizontalScrollBar()->isVisible())
        height -= horizontalScrollBar()->height();
    const int spare = height % rowHeight;
    // Changing the margins resizes the viewport, which leads back into updateGeometries(); the
    // comparison ends that round once the margin fits.
    if (viewportMargins().bottom() != spare)
        setViewportMargins(0, 0, 0, spare);
}

bool NameListView::viewportEvent(QEvent* event) {
    // The view repaints all of its rows whenever its window is activated or deactivated, for a style
    // whose selection looks different in an inactive window; with a palette alike in both states that
    // is a repaint of every list of the window for nothing each time a dialog opens over it or closes.
    if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) &&
        palette().isEqual(QPalette::Active, QPalette::Inactive))
        return false;
    return QListView::viewportEvent(event);
}

void NameListView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    announceCurrentEntry(this);
}

void NameListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const int row = highlightedRow();
        if (row >= 0)
            emit Open(row);
        // Accepted even with no row highlighted, so that the key does not travel on to the parent
        // widget.
        event->accept();
        return;
    }
    const int before = highlightedRow();
    QListView::keyPressEvent(event);
    // Keys that leave the highlight where it was, such as Down on the last row, raise no Click.
    if (highlightedRow() != before)
        emit Click();
}

} // namespace platform
