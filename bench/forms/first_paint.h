#pragma once
// Ends the program right after `widget` has been painted for the first time, so that a whole-program
// timing measures from exec to a painted window. Prints nothing. PaintClock below times a paint.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

class QuitAfterFirstPaint final : public QObject {
public:
    explicit QuitAfterFirstPaint(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued, so that the paint in progress completes and reaches the screen first.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    bool m_seen = false;
};

// Prints, once, "<what> in N ms" to stderr with the time on `clock` when the first paint of an object
// that `watched` picks has completed, then runs `done`.
class PaintClock final : public QObject {
public:
    PaintClock(const QElapsedTimer& clock, const char* what, std::function<bool(QObject*)> watched,
               std::function<void()> done)
        : m_clock(clock), m_what(what), m_watched(std::move(watched)), m_done(std::move(done)) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_clock.isValid() && !m_seen && m_watched(object)) {
            m_seen = true;
            QTimer::singleShot(0, [this] {
                std::fprintf(stderr, "%s in %.1f ms\n", m_what, m_clock.nsecsElapsed() / 1e6);
                m_done();
            });
        }
        return false;
    }

private:
    const QElapsedTimer& m_clock;
    const char* m_what;
    std::function<bool(QObject*)> m_watched;
    std::function<void()> m_done;
    bool m_seen = false;
};
