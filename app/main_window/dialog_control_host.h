#pragma once
// Form1's dialog control `cm`: created from "Pendlow.UserControl1" through the component registry when
// the window loads, placed on the window as its design data says, and loaded from that data (which holds
// only the control's extent, so every property stands at its default).
//
// When the library is not registered or cannot be created the window opens all the same; the host then
// keeps the reason, which the window shows when the control is needed.

#include "platform/com/control_site.h"
#include "platform/com/cpp/ptr.h"
#include "platform/com/dispatch.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace vostrel {

class DialogControlSite;

class DialogControlHost {
public:
    static constexpr const char16_t* progId = u"Pendlow.UserControl1";

    // Creates `cm` on `form` (its parent window); never fails, see missing().
    explicit DialogControlHost(QWidget* form);
    ~DialogControlHost();
    DialogControlHost(const DialogControlHost&) = delete;
    DialogControlHost& operator=(const DialogControlHost&) = delete;

    // The control, late bound; null when it could not be created.
    IDispatch* dispatch() const { return m_dispatch.get(); }
    // The surface the control occupies on the window (named "cm"); exists even without the control.
    QWidget* surface() const { return m_surface; }
    // Why the control is missing and how to register it; empty when it was created.
    const QString& missing() const { return m_missing; }

private:
    void create();

    QPointer<QWidget> m_surface;
    com::Ptr<DialogControlSite> m_site;
    com::Ptr<IControl> m_control;
    com::Ptr<IDispatch> m_dispatch;
    QString m_missing;
};

} // namespace vostrel
