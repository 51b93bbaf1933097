"""The pointer as GNOME's compositor itself moves it: a remote-desktop session of mutter
(org.gnome.Mutter.RemoteDesktop on mutter's session bus), whose input the compositor
handles as a person's mouse, and which XWayland's X clients get only through the
compositor, never through XTEST.

It reads commands from stdin, one a line, and answers each with "ok" once mutter has
taken it (or "error: ..."); the X clients see its effect a moment later:

  move DX DY      moves the pointer by (DX, DY) pixels
  button STATE    presses (1) or releases (0) the left button

It prints "ready" once the session has started, and stops the session when stdin closes.
The session ends with its caller, so one process holds it for all the commands.
"""
import sys

from gi.repository import Gio, GLib

SERVICE = "org.gnome.Mutter.RemoteDesktop"
BTN_LEFT = 272  # evdev's code for the left button


def call(bus, path, interface, method, args=None, reply="()"):
    return bus.call_sync(SERVICE, path, interface, method, args, GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, 5000, None).unpack()


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    session = call(bus, "/org/gnome/Mutter/RemoteDesktop", SERVICE, "CreateSession",
                   reply="(o)")[0]
    interface = SERVICE + ".Session"
    call(bus, session, interface, "Start")
    print("ready", flush=True)
    try:
        for line in sys.stdin:
            words = line.split()
            try:
                if words[0] == "move":
                    call(bus, session, interface, "NotifyPointerMotionRelative",
                         GLib.Variant("(dd)", (float(words[1]), float(words[2]))))
                elif words[0] == "button":
                    call(bus, session, interface, "NotifyPointerButton",
                         GLib.Variant("(ib)", (BTN_LEFT, words[1] == "1")))
                else:
                    raise ValueError(f"unknown command {words[0]!r}")
                print("ok", flush=True)
            except (GLib.Error, ValueError, IndexError) as e:
                print(f"error: {e}", flush=True)
    finally:
        call(bus, session, interface, "Stop")


if __name__ == "__main__":
    main()
