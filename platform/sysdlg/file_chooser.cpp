#include "platform/sysdlg/file_chooser.h"

#include "platform/bridge/error_text.h"
#include "platform/bridge/path_text.h"
#include "platform/dialogs/message_box.h"
#include "platform/forms/folder_reader.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <fnmatch.h>
#include <sys/stat.h>

namespace platform::sysdlg {

namespace {

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A filter's patterns, ready to test many names: the usual "*.ext" and "*" without converting each name
// to bytes, any other pattern with fnmatch. Letter case is not told apart.
class NameMatcher {
public:
    explicit NameMatcher(const FileFilter* filter) {
        if (!filter || filter->patterns.empty()) {
            m_all = true;
            return;
        }
        for (const std::string& pattern : filter->patterns) {
            const bool plainTail = pattern.find_first_of("*?[", 1) == std::string::npos;
            if (pattern == "*" || pattern == "*.*")
                m_all = true;
            else if (pattern.size() > 1 && pattern[0] == '*' && plainTail)
                m_suffixes.push_back(pathFromBytes(pattern.substr(1)));
            else
                m_patterns.push_back(pattern);
        }
    }

    bool operator()(const QString& name) const {
        if (m_all)
            return true;
        for (const QString& suffix : m_suffixes) {
            if (name.endsWith(suffix, Qt::CaseInsensitive))
                return true;
        }
        if (m_patterns.empty())
            return false;
        const std::string bytes = pathToBytes(name);
        for (const std::string& pattern : m_patterns) {
            if (::fnmatch(pattern.c_str(), bytes.c_str(), FNM_CASEFOLD) == 0)
                return true;
        }
        return false;
    }

private:
    bool m_all = false;
    std::vector<QString> m_suffixes;
    std::vector<std::string> m_patterns;
};

// The names typed into the name box: one name, or several each in double quotes.
std::vector<QString> typedNames(const QString& text) {
    std::vector<QString> out;
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'"')) {
        if (!trimmed.isEmpty())
            out.push_back(text);
        return out;
    }
    qsizetype at = 0;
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

QString quotedNames(const std::vector<QString>& names) {
    if (names.size() == 1)
        return shownName(names.front());
    QStringList quoted;
    for (const QString& name : names)
        quoted << u'"' + shownName(name) + u'"';
    return quoted.join(u' ');
}

} // namespace

QString shownName(const QString& name) {
    QString out = name;
    for (QChar& c : out) {
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF)
            c = QChar(0xFFFD);
    }
    return out;
}

void ChooserListModel::reset(std::vector<Entry> entries) {
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int ChooserListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ChooserListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry& e = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shownName(e.name);
    case Qt::DecorationRole: {
        static const QIcon folder = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
        static const QIcon file = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        return e.folder ? folder : file;
    }
    default:
        return {};
    }
}

FileChooser::FileChooser(FileDialogKind kind, const OPENFILENAMEA& record, Check check, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_flags(record.Flags), m_filters(parseFilters(record.lpstrFilter)),
      m_check(std::move(check)), m_model(new ChooserListModel(this)) {
    const bool open = kind == FileDialogKind::Open;
    const QString title = record.lpstrTitle ? QString::fromUtf8(record.lpstrTitle) : QString();
    setWindowTitle(title.isEmpty() ? (open ? QStringLiteral("Open") : QStringLiteral("Save As")) : title);
    setObjectName(QStringLiteral("fileDialog"));

    m_lookIn = new QLineEdit(this);
    m_lookIn->setObjectName(QStringLiteral("lookInEdit"));
    m_lookIn->setAccessibleName(QStringLiteral("Look in:"));
    auto* up =
        new QPushButton(QApplication::style()->standardIcon(QStyle::SP_FileDialogToParent), QString(), this);
    up->setObjectName(QStringLiteral("upButton"));
    up->setAccessibleName(QStringLiteral("Up one level"));
    up->setToolTip(QStringLiteral("Up one level"));
    up->setAutoDefault(false);

    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("fileListView"));
    m_view->setAccessibleName(QStringLiteral("Files"));
    m_view->setModel(m_model);
    m_view->setUniformItemSizes(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const bool multiple = (m_flags & OFN_ALLOWMULTISELECT) && (m_flags & OFN_EXPLORER);
    m_view->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("fileNameEdit"));
    m_name->setAccessibleName(QStringLiteral("File name:"));
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("fileTypeCombo"));
    m_types->setAccessibleName(open ? QStringLiteral("Files of type:") : QStringLiteral("Save as type:"));
    for (const FileFilter& filter : m_filters)
        m_types->addItem(pathFromBytes(filter.description));
    m_types->setEnabled(!m_filters.empty());

    auto* buttons = new QDialogButtonBox(this);
    m_accept = buttons->addButton(open ? QStringLiteral("&Open") : QStringLiteral("&Save"),
                                  QDialogButtonBox::AcceptRole);
    m_accept->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Look in:"), this));
    top->addWidget(m_lookIn, 1);
    top->addWidget(up);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("File name:"), m_name);
    form->addRow(open ? QStringLiteral("Files of type:") : QStringLiteral("Save as type:"), m_types);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(560, 400);

    connect(buttons, &QDialogButtonBox::accepted, this, &FileChooser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FileChooser::reject);
    connect(up, &QPushButton::clicked, this, [this] {
        QDir dir(m_folder);
        if (dir.cdUp())
            enter(dir.path());
    });
    connect(m_lookIn, &QLineEdit::returnPressed, this, [this] {
        const QString typed = m_lookIn->text();
        enter(typed.startsWith(u'/') ? typed : childPath(m_folder, typed));
    });
    connect(m_types, &QComboBox::currentIndexChanged, this, [this] { relist(); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FileChooser::selectionChanged);
    connect(m_view, &QAbstractItemView::activated, this, &FileChooser::open);

    m_types->setCurrentIndex(int(initialFilter(record.nFilterIndex, m_filters.size())));
    const StartingPoint start = startingPoint(record);
    QString folder = start.folder.empty() ? QDir::currentPath() : pathFromBytes(start.folder);
    if (!isFolder(pathToBytes(folder)))
        folder = QDir::currentPath();
    list(folder);
    m_name->setText(pathFromBytes(start.name));
    m_name->setFocus();
}

void FileChooser::enter(const QString& folder) {
    QString whyNot;
    if (list(folder, &whyNot))
        return;
    m_lookIn->setText(shownName(m_folder));
    MsgBox(whyNot, MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation, windowTitle(), this);
}

bool FileChooser::list(const QString& folder, QString* whyNot) {
    const QString cleaned = pathFromBytes(lexicallyNormal(pathToBytes(folder)));
    auto contents = readFolderContents(cleaned);
    if (!contents.ok()) {
        if (whyNot)
            *whyNot = errorText(contents.error());
        return false;
    }
    m_folder = cleaned;
    m_lookIn->setText(shownName(cleaned));

    const NameMatcher matches(m_filters.empty() ? nullptr : &m_filters[std::size_t(m_types->currentIndex())]);
    std::vector<ChooserListModel::Entry> entries;
    entries.reserve(contents.value().folders.size() + contents.value().files.size());
    for (QString& name : contents.value().folders)
        entries.push_back({std::move(name), true});
    for (QString& name : contents.value().files) {
        if (matches(name))
            entries.push_back({std::move(name), false});
    }
    m_model->reset(std::move(entries));
    m_selected.clear();
    return true;
}

void FileChooser::relist() {
    if (!m_folder.isEmpty())
        list(m_folder);
}

void FileChooser::selectionChanged() {
    std::vector<QString> names;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows()) {
        const auto& e = m_model->entry(index.row());
        if (!e.folder)
            names.push_back(e.name);
    }
    if (names.empty())
        return;
    m_selected = std::move(names);
    m_shownSelection = quotedNames(m_selected);
    m_name->setText(m_shownSelection);
}

void FileChooser::open(const QModelIndex& index) {
    if (!index.isValid())
        return;
    const auto& e = m_model->entry(index.row());
    if (e.folder) {
        enter(childPath(m_folder, e.name));
        return;
    }
    accept();
}

bool FileChooser::offer(std::vector<std::string> paths) {
    FileChoice choice{std::move(paths), m_filters.empty() ? DWORD(0) : DWORD(m_types->currentIndex() + 1)};
    if (!m_check(choice, this))
        return false;
    m_choice = std::move(choice);
    QDialog::accept();
    return true;
}

void FileChooser::accept() {
    // The names the list selected, with their bytes, unless the user typed over them.
    const bool fromList = !m_selected.empty() && m_name->text() == m_shownSelection;
    const std::vector<QString> names = fromList ? m_selected : typedNames(m_name->text());
    if (names.empty())
        return;
    std::vector<std::string> paths;
    for (const QString& name : names) {
        const QString path = name.startsWith(u'/') ? name : childPath(m_folder, name);
        paths.push_back(lexicallyNormal(pathToBytes(path)));
    }
    // A folder typed or picked is entered, not chosen.
    if (paths.size() == 1 && isFolder(paths.front())) {
        enter(pathFromBytes(paths.front()));
        m_name->clear();
        return;
    }
    offer(std::move(paths));
}

} // namespace platform::sysdlg
