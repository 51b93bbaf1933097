"""Small X11 requests that the command-line tools lack, through libX11.

  xutil.py owner SELECTION   prints the window that owns the selection (0 when none)
  xutil.py background RGB    paints the root window with this colour (e.g. 0x808080)
  xutil.py grabbed pointer   prints 1 when a client holds the pointer (a grab), 0 when not
  xutil.py keysyms NAME...   puts these keysyms (e.g. eacute) on unused keycodes, so that
                             xdotool types them with plain key presses instead of
                             remapping a key while typing, which the program can miss
"""
import ctypes
import ctypes.util
import sys

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetSelectionOwner.restype = ctypes.c_ulong
x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
x11.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                 ctypes.POINTER(ctypes.c_int)]
x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                    ctypes.POINTER(ctypes.c_int)]
x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                             ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                             ctypes.c_ulong]
x11.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]


def add_keysyms(dpy, names):
    low, high = ctypes.c_int(), ctypes.c_int()
    x11.XDisplayKeycodes(dpy, ctypes.byref(low), ctypes.byref(high))
    per = ctypes.c_int()
    count = high.value - low.value + 1
    table = x11.XGetKeyboardMapping(dpy, low.value, count, ctypes.byref(per))
    free = [low.value + k for k in range(count)
            if all(table[k * per.value + i] == 0 for i in range(per.value))]
    x11.XFree(table)
    for name in names:
        sym = x11.XStringToKeysym(name.encode())
        if not sym or not free:
            sys.exit(f"cannot map {name}")
        syms = (ctypes.c_ulong * 2)(sym, sym)
        x11.XChangeKeyboardMapping(dpy, free.pop(), 2, syms, 1)
    x11.XSync(dpy, 0)


dpy = x11.XOpenDisplay(None)
if not dpy:
    sys.exit("cannot open display")
command, arg = sys.argv[1], sys.argv[2]
if command == "keysyms":
    add_keysyms(dpy, sys.argv[2:])
elif command == "owner":
    print(x11.XGetSelectionOwner(dpy, x11.XInternAtom(dpy, arg.encode(), 0)))
elif command == "grabbed" and arg == "pointer":
    # Takes the pointer for a moment: AlreadyGrabbed (1) means someone holds it.
    status = x11.XGrabPointer(dpy, x11.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
    if status == 0:
        x11.XUngrabPointer(dpy, 0)
        x11.XSync(dpy, 0)
    print(1 if status == 1 else 0)
elif command == "background":
    root = x11.XDefaultRootWindow(dpy)  # 24-bit TrueColor: the pixel is the RGB value
    x11.XSetWindowBackground(dpy, root, int(arg, 16))
    x11.XClearWindow(dpy, root)
    x11.XFlush(dpy)
else:
    sys.exit(f"unknown command {command}")
x11.XCloseDisplay(dpy)
