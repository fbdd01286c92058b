#include "app/main_window/main_window.h"
#include "platform/bridge/error_text.h"

#include "app/editor/editor_window.h"
#include "app/main_window/dialog_control_host.h"
#include "app/main_window/open_files.h"
#include "platform/bridge/path_text.h"
#include "platform/bridge/twips.h"
#include "platform/dialogs/message_box.h"
#include "platform/forms/accessibility.h"
#include "platform/forms/control_events.h"
#include "platform/forms/control_placement.h"
#include "platform/forms/drive_list.h"
#include "platform/forms/file_list.h"
#include "platform/forms/folder_list.h"
#include "platform/forms/form_font.h"
#include "platform/forms/form_instance.h"
#include "platform/forms/long_operation.h"
#include "platform/forms/popup_menu.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

#include <array>

namespace vostrel {

namespace {

using platform::MsgBox;

constexpr int keyEscape = 27;

// Returns the control with its own type, so the result can go straight into a typed member.
// Positions and sizes are in twips.
template <class Control>
Control* place(Control* control, const char* name, const QString& caption, int left, int top, int width,
               int height) {
    return platform::placeControl(control, QString::fromLatin1(name), caption, left, top, width, height);
}

// The buttons share one column between the panes: it runs from 2880 to 4335 twips, while File1
// ends at 2775 and the To pane starts at 4560.
QPushButton* button(QWidget* form, const char* name, const QString& caption, int top) {
    return place(new QPushButton(caption, form), name, caption, 2880, top, 1455, 375);
}

// These menus hang on no menu bar and appear only when a button pops them up. The form is their
// parent and deletes them.
QMenu* hiddenMenu(QWidget* form, const char* name, const QString& caption) {
    auto* menu = new QMenu(caption, form);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction* menuItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

// Counts what the operation will go through, for its progress: a delete only removes entries, so its
// work is told in items; a copy or move in the bytes it carries.
platform::WorkCounter workCounter(FileOperation operation, const OperationPaths& paths) {
    const bool removesOnly =
        operation == FileOperation::DeleteFile || operation == FileOperation::DeleteFolder;
    const std::string source = platform::pathToBytes(paths.source);
    // The lambda holds its own copies of the path and the flag, because it runs after this
    // function has returned. The stop flag is handed on so that a long count can be abandoned.
    return [source, removesOnly](platform::WorkTally& tally, const std::atomic<bool>& stop) {
        platform::countWork(source, removesOnly ? platform::CountBytes::No : platform::CountBytes::Yes, tally,
                            stop);
    };
}

// Takes the pane's state as plain values, so later changes in the lists do not reach an operation
// already prepared.
PaneState paneState(const platform::FolderList* folders, const platform::FileList* files) {
    return {folders->path(), files->path(), files->fileName()};
}

} // namespace

Form1::Form1() {
    platform::setAccessibleRole(this, QAccessible::Window);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setAccessibleName(QStringLiteral("Form1"));
    // Border style 0: no title bar or frame; a tool window stays out of the taskbar.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // The height set here lasts until load(), which reduces it to 6500 twips; the lowest controls
    // end at 3720 + 1650 = 5370 and still fit.
    setFixedSize(platform::twipsToPixels(7500), platform::twipsToPixels(8445));
    platform::useFormFont(this);
    // The order matters: the connections use the controls and menus, and the accessible
    // descriptions use the controls, so the pointers must be set first.
    createControls();
    createMenus();
    connectEvents();
    describeForAssistiveTechnology();
}

// main() turns off quitting with the last window, so the program relies on this call and the one
// in closeEvent() to leave exec(). Both give status 0.
Form1::~Form1() {
    QCoreApplication::exit(0);
}

void Form1::load() {
    setFixedHeight(platform::twipsToPixels(6500));
    // Created here and not in the constructor, so cm is null until the window is loaded. A control
    // that cannot be created still leaves a host object, which keeps the reason.
    cm = std::make_unique<DialogControlHost>(this);
    // The control's surface is blank: there is nothing on it to read or to press.
    platform::hideFromAccessibility(cm->surface());
}

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    QCoreApplication::exit(0);
}

void Form1::createControls() {
    Label1 = place(new QLabel(tr("From:"), this), "Label1", tr("From:"), 240, 120,
                   615, 255);
    Drive1 = place(new platform::DriveList(this), "Drive1", {}, 240, 480, 2415, 315);
    Dir1 = place(new platform::FolderList(this), "Dir1", {}, 240, 960, 2415, 2565);
    File1 = place(new platform::FileList(this), "File1", {}, 240, 3720, 2535, 1650);
    Command1 = button(this, "Command1", tr("&Copy "), 1080);
    Command2 = button(this, "Command2", tr("&Delete "), 1920);
    Command3 = button(this, "Command3", tr("&Move File/Folder"), 2760);
    Command4 = button(this, "Command4", tr("&Create"), 3600);
    Command5 = button(this, "Command5", tr("&Open File"), 4440);
    Label2 =
        place(new QLabel(tr("To:"), this), "Label2", tr("To:"), 4560, 120, 495, 255);
    Drive2 = place(new platform::DriveList(this), "Drive2", {}, 4560, 480, 2415, 315);
    Dir2 = place(new platform::FolderList(this), "Dir2", {}, 4560, 960, 2415, 2565);
    File2 = place(new platform::FileList(this), "File2", {}, 4560, 3720, 2535, 1650);

    // The first state of the selection chain. Choosing in Dir1 enables File1 and Delete, clicking
    // a file enables Drive2 and Dir2, and choosing in Dir2 enables Copy, Move and File2. Create
    // and Open depend on no choice and stay enabled.
    for (QWidget* off :
         std::initializer_list<QWidget*>{File1, Command1, Command2, Command3, Drive2, Dir2, File2})
        off->setEnabled(false);

    // The keyboard order of the tab indexes; the labels take no focus.
    QWidget* const order[] = {Drive1, Dir1, File1,  Command1, Command2, Command3,
                              File2,  Dir2, Drive2, Command4, Command5};
    // Starts at 1 because each step links a control to the one before it; the eleven entries make
    // ten links. The To pane is walked from the file list up to the drive list.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// What an item does is fixed by the enumeration value in its lambda; the object names take no part
// in the choice.
void Form1::createMenus() {
    ds = hiddenMenu(this, "ds", QStringLiteral("brek"));
    connect(menuItem(ds, "file", tr("File")), &QAction::triggered, this,
            [this] { runFileOperation(FileOperation::CopyFile); });
    connect(menuItem(ds, "folder", tr("Folder")), &QAction::triggered, this,
            [this] { runFileOperation(FileOperation::CopyFolder); });
    mirl = hiddenMenu(this, "mirl", QStringLiteral("mirl"));
    connect(menuItem(mirl, "brek", tr("File")), &QAction::triggered, this,
            [this] { runFileOperation(FileOperation::DeleteFile); });
    connect(menuItem(mirl, "fg", tr("Folder")), &QAction::triggered, this,
            [this] { runFileOperation(FileOperation::DeleteFolder); });
    dfs = hiddenMenu(this, "dfs", QStringLiteral("tyu"));
    connect(menuItem(dfs, "sdf", tr("File")), &QAction::triggered, this,
            [this] { runFileOperation(FileOperation::MoveFile); });
    connect(menuItem(dfs, "frt", tr("Folder")), &QAction::triggered, this,
            [this] { runFileOperation(FileOperation::MoveFolder); });
}

void Form1::connectEvents() {
    connect(Drive1, &platform::DriveList::Change, this, &Form1::Drive1_Change);
    connect(Drive2, &platform::DriveList::Change, this, &Form1::Drive2_Change);
    connect(Dir1, &platform::FolderList::Change, this, &Form1::Dir1_Change);
    connect(Dir1, &platform::FolderList::Click, this, &Form1::Dir1_Click);
    connect(File1, &platform::FileList::Click, this, &Form1::File1_Click);
    connect(Dir2, &platform::FolderList::Change, this, &Form1::Dir2_Change);
    // A click in the To pane runs the same handler as a change of folder, so clicking the folder
    // already open is enough to fill File2 and enable Copy and Move. In the From pane a click has
    // a handler of its own that does not list the files again.
    connect(Dir2, &platform::FolderList::Click, this, &Form1::Dir2_Change);
    connect(Dir1, &platform::FolderList::OpenFailed, this, &Form1::tellOpenFailed);
    connect(Dir2, &platform::FolderList::OpenFailed, this, &Form1::tellOpenFailed);

    connect(Command1, &QPushButton::clicked, this, [this] { platform::PopupMenu(*ds); });
    connect(Command2, &QPushButton::clicked, this, [this] { platform::PopupMenu(*mirl); });
    connect(Command3, &QPushButton::clicked, this, [this] { platform::PopupMenu(*dfs); });
    connect(Command4, &QPushButton::clicked, this, [] { platform::FormInstance<Form2>::show(); });
    connect(Command5, &QPushButton::clicked, this, [this] {
        // Guards against a click before load() has created the host.
        if (cm)
            openTextFiles(*cm, this);
    });

    for (QPushButton* key : {Command2, Command3, Command4})
        platform::onKeyPress(key, [this](int keyAscii) { Command_KeyPress(keyAscii); });

    // The pointer and the text are captured by copy, since the vector returned by tooltips() is
    // gone once the loop ends, while the handlers stay with the controls.
    for (const auto& [control, tip] : tooltips())
        platform::onMouseMove(control, [control, tip] { control->setToolTip(tip); });
}

// The lists have no caption of their own; a person knows them by their pane and kind, which their
// names say with the pane's label. The tooltips, set on mouse moves, are the descriptions from the start.
void Form1::describeForAssistiveTechnology() {
    const struct {
        QLabel* label;
        platform::DriveList* drive;
        QWidget* folders;
        QWidget* files;
    } panes[] = {{Label1, Drive1, Dir1, File1}, {Label2, Drive2, Dir2, File2}};
    for (const auto& pane : panes) {
        // The label's translated text is used as it stands, colon included, so the From pane's
        // lists are called "From: drive", "From: folders" and "From: files".
        const QString words = pane.label->text();
        pane.drive->setAccessibleName(tr("%1 drive").arg(words));
        // The list the drive list opens is read with it, under the same name.
        pane.drive->view()->setAccessibleName(pane.drive->accessibleName());
        pane.folders->setAccessibleName(tr("%1 folders").arg(words));
        pane.files->setAccessibleName(tr("%1 files").arg(words));
        pane.label->setBuddy(pane.drive);
    }
    for (const auto& [control, tip] : tooltips())
        control->setAccessibleDescription(tip);
}

// One table serves both the mouse tooltips and the accessible descriptions, so the two cannot
// drift apart. It reads the control pointers and must be called after createControls().
std::vector<std::pair<QWidget*, QString>> Form1::tooltips() const {
    return {
        {Command1, tr("Copy A File Or Folder")},
        {Command2, tr("Delete A File Or Folder")},
        {Command3, tr("Move A File Or Folder")},
        {Command4, tr("Create Text Files And Save Them")},
        {Command5, tr("Open A text File")},
        {Dir1, tr("Select A Dir Path")},
        {Dir2, tr("Select A Dir Path")},
    };
}

void Form1::Drive1_Change() {
    openChosenDrive(Drive1, Dir1);
}

void Form1::Drive2_Change() {
    openChosenDrive(Drive2, Dir2);
}

void Form1::openChosenDrive(platform::DriveList* drives, platform::FolderList* folders) {
    if (auto opened = folders->openDrive(drives->drive()); !opened) {
        MsgBox(tr("The drive %1 is not ready or cannot be opened.\n\n%2")
                   .arg(drives->driveName(), platform::errorText(opened.error())),
               platform::MsgBoxStyle::Exclamation, {}, this);
        // The pane stays on the folder and drive it had.
        drives->showVolumeOf(folders->path());
    }
}

// The file list follows the folder list. If the folder cannot be listed the reason is shown, yet
// File1 and Delete end up enabled all the same, as the open folder can itself be the thing to
// delete.
void Form1::Dir1_Change() {
    File1->setEnabled(true);
    if (auto listed = File1->setPath(Dir1->path()); !listed)
        tellOpenFailed(platform::errorText(listed.error()));
    Command2->setEnabled(true);
}

void Form1::Dir1_Click() {
    File1->setEnabled(true);
    Command2->setEnabled(true);
}

// Clicking a file is what opens the To pane for a choice, whether a file or a folder is to be
// copied or moved afterwards.
void Form1::File1_Click() {
    Dir2->setEnabled(true);
    Drive2->setEnabled(true);
    Command2->setEnabled(true);
}

// Serves both Change and Click of Dir2. The buttons are enabled before the files are listed, so a
// listing error does not hold back a folder operation.
void Form1::Dir2_Change() {
    Command1->setEnabled(true);
    Command2->setEnabled(true);
    Command3->setEnabled(true);
    if (auto listed = File2->setPath(Dir2->path()); !listed)
        tellOpenFailed(platform::errorText(listed.error()));
    File2->setEnabled(true);
}

void Form1::Command_KeyPress(int keyAscii) {
    if (keyAscii != keyEscape)
        return;
    Command1->setEnabled(true);
    Dir1->setEnabled(false);
    File1->setEnabled(false);
}

void Form1::runFileOperation(FileOperation operation) {
    // Read once at the start. The work, its count, the progress heading and the final message all
    // use these copies, whatever the panes show later.
    const OperationPaths paths = operationPaths(operation, paneState(Dir1, File1), paneState(Dir2, File2));
    const auto done = platform::runLongOperation(
        this, progressDescription(operation, paths),
        [operation, paths](platform::fs::Progress& progress) {
            return performOperation(operation, paths, &progress);
        },
        workCounter(operation, paths));
    // A cancel arrives here as an error too, and failureMessage() tells the two apart. Returning
    // early keeps the panes and the enabling as they were, so another try needs no new choice.
    if (!done) {
        const Message failed = failureMessage(operation, paths, done.error());
        MsgBox(failed.text, failed.style, {}, this);
        return;
    }

    // The source and destination must be chosen again; deleting a file disables in its own order.
    using Order = std::array<QWidget*, 6>;
    // Both orders hold the same six controls and differ in the last two only. Order can matter
    // because Qt passes the focus on when the focused control is disabled, so it may travel
    // through controls that are still enabled. The drive lists, Dir1, Create and Open are not
    // touched.
    const Order disabling = operation == FileOperation::DeleteFile
                                ? Order{Command1, Command2, Command3, File2, File1, Dir2}
                                : Order{Command1, Command2, Command3, File2, Dir2, File1};
    for (QWidget* control : disabling)
        control->setEnabled(false);

    const Message success = successMessage(operation, paths);
    MsgBox(success.text, success.style, {}, this);

    // Moving or deleting the From pane's open folder (or a folder above the To pane's) took it away.
    showExistingFolder(Dir1, File1);
    showExistingFolder(Dir2, File2);
    // The lists are read again after both panes stand on folders that exist. All four are
    // refreshed, since the two panes can show the same folder or one inside the other.
    Dir1->Refresh();
    Dir2->Refresh();
    File1->Refresh();
    File2->Refresh();
}

// A pane whose open folder has gone shows the nearest folder above it instead, so that it lists what is
// on the disk and the user can choose from it again. This is no choice of the user's: the Change it
// raises is held back, and the lists stay disabled as the operation left them.
void Form1::showExistingFolder(platform::FolderList* folders, platform::FileList* files) {
    const QString existing = nearestExistingFolder(folders->path());
    // The usual case: the folder is still there, and the pane keeps its place.
    if (existing == folders->path())
        return;
    // Blocks the folder list's signals until the method returns. Otherwise Change would run
    // Dir1_Change() or Dir2_Change() and enable controls that were just disabled. OpenFailed is
    // held back as well, so a failure here shows no message.
    const QSignalBlocker quiet(folders);
    // With Change blocked, nothing else would move the file list, so it is set here by hand, and
    // only if the folder list accepted the path. The result is dropped on purpose: the operation
    // itself has already been reported.
    if (folders->setPath(existing))
        (void)files->setPath(existing);
}

// Shared by the folder lists' OpenFailed signals and by the handlers whose file listing failed, so
// both kinds of failure look the same to the user.
void Form1::tellOpenFailed(const QString& reason) {
    MsgBox(reason, platform::MsgBoxStyle::Exclamation, {}, this);
}

} // namespace vostrel
