"""Answers, on the session bus of a gnome-shell test (DBUS_SESSION_BUS_ADDRESS), the question
gnome-shell puts to systemd's user manager as it starts: whether IBus runs as the unit
org.freedesktop.IBus.session.GNOME.service. It says yes, as in a GNOME session where systemd
starts IBus; any other unit is not there, and any other call is refused at once.

Why: told no, or unable to ask (it asks only when it runs in a systemd unit itself:
shell_in_user_unit.cpp), gnome-shell 43 starts ibus-daemon itself (js/misc/ibusManager.js), with
GLib.spawn_async and a JavaScript child-setup function, global.context.restore_rlimit_nofile().
That function runs in the forked child: a copy of one thread of a process of many (the
JavaScript engine's helpers, llvmpipe's, GDBus's), where a lock another thread held at the fork
is never released. Meanwhile gnome-shell's main thread waits in g_spawn_async until the child
execs. Seen under strace on every start: the fork, the child's prlimit64 (the callback), its
execve of ibus-daemon, and the main thread reading the spawn's report pipe until then. A child
that never gets to exec stops gnome-shell's main loop for good: what was seen once on a loaded
machine, Introspect giving no reply for 60 s as gnome-shell started, and afterwards a one-thread
gnome-shell (that child) left running. Told yes, gnome-shell forks nothing at start.

    python3 ibus_unit.py

Runs until ended; needs Debian's python3-gi."""

from gi.repository import Gio, GLib

IBUS_UNIT = "org.freedesktop.IBus.session.GNOME.service"
MANAGER = """<node>
  <interface name="org.freedesktop.systemd1.Manager">
    <method name="GetUnit">
      <arg type="s" name="name" direction="in"/>
      <arg type="o" name="unit" direction="out"/>
    </method>
  </interface>
</node>"""


def unit_path(name):
    """systemd's object path of a unit: each byte but letters and digits as _xx."""
    return "/org/freedesktop/systemd1/unit/" + "".join(
        c if c.isascii() and c.isalnum() else f"_{ord(c):02x}" for c in name)


def on_call(connection, sender, path, interface, method, parameters, invocation):
    (name,) = parameters.unpack()
    if name == IBUS_UNIT:
        invocation.return_value(GLib.Variant("(o)", (unit_path(name),)))
    else:
        invocation.return_dbus_error("org.freedesktop.systemd1.NoSuchUnit", f"Unit {name} not loaded.")


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    interface = Gio.DBusNodeInfo.new_for_xml(MANAGER).interfaces[0]
    bus.register_object("/org/freedesktop/systemd1", interface, on_call, None, None)
    Gio.bus_own_name_on_connection(bus, "org.freedesktop.systemd1", Gio.BusNameOwnerFlags.NONE, None, None)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
