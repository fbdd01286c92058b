// Form1's dialog control: created through the registry from the built library, placed and loaded from
// the window's saved data; and a window without the registered library still opens, keeping the reason.

#include "app/main_window/dialog_control_host.h"
#include "app/main_window/main_window.h"

#include "platform/bridge/twips.h"
#include "platform/com/com.h"
#include "platform/com/cpp/values.h"
#include "platform/forms/form_instance.h"
#include "support/control_library.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Registers or unregisters the library built beside this test, in the sandboxed registry.
HRESULT callEntry(const char* entry) {
    return testing_support::callControlLibraryEntry(entry);
}

com::Variant get(IDispatch* control, const char16_t* name) {
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(ComDispatchIdOfName(control, name, &id), S_OK);
    com::Variant value;
    EXPECT_EQ(ComDispatchGet(control, id, value.put(), nullptr), S_OK);
    return value;
}

} // namespace

TEST(DialogControlHost, PlacesTheRegisteredControlAtItsDefaults) {
    ASSERT_EQ(callEntry("DllRegisterServer"), S_OK);
    {
        QWidget form;
        vostrel::DialogControlHost cm(&form);
        ASSERT_NE(cm.dispatch(), nullptr) << cm.missing().toStdString();
        EXPECT_TRUE(cm.missing().isEmpty());
        EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("cm")), cm.surface());
        EXPECT_EQ(cm.surface()->geometry(), platform::twipsRect(3480, 360, 375, 360));
        EXPECT_FALSE(cm.surface()->isHidden());

        // Loaded from saved data without values: the saved properties at their defaults, the font
        // fields as an instance is born (ReadProperties ran, not InitProperties).
        EXPECT_EQ(get(cm.dispatch(), u"FilterIndex").get().iVal, 1);
        EXPECT_EQ(get(cm.dispatch(), u"CancelError").get().boolVal, VARIANT_FALSE);
        EXPECT_EQ(get(cm.dispatch(), u"MultiSelect").get().boolVal, VARIANT_FALSE);
        EXPECT_EQ(SysStringLen(get(cm.dispatch(), u"InitialDir").get().bstrVal), 0u);
        EXPECT_EQ(SysStringLen(get(cm.dispatch(), u"FontName").get().bstrVal), 0u);
        EXPECT_EQ(get(cm.dispatch(), u"FontSize").get().iVal, 0);

        // The window's own puts, as "&Open File" makes them.
        const com::Variant title = com::Variant::fromString(u"Vosterl");
        EXPECT_EQ(ComDispatchPut(cm.dispatch(), 0x6803000A, &title.get(), nullptr), S_OK);
    }
    EXPECT_EQ(callEntry("DllUnregisterServer"), S_OK);
}

TEST(DialogControlHost, WithoutTheLibraryTheWindowOpensAndKeepsTheReason) {
    QWidget form;
    vostrel::DialogControlHost cm(&form);
    EXPECT_EQ(cm.dispatch(), nullptr);
    EXPECT_TRUE(cm.surface()->isHidden());
    EXPECT_TRUE(cm.missing().contains(QStringLiteral("\"Pendlow.UserControl1\" is missing")));
    EXPECT_TRUE(cm.missing().contains(QStringLiteral("regctl")));
    EXPECT_TRUE(cm.missing().contains(QStringLiteral("Pendlow.so")));
}

TEST(DialogControlHost, Form1CreatesItsControlWhenItLoads) {
    ASSERT_EQ(callEntry("DllRegisterServer"), S_OK);
    for (bool registered : {true, false}) {
        SCOPED_TRACE(registered ? "registered" : "not registered");
        if (!registered) {
            ASSERT_EQ(callEntry("DllUnregisterServer"), S_OK);
        }
        vostrel::Form1& form = platform::FormInstance<vostrel::Form1>::show();
        auto* cm = form.findChild<QWidget*>(QStringLiteral("cm"));
        ASSERT_NE(cm, nullptr);
        EXPECT_EQ(cm->geometry(), platform::twipsRect(3480, 360, 375, 360));
        EXPECT_EQ(cm->isVisible(), registered);
        EXPECT_TRUE(form.isVisible()); // the window opens either way
        platform::FormInstance<vostrel::Form1>::unload();
        // Unloading Form1 ends the program; let the loop see that before the next round.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
}
