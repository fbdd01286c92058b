#include "platform/text/rich_text_box.h"

#include "platform/text/case_folded_search.h"
#include "platform/text/rich_text_accessible.h"
#include "platform/text/rich_text_view.h"
#include "platform/text/text_file.h"
#include "platform/text/window_handles.h"

#include <QResizeEvent>

namespace platform {

namespace {

QString toQString(const std::u16string& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::u16string_view toView(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.constData()), static_cast<std::size_t>(text.size())};
}

} // namespace

RichTextBox::RichTextBox(QWidget* parent)
    : QWidget(parent), m_view(new RichTextView(m_model, this)), m_handle(registerWindowHandle(this)) {
    RichTextAccessible::install();
    m_view->setGeometry(rect());
    setFocusProxy(m_view);
    connect(m_view, &RichTextView::keyPress, this, [this](int& keyAscii) { emit KeyPress(keyAscii); });
    connect(m_view, &RichTextView::mousePressed, this, &RichTextBox::MouseDown);
    connect(m_view, &RichTextView::selectionChanged, this, &RichTextBox::SelChange);
}

RichTextBox::~RichTextBox() {
    unregisterWindowHandle(m_handle);
}

QString RichTextBox::Text() const {
    return toQString(m_model.text(0, m_model.length()));
}

void RichTextBox::setText(const QString& text) {
    const TextChangeNotice notice(*m_view, 0, m_model.length());
    m_model.setText(toView(text), m_model.lineBreaks());
    m_view->textReplaced(notice);
}

bool RichTextBox::isEmpty() const {
    return m_model.length() == 0;
}

std::int64_t RichTextBox::SelLength() const {
    return static_cast<std::int64_t>(m_view->selectionEnd() - m_view->selectionStart());
}

QString RichTextBox::SelText() const {
    return m_view->selectedText();
}

void RichTextBox::setSelText(const QString& text) {
    m_view->replaceSelection(text);
}

std::int64_t RichTextBox::Find(const QString& word) {
    const QString needle = searchableWord(word);
    const std::int64_t found = m_model.find(toView(needle), m_view->selectionEnd(), caseFoldTable());
    if (found < 0)
        return -1;
    const auto start = static_cast<std::uint64_t>(found);
    m_view->setSelection(start, start + static_cast<std::uint64_t>(needle.size()));
    return found;
}

Result<void> RichTextBox::LoadFile(const QString& path) {
    FileContent content = TRY(readRegularFile(path));
    const TextChangeNotice notice(*m_view, 0, m_model.length());
    m_model.load(std::move(content.bytes), content.size);
    m_view->textReplaced(notice);
    return {};
}

Result<void> RichTextBox::SaveFile(const QString& path) const {
    return writeFileReplacing(path, [this](const WriteBytes& write) {
        return m_model.save([&](const char* bytes, std::size_t size) {
            return write(QByteArrayView(bytes, static_cast<qsizetype>(size)));
        });
    });
}

void RichTextBox::SetFocus() {
    QWidget* top = window();
    if (!top->isVisible())
        top->show();
    top->raise();
    top->activateWindow();
    m_view->setFocus(Qt::OtherFocusReason);
}

bool RichTextBox::handleEditMessage(std::int32_t message) {
    switch (message) {
    case WM_CUT:
        m_view->cut();
        return true;
    case WM_COPY:
        m_view->copy();
        return true;
    case WM_PASTE:
        m_view->paste();
        return true;
    case EM_UNDO:
        m_view->undo();
        return true;
    default:
        return false;
    }
}

QSize RichTextBox::sizeHint() const {
    return m_view->sizeHint();
}

void RichTextBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
}

} // namespace platform
