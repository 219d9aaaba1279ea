"""A Wayland session of a test's own: sway on its headless backend (no X server at all, no
Xwayland), screenshots through its screen copy protocol (grim), the window tree from its IPC
(swaymsg), and real pointer input through a virtual pointer on its seat (virtual_pointer.py).
Sway refuses to run as root, so under root it runs as the user nobody in a runtime directory of
its own. Everything started here is ended by close()."""

import json
import os
import shutil
import subprocess
import tempfile
import time

import picture
import virtual_pointer
from x_session import Program, TestFailure, _die_with_parent, check, end_processes, wait_until

SWAY_CONFIG = """output HEADLESS-1 resolution {width}x{height} position 0 0 scale 1
# The window floats at its own size, as on a desktop, instead of filling a tile.
for_window [title="^Form1$"] floating enable
"""


class CompositorSession:
    """What both compositors' sessions share: the program started in them, and everything they
    started ended, the compositor last, with their runtime folder."""

    def __init__(self, work_dir, width, height):
        self.work_dir = work_dir
        self.width, self.height = width, height
        self.processes = []  # in start order; ended in reverse
        self.runtime = None

    def start_program(self, life):
        log_path = os.path.join(self.work_dir, "life.log")
        log = open(log_path, "wb")
        try:
            process = subprocess.Popen([life], stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                       env=self.env, cwd=self.work_dir, preexec_fn=_die_with_parent)
        finally:
            log.close()
        self.processes.append(process)
        return Program(process, log_path)

    def close(self):
        end_processes(self.processes)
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
        # The runtime directory's path must be short (a socket path) and reachable by nobody.
        self.runtime = tempfile.mkdtemp(prefix="life-wl-")
        os.chmod(self.runtime, 0o700)
        config = os.path.join(self.runtime, "sway.conf")
        with open(config, "w", encoding="utf-8") as f:
            f.write(SWAY_CONFIG.format(width=self.width, height=self.height))
        argv = ["sway", "--config", config]
        if os.geteuid() == 0:
            os.chown(self.runtime, 65534, 65534)
            os.chmod(config, 0o644)
            argv = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--pdeathsig=TERM"] + argv
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime, "XDG_RUNTIME_DIR": self.runtime,
               "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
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
        self.env = {name: value for name, value in os.environ.items()
                    if name not in ("DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "WAYLAND_SOCKET")}
        self.env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket_name)
        if "LSAN_OPTIONS" in self.env:
            # Under LeakSanitizer: Mesa's EGL driver, which Qt's Wayland client loads, keeps state
            # until the end from code without frame pointers; only the full unwinder finds the
            # library that the suppressions name.
            self.env["LSAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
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
            self.pointer = virtual_pointer.VirtualPointer(os.path.join(self.runtime, self.socket_name), self.width,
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
        self.runtime = tempfile.mkdtemp(prefix="life-weston-")
        os.chmod(self.runtime, 0o700)
        self.env = {name: value for name, value in os.environ.items()
                    if name not in ("DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "WAYLAND_SOCKET")}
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

