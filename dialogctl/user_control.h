#pragma once
// UserControl1: the control's state behind its properties, its lifecycle handlers and its Show methods,
// as plain C++. The binary interface (user_control_object.h) and the tests drive it.

#include "dialogctl/cancel_contract.h"
#include "dialogctl/control_types.h"
#include "dialogctl/persisted_properties.h"
#include "dialogctl/runtime_error.h"
#include "dialogctl/system_dialogs.h"

#include "platform/com/cpp/ptr.h"
#include "platform/com/dispatch.h"

#include <string_view>

namespace pendlow {

// Instance state, in declared order, with the values an instance is born with.
struct UserControlFields {
    com::Ptr<IDispatch> cFileName; // Nothing until a confirmed file dialog
    com::Ptr<IDispatch> cFileTitle;
    Boolean CancelError = False;
    String DefaultFilename;
    String DialogTitle;
    String InitialDir;
    String Filter;
    Integer FilterIndex = 0;
    Boolean MultiSelect = False;
    String FontName;
    Integer FontSize = 0;
    Long FontColor = 0;
    Boolean FontBold = False;
    Boolean FontItalic = False;
    Boolean FontUnderline = False;
    Boolean FontStrikeThru = False;
};

// The control's size in its container's units.
struct Extent {
    Long width = 0;
    Long height = 0;
    bool operator==(const Extent&) const = default;
};

// What the control needs of the host that places it.
class ControlHost {
public:
    virtual ~ControlHost() = default;
    virtual void propertyChanged(std::u16string_view name) = 0;
    virtual Extent extent() = 0;
    virtual void requestExtent(Extent extent) = 0;
    // The handle of the window that holds the control, which owns its dialogs; 0 for none.
    virtual HWND window() { return 0; }
};

class UserControl1 {
public:
    static constexpr Long forcedWidth = 375;
    static constexpr Long forcedHeight = 360;

    // The host may be none (an instance not placed yet); it is borrowed and must outlive its use.
    void setHost(ControlHost* host) { m_host = host; }

    // Lifecycle handlers, in the order the host calls them.
    void Initialize();
    void InitProperties();
    Failure ReadProperties(PropertyBagAccess& bag);
    Failure WriteProperties(PropertyBagAccess& bag) const;
    void Resize();

    const UserControlFields& fields() const { return m_fields; }

    // The Lets: store unchanged, then tell the host when the property is one it saves.
    template <class T> void let(T UserControlFields::*field, T value, std::u16string_view notifyName) {
        m_fields.*field = std::move(value);
        if (!notifyName.empty() && m_host)
            m_host->propertyChanged(notifyName);
    }

    Fallible<ShowResult> ShowOpen();
    Fallible<ShowResult> ShowSave();
    Fallible<ShowResult> ShowFont();
    Fallible<ShowResult> ShowColor();
    Fallible<ShowResult> ShowPageSetup();
    Fallible<ShowResult> ShowPrinter();

private:
    PersistedProperties persisted() const;

    UserControlFields m_fields;
    ControlHost* m_host = nullptr;
};

} // namespace pendlow
