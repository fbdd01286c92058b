// The view's keyboard, mouse, input method and drag-and-drop handling.
#include "platform/text/rich_text_view.h"

#include "platform/text/model_text.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>

namespace platform {

namespace {

// Turns key presses, input method events, mouse gestures and drops into caret moves and edits of
// the text model. A key press is first reduced to a character: one that produces a character
// passes through keyPress() and then typeCharacter(), the others are looked up in
// handleShortcut(). Moves end in setSelection(), mostly by way of moveTo(), and edits in
// replaceSelection() or edit(). The mouse handlers share a small state (m_mayDrag, m_selecting,
// m_selectingBy and two timers) that decides whether a held button selects text, starts a drag or
// scrolls. Positions count UTF-16 units, so the code takes care not to stop between the halves of
// a surrogate pair.
constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
// Counted in UTF-16 units. It also bounds how far selectAround() looks on either side of a double
// click, so a run that is longer than that is selected only in part.
constexpr std::uint64_t kWordWindow = 256; // how far a word move reads at a time
// At 50 ms the view scrolls up to 20 lines a second while the mouse is held above or below it.
constexpr int kAutoScrollMs = 50;

// The character a key press produces, 0 for keys that produce none (movement, Delete, shortcuts).
int characterOf(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kEnter;
    case Qt::Key_Backspace:
        return kBackspace;
    case Qt::Key_Tab:
        return kTab;
    case Qt::Key_Delete:
        return 0;
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Ctrl or Meta without Alt makes a command, even where Qt supplies a text for it. Ctrl+Alt
    // still counts as typing, or characters that a layout puts on AltGr could not be entered.
    const bool shortcutChord = (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) &&
                               !(modifiers & Qt::AltModifier); // Ctrl+Alt is AltGr on some layouts
    const QString text = event.text();
    if (shortcutChord || text.isEmpty())
        return 0;
    // Converted to UCS-4 so that a character outside the BMP arrives as one number: the pair for
    // U+1F600 gives 128512, not its first half. Only the first character of the event's text is
    // used.
    const char32_t character = text.toUcs4().value(0);
    // Control characters, such as the one Escape carries, count as no character, so those keys go
    // on to handleShortcut() and from there to the base class.
    if (character < 0x20 || character == 0x7f)
        return 0;
    return static_cast<int>(character);
}

// Both halves of a surrogate pair count as word units, whatever the character is, so a word
// boundary cannot fall inside a pair.
bool isWordUnit(char16_t unit) {
    const QChar c(unit);
    return c.isLetterOrNumber() || c.isMark() || unit == u'_' || QChar::isSurrogate(unit);
}

// Line breaks are left out on purpose, as the word moves test for them separately. Other blanks,
// such as a no-break space, are treated like punctuation.
bool isSpace(char16_t unit) { return unit == u' ' || unit == u'\t'; }

} // namespace

// Steps over a surrogate pair as one character by looking at the unit at `position`: a high half
// moves the result by 2, anything else by 1. At the end of the text the position stays where it
// is, which deleteForward() reads as nothing to delete.
std::uint64_t RichTextView::nextCharacter(std::uint64_t position) const {
    if (position >= m_model.length())
        return m_model.length();
    std::uint64_t next = position + 1;
    const std::u16string here = m_model.text(position, position + 1);
    if (!here.empty() && QChar::isHighSurrogate(here[0]))
        next = position + 2;
    return std::min(next, m_model.length());
}

// The unit before `position` may be the second half of a pair; characterStart() then takes the
// result back to the first half. At 0 it returns 0, which deleteBackward() reads as nothing to
// delete.
std::uint64_t RichTextView::previousCharacter(std::uint64_t position) const {
    if (position == 0)
        return 0;
    return m_model.characterStart(position - 1);
}

// On to the start of the next word (over the rest of this one and the spaces after it); a line break
// is a stop of its own.
std::uint64_t RichTextView::nextWord(std::uint64_t position) const {
    const std::uint64_t length = m_model.length();
    std::uint64_t at = position;
    // Both flags live outside the window loop, so a word or a run of spaces that crosses a window
    // edge is carried on rather than cut there.
    bool inWord = true, crossedSpace = false;
    while (at < length) {
        const std::u16string window = m_model.text(at, std::min(length, at + kWordWindow));
        for (std::size_t i = 0; i < window.size(); ++i, ++at) {
            const char16_t unit = window[i];
            if (unit == u'\n' || unit == u'\r') {
                // In "ab", line break, "cd", a move from 1 stops at 2, before the break; the next
                // move starts on the break and steps over it to 3.
                if (at == position)
                    return at + 1;
                return at;
            }
            if (i + 1 < window.size() && unit == u'\r' && window[i + 1] == u'\n')
                continue;
            const bool word = isWordUnit(unit);
            if (isSpace(unit)) {
                crossedSpace = true;
                inWord = false;
                continue;
            }
            // Stops at the first character after spaces, or where word characters and punctuation
            // meet: from 0, "foo  bar" gives 5 and "foo.bar" gives 3. The character at the start
            // position only sets the kind to compare with.
            if (at != position && (crossedSpace || word != inWord))
                return at;
            inWord = word;
        }
        // An empty read would leave `at` unchanged and the outer loop would never end.
        if (window.empty())
            break;
    }
    return length;
}

// Walks back over spaces first, then over one run of a single kind, word or punctuation: in "foo
// bar" a move from 5 skips the two spaces and ends at 0. `at` falls by one for each unit passed,
// so it stays in step with the window however long that is.
std::uint64_t RichTextView::previousWord(std::uint64_t position) const {
    std::uint64_t at = position;
    bool seenWord = false;
    int kind = -1; // 1 word, 0 punctuation
    while (at > 0) {
        const std::uint64_t from = at > kWordWindow ? at - kWordWindow : 0;
        // The window may begin one unit earlier than asked, so that it does not open on the second
        // half of a pair.
        const std::u16string window = m_model.text(m_model.characterStart(from), at);
        for (std::size_t i = window.size(); i > 0; --i) {
            const char16_t unit = window[i - 1];
            if (unit == u'\n' || unit == u'\r') {
                // With the break directly before the start position the move goes over one unit of
                // it; after spaces or a word it stops behind the break, at the start of the line.
                if (at == position)
                    return at - 1;
                return at;
            }
            // Spaces are skipped until a word or punctuation has been met; after that a space ends
            // the move.
            if (isSpace(unit)) {
                if (seenWord)
                    return at;
                --at;
                continue;
            }
            const int here = isWordUnit(unit) ? 1 : 0;
            if (seenWord && here != kind)
                return at;
            seenWord = true;
            kind = here;
            --at;
        }
        if (window.empty())
            break;
    }
    return 0;
}

std::uint64_t RichTextView::lineMove(std::uint64_t position, std::int64_t lines) {
    const std::uint64_t line = m_model.lineOf(position);
    // A negative value means that no column is held yet, so the first vertical move takes it from
    // the caret. Later moves reuse it, and passing through a short line does not lose the original
    // column.
    if (m_wantedX < 0)
        m_wantedX = m_layouts.xOf(line, position - m_model.lineStart(line));
    const std::int64_t target = static_cast<std::int64_t>(line) + lines;
    if (target < 0)
        return 0;
    if (target >= static_cast<std::int64_t>(m_model.lineCount()))
        return m_model.length();
    const auto l = static_cast<std::uint64_t>(target);
    return m_model.lineStart(l) + m_layouts.columnAt(l, m_wantedX);
}

// Closes the undo step, so that typing after a caret move is not joined to the typing before it.
// The wanted column is put back after setSelection(); a caller that wants it forgotten must set it
// to -1 beforehand, as handleShortcut() does.
void RichTextView::moveTo(std::uint64_t position, bool extend) {
    const qreal wanted = m_wantedX;
    m_model.closeUndoStep();
    setSelection(extend ? m_selection.anchor : position, position);
    m_wantedX = wanted;
}

void RichTextView::deleteBackward(bool word) {
    if (hasSelection()) {
        replaceSelection(QString(), text::EditKind::Deleting);
        return;
    }
    const std::uint64_t to = m_selection.position;
    const std::uint64_t from = word ? previousWord(to) : previousCharacter(to);
    if (from == to)
        return;
    edit(from, to, QString(), text::EditKind::Deleting);
}

void RichTextView::deleteForward(bool word) {
    if (hasSelection()) {
        replaceSelection(QString(), text::EditKind::Deleting);
        return;
    }
    const std::uint64_t from = m_selection.position;
    const std::uint64_t to = word ? nextWord(from) : nextCharacter(from);
    if (from == to)
        return;
    edit(from, to, QString(), text::EditKind::Deleting);
}

void RichTextView::typeCharacter(int character, Qt::KeyboardModifiers modifiers) {
    switch (character) {
    case kBackspace:
        // Ctrl+Backspace arrives here as a character with its modifier, not through
        // handleShortcut(), and deletes back to the previous word stop.
        deleteBackward(modifiers & Qt::ControlModifier);
        return;
    case kEnter:
        // A line break starts an undo step of its own instead of extending the typing before it.
        m_model.closeUndoStep();
        replaceSelection(QStringLiteral("\n"), text::EditKind::Other);
        return;
    case kTab:
        replaceSelection(QStringLiteral("\t"), text::EditKind::Typing);
        return;
    default: {
        const auto ucs4 = static_cast<char32_t>(character);
        replaceSelection(QString::fromUcs4(&ucs4, 1), text::EditKind::Typing);
        return;
    }
    }
}

bool RichTextView::handleShortcut(QKeyEvent* event) {
    using K = QKeySequence;
    const std::uint64_t at = m_selection.position;
    const std::uint64_t line = m_model.lineOf(at);
    const auto page = static_cast<std::int64_t>(visibleLines());
    struct Move {
        K::StandardKey move, select;
        // Run only for the entry that matches, and only just before the move, so it sees the model
        // as it is then.
        std::function<std::uint64_t()> target;
        bool keepsColumn;
    };
    // Left and Right without Shift collapse a selection to its edge instead of moving by a
    // character: with 3 to 8 selected, Left goes to 3 and Right to 8, whichever end holds the
    // caret.
    const Move moves[] = {
        {K::MoveToNextChar, K::SelectNextChar,
         [&] { return hasSelection() && !(event->modifiers() & Qt::ShiftModifier) ? selectionEnd() : nextCharacter(at); }, false},
        {K::MoveToPreviousChar, K::SelectPreviousChar,
         [&] { return hasSelection() && !(event->modifiers() & Qt::ShiftModifier) ? selectionStart() : previousCharacter(at); }, false},
        {K::MoveToNextWord, K::SelectNextWord, [&] { return nextWord(at); }, false},
        {K::MoveToPreviousWord, K::SelectPreviousWord, [&] { return previousWord(at); }, false},
        {K::MoveToNextLine, K::SelectNextLine, [&] { return lineMove(at, 1); }, true},
        {K::MoveToPreviousLine, K::SelectPreviousLine, [&] { return lineMove(at, -1); }, true},
        {K::MoveToNextPage, K::SelectNextPage, [&] { return lineMove(at, page); }, true},
        {K::MoveToPreviousPage, K::SelectPreviousPage, [&] { return lineMove(at, -page); }, true},
        {K::MoveToStartOfLine, K::SelectStartOfLine, [&] { return m_model.lineStart(line); }, false},
        {K::MoveToEndOfLine, K::SelectEndOfLine, [&] { return m_model.lineStart(line) + m_model.lineLength(line); }, false},
        {K::MoveToStartOfBlock, K::SelectStartOfBlock, [&] { return m_model.lineStart(line); }, false},
        {K::MoveToEndOfBlock, K::SelectEndOfBlock, [&] { return m_model.lineStart(line) + m_model.lineLength(line); }, false},
        {K::MoveToStartOfDocument, K::SelectStartOfDocument, [&] { return std::uint64_t(0); }, false},
        {K::MoveToEndOfDocument, K::SelectEndOfDocument, [&] { return m_model.length(); }, false},
    };
    for (const Move& m : moves) {
        const bool select = event->matches(m.select);
        if (!select && !event->matches(m.move))
            continue;
        // Must come before the move, since moveTo() preserves whatever value it finds. A sideways
        // move thus lets the next Up or Down pick a fresh column.
        if (!m.keepsColumn)
            m_wantedX = -1;
        // Asked for before the target is worked out, because the target is the model's length and
        // that may change once the end is known.
        if (m.move == K::MoveToEndOfDocument && !m_model.complete() && m_completion.showEnd)
            m_completion.showEnd();
        moveTo(m.target(), select);
        if (m.keepsColumn && (m.move == K::MoveToNextPage || m.move == K::MoveToPreviousPage)) {
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(bar->value() + static_cast<int>(m.move == K::MoveToNextPage ? page : -page));
        }
        return true;
    }
    if (event->matches(K::SelectAll)) {
        selectAll();
    } else if (event->matches(K::Copy)) {
        copy();
    } else if (event->matches(K::Cut)) {
        cut();
    } else if (event->matches(K::Paste)) {
        paste();
    } else if (event->matches(K::Undo)) {
        undo();
    } else if (event->matches(K::Redo)) {
        redo();
    } else if (event->matches(K::DeleteEndOfWord)) {
        deleteForward(true);
    } else if (event->matches(K::DeleteStartOfWord)) {
        deleteBackward(true);
    } else if (event->matches(K::Delete) || event->key() == Qt::Key_Delete) {
        deleteForward(false);
    } else {
        return false;
    }
    return true;
}

void RichTextView::keyPressEvent(QKeyEvent* event) {
    const int produced = characterOf(*event);
    if (produced == 0) {
        if (handleShortcut(event))
            event->accept();
        else
            QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    int keyAscii = produced;
    // The handler works on a copy. Setting it to 0 swallows the key, and since typeCharacter()
    // reads the selection only afterwards, a selection changed by the handler is the one that gets
    // replaced.
    emit keyPress(keyAscii);
    event->accept();
    if (keyAscii == 0)
        return;
    // The modifiers belong to the key that was pressed, so they are dropped when the handler
    // substitutes another character: Ctrl+Enter turned into a backspace deletes one character, not
    // a word.
    typeCharacter(keyAscii, keyAscii == produced ? event->modifiers() : Qt::NoModifier);
}

void RichTextView::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        std::uint64_t from = selectionStart();
        std::uint64_t to = selectionEnd();
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            // The input method gives the start relative to the caret, often as a negative number:
            // with the caret at 10, a start of -3 and a length of 3, positions 7 to 10 are
            // replaced. Signed arithmetic is needed before clamping at 0.
            const auto start = static_cast<std::int64_t>(m_selection.position) + event->replacementStart();
            from = static_cast<std::uint64_t>(std::max<std::int64_t>(0, start));
            to = std::min(m_model.length(), from + static_cast<std::uint64_t>(std::max(0, event->replacementLength())));
            m_selection = {from, to};
        }
        replaceSelection(event->commitString(), text::EditKind::Typing);
    }
    m_preedit = event->preeditString();
    // The cursor stands at the end of the composition unless an attribute below places it
    // elsewhere.
    m_preeditCursor = static_cast<int>(m_preedit.size());
    QList<QTextLayout::FormatRange> formats;
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = attribute.start;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            if (format.isValid()) {
                QTextLayout::FormatRange range;
                // Attributes count from the start of the composition but the layout counts from
                // the start of the line, so the caret's column is added: with the caret at 105 in
                // a line starting at 100, an attribute at 2 becomes 7.
                range.start = attribute.start + static_cast<int>(m_selection.position - m_model.lineStart(m_model.lineOf(m_selection.position)));
                range.length = attribute.length;
                range.format = format;
                formats.append(range);
            }
        }
    }
    if (!m_preedit.isEmpty() && formats.isEmpty()) {
        // Composition is shown underlined where the input method gives no format of its own.
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(m_selection.position - m_model.lineStart(m_model.lineOf(m_selection.position)));
        range.length = static_cast<int>(m_preedit.size());
        range.format.setFontUnderline(true);
        formats.append(range);
    }
    // Done after any commit, when the caret already stands behind the committed text. An empty
    // composition is passed on too, so that the previous one does not stay on screen.
    m_layouts.setPreedit(m_selection.position, m_preedit, formats);
    ensureVisible(m_selection.position);
    viewport()->update();
    event->accept();
}

void RichTextView::selectAround(std::uint64_t position, Unit unit, bool extend) {
    std::uint64_t from = position, to = position;
    if (unit == Unit::Line) {
        const std::uint64_t line = m_model.lineOf(position);
        from = m_model.lineStart(line);
        // A line is selected together with its break by ending at the start of the next one; the
        // last line has no next and ends with the text.
        to = line + 1 < m_model.lineCount() ? m_model.lineStart(line + 1) : m_model.length();
    } else if (unit == Unit::Word) {
        const std::uint64_t line = m_model.lineOf(position);
        const std::uint64_t lineStart = m_model.lineStart(line);
        const std::uint64_t lineEnd = lineStart + m_model.lineLength(line);
        // Only the part of the line around the click is read, so a double click in a huge line
        // stays cheap: position 1000 in a line that starts at 0 reads from 744 to at most 1256.
        const std::uint64_t windowFrom = position > lineStart + kWordWindow ? position - kWordWindow : lineStart;
        const std::uint64_t windowTo = std::min(lineEnd, position + kWordWindow);
        const std::u16string window = m_model.text(windowFrom, windowTo);
        std::size_t at = position - windowFrom;
        // A click behind the last character of the line finds no unit there and leaves an empty
        // range at the click.
        if (at < window.size()) {
            // A run of word characters, of spaces, or of other characters.
            auto kind = [](char16_t u) { return isWordUnit(u) ? 0 : isSpace(u) ? 1 : 2; };
            const int clicked = kind(window[at]);
            std::size_t begin = at, end = at + 1;
            while (begin > 0 && kind(window[begin - 1]) == clicked)
                --begin;
            while (end < window.size() && kind(window[end]) == clicked)
                ++end;
            from = windowFrom + begin;
            to = windowFrom + end;
        }
    }
    m_selectedUnit = {from, to};
    if (extend) {
        const std::uint64_t anchorStart = std::min(m_selection.anchor, m_selection.position);
        if (from < anchorStart)
            setSelection(selectionEnd(), from);
        else
            setSelection(selectionStart(), to);
    } else {
        setSelection(from, to);
    }
}

void RichTextView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    event->accept();
    m_model.closeUndoStep();
    if (event->button() == Qt::LeftButton) {
        const std::uint64_t position = positionAt(point);
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        // A third press counts as a triple click only while the timer from the double click runs
        // and the mouse has stayed within the drag distance of that click.
        const bool triple = m_tripleClick.isActive() &&
                            (point - m_doubleClickPoint).manhattanLength() < QApplication::startDragDistance();
        m_tripleClick.stop();
        m_pressPoint = point;
        m_mayDrag = false;
        if (triple) {
            m_selectingBy = Unit::Line;
            selectAround(position, Unit::Line, false);
        } else if (!shift && hasSelection() && position >= selectionStart() && position < selectionEnd()) {
            m_mayDrag = true; // a press on the selection may start a drag; a click drops it
        } else {
            m_selectingBy = Unit::Character;
            moveTo(position, shift);
        }
        m_selecting = !m_mayDrag;
    } else if (event->button() == Qt::MiddleButton) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection()) {
            const std::uint64_t position = positionAt(point);
            // The caret is placed first so that the primary selection's text is inserted at the
            // click and does not replace text selected here.
            moveTo(position, false);
            const QString text = clipboard->text(QClipboard::Selection);
            if (!text.isEmpty())
                replaceSelection(text);
        }
    }
    emit mousePressed(event->button(), event->modifiers(), point);
}

void RichTextView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const QPoint point = event->position().toPoint();
    // Kept for timerEvent(), which goes on scrolling towards this point while the mouse rests
    // outside the view and sends no more moves.
    m_lastMouse = point;
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_mayDrag) {
        if ((point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before startDrag(), which runs an event loop of its own until the drop; a
            // later move or release must not take the press for a pending drag again.
            m_mayDrag = false;
            startDrag();
        }
        return;
    }
    if (!m_selecting)
        return;
    const std::uint64_t position = positionAt(point);
    if (m_selectingBy == Unit::Character) {
        moveTo(position, true);
    } else {
        const text::Selection unit = m_selectedUnit;
        selectAround(position, m_selectingBy, true);
        m_selectedUnit = unit;
    }
    // Outside the view the text scrolls towards the mouse while the button is held.
    if (viewport()->rect().contains(point))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start(kAutoScrollMs, this);
}

void RichTextView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    m_autoScroll.stop();
    if (event->button() != Qt::LeftButton)
        return;
    if (m_mayDrag) { // a click on the selection that started no drag
        m_mayDrag = false;
        moveTo(positionAt(event->position().toPoint()), false);
    }
    m_selecting = false;
    // Offered on release rather than at each move of the mouse. A click that leaves nothing
    // selected does not disturb what the primary selection held.
    setPrimarySelection();
}

void RichTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    m_selectingBy = Unit::Word;
    m_selecting = true;
    m_mayDrag = false;
    selectAround(positionAt(point), Unit::Word, false);
    m_doubleClickPoint = point;
    m_tripleClick.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
    emit mousePressed(event->button(), event->modifiers(), point);
}

void RichTextView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_tripleClick.timerId()) {
        // A QBasicTimer repeats, so it is stopped at its first shot; from then on a press no
        // longer counts as a triple click.
        m_tripleClick.stop();
        return;
    }
    if (event->timerId() != m_autoScroll.timerId())
        return QAbstractScrollArea::timerEvent(event);
    const QRect area = viewport()->rect();
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    if (m_lastMouse.y() < area.top())
        vertical->setValue(vertical->value() - 1);
    else if (m_lastMouse.y() > area.bottom())
        vertical->setValue(vertical->value() + 1);
    if (m_lastMouse.x() < area.left())
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
    else if (m_lastMouse.x() > area.right())
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
    // The point is pulled to the nearest edge, and looked up after the bars have moved, so the
    // caret lands on the text just scrolled in: in a view 300 pixels high, a mouse at y 340 is
    // read as 299.
    const QPoint inside(std::clamp(m_lastMouse.x(), area.left(), area.right()),
                        std::clamp(m_lastMouse.y(), area.top(), area.bottom()));
    const std::uint64_t position = positionAt(inside);
    // Only the caret end moves and the anchor stays. The field is set without setSelection(), so
    // the repaint and the report have to follow here.
    m_selection.position = m_model.characterStart(position);
    viewport()->update();
    reportSelection();
}

void RichTextView::setPrimarySelection() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Text still pending is not offered: what it reads as now is not the file's.
    if (clipboard->supportsSelection() && hasSelection() && !m_model.meetsPending(selectionStart(), selectionEnd()))
        clipboard->setMimeData(
            Clipboard::deferredTextData(deferredText(m_model.snapshot(selectionStart(), selectionEnd()))),
            QClipboard::Selection);
}

void RichTextView::startDrag() {
    // Text that is still pending must be made whole before it can be carried away; if that fails
    // or is cancelled, no drag starts.
    if (m_model.meetsPending(selectionStart(), selectionEnd()) && !makeComplete())
        return;
    // Read after makeComplete(), which may shift positions, and kept in locals because the
    // selection can change while the drag runs.
    const std::uint64_t from = selectionStart();
    const std::uint64_t to = selectionEnd();
    QMimeData* mime = Clipboard::deferredTextData(deferredText(m_model.snapshot(from, to)));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // Tells dropEvent() that a drop comes from this view's own drag; it holds just for the
    // duration of exec().
    m_dragging = true;
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    m_dragging = false;
    // A move to another widget takes the text away from here; a move within the view did it already.
    if (action == Qt::MoveAction && drag->target() != viewport() && drag->target() != this) {
        m_selection = {from, to};
        replaceSelection(QString());
    }
}

// Collapses the selection to `position` first, so that a drop inserts without replacing selected
// text, and leaves the new text selected: three characters dropped at 10 give anchor 10 and caret
// 13.
void RichTextView::insertFromMime(const QMimeData* mime, std::uint64_t position) {
    m_model.closeUndoStep();
    m_selection = {position, position};
    replaceSelection(mime->text());
    setSelection(position, m_selection.position);
}

void RichTextView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void RichTextView::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasText())
        return;
    // Signed, since -1 stands for no drop in progress; leaving the view or dropping sets it back.
    m_dropPosition = static_cast<std::int64_t>(positionAt(event->position().toPoint()));
    event->acceptProposedAction();
    viewport()->update();
}

void RichTextView::dragLeaveEvent(QDragLeaveEvent*) {
    m_dropPosition = -1;
    viewport()->update();
}

void RichTextView::dropEvent(QDropEvent* event) {
    m_dropPosition = -1;
    if (!event->mimeData()->hasText())
        return;
    std::uint64_t position = positionAt(event->position().toPoint());
    const bool fromHere = m_dragging && event->source() == this;
    // Both edges count as inside, as moving the text to its own start or end would change nothing.
    // Ignoring the event also keeps startDrag() from seeing a move and deleting the text.
    if (fromHere && position >= selectionStart() && position <= selectionEnd()) {
        event->ignore(); // onto itself: nothing moves
        viewport()->update();
        return;
    }
    if (fromHere && event->dropAction() == Qt::MoveAction) {
        // The text leaves its old place first; a drop after it moves back by its length.
        const std::uint64_t from = selectionStart();
        const std::uint64_t to = selectionEnd();
        const QString moved = selectedText();
        m_model.closeUndoStep();
        replaceSelection(QString());
        // With 5 to 8 selected and a drop at 12, removing the three characters makes the target 9.
        // A drop before the selection needs no correction.
        if (position > to)
            position -= to - from;
        auto mime = std::make_unique<QMimeData>();
        mime->setText(moved);
        insertFromMime(mime.get(), position);
    } else {
        // Taken for text from elsewhere and for a copy within this view, where the original stays
        // in place.
        insertFromMime(event->mimeData(), position);
    }
    // The accepted action is what exec() returns to the drag's source. For a move within this view
    // startDrag() also checks the target, so the text is not removed a second time.
    event->acceptProposedAction();
}

} // namespace platform
