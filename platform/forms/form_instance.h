#pragma once
// One program-wide instance per window class, as the forms run time gives it: the first reference
// creates the window and runs its Load handler; Unload (or closing the window) destroys it, and the next
// reference creates it afresh. A window class F derives from QWidget and has `void load()`.

#include <QPointer>
#include <QWidget>

namespace platform {

template <class F> class FormInstance {
public:
    // The one instance, created and loaded on first reference. The window is not shown.
    static F& get() {
        if (!live()) {
            F* form = new F();
            form->setAttribute(Qt::WA_DeleteOnClose);
            s_form = form;
            form->load();
        }
        return *s_form;
    }

    static bool isLoaded() { return live() != nullptr; }

    // Destroys the instance, if any; the next get() creates a new one.
    static void unload() {
        if (s_form)
            delete s_form.data();
    }

    // Shows the window modeless and without an owner; an already visible window comes forward.
    static F& show() {
        F& form = get();
        form.show();
        form.raise();
        form.activateWindow();
        return form;
    }

private:
    // A closed window is deleted only when the event loop next runs; Qt clears WA_DeleteOnClose as it
    // schedules that, so a window without it is on its way out and no longer the program's instance.
    static F* live() {
        return s_form && s_form->testAttribute(Qt::WA_DeleteOnClose) ? s_form.data() : nullptr;
    }

    static inline QPointer<F> s_form;
};

} // namespace platform
