"""A client of the X server, as small as the user-path benchmark needs: it presses keys and clicks the
pointer through the server's test extension (what a person's keyboard and mouse would send) and hears
every top-level window mapped and unmapped, with the moment its event arrived. One connection for the
whole run, so a key pressed and a window seen cost no process start."""
import ctypes
import ctypes.util
import select
import time

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")

_Display = ctypes.c_void_p
_Window = ctypes.c_ulong
_x11.XOpenDisplay.restype = _Display
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.restype = _Window
_x11.XDefaultRootWindow.argtypes = [_Display]
_x11.XSelectInput.argtypes = [_Display, _Window, ctypes.c_long]
_x11.XPending.argtypes = [_Display]
_x11.XNextEvent.argtypes = [_Display, ctypes.c_void_p]
_x11.XFlush.argtypes = [_Display]
_x11.XSync.argtypes = [_Display, ctypes.c_int]
_x11.XConnectionNumber.argtypes = [_Display]
_x11.XFetchName.argtypes = [_Display, _Window, ctypes.POINTER(ctypes.c_char_p)]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [_Display, ctypes.c_ulong]
_x11.XSetInputFocus.argtypes = [_Display, _Window, ctypes.c_int, ctypes.c_ulong]
_x11.XTranslateCoordinates.argtypes = [_Display, _Window, _Window, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(_Window)]
_x11.XSetErrorHandler.restype = ctypes.c_void_p
_xtst.XTestFakeKeyEvent.argtypes = [_Display, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [_Display, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeMotionEvent.argtypes = [_Display, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]

_SUBSTRUCTURE_NOTIFY = 1 << 19
_MAP_NOTIFY, _UNMAP_NOTIFY = 19, 18
_REVERT_TO_PARENT = 2

# A window that went away between its event and our question about it is no fault of the run.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda *_: 0)


class XSession:
    def __init__(self, display):
        self.display = _x11.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open the display {display}")
        _x11.XSetErrorHandler(_ERROR_HANDLER)
        self.root = _x11.XDefaultRootWindow(self.display)
        _x11.XSelectInput(self.display, self.root, _SUBSTRUCTURE_NOTIFY)
        _x11.XSync(self.display, 0)
        self.fd = _x11.XConnectionNumber(self.display)
        self._event = ctypes.create_string_buffer(192)  # sizeof(XEvent)

    def name(self, window):
        text = ctypes.c_char_p()
        if not _x11.XFetchName(self.display, window, ctypes.byref(text)) or not text.value:
            return ""
        value = text.value.decode(errors="replace")
        _x11.XFree(text)
        return value

    def events(self, timeout):
        """Yields ("map" or "unmap", window, override_redirect, arrival time) until `timeout` seconds
        pass without one."""
        while True:
            if not _x11.XPending(self.display):
                ready, _, _ = select.select([self.fd], [], [], timeout)
                if not ready:
                    return
                if not _x11.XPending(self.display):
                    continue
            _x11.XNextEvent(self.display, self._event)
            arrived = time.monotonic()
            kind = ctypes.c_int.from_buffer(self._event, 0).value
            window = _Window.from_buffer(self._event, 40).value
            if kind == _MAP_NOTIFY:
                yield "map", window, ctypes.c_int.from_buffer(self._event, 48).value != 0, arrived
            elif kind == _UNMAP_NOTIFY:
                yield "unmap", window, False, arrived

    def wait_for_window(self, name, timeout):
        """The first top-level window called `name` mapped within `timeout` seconds, or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for kind, window, _, _ in self.events(deadline - time.monotonic()):
                if kind == "map" and self.name(window) == name:
                    return window
        return None

    def focus(self, window):
        _x11.XSetInputFocus(self.display, window, _REVERT_TO_PARENT, 0)
        _x11.XSync(self.display, 0)

    def key(self, name):
        code = _x11.XKeysymToKeycode(self.display, _x11.XStringToKeysym(name.encode()))
        if not code:
            raise ValueError(f"no key for {name}")
        _xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        _xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        _x11.XFlush(self.display)

    def click(self, window, x, y):
        """A left click at (x, y) inside `window`."""
        left, top, child = ctypes.c_int(), ctypes.c_int(), _Window()
        _x11.XTranslateCoordinates(self.display, window, self.root, x, y, ctypes.byref(left),
                                   ctypes.byref(top), ctypes.byref(child))
        _xtst.XTestFakeMotionEvent(self.display, -1, left.value, top.value, 0)
        _xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        _xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        _x11.XFlush(self.display)
