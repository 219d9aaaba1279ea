"""One X server of a test's own (Xvfb on a free display of the tests' own range), optionally a window manager (openbox,
icewm, fluxbox, xfwm4, metacity, or the desktops' own: mutter as GNOME runs it on X11, kwin_x11 as
KDE Plasma does; each in a home of its own, with a session bus of its own where it keeps its
settings there), the program under test, and the X tools the tests drive it with.
Everything started here is ended by close(), and dies with the test's process if that is killed."""

import argparse
import ctypes
import os
import random
import re
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import time

import picture

SCREEN = "1280x1024x24"
# The displays the tests' X servers take: a range of their own, which no desktop takes by default
# (display managers, VNC servers, xvfb-run and the X servers' own -displayfd take the first free
# number from :0, :1 or :99), so that nothing started meanwhile finds its number taken.
DISPLAYS = range(1000, 2000)
# What an X server says when the display it was given is another's.
DISPLAY_TAKEN = (b"Cannot establish any listening sockets", b"Server is already active", b"Address already in use")
POINTER_REST = 0.5  # s: the pointer's rest where it has come, before a click (POINTER_WAYS)
# How a click's pointer reaches its point: "rests" there first under mutter, as a hand's does;
# "arrives" with the press, from a rest outside every window (a screen reader's mouse command,
# such as Orca's flat-review click, and a touchscreen tap warp the pointer and press at once);
# "jumps" with the press from wherever it was, in the window or not.
POINTER_WAYS = ("rests", "arrives", "jumps")
WINDOW_MANAGERS = ("none", "openbox", "icewm", "fluxbox", "xfwm4", "metacity", "mutter", "kwin", "gnome-shell")

OPENBOX_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <context name="Top"><mousebind button="Left" action="Drag"><action name="Resize"><edge>top</edge></action></mousebind></context>
    <context name="Left"><mousebind button="Left" action="Drag"><action name="Resize"><edge>left</edge></action></mousebind></context>
    <context name="Right"><mousebind button="Left" action="Drag"><action name="Resize"><edge>right</edge></action></mousebind></context>
    <context name="Bottom"><mousebind button="Left" action="Drag"><action name="Resize"><edge>bottom</edge></action></mousebind></context>
    <context name="TRCorner BRCorner TLCorner BLCorner"><mousebind button="Left" action="Drag"><action name="Resize"/></mousebind></context>
    <context name="Titlebar">
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
      <mousebind button="Left" action="DoubleClick"><action name="ToggleMaximize"/></mousebind>
    </context>
  </mouse>
</openbox_config>
"""


class TestFailure(Exception):
    pass


class TestSkipped(Exception):
    """The scenario cannot run on this machine, for the reason given: the test ends with SKIPPED."""


SKIPPED = 77  # the exit code of a skipped scenario (the tests' SKIP_RETURN_CODE)


def script_arguments(description):
    """The command line every end-to-end script starts with: the program, the reference pictures
    and the test's own work folder; the script adds its own options and scenarios."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--life", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--work", required=True)
    return parser


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def require_tools(names):
    missing = [name for name in names if shutil.which(name) is None]
    check(not missing, "missing tools: " + ", ".join(missing) +
          " (Debian packages xvfb, xserver-xephyr, xdotool, x11-utils, imagemagick, wmctrl, dbus-daemon, "
          "dbus-x11 and the window managers openbox, icewm, fluxbox, xfwm4, metacity, mutter, kwin-x11)")


def _die_with_parent(death_signal=signal.SIGTERM):
    # PR_SET_PDEATHSIG: a test killed on its timeout takes its X server and program with it.
    ctypes.CDLL(None, use_errno=True).prctl(1, death_signal)


def _die_at_once_with_parent():
    # For window managers: fluxbox takes SIGTERM for a shutdown it never finishes once its
    # X server has gone.
    _die_with_parent(signal.SIGKILL)


def unwind_leaks_in_full(env):
    """Under LeakSanitizer, has the program's leak reports unwound in full: libraries it loads (Mesa's
    EGL for Qt's Wayland client, Qt's accessibility bridge) keep state until the end from code
    without frame pointers, and only the full unwinder finds the frames the suppressions name."""
    if "LSAN_OPTIONS" in env:
        env["LSAN_OPTIONS"] += ":fast_unwind_on_malloc=0"


# What names the desktop session the tests may be run from: its displays, buses, runtime folder
# and desktop. No test inherits them: each starts the servers and buses it uses, and what it
# leaves unset it has none of, as on a machine without a desktop.
SESSION_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                     "AT_SPI_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE", "XDG_SESSION_DESKTOP",
                     "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "SESSION_MANAGER", "QT_QPA_PLATFORM")


def environment_without_session():
    """This process's environment without anything of the desktop session it runs in."""
    return {name: value for name, value in os.environ.items() if name not in SESSION_VARIABLES}


# Where the sessions' runtime folders are made: the temporary folder the test was given (TMPDIR, or
# /tmp), whose short path keeps the sockets' paths short. Read before the test's own folders
# replace TMPDIR for what it starts (run_scenario).
RUNTIME_PARENT = tempfile.gettempdir()


def own_folders(home):
    """The variables that give a program a home of the test's own, made here: HOME, the XDG base
    folders in it, and a TMPDIR in it. So nothing the tests start writes into the home or the
    temporary folder of whoever runs them (openbox its log, fontconfig its cache, Qt its runtime
    folder where XDG_RUNTIME_DIR is unset)."""
    folders = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
               "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_DATA_HOME": os.path.join(home, ".local/share"),
               "XDG_STATE_HOME": os.path.join(home, ".local/state"), "TMPDIR": os.path.join(home, "tmp")}
    for folder in folders.values():
        os.makedirs(folder, mode=0o700, exist_ok=True)
    return folders


def _time_scale():
    """How much longer than on a machine of four or more cores the waits here may take: servers
    and desktops start, and programs draw, that much slower on fewer cores (twice as long on two).
    The tests' CTest timeouts grow by the same rule (tests/e2e/CMakeLists.txt)."""
    return max(1.0, 4 / len(os.sched_getaffinity(0)))


TIME_SCALE = _time_scale()


def scaled(seconds):
    """A wait for something real to happen, in seconds, on this machine's cores."""
    return seconds * TIME_SCALE


def wait_until(what, probe, timeout, interval=0.05):
    """probe() until it returns something other than None or False; that value, or a failure
    naming what was awaited. The timeout is scaled to the machine's cores."""
    timeout = scaled(timeout)
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value is not None and value is not False:
            return value
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def end_processes(processes):
    """Ends the processes, the last started first: asked to end, then killed after 3 s."""
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(3)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(3)
    processes.clear()


def become_subreaper():
    """Makes this process the subreaper of everything it starts (PR_SET_CHILD_SUBREAPER): a process
    that anything started here leaves behind, however often it forks, becomes this process's child
    when its parent ends, rather than init's, and so can be found and ended."""
    check(ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0) == 0, "prctl(PR_SET_CHILD_SUBREAPER) failed")


def live_children():
    """This process's children that are still running (not zombies), as {pid: command line}."""
    children = {}
    me = os.getpid()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as f:
                stat = f.read()
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
        except OSError:
            continue
        name, rest = stat.split("(", 1)[1].rsplit(")", 1)
        state, parent = rest.split()[:2]
        if int(parent) == me and state != "Z":
            children[int(entry)] = command or f"[{name}]"  # a process that is ending has no command line
    return children


def end_what_is_left():
    """Ends every process still left under this one once its sessions have closed (what they
    started and left, reparented here by become_subreaper): asked to end, killed 2 s later, again
    while ending them leaves others. Their command lines, for the verdict."""
    ended = []
    for _ in range(10):
        left = live_children()
        if not left:
            break
        ended += left.values()
        for pid in left:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline and set(live_children()) & set(left):
            time.sleep(0.05)
        for pid in set(live_children()) & set(left):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.05)
    # Reaped, so that none is left a zombie either.
    while True:
        try:
            if os.waitpid(-1, os.WNOHANG) == (0, 0):
                break
        except ChildProcessError:
            break
    return ended


def run_scenario(scenario, work_dir, where, play):
    """Runs one scenario in a new, empty work_dir and prints its verdict: play(open_session)
    returns the lines of what it checked, open_session(session) starts a session that is closed
    when the scenario ends, whatever happens; where() names the setting for the verdict's line.
    Everything started gets a home and a temporary folder in work_dir (own_folders), and nothing
    started outlives the scenario, however often it forked (become_subreaper, end_what_is_left).
    The exit code: 0 passed, 1 failed, SKIPPED when it cannot run here (TestSkipped, with the
    reason)."""

    def stop(signum, _frame):
        raise SystemExit(128 + signum)

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, stop)
    shutil.rmtree(work_dir, ignore_errors=True)
    os.makedirs(work_dir)
    os.environ.update(own_folders(os.path.join(work_dir, "test-home")))
    sessions = []

    def open_session(session):
        sessions.append(session)
        session.start()
        return session

    become_subreaper()
    try:
        checked = play(open_session)
    except TestFailure as failure:
        print(f"FAIL {scenario} ({where()}): {failure}")
        print(f"logs and screenshots: {work_dir}")
        return 1
    except TestSkipped as reason:
        print(f"SKIP {scenario} ({where()}): {reason}")
        return SKIPPED
    finally:
        for session in reversed(sessions):
            session.close()
        left = end_what_is_left()
        if left:
            print("ended, left behind after the sessions closed: " + "; ".join(left))
    print(f"PASS {scenario} ({where()})")
    for line in checked:
        print("  " + line)
    return 0


class Program:
    def __init__(self, process, log_path):
        self.process = process
        self.log_path = log_path

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def wait_exit(self, timeout):
        """The exit code, or a failure if the program is still running after timeout seconds."""
        timeout = scaled(timeout)
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"the program was still running {timeout} s later") from None


class Session:
    """What every session shares: the processes it starts, each with its output in a log in the
    work folder, ended in reverse order by end_processes; and a D-Bus session bus of its own
    where one is wanted."""

    def __init__(self, work_dir):
        self.work_dir = work_dir
        self.processes = []  # in start order; ended in reverse
        self.env = environment_without_session()
        self.display_locks = []  # the lock files of the X displays this session claimed
        self.display_sockets = []  # the X sockets' files it made for a server (_listen_on_display)

    def _spawn(self, argv, log_name, env=None, preexec_fn=_die_with_parent, **kwargs):
        log = open(os.path.join(self.work_dir, log_name), "wb")
        try:
            process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                       env=self.env if env is None else env, cwd=self.work_dir,
                                       preexec_fn=preexec_fn, **kwargs)
        finally:
            log.close()
        self.processes.append(process)
        return process

    def _read_line(self, read_end, name, what, log_name, timeout=20):
        """The line the last process started writes to read_end, as text."""
        process = self.processes[-1]
        text = b""
        deadline = time.monotonic() + scaled(timeout)
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            check(left > 0 and process.poll() is None,
                  f"{name} gave no {what} (exit code {process.poll()}); see {log_name}")
            ready, _, _ = select.select([read_end], [], [], left)
            if ready:
                chunk = os.read(read_end, 256)
                if not chunk:
                    raise TestFailure(f"{name} closed its pipe without {what}; see {log_name}")
                text += chunk
        return text.decode("utf-8", "replace").strip()

    def _claim_display(self, display):
        """The lock file of the display, made by this process, or None if the display is taken."""
        lock = f"/tmp/.X{display}-lock"
        if os.path.exists(f"/tmp/.X11-unix/X{display}"):
            return None
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            return None
        with os.fdopen(fd, "w") as f:
            f.write(f"{os.getpid():10d}\n")  # the form X servers write and read
        self.display_locks.append(lock)
        return lock

    def _listen_on_display(self):
        """A free display of DISPLAYS claimed (its lock file) with its two listening sockets made
        here, the abstract one and /tmp/.X11-unix/X<N>, for an X server that takes them ready
        made (Xwayland's -listenfd): the number and the sockets, which the caller keeps open
        while the server runs. The file socket is removed by close()."""
        first = random.randrange(len(DISPLAYS))
        for attempt in range(len(DISPLAYS)):
            display = DISPLAYS[(first + attempt) % len(DISPLAYS)]
            lock = self._claim_display(display)
            if lock is None:
                continue
            path = f"/tmp/.X11-unix/X{display}"
            sockets, bound = [], []
            try:
                for address in ("\0" + path, path):  # bind() takes neither if it is there
                    made = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    sockets.append(made)
                    made.bind(address)
                    bound.append(address)
                    made.listen(64)
                    made.set_inheritable(True)
            except OSError:
                for made in sockets:
                    made.close()
                if path in bound:
                    os.unlink(path)
                self._release_display(lock)
                continue
            self.display_sockets.append(path)
            return display, sockets
        raise TestFailure(f"no free X display from :{DISPLAYS[0]} to :{DISPLAYS[-1]}")

    def _release_display(self, lock):
        try:
            os.unlink(lock)
        except FileNotFoundError:
            pass
        self.display_locks.remove(lock)

    def _release_displays(self):
        for path in self.display_sockets:
            try:
                os.unlink(path)
            except FileNotFoundError:
                pass
        self.display_sockets.clear()
        for lock in list(self.display_locks):
            self._release_display(lock)

    def _log_says(self, log_name, phrases):
        try:
            with open(os.path.join(self.work_dir, log_name), "rb") as f:
                text = f.read()
        except OSError:
            return False
        return any(phrase in text for phrase in phrases)

    def _start_session_bus(self, env, log_name="dbus.log"):
        """A D-Bus session bus of the session's own, started with env, its socket in the session's
        runtime folder (env's XDG_RUNTIME_DIR) rather than in /tmp where the path is short enough
        for a socket; its address."""
        argv = ["dbus-daemon", "--session", "--nofork", "--nopidfile"]
        folder = env.get("XDG_RUNTIME_DIR")
        # dbus-daemon takes a socket's path of at most 99 bytes (_DBUS_MAX_SUN_PATH_LENGTH, short of
        # the 107 a socket holds: 101 failed with "Socket name too long"); it adds "/dbus-" and
        # 10 letters.
        if folder and len(os.fsencode(folder)) + 16 <= 99:
            argv.append(f"--address=unix:dir={folder}")
        read_end, write_end = os.pipe()
        try:
            self._spawn(argv + [f"--print-address={write_end}"], log_name, env=env, pass_fds=(write_end,))
            os.close(write_end)
            write_end = -1
            return self._read_line(read_end, "dbus-daemon", "its bus address", log_name)
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)


class XSession(Session):
    def __init__(self, work_dir, window_manager, screen=SCREEN, dpi=None, server="xvfb", pointer="rests"):
        """screen: Xvfb's WIDTHxHEIGHTxDEPTH; dpi: the Xft.dpi resource, set as desktops set it
        (xrdb) before anything else starts, or None for none (96); server: "xvfb", or "xephyr" for
        an Xephyr of that screen shown in an Xvfb of its own (a nested X server, as a developer
        runs a desktop inside another); pointer: how click() brings the pointer (POINTER_WAYS)."""
        super().__init__(work_dir)
        check(pointer in POINTER_WAYS, f"unknown way of the pointer {pointer!r}")
        self.window_manager = window_manager
        self.pointer = pointer
        self.screen = screen
        self.dpi = dpi
        self.server = server
        self.display = None
        self.manager = None  # the window manager's process
        runtime = os.path.join(work_dir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env["XDG_RUNTIME_DIR"] = runtime
        self.env["QT_QPA_PLATFORM"] = "xcb"

    # -- starting and ending ---------------------------------------------------------------

    def start(self):
        self._start_server()
        if self.window_manager != "none":
            self._start_window_manager()

    def _start_x_server(self, argv, name, log_name, env=None):
        """An X server on a free display of DISPLAYS; its number, once the server has written it
        to -displayfd (it is ready). A number is claimed as X servers claim theirs: its lock file
        /tmp/.X<N>-lock made with O_EXCL, holding this process's id (another X server started on
        it finds it active), removed by close(); numbers whose lock file or socket is there are
        passed over. A server that finds its number's socket taken (an X server that keeps no
        lock file, such as another's -displayfd) ends at once, and the next number is tried."""
        first = random.randrange(len(DISPLAYS))  # parallel tests seldom try the same numbers
        for attempt in range(len(DISPLAYS)):
            display = DISPLAYS[(first + attempt) % len(DISPLAYS)]
            lock = self._claim_display(display)
            if lock is None:
                continue
            read_end, write_end = os.pipe()
            try:
                self._spawn(argv[:1] + [f":{display}", "-displayfd", str(write_end)] + argv[1:], log_name, env=env,
                            pass_fds=(write_end,))
                os.close(write_end)
                write_end = -1
                try:
                    text = self._read_line(read_end, name, "a display number", log_name)
                except TestFailure:
                    server = self.processes[-1]
                    if server.poll() is None or not self._log_says(log_name, DISPLAY_TAKEN):
                        raise
                    self.processes.pop()
                    self._release_display(lock)
                    continue
            finally:
                os.close(read_end)
                if write_end >= 0:
                    os.close(write_end)
            check(int(text) == display, f"{name} was given :{display} and took :{text}")
            return display
        raise TestFailure(f"no free X display from :{DISPLAYS[0]} to :{DISPLAYS[-1]}")

    def _start_server(self):
        if self.server == "xephyr":
            width, height = self.screen_size()
            outer = self._start_x_server(["Xvfb", "-screen", "0", f"{width + 64}x{height + 64}x24", "-nolisten",
                                          "tcp", "-noreset"], "Xvfb", "xvfb-outer.log")
            self.display = self._start_x_server(["Xephyr", "-screen", self.screen.rsplit("x", 1)[0],
                                                 "-nolisten", "tcp", "-noreset"], "Xephyr", "xephyr.log",
                                                env=dict(self.env, DISPLAY=f":{outer}"))
        else:
            self.display = self._start_x_server(["Xvfb", "-screen", "0", self.screen, "-nolisten", "tcp",
                                                 "-noreset"], "Xvfb", "xvfb.log")
        self.env["DISPLAY"] = f":{self.display}"
        if self.dpi is not None:
            resources = os.path.join(self.work_dir, "Xresources")
            with open(resources, "w", encoding="utf-8") as f:
                f.write(f"Xft.dpi: {self.dpi}\n")
            self.run(["xrdb", "-nocpp", "-merge", resources])

    # -- window managers ---------------------------------------------------------------------

    def _start_window_manager(self):
        """The window manager, in a home of its own so that no user's settings reach it (and
        with a session bus of its own where it keeps its settings there); returns once it has
        taken over the screen: it has named its check window in _NET_SUPPORTING_WM_CHECK on the
        root window, and that window exists."""
        name = self.window_manager
        argv_for = {
            "openbox": self._openbox_argv,
            "icewm": self._icewm_argv,
            "fluxbox": self._fluxbox_argv,
            "xfwm4": self._xfwm4_argv,
            "metacity": self._metacity_argv,
            "mutter": self._mutter_argv,
            "kwin": self._kwin_argv,
            "gnome-shell": self._gnome_shell_argv,
        }
        check(name in argv_for, f"unknown window manager {name!r}")
        home = os.path.join(self.work_dir, f"{name}-home")
        os.makedirs(home, exist_ok=True)
        env = dict(self.env, **own_folders(home))
        argv = argv_for[name](home, env)
        if name in ("xfwm4", "metacity", "mutter", "kwin", "gnome-shell"):
            env["DBUS_SESSION_BUS_ADDRESS"] = self._start_session_bus(env)
        if name == "gnome-shell":
            # A bus of its own in place of the system bus: gnome-shell will not start without one
            # (it finds no login manager there and goes on).
            env["DBUS_SYSTEM_BUS_ADDRESS"] = self._start_session_bus(env)
        manager = self._spawn(argv, f"{name}.log", env=env, preexec_fn=_die_at_once_with_parent)
        self.manager = manager

        def managing():
            check(manager.poll() is None, f"{name} ended with {manager.poll()}; see {name}.log")
            line = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check_rc=False)
            found = re.search(r"window id # (0x[0-9a-f]+)", line)
            if not found:
                return False
            # The check window must exist, not be left over from a manager that went away.
            return self.run(["xwininfo", "-id", found.group(1)], check_rc=False) != ""

        wait_until(f"{name} to manage the screen", managing, 20)
        if name == "gnome-shell":
            self._wait_for_shell(env["DBUS_SESSION_BUS_ADDRESS"])
        if name in ("kwin", "mutter", "gnome-shell"):
            # kwin and mutter drop the first key they hear after they have started (mutter: 2 runs
            # in 3 without this): a Shift of no consequence.
            self.run(["xdotool", "key", "shift"])

    def _wait_for_shell(self, bus_address):
        """Until gnome-shell is up (its org.gnome.Shell on its bus) and out of the overview it
        starts in (it shows it once its start-up animation is over), which it leaves on Escape as
        for a user."""
        import dbus
        bus = dbus.bus.BusConnection(bus_address)
        try:
            def overview_active():
                check(self.manager.poll() is None, f"gnome-shell ended with {self.manager.poll()}; see gnome-shell.log")
                if not bus.name_has_owner("org.gnome.Shell"):
                    return None
                try:
                    return bool(bus.get_object("org.gnome.Shell", "/org/gnome/Shell").Get(
                        "org.gnome.Shell", "OverviewActive", dbus_interface="org.freedesktop.DBus.Properties", timeout=5))
                except dbus.exceptions.DBusException:
                    return None  # its interfaces come up a little after its name

            wait_until("gnome-shell's start-up overview", overview_active, 60, interval=0.2)

            def left():
                if not overview_active():
                    return True
                self.run(["xdotool", "key", "Escape"])
                time.sleep(0.3)
                return False

            wait_until("gnome-shell to leave the overview", left, 30, interval=0.2)
        finally:
            bus.close()

    def _openbox_argv(self, home, env):
        config = os.path.join(self.work_dir, "openbox-rc.xml")
        with open(config, "w", encoding="utf-8") as f:
            f.write(OPENBOX_CONFIG)
        return ["openbox", "--sm-disable", "--config-file", config]

    def _icewm_argv(self, home, env):
        # Its defaults, taskbar included; only the place its settings are read from is its own.
        env["ICEWM_PRIVCFG"] = os.path.join(home, "icewm")
        os.makedirs(env["ICEWM_PRIVCFG"], exist_ok=True)
        return ["icewm"]

    def _fluxbox_argv(self, home, env):
        # Its defaults (it writes the files it misses under $HOME/.fluxbox), but for the
        # wallpaper: with no image tool to set it, fluxbox puts up an error window.
        config = os.path.join(home, ".fluxbox")
        os.makedirs(config, exist_ok=True)
        overlay = os.path.join(config, "overlay")
        with open(overlay, "w", encoding="utf-8") as f:
            f.write("background: none\n")
        init = os.path.join(config, "init")
        with open(init, "w", encoding="utf-8") as f:
            f.write(f"session.styleOverlay: {overlay}\n")
        return ["fluxbox", "-rc", init]

    def _xfwm4_argv(self, home, env):
        # Its settings come from xfconfd over the session bus; the defaults, without compositing.
        return ["xfwm4", "--compositor=off", "--sm-client-disable"]

    def _metacity_argv(self, home, env):
        env["GSETTINGS_BACKEND"] = "memory"  # its defaults, nothing written
        return ["metacity", "--sm-disable", "--no-composite"]

    def _mutter_argv(self, home, env):
        env["GSETTINGS_BACKEND"] = "memory"  # its defaults, nothing written
        # GNOME's defaults (gnome-shell's overrides for this desktop: edge tiling on).
        env["XDG_CURRENT_DESKTOP"] = "GNOME"
        return ["mutter", "--x11", "--replace", "--sm-disable"]

    def _gnome_shell_argv(self, home, env):
        # GNOME on Xorg: gnome-shell as its X11 window manager and compositor, with its defaults;
        # its own accessibility bridge off, as under Wayland (wayland_session.GnomeSession).
        env.update(GSETTINGS_BACKEND="memory", XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_TYPE="x11", NO_AT_BRIDGE="1")
        return ["gnome-shell", "--x11", "--replace", "--sm-disable"]

    def _kwin_argv(self, home, env):
        # Its defaults, with the Breeze frame that Plasma has (kwin-style-breeze).
        return ["kwin_x11", "--replace"]

    def screen_size(self):
        width, height = self.screen.split("x")[:2]
        return int(width), int(height)

    def start_program(self, life, env=None, closed_streams=(), arguments=()):
        """The program, its output in life.log. env: its environment, the session's if None;
        closed_streams: the standard streams (0 to 2) it is started without; arguments: its
        command line after its name."""

        def prepare():
            _die_with_parent()
            for stream in closed_streams:
                os.close(stream)

        process = self._spawn([life, *arguments], "life.log", env=env, preexec_fn=prepare)
        return Program(process, os.path.join(self.work_dir, "life.log"))

    def close(self):
        end_processes(self.processes)
        self._release_displays()

    # -- the X tools -----------------------------------------------------------------------

    def run(self, argv, timeout=20, check_rc=True):
        timeout = scaled(timeout)
        try:
            done = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, env=self.env,
                                  timeout=timeout, preexec_fn=_die_with_parent)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"{' '.join(argv)} did not finish in {timeout} s") from None
        out = done.stdout.decode("utf-8", "replace")
        if check_rc and done.returncode != 0:
            raise TestFailure(f"{' '.join(argv)} failed with {done.returncode}: "
                              f"{done.stderr.decode('utf-8', 'replace').strip()}")
        return out

    def find_window(self, program, title, timeout=30):
        """The id of the mapped top-level window with exactly this title, polled for with
        xdotool search while the program runs."""
        pattern = f"^{re.escape(title)}$"

        def found():
            if program.process.poll() is not None:
                raise TestFailure(f"the program ended with {program.process.poll()} before its window "
                                  f"appeared:\n{program.log()}")
            out = self.run(["xdotool", "search", "--onlyvisible", "--name", pattern], check_rc=False)
            # A window the window manager is reparenting as xdotool walks the tree is listed twice.
            return list(dict.fromkeys(int(word) for word in out.split())) or None

        ids = wait_until(f"a visible window titled {title!r}", found, timeout, interval=0.1)
        check(len(ids) == 1, f"{len(ids)} windows titled {title!r}: {ids}")
        return ids[0]

    def window_info(self, window):
        """xwininfo's absolute position and size of a window (inside its X border, whose width
        is "border"), and its parent's id."""
        out = self.run(["xwininfo", "-id", str(window)])
        fields = {}
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height", "Border width"):
            found = re.search(rf"^\s*{key}:\s*(-?\d+)", out, re.M)
            check(found, f"xwininfo gave no {key!r} for {window:#x}:\n{out}")
            fields[key] = int(found.group(1))
        tree = self.run(["xwininfo", "-id", str(window), "-tree"])
        root = re.search(r"Root window id:\s*(0x[0-9a-f]+)", tree)
        parent = re.search(r"Parent window id:\s*(0x[0-9a-f]+)", tree)
        check(root and parent, f"xwininfo -tree gave no root or parent for {window:#x}:\n{tree}")
        return {
            "x": fields["Absolute upper-left X"], "y": fields["Absolute upper-left Y"],
            "width": fields["Width"], "height": fields["Height"], "border": fields["Border width"],
            "root": int(root.group(1), 16), "parent": int(parent.group(1), 16),
        }

    def outermost(self, window):
        """The window's ancestor that is a child of the root: its frame under a window manager,
        the window itself without one."""
        while True:
            info = self.window_info(window)
            if info["parent"] == info["root"]:
                return window, info
            window = info["parent"]

    def visible_frame(self, window):
        """The frame as the window manager draws it, as a dict of x, y, width, height: the
        outermost window (inside its X border), or where that is larger than the window grown by
        the _NET_FRAME_EXTENTS the window manager publishes (mutter's frame window also holds
        invisible resize borders), the window so grown."""
        frame, outer = self.outermost(window)
        box = {key: outer[key] for key in ("x", "y", "width", "height")}
        line = self.property(window, "_NET_FRAME_EXTENTS")
        extents = [int(n) for n in re.findall(r"\d+", line.split("=", 1)[1])] if "=" in line else []
        if frame == window or len(extents) != 4:
            return box
        left, right, top, bottom = extents
        info = self.window_info(window)
        drawn = {"x": info["x"] - left, "y": info["y"] - top, "width": info["width"] + left + right,
                 "height": info["height"] + top + bottom}
        return drawn if outer["width"] > drawn["width"] or outer["height"] > drawn["height"] else box

    def property(self, window, name):
        return self.run(["xprop", "-id", str(window), name]).strip()

    def screenshot(self, box=None):
        """The screen, or the box (left, top, width, height) of it, as a Picture read back from
        the server with ImageMagick's import."""
        argv = ["import", "-silent", "-window", "root"]
        if box is None:
            target = os.path.join(self.work_dir, "screen.ppm")
        else:
            left, top, width, height = box
            target = os.path.join(self.work_dir, "screen-box.ppm")
            argv += ["-crop", f"{width}x{height}+{left}+{top}", "+repage"]
        self.run(argv + ["-depth", "8", f"ppm:{target}"])
        shot = picture.read_ppm(target)
        if box is not None:
            check((shot.width, shot.height) == (width, height),
                  f"a {width} x {height} screenshot at ({left}, {top}) came back {shot.width} x {shot.height}")
        return shot

    def window_picture(self, window, box):
        """The box (left, top, width, height) of a window's own pixels, read from the window
        rather than from the screen."""
        left, top, width, height = box
        target = os.path.join(self.work_dir, "window-box.ppm")
        self.run(["import", "-silent", "-window", str(window), "-crop", f"{width}x{height}+{left}+{top}", "+repage",
                  "-depth", "8", f"ppm:{target}"])
        shot = picture.read_ppm(target)
        check((shot.width, shot.height) == (width, height),
              f"a {width} x {height} picture of window {window:#x} came back {shot.width} x {shot.height}")
        return shot

    def window_under_pointer(self):
        out = self.run(["xdotool", "getmouselocation", "--shell"])
        found = re.search(r"^WINDOW=(\d+)", out, re.M)
        return int(found.group(1)) if found else None

    def click(self, x, y):
        """A real left click (XTEST press and release) at screen point (x, y), its pointer brought
        the session's way (POINTER_WAYS). Resting, under mutter (and gnome-shell) a pointer that
        comes into another window arrives first and rests there, as a hand's does, before the
        click. Arriving, it rests first in the screen's bottom right corner, outside every window,
        then is warped onto the point and pressed in the same instant (xdotool's motion and press
        back to back), as Orca's flat-review click and a touchscreen tap reach the X server: mutter
        43 then loses what the window draws in that instant, which the program mends
        (platform/qt/x11/arrival_repaint.cpp)."""
        if self.pointer == "arrives":
            width, height = self.screen_size()
            self.run(["xdotool", "mousemove", str(width - 2), str(height - 2)])
            time.sleep(POINTER_REST)
        elif self.pointer == "rests" and self.window_manager in ("mutter", "gnome-shell"):
            before = self.window_under_pointer()
            self.run(["xdotool", "mousemove", str(x), str(y)])
            if self.window_under_pointer() != before:
                time.sleep(POINTER_REST)
        self.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
