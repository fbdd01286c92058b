/*
 * Gives screen readers their view of forms, name lists and drive lists through Qt's accessibility
 * factory, and adds helpers for focus, menus and F10. The factory looks first for a role stored on
 * the widget, then at the widget's class, and leaves other widgets to Qt. Marks set by the public
 * functions travel as dynamic properties, which the factory and the form interface read back. List
 * entries are known by row throughout: the focus event carries a row, and the list's interface
 * makes the matching entry when it is asked for.
 */
#include "platform/forms/accessibility.h"

#include "platform/forms/drive_list.h"
#include "platform/forms/name_list_view.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include <unordered_map>

namespace platform {

namespace {

// These names join the setters at the end of the file to the code that reads the marks; both sides
// must use the same constant.
constexpr const char* roleProperty = "platformAccessibleRole";
constexpr const char* hiddenProperty = "platformAccessibleHidden";

using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// The second member is a set of flags, so an entry that combines Label with another relation is
// dropped as well.
Relations withoutLabels(Relations relations) {
    relations.erase(std::remove_if(relations.begin(), relations.end(),
                                   [](const auto& relation) { return relation.second & QAccessible::Label; }),
                    relations.end());
    return relations;
}

// A form: its controls, less the hidden ones, then its open popup menus.
class FormAccessible final : public QAccessibleWidget {
public:
    FormAccessible(QWidget* form, QAccessible::Role role) : QAccessibleWidget(form, role) {}

    // The count, child() and indexOfChild() all derive from shownChildren(), which keeps their
    // indices in agreement while the form does not change.
    int childCount() const override { return static_cast<int>(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = shownChildren();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index])
                                                  : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        // A child without a QObject, such as a list entry, casts to null. The list holds no nulls,
        // so the result is -1.
        return static_cast<int>(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    // Built anew on each call, so a menu that opens or a control that gets marked shows up at the
    // next query. A control that is merely invisible is still listed; a menu counts only while it
    // is open.
    QList<QWidget*> shownChildren() const {
        QList<QWidget*> controls;
        QList<QWidget*> menus;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (!child || child->property(hiddenProperty).toBool())
                continue;
            // This test comes before isWindow() because a popup menu is a window too and would be
            // dropped by it.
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
    // `row` must not be negative: isValid() checks only the upper end, and
    // NameListAccessible::child() refuses negative indices before it gets here.
    NameListItemAccessible(NameListView* view, int row) : m_view(view), m_row(row) {}

    // The guarded pointer turns null when the view is destroyed. With five entries row 5 is
    // invalid; if the list grows again, the same object becomes valid and names whatever entry is
    // now there.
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
        // visualRect() is relative to the viewport, while a reader expects screen coordinates.
        return QRect(m_view->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.selectable = true;
        state.focusable = true;
        state.disabled = !m_view->isEnabled();
        // Selection follows the highlighted row and focus follows the current index, so the two
        // can point at different entries.
        state.selected = m_view->highlightedRow() == m_row;
        state.focused = m_view->hasFocus() && m_view->currentIndex().row() == m_row;
        const QRect shown = m_view->visualRect(m_view->model()->index(m_row, 0));
        // An entry scrolled out of the viewport counts as invisible even though its list is on the
        // screen.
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
    // Entries are registered with Qt under an id, and deleting by id both unregisters and frees
    // them. They have no QObject whose destruction would do it.
    ~NameListAccessible() override {
        for (const auto& [row, id] : m_items)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return list()->count(); }
    QAccessibleInterface* child(int index) const override {
        // Checked against the current count before the cache is consulted, so an entry kept from a
        // longer list is not handed out once its row is gone.
        if (index < 0 || index >= list()->count())
            return nullptr;
        if (auto found = m_items.find(index); found != m_items.end())
            return QAccessible::accessibleInterface(found->second);
        // Registering passes the entry to Qt's cache; later calls for this row find the same
        // object through its id.
        auto* item = new NameListItemAccessible(list(), index);
        m_items.emplace(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* item = dynamic_cast<const NameListItemAccessible*>(child);
        // An entry of another list is refused, although its row may exist here too. A null child
        // fails the cast and also gives -1.
        return item && item->view() == list() ? item->row() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The point arrives in screen coordinates; empty space below the last entry gives an
        // invalid index and so no child.
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = list()->currentIndex();
        return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    // The unchecked cast relies on the constructor, which accepts nothing but a NameListView.
    NameListView* list() const { return static_cast<NameListView*>(widget()); }

    // Mutable because child() is const in Qt's interface yet has to remember the entries it makes.
    mutable std::unordered_map<int, QAccessible::Id> m_items;
};

// A drive list. Qt's own combo box interface reads its current text as its name on this platform; a
// person needs to hear which list it is ("From: drive"), with the chosen drive as its value. Without a
// selection interface (Qt 6.4 has none) a reader takes a combo box's value from its text, so the chosen
// drive is also the list's text, read-only.
class DriveListAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DriveListAccessible(DriveList* drives) : QAccessibleWidget(drives, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast has to name the text interface: it is the second base class, so its address can
        // differ from `this`, and a void pointer cannot be adjusted later.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    Relations relations(QAccessible::Relation match) const override {
        return withoutLabels(QAccessibleWidget::relations(match));
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        // Read from the popup itself, so expanded and collapsed are opposites at each query.
        state.expanded = drives()->view()->isVisible();
        state.collapsed = !state.expanded;
        state.hasPopup = true;
        return state;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return drives()->currentText();
        // With the accessible name "From: drive" the name comes from the base class and only the
        // value is the drive. Without one, the drive serves as both, so the list is not nameless.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return drives()->currentText();
        return QAccessibleWidget::text(t);
    }
    // The popup's view is the single child, whether or not it is open.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(drives()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == drives()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        // Both actions open the popup, and they come ahead of those the base class offers.
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            drives()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

    // The text interface over the chosen drive's mount point.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // A negative end means the end of the text. For "/home", (1, -1) gives "home", while (3, 1)
    // has its end raised to 3 and gives an empty text.
    QString text(int startOffset, int endOffset) const override {
        const QString shown = drives()->currentText();
        startOffset = std::clamp(startOffset, 0, static_cast<int>(shown.size()));
        endOffset = endOffset < 0 ? static_cast<int>(shown.size())
                                  : std::clamp(endOffset, startOffset, static_cast<int>(shown.size()));
        return shown.mid(startOffset, endOffset - startOffset);
    }
    // The whole text is treated as one unit whatever boundary is asked for, so the two functions
    // below have nothing before or after it to report and set both offsets to -1.
    QString textAtOffset(int, QAccessible::TextBoundaryType, int* startOffset,
                         int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return drives()->currentText();
    }
    QString textBeforeOffset(int, QAccessible::TextBoundaryType, int* startOffset,
                             int* endOffset) const override {
        *startOffset = *endOffset = -1;
        return QString();
    }
    QString textAfterOffset(int, QAccessible::TextBoundaryType, int* startOffset,
                            int* endOffset) const override {
        *startOffset = *endOffset = -1;
        return QString();
    }
    int characterCount() const override { return static_cast<int>(drives()->currentText().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // One run without attributes spans the whole text.
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    DriveList* drives() const { return static_cast<DriveList*>(widget()); }
};

// The role is tested first, so a list given a role would be presented as a form. Returning null
// lets Qt go on to its own interfaces.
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
    return nullptr;
}

} // namespace

void installFormAccessibility() {
    // A static's initializer runs once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(formInterface);
        return true;
    }();
    (void)installed;
}

// Call this before anything asks for the form's interface: Qt keeps the first one it makes for a
// widget, and a role set later would not replace it.
void setAccessibleRole(QWidget* form, QAccessible::Role role) {
    installFormAccessibility();
    form->setProperty(roleProperty, static_cast<int>(role));
}

// Takes effect only for a direct child of a form that was given a role, since the form interface
// is what reads the mark.
void hideFromAccessibility(QWidget* control) {
    control->setProperty(hiddenProperty, true);
}

void announceCurrentEntry(QAbstractItemView* list) {
    // The toolkit tells of the list's own focus after its focus-in handler has run: this comes after it.
    QTimer::singleShot(0, list, [list = QPointer<QAbstractItemView>(list)] {
        // Checked when the timer fires, because by then the focus may have moved on or the list
        // may have been emptied.
        if (!list || !list->hasFocus() || !list->currentIndex().isValid())
            return;
        QAccessibleEvent event(list.data(), QAccessible::Focus);
        // For a name list the row is also the child index, so Qt can resolve the event to an entry
        // through child().
        event.setChild(list->currentIndex().row());
        QAccessible::updateAccessibility(&event);
    });
}

// Makes the first usable item active, so that a reader has something to speak as the menu opens.
// Without an active reader the menu is left alone, and so is one with no usable item.
void prepareMenuForReader(QMenu& menu) {
    if (!QAccessible::isActive())
        return;
    const QList<QAction*> actions = menu.actions();
    const auto first = std::find_if(actions.begin(), actions.end(), [](const QAction* action) {
        return action->isVisible() && action->isEnabled() && !action->isSeparator();
    });
    if (first == actions.end())
        return;
    // Once the menu is up: an action made active before it shows is dropped when it opens.
    QTimer::singleShot(0, &menu, [menu = QPointer<QMenu>(&menu), action = QPointer<QAction>(*first)] {
        // An item that is already active is kept, so a user who was quicker than the timer does
        // not lose the place.
        if (menu && action && menu->isVisible() && !menu->activeAction())
            menu->setActiveAction(action);
    });
}

// Call once per window: with two F10 shortcuts in one window Qt reports the key as ambiguous and
// `activated` is not emitted. The window owns the shortcut.
void openMenuBarWithF10(QWidget* window, QMenuBar* bar) {
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    f10->setContext(Qt::WindowShortcut);
    QObject::connect(f10, &QShortcut::activated, bar, [bar = QPointer<QMenuBar>(bar)] {
        if (!bar)
            return;
        // The first visible, enabled menu is looked up at each key press, so menus enabled or
        // hidden later are respected. If there is none, the key does nothing.
        for (QAction* action : bar->actions()) {
            if (action->isVisible() && action->isEnabled()) {
                bar->setActiveAction(action);
                return;
            }
        }
    });
}

} // namespace platform
