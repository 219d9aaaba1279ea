"""One X server of a test's own (Xvfb on a free display), optionally openbox, the program under
test, and the X tools the tests drive it with. Everything started here is ended by close(), and
dies with the test's process if that is killed."""

import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import time

import picture

SCREEN = "1280x1024x24"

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
    <context name="Titlebar"><mousebind button="Left" action="Drag"><action name="Move"/></mousebind></context>
  </mouse>
</openbox_config>
"""


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def require_tools(names):
    missing = [name for name in names if shutil.which(name) is None]
    check(not missing, "missing tools: " + ", ".join(missing) +
          " (Debian packages xvfb, xdotool, x11-utils, openbox, imagemagick, wmctrl)")


def _die_with_parent():
    # PR_SET_PDEATHSIG: a test killed on its timeout takes its X server and program with it.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)


def wait_until(what, probe, timeout, interval=0.05):
    """probe() until it returns something other than None or False; that value, or a failure
    naming what was awaited."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value is not None and value is not False:
            return value
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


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
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"the program was still running {timeout} s later") from None


class XSession:
    def __init__(self, work_dir, window_manager):
        self.work_dir = work_dir
        self.window_manager = window_manager
        self.processes = []  # in start order; ended in reverse
        self.display = None
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "XAUTHORITY", "DESKTOP_SESSION", "XDG_SESSION_TYPE"):
            self.env.pop(name, None)
        runtime = os.path.join(work_dir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env["XDG_RUNTIME_DIR"] = runtime
        self.env["QT_QPA_PLATFORM"] = "xcb"

    # -- starting and ending ---------------------------------------------------------------

    def _spawn(self, argv, log_name, **kwargs):
        log = open(os.path.join(self.work_dir, log_name), "wb")
        try:
            process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                       env=self.env, cwd=self.work_dir, preexec_fn=_die_with_parent, **kwargs)
        finally:
            log.close()
        self.processes.append(process)
        return process

    def start(self):
        self._start_server()
        if self.window_manager == "openbox":
            self._start_openbox()
        elif self.window_manager != "none":
            raise TestFailure(f"unknown window manager {self.window_manager!r}")

    def _start_server(self):
        read_end, write_end = os.pipe()
        try:
            server = self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN,
                                  "-nolisten", "tcp", "-noreset"], "xvfb.log", pass_fds=(write_end,))
            os.close(write_end)
            write_end = -1
            text = b""
            deadline = time.monotonic() + 20
            while not text.endswith(b"\n"):
                left = deadline - time.monotonic()
                check(left > 0 and server.poll() is None,
                      f"Xvfb gave no display number (exit code {server.poll()}); see xvfb.log")
                ready, _, _ = select.select([read_end], [], [], left)
                if ready:
                    chunk = os.read(read_end, 64)
                    if not chunk:
                        raise TestFailure("Xvfb closed its display pipe without a display number; see xvfb.log")
                    text += chunk
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        self.display = int(text.strip())
        self.env["DISPLAY"] = f":{self.display}"

    def _start_openbox(self):
        config = os.path.join(self.work_dir, "openbox-rc.xml")
        with open(config, "w", encoding="utf-8") as f:
            f.write(OPENBOX_CONFIG)
        manager = self._spawn(["openbox", "--sm-disable", "--config-file", config], "openbox.log")

        def running():
            check(manager.poll() is None, f"openbox ended with {manager.poll()}; see openbox.log")
            return "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check_rc=False)

        wait_until("openbox to manage the screen", running, 20)

    def start_program(self, life):
        process = self._spawn([life], "life.log")
        return Program(process, os.path.join(self.work_dir, "life.log"))

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(3)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(3)
        self.processes.clear()

    # -- the X tools -----------------------------------------------------------------------

    def run(self, argv, timeout=20, check_rc=True):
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
            return [int(word) for word in out.split()] or None

        ids = wait_until(f"a visible window titled {title!r}", found, timeout, interval=0.1)
        check(len(ids) == 1, f"{len(ids)} windows titled {title!r}: {ids}")
        return ids[0]

    def window_info(self, window):
        """xwininfo's absolute position and size of a window, and its parent's id."""
        out = self.run(["xwininfo", "-id", str(window)])
        fields = {}
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            found = re.search(rf"^\s*{key}:\s*(-?\d+)", out, re.M)
            check(found, f"xwininfo gave no {key!r} for {window:#x}:\n{out}")
            fields[key] = int(found.group(1))
        tree = self.run(["xwininfo", "-id", str(window), "-tree"])
        root = re.search(r"Root window id:\s*(0x[0-9a-f]+)", tree)
        parent = re.search(r"Parent window id:\s*(0x[0-9a-f]+)", tree)
        check(root and parent, f"xwininfo -tree gave no root or parent for {window:#x}:\n{tree}")
        return {
            "x": fields["Absolute upper-left X"], "y": fields["Absolute upper-left Y"],
            "width": fields["Width"], "height": fields["Height"],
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

    def click(self, x, y):
        """A real left click (XTEST press and release) at screen point (x, y)."""
        self.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
