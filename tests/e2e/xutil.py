"""Small X11 requests that the command-line tools lack, through libX11.

  xutil.py owner SELECTION   prints the window that owns the selection (0 when none)
  xutil.py background RGB    paints the root window with this colour (e.g. 0x808080)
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

dpy = x11.XOpenDisplay(None)
if not dpy:
    sys.exit("cannot open display")
command, arg = sys.argv[1], sys.argv[2]
if command == "owner":
    print(x11.XGetSelectionOwner(dpy, x11.XInternAtom(dpy, arg.encode(), 0)))
elif command == "background":
    root = x11.XDefaultRootWindow(dpy)  # 24-bit TrueColor: the pixel is the RGB value
    x11.XSetWindowBackground(dpy, root, int(arg, 16))
    x11.XClearWindow(dpy, root)
    x11.XFlush(dpy)
else:
    sys.exit(f"unknown command {command}")
x11.XCloseDisplay(dpy)
