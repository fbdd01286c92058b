#pragma once
// Form1, the main window: the From pane (Drive1, Dir1, File1) on the left, the To pane (Drive2, Dir2,
// File2) on the right, the five buttons between them and the three hidden popup menus whose items run
// the file operations. The window keeps no state of its own beyond its controls: which of them are
// enabled, and the paths and highlights inside the lists.

#include "app/main_window/file_operation.h"

#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace platform {
class DriveList;
class FileList;
class FolderList;
} // namespace platform

namespace vostrel {

class DialogControlHost;

class Form1 : public QWidget {
    Q_OBJECT
public:
    Form1();
    // Terminate: the form object going away ends the program, as Unload does.
    ~Form1() override;

    // The Load handler.
    void load();

protected:
    // Unload: the window system closed the window; the program ends at once.
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createMenus();
    void connectEvents();
    void describeForAssistiveTechnology();
    std::vector<std::pair<QWidget*, QString>> tooltips() const;

    void Drive1_Change();
    void Drive2_Change();
    void openChosenDrive(platform::DriveList* drives, platform::FolderList* folders);
    void Dir1_Change();
    void Dir1_Click();
    void File1_Click();
    void Dir2_Change();
    void Command_KeyPress(int keyAscii);
    void runFileOperation(FileOperation operation);
    void showExistingFolder(platform::FolderList* folders, platform::FileList* files);
    void tellOpenFailed(const QString& reason);

    QLabel* Label1;
    QLabel* Label2;
    platform::DriveList* Drive1;
    platform::DriveList* Drive2;
    platform::FolderList* Dir1;
    platform::FolderList* Dir2;
    platform::FileList* File1;
    platform::FileList* File2;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command5;
    QMenu* ds;
    QMenu* mirl;
    QMenu* dfs;
    // The dialog control, created through the component registry when the window loads.
    std::unique_ptr<DialogControlHost> cm;
};

} // namespace vostrel
