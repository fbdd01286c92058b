// Presses keys on an X display as a user would and times, from outside the program, until a window has
// been painted: the X server reports every drawing into a window (the Damage extension), so the last
// drawing into the named window before it goes quiet is the moment its contents are on the screen.
// Drawings narrower than 16 pixels (a text cursor blinking) are not counted.
//
//   paint_probe NAME KEY... [--quiet MS] [--timeout MS] [--print-start]
//
// KEY is a key as xdotool names it, with modifiers ("alt+o", "Return"), or "click" for a click of the
// left mouse button where the pointer is. Waits until a window named NAME
// (an existing one or one the keys open) has been drawn into and then not for MS milliseconds (default
// 700), and prints "mapped M painted P" in milliseconds from the first key press: M is when the window
// was mapped (-1 when it was already shown), P the end of its last drawing. Exits 1 when no drawing came
// within the timeout (default 60,000 ms). --print-start writes the moment of the first key on the
// monotonic clock, in milliseconds, to stderr, to line up with a trace the program writes.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Presses the modifiers of "ctrl+alt+x", then the key, and lets go of them in reverse.
bool pressKey(Display* display, const std::string& combo) {
    std::vector<KeyCode> codes;
    std::size_t start = 0;
    while (start <= combo.size()) {
        std::size_t plus = combo.find('+', start);
        if (plus == start) // a "+" key of its own
            plus = combo.find('+', start + 1);
        const std::string part = combo.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        std::string name = part;
        if (part == "alt") name = "Alt_L";
        else if (part == "ctrl") name = "Control_L";
        else if (part == "shift") name = "Shift_L";
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (code == 0) {
            std::fprintf(stderr, "paint_probe: no key \"%s\"\n", part.c_str());
            return false;
        }
        codes.push_back(code);
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    for (const KeyCode code : codes)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(display, *code, False, CurrentTime);
    XFlush(display);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    double quietMs = 700, timeoutMs = 60000;
    bool printStart = false;
    std::vector<std::string> keys;
    std::string name;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--print-start")
            printStart = true;
        else if ((arg == "--quiet" || arg == "--timeout") && i + 1 < argc)
            (arg == "--quiet" ? quietMs : timeoutMs) = std::atof(argv[++i]);
        else if (name.empty())
            name = arg;
        else
            keys.push_back(arg);
    }
    if (name.empty() || keys.empty()) {
        std::fprintf(stderr, "usage: %s NAME KEY... [--quiet MS] [--timeout MS]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "paint_probe: cannot open the display\n");
        return 2;
    }
    int damageEvent = 0, damageError = 0, xtest = 0, unused = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError) ||
        !XTestQueryExtension(display, &xtest, &unused, &unused, &unused)) {
        std::fprintf(stderr, "paint_probe: the display lacks the Damage or XTest extension\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    auto watch = [&](Window window) { XDamageCreate(display, window, XDamageReportRawRectangles); };
    {
        Window rootReturn, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i)
                watch(children[i]);
            XFree(children);
        }
    }
    XSync(display, False);
    while (XPending(display)) { // what was drawn before the keys
        XEvent discarded;
        XNextEvent(display, &discarded);
    }

    // The window timed, once found; a window's name may change after it was made, so the others are
    // asked again on each event.
    Window timed = None;
    auto isNamed = [&](Window window) {
        if (timed != None)
            return window == timed;
        char* title = nullptr;
        if (!XFetchName(display, window, &title) || !title)
            return false;
        const bool match = name == title;
        XFree(title);
        if (match)
            timed = window;
        return match;
    };

    const double start = nowMs();
    if (printStart)
        std::fprintf(stderr, "T %.1f start\n", start);
    for (const std::string& key : keys) {
        if (key == "click") {
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            XFlush(display);
        } else if (!pressKey(display, key)) {
            return 2;
        }
    }
    double mapped = -1, painted = -1;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            const double at = nowMs();
            if (event.type == CreateNotify) {
                watch(event.xcreatewindow.window);
            } else if (event.type == MapNotify && mapped < 0 && isNamed(event.xmap.window)) {
                mapped = at;
            } else if (event.type == damageEvent + XDamageNotify) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                if (damage.area.width >= 16 && damage.area.height >= 10 && isNamed(damage.drawable))
                    painted = at;
            }
        }
        const double at = nowMs();
        if (painted >= 0 && at - painted >= quietMs)
            break;
        if (at - start > timeoutMs) {
            std::fprintf(stderr, "paint_probe: \"%s\" was not drawn within %.0f ms\n", name.c_str(), timeoutMs);
            return 1;
        }
        poll(&connection, 1, 20);
    }
    std::printf("mapped %.1f painted %.1f\n", mapped < 0 ? -1.0 : mapped - start, painted - start);
    XCloseDisplay(display);
    return 0;
}
