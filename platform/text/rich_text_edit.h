#pragma once
// The editing widget inside RichTextBox: a QPlainTextEdit (the only Qt text widget that copes with
// 100 MiB) that reports key and mouse presses to its box before and after it handles them.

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

private:
    RichTextBox* m_box;
};

} // namespace platform
