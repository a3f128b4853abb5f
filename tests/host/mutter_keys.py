#!/usr/bin/env python3
"""Types on a running mutter through its remote-desktop interface: one session, started, then
COUNT key presses and releases DELAY seconds apart. The session lives only as long as this
process's bus connection, so everything happens here. Usage: mutter_keys.py COUNT DELAY"""
import sys
import time

from gi.repository import Gio, GLib

KEY_A = 30  # evdev code
TIMEOUT_MS = 5000


def call(bus, path, interface, method, args=None, reply=None):
    return bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, TIMEOUT_MS, None)


def main():
    count, delay = int(sys.argv[1]), float(sys.argv[2])
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    (session,) = call(bus, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                      "CreateSession", None, "(o)").unpack()
    interface = "org.gnome.Mutter.RemoteDesktop.Session"
    call(bus, session, interface, "Start")
    for _ in range(count):
        for pressed in (True, False):
            call(bus, session, interface, "NotifyKeyboardKeycode",
                 GLib.Variant("(ub)", (KEY_A, pressed)))
        time.sleep(delay)
    call(bus, session, interface, "Stop")


if __name__ == "__main__":
    main()
