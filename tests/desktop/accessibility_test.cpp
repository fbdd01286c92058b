// Walks the accessibility tree of every window as a screen reader does, from each window's interface
// down through child(), and checks what a person hears: roles, names, labels, descriptions and states.

#include "window_walk.h"

#include "platform/forms/drive_list.h"
#include "platform/forms/file_list.h"
#include "support/temp_dir.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TempDir;

namespace {

QString nameOf(QAccessibleInterface* node) {
    return node ? node->text(QAccessible::Name) : QStringLiteral("<none>");
}

// Every interface under `root`, depth first, as a reader walks it.
std::vector<QAccessibleInterface*> walk(QAccessibleInterface* root) {
    // An explicit stack replaces recursion. Children are pushed from last to first, so that the
    // first is popped next and the order is the reading order. A null child is skipped, but root
    // itself must not be null.
    std::vector<QAccessibleInterface*> found;
    std::vector<QAccessibleInterface*> pending{root};
    while (!pending.empty()) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        found.push_back(node);
        for (int i = node->childCount() - 1; i >= 0; --i) {
            if (QAccessibleInterface* child = node->child(i))
                pending.push_back(child);
        }
    }
    return found;
}

// Takes the first match in reading order, root included, so of two nodes with one name the earlier
// wins. Null means that no node matched.
QAccessibleInterface* byName(QAccessibleInterface* root, const QString& name) {
    for (QAccessibleInterface* node : walk(root)) {
        if (nameOf(node) == name)
            return node;
    }
    return nullptr;
}

// Each relation is a pair of interface and kind, and only the first label is looked at. The object
// comes back so that a test can compare it by address with the label it expects; null means no
// label.
QObject* labelOf(QAccessibleInterface* node) {
    const auto relations = node->relations(QAccessible::Label);
    return relations.isEmpty() ? nullptr : relations.first().first->object();
}

// Qt caches the interface and owns it, so callers keep a bare pointer and never delete it.
QAccessibleInterface* interfaceOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

class AccessibilityTest : public ::testing::Test {
protected:
    void TearDown() override { testing_support::closeAllWindows(); }

    // The form is shown while the fixture is built, before the test body runs. It is held by
    // reference and not owned here; TearDown closes it along with whatever else the test opened.
    vostrel::Form1& form1 = FormInstance<vostrel::Form1>::show();
};

} // namespace

TEST_F(AccessibilityTest, MainWindowReadsAsAWindowOfControlsEachWithItsOwnName) {
    QAccessibleInterface* window = interfaceOf(&form1);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(nameOf(window), QStringLiteral("Form1"));

    // A reader speaks a control's label in place of its name: the three controls of a pane would all be
    // "From:". Each is known by its own name, and the visible label stays as it is.
    EXPECT_EQ(form1.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("From:"));
    const struct {
        const char* name;
        QAccessible::Role role;
    } controls[] = {
        {"From: drive", QAccessible::ComboBox}, {"From: folders", QAccessible::List},
        {"From: files", QAccessible::List},     {"To: drive", QAccessible::ComboBox},
        {"To: folders", QAccessible::List},     {"To: files", QAccessible::List},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* control = byName(window, QString::fromUtf8(c.name));
        // The lines below read through this pointer, so a missing control has to end the test
        // here.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->role(), c.role);
        EXPECT_EQ(labelOf(control), nullptr);
        // The entries and parts inside a control need names too; a control without children
        // passes.
        for (int i = 0; i < control->childCount(); ++i)
            EXPECT_FALSE(nameOf(control->child(i)).isEmpty()) << "child " << i;
    }

    // Descriptions are there before the pointer ever moves over a control.
    const struct {
        const char* name;
        const char* description;
    } described[] = {
        {"Copy", "Copy A File Or Folder"},
        {"Delete", "Delete A File Or Folder"},
        {"Move File/Folder", "Move A File Or Folder"},
        {"Create", "Create Text Files And Save Them"},
        {"Open File", "Open A text File"},
        {"From: folders", "Select A Dir Path"},
        {"To: folders", "Select A Dir Path"},
    };
    for (const auto& d : described) {
        QAccessibleInterface* control = byName(window, QString::fromUtf8(d.name));
        ASSERT_NE(control, nullptr) << d.name;
        EXPECT_EQ(control->text(QAccessible::Description), QString::fromUtf8(d.description)) << d.name;
    }

    // Nothing the reader stops at is unnamed, and the control's blank surface is not there at all.
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        EXPECT_FALSE(nameOf(child).isEmpty()) << "child " << i << " role " << child->role();
        EXPECT_NE(nameOf(child), QStringLiteral("cm"));
    }
    // The loop above sees only direct children, while this search covers the whole tree, so the
    // surface cannot turn up deeper down.
    EXPECT_EQ(byName(window, QStringLiteral("cm")), nullptr);
}

TEST_F(AccessibilityTest, TheDriveListTellsItsDriveWhileClosed) {
    auto* drive1 = form1.findChild<DriveList*>(QStringLiteral("Drive1"));
    // These two conditions give the later checks their meaning: an empty text would match an empty
    // answer, and an open list would not show what a closed one tells.
    ASSERT_FALSE(drive1->currentText().isEmpty());
    ASSERT_FALSE(drive1->view()->isVisible());
    QAccessibleInterface* drives = interfaceOf(drive1);
    EXPECT_EQ(nameOf(drives), QStringLiteral("From: drive"));
    EXPECT_EQ(drives->text(QAccessible::Value), drive1->currentText());
    EXPECT_TRUE(drives->state().collapsed);
    QAccessibleTextInterface* text = drives->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), drive1->currentText().size());
    // An end of -1 means up to the end of the text, and an end beyond it is cut back, so 1 to 1000
    // gives all but the first character.
    EXPECT_EQ(text->text(0, -1), drive1->currentText());
    EXPECT_EQ(text->text(1, 1000), drive1->currentText().mid(1));
    int start = -1, end = -1;
    // The text is a single line, so the line at offset 0 is all of it and ends at the character
    // count.
    EXPECT_EQ(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), drive1->currentText());
    EXPECT_EQ(end, text->characterCount());
}

TEST_F(AccessibilityTest, EntriesOfADisabledListReadAsDisabled) {
    TempDir dir;
    dir.createFile(QStringLiteral("notes.txt"));
    auto* file1 = form1.findChild<FileList*>(QStringLiteral("File1"));
    ASSERT_TRUE(file1->setPath(dir.path()).ok());
    // The test relies on the form starting with this list disabled, so that is settled before the
    // entry is asked.
    ASSERT_FALSE(file1->isEnabled());

    QAccessibleInterface* list = interfaceOf(file1);
    ASSERT_EQ(list->childCount(), 1);
    QAccessibleInterface* entry = list->child(0);
    EXPECT_EQ(entry->role(), QAccessible::ListItem);
    EXPECT_EQ(nameOf(entry), QStringLiteral("notes.txt"));
    EXPECT_TRUE(entry->state().disabled);
    // The way down and the way up must agree: the list finds the entry at index 0, and the entry
    // names the list as its parent.
    EXPECT_EQ(list->indexOfChild(entry), 0);
    EXPECT_EQ(entry->parent(), list);

    // The same entry interface is asked again after each change, so its state must follow the list
    // and not be fixed when the interface is made.
    file1->setEnabled(true);
    EXPECT_FALSE(entry->state().disabled);
    file1->highlightRow(0);
    EXPECT_TRUE(entry->state().selected);
    // rect() and childAt() both use screen coordinates, so the middle of the entry must lead back
    // to the same interface.
    EXPECT_EQ(list->childAt(entry->rect().center().x(), entry->rect().center().y()), entry);
}

TEST_F(AccessibilityTest, PopupMenusAppearWithTheirItemsWhileOpen) {
    QAccessibleInterface* window = interfaceOf(&form1);
    for (const char* name : {"ds", "mirl", "dfs"}) {
        SCOPED_TRACE(name);
        auto* menu = form1.findChild<QMenu*>(QString::fromLatin1(name));
        ASSERT_NE(menu, nullptr);
        // Counts afresh on each call, so one check serves before, during and after the menu is
        // open. Only direct children of the window are looked at.
        const auto menusNow = [&] {
            std::vector<QAccessibleInterface*> menus;
            for (int i = 0; i < window->childCount(); ++i) {
                if (window->child(i)->role() == QAccessible::PopupMenu)
                    menus.push_back(window->child(i));
            }
            return menus;
        };
        EXPECT_TRUE(menusNow().empty());
        // popup() returns at once, where exec() would block, so the tree can be read while the
        // menu is open.
        menu->popup(form1.mapToGlobal(QPoint(10, 10)));
        const auto open = menusNow();
        ASSERT_EQ(open.size(), 1u);
        ASSERT_EQ(open[0]->childCount(), 2);
        EXPECT_EQ(open[0]->child(0)->role(), QAccessible::MenuItem);
        EXPECT_EQ(nameOf(open[0]->child(0)), QStringLiteral("File"));
        EXPECT_EQ(nameOf(open[0]->child(1)), QStringLiteral("Folder"));
        menu->hide();
        // The menu object still exists after hide(), so being visible is what puts it in the tree.
        // The next round also relies on this one being gone.
        EXPECT_TRUE(menusNow().empty());
    }
}

TEST_F(AccessibilityTest, EditorAndFindWindowReadAsWindowAndDialog) {
    QAccessibleInterface* editor = interfaceOf(&FormInstance<vostrel::Form2>::show());
    EXPECT_EQ(editor->role(), QAccessible::Window);
    QAccessibleInterface* text = byName(editor, QStringLiteral("Text"));
    ASSERT_NE(text, nullptr);
    // Another widget could carry the same accessible name, so the object behind it is checked as
    // well.
    EXPECT_EQ(text->object()->objectName(), QStringLiteral("rtb"));

    auto& form3 = FormInstance<vostrel::Form3>::show();
    QAccessibleInterface* find = interfaceOf(&form3);
    EXPECT_EQ(find->role(), QAccessible::Dialog);
    const QString prompt = QStringLiteral("Enter The Word You Wish To Find:");
    QAccessibleInterface* field = interfaceOf(form3.findChild<QWidget*>(QStringLiteral("Text1")));
    // Here the visible label is meant to be spoken, unlike on the main window: the prompt is the
    // field's name, and the label relation leads to the widget that shows it.
    EXPECT_EQ(nameOf(field), prompt);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(labelOf(field), form3.findChild<QLabel*>(QStringLiteral("Label1")));
}
