"""An X session with the desktop's accessibility stack of its own, as a desktop with a screen reader
has it: a D-Bus session bus, at-spi2-core's bus launcher on it (which starts the accessibility bus
and, when first asked, the registry daemon), accessibility switched on (org.a11y.Status IsEnabled,
as the desktop's setting does), and this process an AT-SPI client of that bus through pyatspi, as a
screen reader is. Everything started is ended by close(). Needs Debian's at-spi2-core, dbus-daemon,
python3-gi, gir1.2-atspi-2.0 and python3-pyatspi (the system's Python 3, which has gi)."""

import os
import signal
import time

from x_session import TestFailure, XSession, check, unwind_leaks_in_full, wait_until

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class AccessibleSession(XSession):
    def __init__(self, work_dir, window_manager="none", **kwargs):
        super().__init__(work_dir, window_manager, **kwargs)
        # No user's settings reach the bus launcher, and nothing is written: GSettings in memory.
        self.env["GSETTINGS_BACKEND"] = "memory"
        self.env["HOME"] = os.path.join(work_dir, "home")
        os.makedirs(self.env["HOME"], exist_ok=True)
        for name in ("AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS", "QT_ACCESSIBILITY",
                     "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"):
            self.env.pop(name, None)
        unwind_leaks_in_full(self.env)
        self.launcher = None
        self.events = []  # (type, role name, name, detail1, any_data) as heard, in order
        self.heard_at = []  # when each of them was heard (time.time()), in the same order
        self._listening = []

    def start(self):
        super().start()
        check(os.access(BUS_LAUNCHER, os.X_OK), f"no {BUS_LAUNCHER} (Debian package at-spi2-core)")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._start_session_bus(self.env)
        # In a process group of its own: the accessibility bus and the registry it starts go with it.
        self.launcher = self._spawn([BUS_LAUNCHER, "--launch-immediately"], "at-spi-bus-launcher.log",
                                    start_new_session=True)
        wait_until("the accessibility bus (org.a11y.Bus on the session bus)", self._a11y_bus_address, 10)
        self.set_status("IsEnabled", True)
        # This process becomes the bus's client, as a screen reader would.
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[name] = self.env[name]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)

    def _a11y_bus_address(self):
        check(self.launcher.poll() is None, f"at-spi-bus-launcher ended with {self.launcher.poll()}; "
                                            "see at-spi-bus-launcher.log")
        out = self.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                        "org.a11y.Bus.GetAddress"], check_rc=False)
        return "unix:" in out

    def set_status(self, name, value):
        """Sets a property of org.a11y.Status, as the desktop's settings or a screen reader do."""
        self.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                  "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", f"string:{name}",
                  f"variant:boolean:{'true' if value else 'false'}"])

    def close(self):
        try:
            if self._listening:
                import pyatspi
                pyatspi.Registry.deregisterEventListener(self._heard, *self._listening)
                self._listening = []
        except Exception:  # the bus may be gone already; the processes are ended below
            pass
        if self.launcher is not None and self.launcher.poll() is None:
            try:
                os.killpg(self.launcher.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        super().close()
        if self.launcher is not None:
            try:
                os.killpg(self.launcher.pid, signal.SIGKILL)  # whatever of its group is left
            except ProcessLookupError:
                pass

    # -- the AT-SPI client -------------------------------------------------------------------

    def listen(self, *event_types):
        """Records the events of these types from now on (pyatspi's names, e.g.
        "object:state-changed:focused"). Start listening before the program starts: an
        application sends only the events some client has asked for when it starts."""
        import pyatspi
        pyatspi.Registry.registerEventListener(self._heard, *event_types)
        self._listening += event_types

    def _heard(self, event):
        try:
            role, name = event.source.getRoleName(), event.source.name
        except Exception:
            role, name = None, None
        data = event.any_data if isinstance(event.any_data, (str, int)) else None
        self.events.append((event.type, role, name, event.detail1, data))
        self.heard_at.append(time.time())

    def pump(self):
        """Hands the events that have arrived to the listeners."""
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def take_events(self):
        self.pump()
        taken, self.events, self.heard_at = self.events, [], []
        return taken

    def wait_for(self, what, probe, timeout=10):
        """wait_until with the events pumped between probes; an empty list or other false value
        is not there yet."""
        def pumped():
            self.pump()
            value = probe()
            return value if value else None
        return wait_until(what, pumped, timeout)

    def application(self, name, program, timeout=20, with_windows=True):
        """The accessible application of that name, once it is on the desktop (with a window, unless
        with_windows is False)."""
        import pyatspi

        def found():
            if program is not None and program.process.poll() is not None:
                raise TestFailure(f"the program ended with {program.process.poll()}:\n{program.log()}")
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.name == name and (app.childCount > 0 or not with_windows):
                    return app
            return None

        return self.wait_for(f"the application {name!r} on the accessibility bus", found, timeout)


def states(accessible):
    import pyatspi
    return sorted(pyatspi.stateToString(state) for state in accessible.getState().getStates())


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def child_by_role(accessible, role_name):
    found = [child for child in children(accessible) if child.getRoleName() == role_name]
    check(len(found) == 1, f"{accessible.getRoleName()} {accessible.name!r} has {len(found)} children of role "
                           f"{role_name!r}: {[(c.getRoleName(), c.name) for c in children(accessible)]}")
    return found[0]


def extents(accessible):
    import pyatspi
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def describe(accessible):
    """One line: role, name, states, and where it is on the screen."""
    try:
        where = " at {}, {} size {} x {}".format(*extents(accessible))
    except NotImplementedError:
        where = ""
    return f"{accessible.getRoleName()} {accessible.name!r} [{', '.join(states(accessible))}]{where}"


def action_names(accessible):
    action = accessible.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def do_action(accessible, name):
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check(name in names, f"{describe(accessible)} has no action {name!r}, only {names}")
    action.doAction(names.index(name))

