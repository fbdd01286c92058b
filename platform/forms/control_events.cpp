/*
 * Turns pointer moves and key presses of a widget into plain callbacks through event filters. Each
 * registration makes its own hook, owned by the watched widget, so handlers add up rather than
 * replace one another and go away with the widget. Key presses pass through the code lookup first,
 * and those without a code do not reach the handler.
 */
#include "platform/forms/control_events.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QKeyEvent>

namespace platform {

namespace {

class EventHook final : public QObject {
public:
    EventHook(QObject* owner, QEvent::Type type, std::function<void(QEvent*)> handler)
        : QObject(owner), m_type(type), m_handler(std::move(handler)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            m_handler(event);
        // False lets the event go on to the widget, so the control still handles the move or the
        // key as usual.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void(QEvent*)> m_handler;
};

void hook(QWidget* widget, QEvent::Type type, std::function<void(QEvent*)> handler) {
    widget->installEventFilter(new EventHook(widget, type, std::move(handler)));
}

} // namespace

void onMouseMove(QWidget* control, std::function<void()> handler) {
    auto raise = [handler = std::move(handler)](QEvent*) { handler(); };
    control->setMouseTracking(true);
    hook(control, QEvent::MouseMove, raise);
    // A list takes the pointer's events in its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
        // Mouse tracking is set per widget; without it here the viewport would report moves only
        // while a button is held.
        area->viewport()->setMouseTracking(true);
        hook(area->viewport(), QEvent::MouseMove, raise);
    }
}

void onKeyPress(QWidget* control, std::function<void(int)> handler) {
    hook(control, QEvent::KeyPress, [handler = std::move(handler)](QEvent* event) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (const int ascii = keyAscii(key->key(), key->text()))
            handler(ascii);
    });
}

int keyAscii(int qtKey, const QString& text) {
    switch (qtKey) {
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    default:
        break;
    }
    // A single character below 256 gives its own code, as "a" gives 97; "€" is 8364 and gives 0.
    if (text.size() == 1 && text.at(0).unicode() < 256)
        return text.at(0).unicode();
    return 0;
}

} // namespace platform
