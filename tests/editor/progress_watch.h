#pragma once
// Watches for a long operation's progress dialog while the operation runs: notes when it showed and its
// heading, and presses its Cancel when told to.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>

namespace editor_tests {

class ProgressWatch {
public:
    explicit ProgressWatch(bool cancel) : m_started(std::chrono::steady_clock::now()) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, cancel] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != QStringLiteral("progressDialog") || !m_heading.isEmpty())
                return;
            m_shownAfter = std::chrono::steady_clock::now() - m_started;
            m_heading = modal->findChild<QLabel*>(QStringLiteral("description"))->text();
            if (cancel)
                QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        });
        m_timer.start(20);
    }

    // Empty while the dialog has not shown.
    const QString& heading() const { return m_heading; }
    std::chrono::steady_clock::duration shownAfter() const { return m_shownAfter; }

private:
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::duration m_shownAfter{};
    QString m_heading;
    QTimer m_timer;
};

} // namespace editor_tests
