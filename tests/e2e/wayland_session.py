"""A Wayland session of a test's own, on a compositor's headless backend:
- sway (no X server at all, no Xwayland): screenshots through its screen copy protocol (grim), the
  window tree from its IPC (swaymsg), real pointer input through a virtual pointer on its seat
  (wayland_input.py). Sway refuses to run as root, so under root it runs as the user nobody in a
  runtime directory of its own, made where nobody can reach it.
- weston: screenshots through its debug protocol (weston-screenshooter); no input.
- kwin_wayland, KDE Plasma's compositor, on its virtual backend with a session bus of its own:
  screenshots through its D-Bus ScreenShot2 interface, windows from its scripting, real input
  through its fake input protocol (wayland_input.py).
Everything started here is ended by close()."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import picture
import wayland_input
from x_session import (RUNTIME_PARENT, Program, Session, TestFailure, TestSkipped, _die_with_parent, check,
                       end_processes, environment_without_session, unwind_leaks_in_full, wait_until)

NOBODY = 65534  # the user and group sway runs as when the tests run as root


def folder_nobody_reaches():
    """Where a folder for the user nobody can be made: the first of the test's temporary folder,
    /tmp and /var/tmp that nobody can reach (asked of nobody itself). A private TMPDIR (0700, as
    libpam-tmpdir gives each user) is out of nobody's reach; the shared ones, sticky, are not. A
    skip, saying why, where nobody can reach none of them."""
    tried = []
    for candidate in dict.fromkeys([RUNTIME_PARENT, "/tmp", "/var/tmp"]):
        done = subprocess.run(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "test", "-x",
                               candidate], stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
        if done.returncode == 0:
            return candidate
        tried.append(candidate)
    raise TestSkipped("sway refuses to run as root, and the user nobody it would run as here can reach none of " +
                      ", ".join(tried))


# No rule floats the window: sway floats a window of one fixed size by itself, at that size.
SWAY_CONFIG = """output HEADLESS-1 resolution {width}x{height} position 0 0 scale 1
"""


def children_of(parent):
    """The processes whose parent is `parent`: (pid, threads, command line)."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
        except (OSError, IndexError):
            continue
        if int(fields[1]) == parent:
            found.append((int(entry), int(fields[17]), command))
    return found


class CompositorSession(Session):
    """What the compositors' sessions share: the program started in them, and everything they
    started ended, the compositor last, with their runtime folder."""

    def __init__(self, work_dir, width, height):
        super().__init__(work_dir)
        self.width, self.height = width, height
        self.runtime = None

    def start_program(self, life, env=None):
        """The program, its output in life.log; env: its environment, the session's if None."""
        log_path = os.path.join(self.work_dir, "life.log")
        log = open(log_path, "wb")
        try:
            process = subprocess.Popen([life], stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                       env=self.env if env is None else env, cwd=self.work_dir,
                                       preexec_fn=_die_with_parent)
        finally:
            log.close()
        self.processes.append(process)
        return Program(process, log_path)

    def close(self):
        end_processes(self.processes)
        self._release_displays()
        if self.runtime is not None:
            shutil.rmtree(self.runtime, ignore_errors=True)


class WaylandSession(CompositorSession):
    def __init__(self, work_dir, width=1280, height=1024):
        super().__init__(work_dir, width, height)
        self.socket_name = None
        self.ipc_socket = None
        self.pointer = None
        self.last_click = 0.0

    def start(self):
        # The runtime directory's path must be short (a socket path), and under root reachable by
        # nobody, who is given it: made by mkdtemp (a new name, 0700, root's until given away).
        as_root = os.geteuid() == 0
        self.runtime = tempfile.mkdtemp(prefix="life-test-sway-", dir=folder_nobody_reaches() if as_root
                                        else RUNTIME_PARENT)
        config = os.path.join(self.runtime, "sway.conf")
        with open(config, "w", encoding="utf-8") as f:
            f.write(SWAY_CONFIG.format(width=self.width, height=self.height))
        argv = ["sway", "--config", config]
        if as_root:
            os.chown(self.runtime, NOBODY, NOBODY)
            os.chmod(config, 0o644)
            argv = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "--pdeathsig=TERM"] + argv
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime, "XDG_RUNTIME_DIR": self.runtime,
               "TMPDIR": self.runtime, "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
               "WLR_RENDERER": "pixman"}
        log = open(os.path.join(self.work_dir, "sway.log"), "wb")
        try:
            sway = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=env,
                                    cwd=self.runtime, preexec_fn=_die_with_parent)
        finally:
            log.close()
        self.processes.append(sway)

        def sockets():
            check(sway.poll() is None, f"sway ended with {sway.poll()}; see sway.log")
            names = os.listdir(self.runtime)
            display = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            return (display[0], ipc[0]) if display and ipc else None

        self.socket_name, ipc = wait_until("sway's Wayland and IPC sockets", sockets, 20)
        self.ipc_socket = os.path.join(self.runtime, ipc)
        self.env = environment_without_session()
        self.env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket_name)
        unwind_leaks_in_full(self.env)
        wait_until("sway to answer on its IPC socket", lambda: self.swaymsg("get_outputs", check_rc=False), 10)

    def close(self):
        if self.pointer is not None:
            self.pointer.close()
        super().close()

    # -- sway's tools ----------------------------------------------------------------------

    def run(self, argv, timeout=20, check_rc=True):
        try:
            done = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, env=self.env, timeout=timeout,
                                  preexec_fn=_die_with_parent)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"{' '.join(argv)} did not finish in {timeout} s") from None
        if check_rc and done.returncode != 0:
            raise TestFailure(f"{' '.join(argv)} failed with {done.returncode}: "
                              f"{done.stderr.decode('utf-8', 'replace').strip()}")
        return done.stdout if done.returncode == 0 else None

    def swaymsg(self, kind, check_rc=True):
        out = self.run(["swaymsg", "--socket", self.ipc_socket, "--raw", "--type", kind], check_rc=check_rc)
        return None if out is None else json.loads(out)

    def find_window(self, program, title, timeout=30):
        """The sway tree's node of the one window with this title, once it is mapped."""
        def found():
            if program.process.poll() is not None:
                raise TestFailure(f"the program ended with {program.process.poll()} before its window appeared:\n"
                                  f"{program.log()}")
            nodes = []

            def walk(node):
                if node.get("name") == title and node.get("pid"):
                    nodes.append(node)
                for child in node.get("nodes", []) + node.get("floating_nodes", []):
                    walk(child)

            walk(self.swaymsg("get_tree"))
            return nodes or None

        nodes = wait_until(f"a window titled {title!r} in sway's tree", found, timeout, interval=0.1)
        check(len(nodes) == 1, f"{len(nodes)} windows titled {title!r}")
        return nodes[0]

    def screenshot(self, box=None):
        shot = picture.parse_ppm(self.run(["grim", "-t", "ppm", "-"]), "grim's screenshot")
        return shot if box is None else shot.crop(*box)

    def click(self, x, y):
        """A real left click at layout point (x, y), from the virtual pointer on sway's seat."""
        if self.pointer is None:
            self.pointer = wayland_input.VirtualPointer(os.path.join(self.runtime, self.socket_name), self.width,
                                                          self.height)
            time.sleep(0.2)  # the seat's new pointer reaches the clients
        # Clicks no closer than a double click's interval (400 ms), as a hand makes them.
        time.sleep(max(0.0, self.last_click + 0.5 - time.monotonic()))
        self.pointer.click(x, y)
        self.last_click = time.monotonic()
        # Sway draws the pointer into the picture: out of the way at the screen's corner.
        self.pointer.move(self.width - 1, self.height - 1)


class WestonSession(CompositorSession):
    """Weston on its headless backend, drawing with pixman, its debug protocols on so that
    weston-screenshooter can read the screen back. Its headless backend has no input devices and
    weston offers no protocol to make one, so a test can look but not click here."""

    def __init__(self, work_dir, width=1280, height=1024):
        super().__init__(work_dir, width, height)

    def start(self):
        self.runtime = tempfile.mkdtemp(prefix="life-test-weston-", dir=RUNTIME_PARENT)
        self.env = environment_without_session()
        self.env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY="life-test")
        log = open(os.path.join(self.work_dir, "weston.log"), "wb")
        try:
            weston = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--use-pixman", "--socket=life-test",
                 f"--width={self.width}", f"--height={self.height}", "--debug", "--idle-time=0"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=self.env, cwd=self.runtime,
                preexec_fn=_die_with_parent)
        finally:
            log.close()
        self.processes.append(weston)

        def listening():
            check(weston.poll() is None, f"weston ended with {weston.poll()}; see weston.log")
            return os.path.exists(os.path.join(self.runtime, "life-test"))

        wait_until("weston's socket", listening, 20)

    def screenshot(self):
        """The screen, from weston-screenshooter's PNG (converted with ImageMagick)."""
        shots = os.path.join(self.work_dir, "shots")
        shutil.rmtree(shots, ignore_errors=True)
        os.makedirs(shots)
        done = subprocess.run(["weston-screenshooter"], cwd=shots, env=self.env, capture_output=True, timeout=20,
                              preexec_fn=_die_with_parent)
        check(done.returncode == 0, f"weston-screenshooter failed with {done.returncode}: {done.stderr!r}")
        names = [n for n in os.listdir(shots) if n.endswith(".png")]
        check(len(names) == 1, f"weston-screenshooter left {names}")
        target = os.path.join(self.work_dir, "screen.ppm")
        subprocess.run(["convert", os.path.join(shots, names[0]), "-depth", "8", f"ppm:{target}"], check=True,
                       timeout=20)
        return picture.read_ppm(target)



# Prints, for each window kwin manages, a line of JSON after the marker (kwin's scripting writes
# print() to its standard error as "js: ...").
KWIN_WINDOWS_SCRIPT = """
var windows = workspace.clientList();
function box(r) { return r ? [r.x, r.y, r.width, r.height] : null; }
for (var i = 0; i < windows.length; i++) {
    var w = windows[i];
    print("%(marker)s " + JSON.stringify({caption: w.caption, pid: w.pid, frame: box(w.frameGeometry),
        surface: box(w.bufferGeometry), resizeable: w.resizeable, maximizable: w.maximizable,
        resourceClass: String(w.resourceClass), active: w.active}));
}
print("%(marker)s END");
"""


class KWinSession(CompositorSession):
    """kwin_wayland on its virtual backend at a scale of its own (--scale), with a session bus of
    its own and Xwayland, as Plasma runs it: the program's DISPLAY is that Xwayland (x_display)."""

    SOCKET = "life-kwin"

    def __init__(self, work_dir, width=1280, height=1024, scale=1):
        super().__init__(work_dir, width, height)
        self.scale = scale
        self.x_display = None
        self.bus = None
        self.input = None
        self.scripts = 0

    def start(self):
        import dbus  # python3-dbus: Debian's, as the desktops' own tools use it
        self.runtime = tempfile.mkdtemp(prefix="life-test-kwin-", dir=RUNTIME_PARENT)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime, "XDG_RUNTIME_DIR": self.runtime,
               "TMPDIR": self.runtime,
               "XDG_CONFIG_HOME": os.path.join(self.runtime, "config"), "LANG": "C.UTF-8",
               # Fake input and screenshots are for the desktop's own trusted programs, which kwin
               # knows by their desktop files: the tests' own client is let in without one.
               "KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1", "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1"}
        env["DBUS_SESSION_BUS_ADDRESS"] = self._start_session_bus(env)
        # kwin_wayland carries file capabilities, which a container refuses to exec ("Operation
        # not permitted"); a copy of the binary has none.
        binary = os.path.join(self.runtime, "kwin_wayland")
        found = shutil.which("kwin_wayland")
        check(found is not None, "no kwin_wayland (Debian package kwin-wayland)")
        shutil.copy(found, binary)
        # kwin starts the session's program with DISPLAY naming its Xwayland: this one says which.
        said = os.path.join(self.runtime, "x-display")
        session = os.path.join(self.runtime, "session")
        with open(session, "w", encoding="utf-8") as f:
            f.write(f'#!/bin/sh\necho "$DISPLAY" > {said}.new && mv {said}.new {said}\nexec sleep 86400\n')
        os.chmod(session, 0o755)
        # Its Xwayland on a display of the tests' own range: kwin would take the first free number
        # from :0; the sockets are made here and handed over, as kwin_wayland_wrapper does.
        display, sockets = self._listen_on_display()
        argv = [binary, "--virtual", "--width", str(self.width), "--height", str(self.height),
                "--socket", self.SOCKET, "--no-lockscreen", "--xwayland", "--xwayland-display", f":{display}"]
        for made in sockets:
            argv += ["--xwayland-fd", str(made.fileno())]
        argv += ["--exit-with-session", session]
        if self.scale != 1:
            argv += ["--scale", str(self.scale)]
        try:
            kwin = self._spawn(argv, "kwin.log", env=env, pass_fds=[made.fileno() for made in sockets])
        finally:
            for made in sockets:
                made.close()  # kwin holds them now
        self.kwin_log = os.path.join(self.work_dir, "kwin.log")
        self.bus = dbus.bus.BusConnection(env["DBUS_SESSION_BUS_ADDRESS"])

        def ready():
            check(kwin.poll() is None, f"kwin_wayland ended with {kwin.poll()}; see kwin.log")
            return (os.path.exists(os.path.join(self.runtime, self.SOCKET)) and os.path.exists(said)
                    and self.bus.name_has_owner("org.kde.KWin"))

        wait_until("kwin_wayland's socket, its Xwayland and its name on the bus", ready, 30)
        with open(said, encoding="utf-8") as f:
            self.x_display = f.read().strip()
        check(self.x_display == f":{display}", f"kwin's session was given DISPLAY={self.x_display!r}, not :{display}")
        self.env = environment_without_session()
        self.env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.SOCKET,
                        DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"], XDG_SESSION_TYPE="wayland",
                        XDG_CURRENT_DESKTOP="KDE")
        self.env["DISPLAY"] = self.x_display
        unwind_leaks_in_full(self.env)
        self.input = wayland_input.FakeInput(os.path.join(self.runtime, self.SOCKET))

    def close(self):
        if self.input is not None:
            self.input.close()
        if self.bus is not None:
            self.bus.close()
        super().close()

    # -- kwin's D-Bus interfaces ----------------------------------------------------------------

    def run_script(self, source):
        """Runs a script in kwin; the lines it prints after %(marker)s, once it has printed
        "%(marker)s END"."""
        self.scripts += 1
        name = f"life-test-{self.scripts}"
        marker = f"LIFE-TEST-{self.scripts}"
        path = os.path.join(self.runtime, name + ".js")
        with open(path, "w", encoding="utf-8") as f:
            f.write(source % {"marker": marker})
        scripting = self.bus.get_object("org.kde.KWin", "/Scripting")
        scripting.loadScript(path, name, dbus_interface="org.kde.kwin.Scripting", signature="ss")
        scripting.start(dbus_interface="org.kde.kwin.Scripting")
        tag = f"js: {marker} "

        def printed():
            with open(self.kwin_log, encoding="utf-8", errors="replace") as f:
                lines = [line[len(tag):] for line in f.read().splitlines() if line.startswith(tag)]
            return lines[:-1] if lines and lines[-1] == "END" else None

        try:
            return wait_until(f"kwin's script {name} to print", printed, 10)
        finally:
            scripting.unloadScript(name, dbus_interface="org.kde.kwin.Scripting", signature="s")

    def windows(self):
        """The windows kwin manages, as dicts: caption, pid, frame and surface (x, y, width,
        height in logical pixels), resizeable, maximizable, resourceClass, active."""
        return [json.loads(line) for line in self.run_script(KWIN_WINDOWS_SCRIPT)]

    def find_window(self, program, title, timeout=30):
        """The one window with this title that the program shows."""
        def found():
            if program.process.poll() is not None:
                raise TestFailure(f"the program ended with {program.process.poll()} before its window appeared:\n"
                                  f"{program.log()}")
            shown = [w for w in self.windows() if w["caption"] == title]
            return shown or None

        shown = wait_until(f"a window titled {title!r} in kwin", found, timeout, interval=0.2)
        check(len(shown) == 1, f"{len(shown)} windows titled {title!r}: {shown}")
        return shown[0]

    def screenshot(self, box=None):
        """The whole screen in device pixels (at a scale, the screen's own resolution), or the box
        (left, top, width, height) of it, from ScreenShot2's CaptureWorkspace."""
        import dbus
        read_end, write_end = os.pipe()
        data = []
        reader = threading.Thread(target=lambda: data.append(_read_all(read_end)))
        reader.start()
        try:
            shooter = self.bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2")
            results = shooter.CaptureWorkspace({"native-resolution": True, "include-cursor": False},
                                               dbus.types.UnixFd(write_end),
                                               dbus_interface="org.kde.KWin.ScreenShot2", timeout=20)
        finally:
            os.close(write_end)
            reader.join(20)
            os.close(read_end)
        width, height, stride = int(results["width"]), int(results["height"]), int(results["stride"])
        raw = data[0] if data else b""
        check(len(raw) >= stride * height, f"kwin's screenshot gave {len(raw)} bytes for {width} x {height}")
        # QImage's 32-bit formats, little-endian: B, G, R and alpha or padding.
        rgb = bytearray(width * height * 3)
        for y in range(height):
            row = raw[y * stride:y * stride + width * 4]
            rgb[y * width * 3:(y + 1) * width * 3:3] = row[2::4]
            rgb[y * width * 3 + 1:(y + 1) * width * 3:3] = row[1::4]
            rgb[y * width * 3 + 2:(y + 1) * width * 3:3] = row[0::4]
        shot = picture.Picture(width, height, bytes(rgb))
        return shot if box is None else shot.crop(*box)

    # -- input ---------------------------------------------------------------------------------

    def move(self, x, y):
        self.input.move(x, y)

    def button(self, pressed, code=wayland_input.BTN_LEFT):
        self.input.button(pressed, code)

    def click(self, x, y):
        """A real left click at logical point (x, y)."""
        self.input.click(x, y)

    def keys(self, *codes):
        """A key, or a chord of keys held in turn (Linux event codes, wayland_input.KEY_...)."""
        self.input.tap(*codes)
        time.sleep(0.05)


def _read_all(fd):
    chunks = []
    while True:
        chunk = os.read(fd, 1 << 20)
        if not chunk:
            return b"".join(chunks)
        chunks.append(chunk)


class GnomeSession(CompositorSession):
    """gnome-shell as GNOME runs it on Wayland, headless with one virtual monitor, without
    Xwayland, with a session bus of its own and a bus of its own in place of the system bus
    (gnome-shell will not start without one; it finds no login manager there and goes on).
    Screenshots through org.gnome.Shell.Screenshot, windows from org.gnome.Shell.Introspect,
    real input through mutter's org.gnome.Mutter.RemoteDesktop. X is left to the test: the
    program's DISPLAY, if any, is the session's x_display."""

    SOCKET = "life-gnome"
    # gnome-shell answers only its own helpers on these interfaces: the test's connection takes
    # their names on the session's private bus.
    HELPER_NAMES = ("org.gnome.Screenshot", "org.freedesktop.impl.portal.desktop.gnome")

    def __init__(self, work_dir, width=1280, height=1024, x_display=None, in_user_unit=None):
        """in_user_unit: the library shell_in_user_unit.cpp builds, preloaded into gnome-shell."""
        super().__init__(work_dir, width, height)
        self.x_display = x_display
        self.in_user_unit = in_user_unit
        self.bus = None
        self.remote = None
        self.pointer_at = None
        self.last_move = 0.0

    def start(self):
        import dbus
        self.runtime = tempfile.mkdtemp(prefix="life-test-gnome-", dir=RUNTIME_PARENT)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime, "XDG_RUNTIME_DIR": self.runtime,
               "TMPDIR": self.runtime,
               "XDG_CONFIG_HOME": os.path.join(self.runtime, "config"), "LANG": "C.UTF-8",
               "GSETTINGS_BACKEND": "memory", "XDG_CURRENT_DESKTOP": "GNOME", "XDG_SESSION_TYPE": "wayland",
               # gnome-shell's own accessibility bridge, which these tests do not read, off: no
               # accessibility bus and registry of its making. (Its stops at start, once put down
               # to the bridge, were its fork of ibus-daemon: see in_user_unit below.)
               "NO_AT_BRIDGE": "1"}
        env["DBUS_SYSTEM_BUS_ADDRESS"] = self._start_session_bus(env, "dbus-system.log")
        env["DBUS_SESSION_BUS_ADDRESS"] = self._start_session_bus(env)
        self.bus = dbus.bus.BusConnection(env["DBUS_SESSION_BUS_ADDRESS"])
        # gnome-shell in a systemd unit, as in a desktop session, and IBus said to run as another:
        # so it does not fork ibus-daemon from its main thread at start, which once stopped that
        # thread for good (ibus_unit.py says how).
        check(self.in_user_unit and os.path.isfile(self.in_user_unit),
              f"no library shell_in_user_unit.cpp builds at {self.in_user_unit!r}")
        ibus_unit = self._spawn([sys.executable, "-B", os.path.join(os.path.dirname(__file__), "ibus_unit.py")],
                                "ibus-unit.log", env=env)

        def answering():
            check(ibus_unit.poll() is None, f"ibus_unit.py ended with {ibus_unit.poll()}; see ibus-unit.log")
            return self.bus.name_has_owner("org.freedesktop.systemd1")

        wait_until("ibus_unit.py on the session bus", answering, 10)
        shell = self._spawn(["gnome-shell", "--wayland", "--headless", "--no-x11", "--wayland-display", self.SOCKET,
                             "--virtual-monitor", f"{self.width}x{self.height}"], "gnome-shell.log",
                            env=dict(env, LD_PRELOAD=self.in_user_unit))
        for name in self.HELPER_NAMES:
            self.bus.request_name(name)

        missing = {}

        def ready():
            check(shell.poll() is None, f"gnome-shell ended with {shell.poll()}; see gnome-shell.log")
            missing["now"] = [what for what, there in (
                ("its Wayland socket", lambda: os.path.exists(os.path.join(self.runtime, self.SOCKET))),
                ("org.gnome.Shell", lambda: self.bus.name_has_owner("org.gnome.Shell")),
                ("org.gnome.Mutter.RemoteDesktop", lambda: self.bus.name_has_owner("org.gnome.Mutter.RemoteDesktop")))
                if not there()]
            if missing["now"]:
                return False
            try:
                # A short call: a probe that hangs would use up the whole wait.
                self.windows(timeout=5)
            except dbus.exceptions.DBusException as error:
                missing["now"] = [f"an answer from org.gnome.Shell.Introspect: {error.get_dbus_name()}"]
                return False  # its interfaces come up a little after its name
            return True

        try:
            wait_until("gnome-shell's socket and its interfaces on the bus", ready, 60, interval=0.2)
        except TestFailure as failure:
            # A child forked and stuck before its exec keeps gnome-shell's main thread waiting.
            children = [f"{pid} ({threads} thread(s)) {command}" for pid, threads, command in children_of(shell.pid)]
            raise TestFailure(f"{failure}; still missing: {', '.join(missing.get('now', ['?']))}; gnome-shell's "
                              f"children: {'; '.join(children) or 'none'}") from None
        self.env = environment_without_session()
        self.env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.SOCKET,
                        DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"], XDG_SESSION_TYPE="wayland",
                        XDG_CURRENT_DESKTOP="GNOME")
        if self.x_display is not None:
            self.env["DISPLAY"] = self.x_display
        unwind_leaks_in_full(self.env)
        remote_desktop = self.bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop")
        path = remote_desktop.CreateSession(dbus_interface="org.gnome.Mutter.RemoteDesktop")
        self.remote = dbus.Interface(self.bus.get_object("org.gnome.Mutter.RemoteDesktop", path),
                                     "org.gnome.Mutter.RemoteDesktop.Session")
        self.remote.Start()
        # The first key and the first click of a remote desktop session are lost: a Shift and a
        # pointer move of no consequence. gnome-shell starts in the overview: Escape leaves it.
        self.keys(wayland_input.KEY_LEFTSHIFT)
        self.move(self.width - 1, self.height - 1)
        self.keys(wayland_input.KEY_ESC)

    def close(self):
        if self.remote is not None:
            try:
                self.remote.Stop()
            except Exception:  # the compositor may be gone already
                pass
        if self.bus is not None:
            self.bus.close()
        super().close()

    def windows(self, timeout=25):
        """The windows gnome-shell shows, as dicts: title, wm-class, client-type (0 Wayland,
        1 X11), has-focus, width, height (logical pixels, Qt's own frame included)."""
        introspect = self.bus.get_object("org.gnome.Shell", "/org/gnome/Shell/Introspect")
        found = introspect.GetWindows(dbus_interface="org.gnome.Shell.Introspect", timeout=timeout)
        return [{str(key): value for key, value in properties.items()} for properties in found.values()]

    def find_window(self, program, title, timeout=30):
        def found():
            if program.process.poll() is not None:
                raise TestFailure(f"the program ended with {program.process.poll()} before its window appeared:\n"
                                  f"{program.log()}")
            shown = [w for w in self.windows() if str(w.get("title")) == title]
            return shown or None

        shown = wait_until(f"a window titled {title!r} in gnome-shell", found, timeout, interval=0.2)
        check(len(shown) == 1, f"{len(shown)} windows titled {title!r}: {shown}")
        return shown[0]

    def screenshot(self, box=None):
        """The screen (or the box of it: left, top, width, height), from gnome-shell's
        Screenshot, without the pointer."""
        target = os.path.join(self.work_dir, "gnome-shot.png")
        shooter = self.bus.get_object("org.gnome.Shell", "/org/gnome/Shell/Screenshot")
        done, _ = shooter.Screenshot(False, False, target, dbus_interface="org.gnome.Shell.Screenshot", timeout=20)
        check(bool(done), "gnome-shell's screenshot failed")
        converted = os.path.join(self.work_dir, "screen.ppm")
        subprocess.run(["convert", target, "-depth", "8", f"ppm:{converted}"], check=True, timeout=20)
        shot = picture.read_ppm(converted)
        return shot if box is None else shot.crop(*box)

    # -- input through mutter's remote desktop ---------------------------------------------------

    def move(self, x, y):
        """The pointer to (x, y). The remote desktop's absolute motion wants a screen cast stream;
        relative motion does not, and is not accelerated: from the screen's corner, where a
        motion far beyond it leaves the pointer, to the point."""
        import dbus
        if self.pointer_at is None:
            self.remote.NotifyPointerMotionRelative(dbus.Double(-4 * self.width), dbus.Double(-4 * self.height))
            self.pointer_at = (0, 0)
        dx, dy = x - self.pointer_at[0], y - self.pointer_at[1]
        self.remote.NotifyPointerMotionRelative(dbus.Double(dx), dbus.Double(dy))
        self.pointer_at = (x, y)
        self.last_move = time.monotonic()

    def button(self, pressed, code=wayland_input.BTN_LEFT):
        import dbus
        self.remote.NotifyPointerButton(dbus.Int32(code), dbus.Boolean(pressed))

    def click(self, x, y):
        """A real left click at (x, y): mutter takes a click only some 0.8 s after the pointer came."""
        self.move(x, y)
        time.sleep(max(0.0, self.last_move + 0.8 - time.monotonic()))
        self.button(True)
        time.sleep(0.1)
        self.button(False)
        time.sleep(0.1)

    def keys(self, *codes):
        """A key, or a chord of keys held in turn (Linux event codes, wayland_input.KEY_...)."""
        import dbus
        for code in codes:
            self.remote.NotifyKeyboardKeycode(dbus.UInt32(code), dbus.Boolean(True))
            time.sleep(0.03)
        for code in reversed(codes):
            self.remote.NotifyKeyboardKeycode(dbus.UInt32(code), dbus.Boolean(False))
            time.sleep(0.03)
        time.sleep(0.05)
