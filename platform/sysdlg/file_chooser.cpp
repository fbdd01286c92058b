#include "platform/sysdlg/file_chooser.h"

#include "platform/bridge/error_text.h"
#include "platform/bridge/path_text.h"
#include "platform/dialogs/message_box.h"
#include "platform/forms/folder_reader.h"

#include "platform/forms/form_font.h"
#include "platform/sysdlg/chooser_listing.h"
#include "platform/sysdlg/chooser_places.h"
#include "platform/sysdlg/chooser_worker.h"

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QAbstractItemView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <future>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(FileChooser) }; // the translator's context of this file's texts
} // namespace

namespace platform::sysdlg {

namespace {

// stat follows links, so a link to a folder counts as a folder. Any failure, such as a missing
// entry or a folder that may not be searched, gives false.
bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names typed into the name box: one name, or several each in double quotes.
std::vector<QString> typedNames(const QString& text) {
    std::vector<QString> out;
    // The trimmed copy serves to find the opening quote and to spot an empty box. An unquoted name
    // is returned as typed, with any spaces at its ends, since these can belong to a file name.
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'"')) {
        if (!trimmed.isEmpty())
            out.push_back(text);
        return out;
    }
    qsizetype at = 0;
    // Takes the quotes in pairs and ignores what stands between pairs. In "a.txt" "b.txt" the
    // first pair is at 0 and 6 and gives the 5 characters from 1; the search goes on at 7 and
    // finds the next quote at 8. A last quote without a partner ends the loop, and an empty pair
    // adds nothing.
    while ((at = trimmed.indexOf(u'"', at)) >= 0) {
        const qsizetype end = trimmed.indexOf(u'"', at + 1);
        if (end < 0)
            break;
        if (end > at + 1)
            out.push_back(trimmed.mid(at + 1, end - at - 1));
        at = end + 1;
    }
    return out;
}

// Builds the text for the name box. It is made of shown names, which can differ from the real
// ones, so accept compares it with the box but takes the names themselves from m_selected.
QString quotedNames(const std::vector<QString>& names) {
    if (names.size() == 1)
        return shownName(names.front());
    QStringList quoted;
    for (const QString& name : names)
        quoted << u'"' + shownName(name) + u'"';
    return quoted.join(u' ');
}

// At most this many names are offered to complete a typed path.
constexpr int completionLimit = 200;

QString homeFolder() {
    return QDir::homePath();
}

// The worker threads that read and sort the dialogs' folders are made with the application, so that
// the first dialog finds them waiting.
void prepareWorkers() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        readyChooserWorkers();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(prepareWorkers)

FileChooser::FileChooser(FileDialogKind kind, const OPENFILENAMEA& record, Check check, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_flags(record.Flags), m_filters(parseFilters(record.lpstrFilter)),
      m_check(std::move(check)), m_model(new ChooserModel(this)) {
    // The first folder is read while the window is built: on a large folder the reading is most of the
    // time the user waits.
    const StartingPoint start = startingPoint(record);
    QString startFolder = start.folder.empty() ? QDir::currentPath() : pathFromBytes(start.folder);
    if (!isFolder(pathToBytes(startFolder)))
        startFolder = QDir::currentPath();
    const std::size_t startFilter = initialFilter(record.nFilterIndex, m_filters.size());
    m_startFolder = startFolder;
    m_firstListing = onChooserWorker(
        [startFolder, filter = m_filters.empty() ? std::nullopt : std::optional(m_filters[startFilter])] {
            return readListing(startFolder, HiddenEntries::Left, filter);
        });
    // The places too (the mount table, the user's folders and bookmarks), on a worker of their own.
    std::future<std::vector<Place>> places = onChooserWorker(chooserPlaces);

    const bool open = kind == FileDialogKind::Open;
    const QString title = record.lpstrTitle ? QString::fromUtf8(record.lpstrTitle) : QString();
    setWindowTitle(title.isEmpty() ? (open ? Texts::tr("Open") : Texts::tr("Save As")) : title);
    setObjectName(QStringLiteral("fileDialog"));
    useFormFont(this);

    m_lookIn = new QLineEdit(this);
    m_lookIn->setObjectName(QStringLiteral("lookInEdit"));
    m_lookIn->setAccessibleName(Texts::tr("Look in:"));
    static const QIcon upIcon = QApplication::style()->standardIcon(QStyle::SP_FileDialogToParent);
    auto* up = new QPushButton(upIcon, QString(), this);
    up->setObjectName(QStringLiteral("upButton"));
    up->setAccessibleName(Texts::tr("Up one level"));
    up->setToolTip(Texts::tr("Up one level (Alt+Up)"));
    up->setAutoDefault(false);

    m_places = new QListWidget(this);
    m_places->setObjectName(QStringLiteral("placesList"));
    m_places->setAccessibleName(Texts::tr("Places"));
    // A long mount point is shortened in its middle, where its tooltip has it whole.
    m_places->setTextElideMode(Qt::ElideMiddle);
    m_places->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("fileListView"));
    m_view->setAccessibleName(Texts::tr("Files"));
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setModel(m_model);
    // Fixed widths: fitting the columns to their contents would read every row of a large folder.
    QHeaderView* header = m_view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ChooserModel::NameColumn, QHeaderView::Stretch);
    header->resizeSection(ChooserModel::SizeColumn, 80);
    header->resizeSection(ChooserModel::TypeColumn, 90);
    header->resizeSection(ChooserModel::ModifiedColumn, 120);
    header->setSortIndicator(ChooserModel::NameColumn, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    const bool multiple = (m_flags & OFN_ALLOWMULTISELECT) && (m_flags & OFN_EXPLORER);
    m_view->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);

    m_showHidden = new QAction(Texts::tr("Show &Hidden Files"), this);
    m_showHidden->setObjectName(QStringLiteral("showHiddenAction"));
    m_showHidden->setCheckable(true);
    m_showHidden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    m_showHidden->setShortcutContext(Qt::WindowShortcut);
    addAction(m_showHidden);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(m_showHidden);
        menu.exec(m_view->viewport()->mapToGlobal(at));
    });
    connect(m_showHidden, &QAction::toggled, this, [this] { relist(); });

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("fileNameEdit"));
    m_name->setAccessibleName(Texts::tr("File name:"));
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("fileTypeCombo"));
    m_types->setAccessibleName(open ? Texts::tr("Files of type:") : Texts::tr("Save as type:"));
    for (const FileFilter& filter : m_filters)
        m_types->addItem(pathFromBytes(filter.description));
    m_types->setEnabled(!m_filters.empty());

    // Completion of typed paths in both boxes, from the folder the typed text names.
    for (QLineEdit* edit : {m_name, m_lookIn}) {
        auto* candidates = new QStringListModel(this);
        auto* completer = new QCompleter(candidates, this);
        // Inline: the rest of the first match is put in, selected, as the user types. A popup would be
        // a window of its own, which takes the keyboard from the dialog where no window manager gives
        // it back.
        completer->setCompletionMode(QCompleter::InlineCompletion);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        edit->setCompleter(completer);
        connect(edit, &QLineEdit::textEdited, this,
                [this, edit, candidates] { complete(edit, candidates); });
    }

    auto* buttons = new QDialogButtonBox(this);
    m_accept = buttons->addButton(open ? Texts::tr("&Open") : Texts::tr("&Save"),
                                  QDialogButtonBox::AcceptRole);
    m_accept->setDefault(true);
    // Not the box's standard Cancel, which reads its icon from the style's image each time it is made.
    QPushButton* cancel = buttons->addButton(Texts::tr("Cancel"), QDialogButtonBox::RejectRole);
    if (style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, buttons)) {
        static const QIcon cancelIcon = style()->standardIcon(QStyle::SP_DialogCancelButton, nullptr, buttons);
        cancel->setIcon(cancelIcon);
    }
    cancel->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Texts::tr("Look in:"), this));
    top->addWidget(m_lookIn, 1);
    top->addWidget(up);
    auto* split = new QSplitter(this);
    split->addWidget(m_places);
    split->addWidget(m_view);
    split->setStretchFactor(1, 1);
    split->setSizes({130, 470});
    auto* form = new QFormLayout;
    form->addRow(Texts::tr("File name:"), m_name);
    form->addRow(open ? Texts::tr("Files of type:") : Texts::tr("Save as type:"), m_types);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(640, 420);

    connect(buttons, &QDialogButtonBox::accepted, this, &FileChooser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FileChooser::reject);
    connect(up, &QPushButton::clicked, this, &FileChooser::enterParent);
    // Alt+Up anywhere in the dialog; Backspace in the list and the places, where it edits no text.
    auto* altUp = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this);
    connect(altUp, &QShortcut::activated, this, &FileChooser::enterParent);
    // (The views take Backspace for their own keyboard search before a shortcut sees it.)
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_places->installEventFilter(this);
    connect(m_lookIn, &QLineEdit::returnPressed, this, [this] { enter(typedPath(m_lookIn->text())); });
    connect(m_places, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { enter(item->data(Qt::UserRole).toString()); });
    connect(m_places, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { enter(item->data(Qt::UserRole).toString()); });
    connect(m_types, &QComboBox::currentIndexChanged, this, [this] { relist(); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FileChooser::selectionChanged);
    connect(m_view, &QAbstractItemView::activated, this, &FileChooser::open);

    {
        const QSignalBlocker quiet(m_types); // the filter is in the listing being read
        m_types->setCurrentIndex(int(startFilter));
    }
    m_lookIn->setText(shownName(startFolder));
    ChooserModel::loadIcons(); // while the folder is read
    m_name->setText(pathFromBytes(start.name));
    m_name->setFocus();
    for (const Place& place : places.get()) {
        auto* item = new QListWidgetItem(shownName(place.label), m_places);
        item->setData(Qt::UserRole, place.path);
        item->setToolTip(shownName(place.path));
    }
}

bool FileChooser::eventFilter(QObject* watched, QEvent* event) {
    // The list's view repaints all of its rows whenever the window is activated or deactivated, for a
    // style whose selection looks different in an inactive window; with a palette alike in both states
    // that is a second full paint right after the first, for nothing, each time the dialog is shown.
    if (watched == m_view->viewport() &&
        (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) &&
        m_view->palette().isEqual(QPalette::Active, QPalette::Inactive))
        return true;
    // Once the list is on the screen, the rows sorted meanwhile take their places.
    if (watched == m_view->viewport() && event->type() == QEvent::Paint && !m_model->allPlaced())
        placeLaterRowsSoon();
    if ((watched == m_view || watched == m_places) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        enterParent();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FileChooser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A modal dialog is given the keyboard as it is mapped (the toolkit asks for it), but the toolkit
    // hears of that only after the first paint, and would then paint the window again in its active
    // look (the name box's focus, the views' rows). Taken as active now, it is painted once, as it is
    // then shown.
    if (!event->spontaneous() && isModal())
        QApplication::setActiveWindow(this);
}

void FileChooser::setVisible(bool visible) {
    const bool showing = visible && !isVisible();
    std::future<void> touching;
    if (showing) {
        create();
        touching = readyBackingStore();
    }
    QDialog::setVisible(visible);
    // The window is mapped now. While the display server maps it and asks for its contents, the first
    // folder's reading is waited for, before the first paint.
    if (showing && isVisible())
        showFirstFolder();
    if (touching.valid())
        touching.wait(); // before the event loop paints into it
}

// A new window's drawing memory is shared with the display server and given its pages as it is first
// written: some 260 page faults for this window, a millisecond of its first paint. A worker has the
// kernel give them while the window is polished, laid out and mapped. It writes nothing: should the
// memory be let go of meanwhile (the window resized), the kernel's call fails and the paint faults
// them in as before.
std::future<void> FileChooser::readyBackingStore() {
    QBackingStore* store = backingStore();
    if (!store)
        return {};
    if (store->size() != size())
        store->resize(size());
    const QRect all(QPoint(0, 0), size());
    store->beginPaint(all);
    auto* image = dynamic_cast<QImage*>(store->paintDevice());
    uchar* const bits = image ? image->bits() : nullptr;
    const qsizetype bytes = image ? image->sizeInBytes() : 0;
    store->endPaint();
    if (!bits)
        return {};
    return onChooserWorker([bits, bytes] {
        const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
        const auto start = std::uintptr_t(bits) & ~(page - 1);
        const auto end = std::uintptr_t(bits) + std::uintptr_t(bytes);
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
    });
}

void FileChooser::showFirstFolder() {
    if (!m_firstListing.valid())
        return;
    Result<Listing> first = m_firstListing.get();
    if (first.ok())
        showListing(std::move(first.value()));
    else
        list(m_startFolder); // read again for the error; the list stays empty
    // Laid out now, so that the first paint already has the scroll bar the rows need; left to the
    // view, it would paint once without it and again with it. The view shows its scroll bar by a
    // queued call, and the layouts that make room for it answer posted requests: both are taken now,
    // not after the first paint.
    m_view->doItemsLayout();
    QCoreApplication::sendPostedEvents(m_view, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void FileChooser::placeLaterRowsSoon() {
    QTimer::singleShot(5, m_model, [model = m_model] {
        model->placeLaterRows(ChooserModel::Wait::No);
        // (a paint of the list asks again while they are still being sorted)
    });
}

bool FileChooser::showsHidden() const {
    return m_showHidden->isChecked();
}

// With "/data" shown, "a/b.txt" becomes "/data/a/b.txt" and "/tmp/x" stays as it is. The home
// folder is put in first, so that an expanded "~" is seen as absolute. "." and ".." are still in
// the result; readListing and accept take them out.
QString FileChooser::typedPath(const QString& typed) const {
    const std::string expanded = expandedHome(pathToBytes(typed), pathToBytes(homeFolder()));
    const QString full = pathFromBytes(expanded);
    return full.startsWith(u'/') ? full : childPath(m_folder, full);
}

void FileChooser::complete(QLineEdit* edit, QStringListModel* candidates) {
    const QString typed = edit->text();
    // "src/ma" splits at 3 into the folder "src/" and the prefix "ma". Without a slash the index
    // is -1, so the folder is empty and the prefix is the whole text.
    const qsizetype slash = typed.lastIndexOf(u'/');
    // A plain name in the name box is completed from the list itself; a path from the folder it names.
    const QString typedFolder = slash < 0 ? QString() : typed.left(slash + 1);
    const QString prefix = typed.mid(slash + 1);
    QStringList offered;
    auto offer = [&](const QString& name, bool folder) {
        // The completer compares with the whole text of the box, so each candidate begins with the
        // folder part just as typed. A folder ends in a slash, so that typing can go on inside it.
        if (offered.size() < completionLimit && name.startsWith(prefix, Qt::CaseInsensitive))
            offered << typedFolder + shownName(name) + (folder ? QStringLiteral("/") : QString());
    };
    if (slash < 0 && edit == m_name) {
        // Uses the rows already loaded, so the disk is not read and the type filter holds here.
        for (int row = 0; row < m_model->rowCount() && offered.size() < completionLimit; ++row)
            offer(m_model->entry(row).name, m_model->entry(row).folder);
    } else if (slash >= 0 || edit == m_lookIn) {
        const QString folder = slash < 0 ? m_folder : typedPath(typedFolder);
        // The folder is read anew at each edit, without the type filter. One that cannot be read,
        // as is common with a half-typed path, just offers nothing.
        if (auto contents = readFolderContents(folder, showsHidden() ? HiddenEntries::Listed : HiddenEntries::Left); contents.ok()) {
            for (const QString& name : contents.value().folders)
                offer(name, true);
            // The folder box is offered folders only.
            if (edit == m_name)
                for (const QString& name : contents.value().files)
                    offer(name, false);
        }
    }
    // Set even when empty, so that candidates for the former text do not linger.
    candidates->setStringList(offered);
}

void FileChooser::enter(const QString& folder) {
    QString whyNot;
    if (list(folder, &whyNot))
        return;
    // A failed list leaves m_folder alone, so this puts back the folder still on show in place of
    // the one that could not be entered.
    m_lookIn->setText(shownName(m_folder));
    MsgBox(whyNot, MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation, windowTitle(), this);
}

void FileChooser::enterParent() {
    const std::string parent = folderOf(pathToBytes(m_folder));
    // At the root there is no other folder to go to, and the request is dropped without a message.
    if (!parent.empty() && parent != pathToBytes(m_folder))
        enter(pathFromBytes(parent));
}

bool FileChooser::list(const QString& folder, QString* whyNot) {
    std::optional<FileFilter> filter;
    // With filters present the box has a current item, so the index is not negative. Without them
    // it is -1 and must not be used.
    if (!m_filters.empty())
        filter = m_filters[std::size_t(m_types->currentIndex())];
    Result<Listing> listing =
        readListing(folder, showsHidden() ? HiddenEntries::Listed : HiddenEntries::Left, std::move(filter));
    // Returning before showListing is what keeps the folder, rows and selection as they were.
    if (!listing.ok()) {
        if (whyNot)
            *whyNot = errorText(listing.error());
        return false;
    }
    showListing(std::move(listing.value()));
    return true;
}

void FileChooser::showListing(Listing listing) {
    m_folder = listing.folder;
    m_lookIn->setText(shownName(m_folder));
    m_model->reset(m_folder, std::move(listing.rows), std::move(listing.later));
    m_selected.clear();
}

void FileChooser::relist() {
    // Before a first listing there is nothing to read again. A failure here is silent, as no
    // `whyNot` is passed, and the old rows stay.
    if (!m_folder.isEmpty())
        list(m_folder);
}

void FileChooser::selectionChanged() {
    // By row, in the list's order, whichever of a row's cells are selected.
    std::vector<int> rows;
    // A selected row gives one index for each of its columns, so rows 1 and 3 arrive several times
    // over; sorting and unique bring them down to 1, 3.
    for (const QModelIndex& index : m_view->selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<QString> names;
    for (const int row : rows) {
        const auto& e = m_model->entry(row);
        if (!e.folder)
            names.push_back(e.name);
    }
    // With nothing but folders selected, or nothing at all, the name box is left alone, so a name
    // typed for saving survives while the user looks through folders.
    if (names.empty())
        return;
    // The names and their shown text are set together: accept trusts m_selected only while the box
    // still equals m_shownSelection.
    m_selected = std::move(names);
    m_shownSelection = quotedNames(m_selected);
    m_name->setText(m_shownSelection);
}

void FileChooser::open(const QModelIndex& index) {
    if (!index.isValid())
        return;
    const auto& e = m_model->entry(index.row());
    if (e.folder) {
        // The child path is built before enter replaces the model's rows, to which `e` may refer;
        // `e` is not used after that.
        enter(childPath(m_folder, e.name));
        return;
    }
    // accept goes by the name box and the selection, not by this index.
    accept();
}

bool FileChooser::offer(std::vector<std::string> paths) {
    // The index counts from 1, so the second filter, at 1 in the box, is passed on as 2.
    FileChoice choice{std::move(paths), m_filters.empty() ? DWORD(0) : DWORD(m_types->currentIndex() + 1)};
    // m_choice is written only after the check agrees, so a refused choice leaves no trace in it.
    if (!m_check(choice, this))
        return false;
    m_choice = std::move(choice);
    // The base class is named because the override would start the whole choice over again.
    QDialog::accept();
    return true;
}

void FileChooser::accept() {
    // The names the list selected, with their bytes, unless the user typed over them.
    const bool fromList = !m_selected.empty() && m_name->text() == m_shownSelection;
    // Changing a single character of the shown text is enough to have the box parsed as typed.
    const std::vector<QString> names = fromList ? m_selected : typedNames(m_name->text());
    // Nothing to choose: the dialog stays open without a message.
    if (names.empty())
        return;
    std::vector<std::string> paths;
    // A name from the list is joined to the folder directly. Through typedPath, a file really
    // called "~" would turn into the home folder.
    for (const QString& name : names)
        paths.push_back(pathToBytes(fromList ? childPath(m_folder, name) : typedPath(name)));
    for (std::string& path : paths)
        path = lexicallyNormal(path);
    // A folder typed or picked is entered, not chosen.
    if (paths.size() == 1 && isFolder(paths.front())) {
        enter(pathFromBytes(paths.front()));
        // Otherwise the folder's name would stay in the box and be taken as relative to the folder
        // just entered at the next accept.
        m_name->clear();
        return;
    }
    // The result needs no handling: after a refusal the window simply stays open with the names as
    // they are.
    offer(std::move(paths));
}

void prepareFirstFileChooser() {
    if (QApplication::activeModalWidget())
        return; // the user is already in a dialog
    static const char filter[] = "\0";
    char file[2] = {};
    OPENFILENAMEA record{};
    record.lStructSize = sizeof record;
    record.lpstrFilter = filter;
    record.lpstrFile = file;
    record.nMaxFile = sizeof file;
    record.lpstrInitialDir = "/";
    FileChooser dialog(FileDialogKind::Open, record, [](const FileChoice&, QWidget*) { return false; }, nullptr);
    dialog.showFirstFolder();
    QImage image(dialog.size(), QImage::Format_ARGB32_Premultiplied);
    dialog.render(&image);
}

} // namespace platform::sysdlg
