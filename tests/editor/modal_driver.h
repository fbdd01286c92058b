#pragma once
// Drives a real modal dialog as a person would: once the dialog is the active modal widget, `answer`
// runs on it. A watchdog rejects a dialog still open a few seconds later, so that a fault fails the test
// instead of hanging it.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace editor_tests {

inline void answerNextModal(std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll->stop();
        poll->deleteLater();
        QPointer<QWidget> guarded = modal;
        answer(modal);
        QTimer::singleShot(5000, [guarded] {
            if (auto* dialog = qobject_cast<QDialog*>(guarded.data()))
                dialog->reject();
        });
    });
    poll->start();
}

} // namespace editor_tests
