#pragma once
// One program-wide instance per window class, as the forms run time gives it: the first reference
// creates the window and runs its Load handler; Unload (or closing the window) destroys it, and the next
// reference creates it afresh. A window class F derives from QWidget and has `void load()`.

#include <QPointer>
#include <QWidget>

namespace platform {

template <class F>
class FormInstance {
public:
    // The one instance, created and loaded on first reference. The window is not shown.
    static F& get() {
        if (!s_form) {
            F* form = new F();
            form->setAttribute(Qt::WA_DeleteOnClose);
            s_form = form;
            form->load();
        }
        return *s_form;
    }

    static bool isLoaded() { return !s_form.isNull(); }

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
    static inline QPointer<F> s_form;
};

} // namespace platform
