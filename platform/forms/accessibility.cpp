#include "platform/forms/accessibility.h"

#include "platform/forms/drive_list.h"
#include "platform/forms/name_list_view.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

#include <unordered_map>

namespace platform {

namespace {

constexpr const char* roleProperty = "platformAccessibleRole";
constexpr const char* hiddenProperty = "platformAccessibleHidden";
constexpr const char* labelProperty = "platformAccessibleLabel";
constexpr const char* byNameProperty = "platformAccessibleByName";

QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
withLabel(QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations, const QWidget* control,
          QAccessible::Relation match) {
    if (!(match & QAccessible::Label))
        return relations;
    auto* label = qvariant_cast<QLabel*>(control->property(labelProperty));
    if (!label || label->buddy() == control)
        return relations;
    if (QAccessibleInterface* labelInterface = QAccessible::queryAccessibleInterface(label))
        relations.append({labelInterface, QAccessible::Label});
    return relations;
}

// A form: its controls, less the hidden ones, then its open popup menus.
class FormAccessible final : public QAccessibleWidget {
public:
    FormAccessible(QWidget* form, QAccessible::Role role) : QAccessibleWidget(form, role) {}

    int childCount() const override { return static_cast<int>(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = shownChildren();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index])
                                                  : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        return static_cast<int>(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> shownChildren() const {
        QList<QWidget*> controls;
        QList<QWidget*> menus;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (!child || child->property(hiddenProperty).toBool())
                continue;
            if (qobject_cast<QMenu*>(child)) {
                if (child->isVisible())
                    menus.append(child);
            } else if (!child->isWindow()) {
                controls.append(child);
            }
        }
        return controls + menus;
    }
};

class NameListAccessible;

// One entry of a folder or file list. It holds no copy of the entry, so it always reads the list as it is.
class NameListItemAccessible final : public QAccessibleInterface {
public:
    NameListItemAccessible(NameListView* view, int row) : m_view(view), m_row(row) {}

    bool isValid() const override { return m_view && m_row < m_view->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_view.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override {
        return isValid() && t == QAccessible::Name ? m_view->entryName(m_row) : QString();
    }

    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect shown = m_view->visualRect(m_view->model()->index(m_row, 0));
        return QRect(m_view->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.selectable = true;
        state.focusable = true;
        state.disabled = !m_view->isEnabled();
        state.selected = m_view->highlightedRow() == m_row;
        state.focused = m_view->hasFocus() && m_view->currentIndex().row() == m_row;
        const QRect shown = m_view->visualRect(m_view->model()->index(m_row, 0));
        state.invisible = !m_view->isVisible() || !m_view->viewport()->rect().intersects(shown);
        return state;
    }

    int row() const { return m_row; }
    const NameListView* view() const { return m_view.data(); }

private:
    QPointer<NameListView> m_view;
    int m_row;
};

// A folder or file list: a list whose children are its entries. Entries are made as they are asked for
// and live as long as the list's interface; the focus and selection events the view sends name an entry
// by its row, which is its index here.
class NameListAccessible final : public QAccessibleWidget {
public:
    explicit NameListAccessible(NameListView* view) : QAccessibleWidget(view, QAccessible::List) {}
    ~NameListAccessible() override {
        for (const auto& [row, id] : m_items)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return list()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= list()->count())
            return nullptr;
        if (auto found = m_items.find(index); found != m_items.end())
            return QAccessible::accessibleInterface(found->second);
        auto* item = new NameListItemAccessible(list(), index);
        m_items.emplace(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* item = dynamic_cast<const NameListItemAccessible*>(child);
        return item && item->view() == list() ? item->row() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = list()->currentIndex();
        return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        return withLabel(QAccessibleWidget::relations(match), widget(), match);
    }

private:
    NameListView* list() const { return static_cast<NameListView*>(widget()); }

    mutable std::unordered_map<int, QAccessible::Id> m_items;
};

// A drive list, or another combo box read by name. Qt's own combo box interface reads its current text as
// its name on this platform; a person needs to hear which list it is ("From: drive"), with the chosen
// drive as its value.
class DriveListAccessible final : public QAccessibleWidget {
public:
    explicit DriveListAccessible(QComboBox* drives) : QAccessibleWidget(drives, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return drives()->currentText();
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return drives()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(drives()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == drives()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            drives()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* drives() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* formInterface(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (const QVariant role = widget->property(roleProperty); role.isValid())
        return new FormAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
    if (auto* list = qobject_cast<NameListView*>(widget))
        return new NameListAccessible(list);
    if (auto* drives = qobject_cast<DriveList*>(widget))
        return new DriveListAccessible(drives);
    if (auto* box = qobject_cast<QComboBox*>(widget); box && box->property(byNameProperty).toBool())
        return new DriveListAccessible(box);
    return nullptr;
}

} // namespace

void installFormAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(formInterface);
        return true;
    }();
    (void)installed;
}

void setAccessibleRole(QWidget* form, QAccessible::Role role) {
    installFormAccessibility();
    form->setProperty(roleProperty, static_cast<int>(role));
}

void hideFromAccessibility(QWidget* control) {
    control->setProperty(hiddenProperty, true);
}

void readByName(QComboBox* box) {
    installFormAccessibility();
    box->setProperty(byNameProperty, true);
}

void setLabelledBy(QWidget* control, QLabel* label) {
    installFormAccessibility();
    control->setProperty(labelProperty, QVariant::fromValue(label));
}

} // namespace platform
