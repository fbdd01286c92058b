#pragma once
// The editing widget inside RichTextBox: a QPlainTextEdit (the only Qt text widget that copes with
// 100 MiB) that reports key and mouse presses to its box before and after it handles them.
//
// It places the caret for the mouse itself: QPlainTextEdit's own handling looks at every line of the
// document for list markers on each press and move, some 60 ms at a million lines.

#include <QPlainTextEdit>

namespace platform {

class RichTextBox;

class RichTextEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RichTextEdit(RichTextBox* box);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    RichTextBox* m_box;
    bool m_selecting = false;
};

} // namespace platform
