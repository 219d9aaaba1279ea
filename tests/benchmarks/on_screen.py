"""The game as another X client sees it, on the X server of DISPLAY (./bench starts an Xvfb):

- start-up: from the spawn of `life` to the first damage of its mapped window (its first frame on
  the server), against the same for a minimal Qt window with the same menu bar and label;
- lateness on screen: a blinker is laid out with real X clicks, Start game is clicked, and the
  window's damage events are watched against the schedule (the first generation 1000 ms after the
  click, then one every 500 ms), with the machine idle and with every core kept busy;
- wake-ups and CPU: context switches of all the program's threads over 10 s after Set points and
  over a paused minute, CPU time over a minute of play and over the paused minute, and the sleeps
  of the window's thread during play (strace).

Prints one line per figure; the lines ./bench keeps start with "on screen".
Usage: on_screen.py LIFE STARTUP_PROBE [--minute SECONDS]
"""

import argparse
import os
import select
import signal
import statistics
import subprocess
import sys
import time

import Xlib.error
from Xlib import X, display
from Xlib.ext import damage, xtest

CLIENT_WIDTH = 677
CLIENT_HEIGHT = 545
ENTRY_SET_POINTS, ENTRY_START, ENTRY_PAUSE = 3, 0, 1
BLINKER = [(15, 11), (15, 12), (15, 13)]
FRAME_GAP_S = 0.05  # damage events closer than this belong to one frame


def now():
    return time.monotonic()


class Watcher:
    """One X connection that hears of new top-level windows and of damage to them."""

    def __init__(self):
        self.d = display.Display()
        if not self.d.has_extension("DAMAGE"):
            sys.exit("the X server has no DAMAGE extension")
        self.d.damage_query_version()
        damage_opcode = self.d.query_extension("DAMAGE").major_opcode

        def on_error(error, request):
            # Input-only windows have no pixels to damage: creating a damage for one fails.
            if not (isinstance(error, Xlib.error.BadMatch) and error.major_opcode == damage_opcode):
                print(f"X error: {error}", file=sys.stderr)

        self.d.set_error_handler(on_error)
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()

    def events(self, timeout, until=None):
        """(arrival time, event) pairs until timeout seconds pass, or sooner the moment until()
        names, if it names one."""
        deadline = now() + timeout
        while True:
            while self.d.pending_events():
                yield now(), self.d.next_event()
            end = deadline if until is None or until() is None else min(deadline, until())
            left = end - now()
            if left <= 0:
                return
            readable, _, _ = select.select([self.d.fileno()], [], [], left)
            if readable:
                arrived = now()
                # Reading takes the events off the socket; all of them came by `arrived`.
                count = self.d.pending_events()
                for _ in range(count):
                    yield arrived, self.d.next_event()

    def watch(self, window):
        # Every new window, even under an id seen before: a client that comes after one that went
        # may be given the same ids, and a damage object goes with its window.
        window.damage_create(damage.DamageReportRawRectangles)
        self.d.flush()

    def first_frame(self, spawn, timeout=20):
        """Spawns a program; returns (process, window, seconds to its first frame): the last damage
        of the first burst after its window maps (the server may clear the window before the
        program's own pixels come)."""
        started = now()
        process = spawn()
        mapped = None
        last_damage = None
        burst_end = lambda: None if last_damage is None else last_damage + FRAME_GAP_S
        for arrived, event in self.events(timeout, burst_end):
            if last_damage is not None and arrived - last_damage > FRAME_GAP_S:
                break
            if event.type == X.CreateNotify and event.parent.id == self.root.id:
                self.watch(event.window)  # before it maps, so that no drawing is missed
            elif event.type == X.MapNotify and event.event.id == self.root.id and not event.override:
                mapped = event.window
            elif mapped is not None and event.type == self.d.extension_event.DamageNotify \
                    and event.drawable.id == mapped.id:
                last_damage = arrived
            if now() - started > timeout:
                break
        if last_damage is None:
            process.kill()
            sys.exit("no frame of a mapped window came")
        return process, mapped, last_damage - started

    def geometry(self, window):
        geometry = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return -origin.x, -origin.y, geometry.width, geometry.height

    def click(self, x, y):
        """A real left click at a screen point; the moment the release is sent."""
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.d, X.ButtonPress, 1)
        self.d.sync()
        sent = now()
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        xtest.fake_input(self.d, X.MotionNotify, x=5, y=5)  # off the window: no hover left
        self.d.sync()
        return sent

    def drain(self, seconds):
        for _ in self.events(seconds):
            pass


def menu_entries(watcher, window, left, top, width, menu_height):
    """Screen x of the centres of the menu bar's entries: runs of dark text columns."""
    image = window.get_image(0, 0, width, menu_height, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    stride = len(data) // menu_height
    dark = []
    for x in range(width):
        column_dark = False
        for y in range(menu_height):
            b, g, r = data[y * stride + 4 * x], data[y * stride + 4 * x + 1], data[y * stride + 4 * x + 2]
            if r + g + b < 300:
                column_dark = True
                break
        dark.append(column_dark)
    runs = []
    x = 0
    while x < width:
        if not dark[x]:
            x += 1
            continue
        start = x
        gap = 0
        while x < width and gap < 12:
            gap = 0 if dark[x] else gap + 1
            x += 1
        runs.append((start, x - gap - 1))
    return [left + (a + b) // 2 for a, b in runs]


def frames(watcher, window, client_top, count, timeout):
    """Times of the next `count` frames that damage the client area (the last event of each)."""
    times = []
    current = None
    deadline = now() + timeout
    for arrived, event in watcher.events(timeout):
        if event.type != watcher.d.extension_event.DamageNotify or event.drawable.id != window.id:
            continue
        if event.area.y < client_top:
            continue  # the menu bar's own highlights
        if current is not None and arrived - current[0] > FRAME_GAP_S:
            times.append(current[1])
            current = None
            if len(times) == count:
                return times
        current = (arrived, arrived) if current is None else (current[0], arrived)
        if now() > deadline:
            break
    if current is not None:
        times.append(current[1])
    return times[:count]


def context_switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as status:
            for line in status:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def window_thread_sleeps(pid, seconds):
    """Calls to a sleep by the window's (main) thread over some seconds of play, or None."""
    trace = f"/tmp/life-sleeps-{os.getpid()}.txt"
    try:
        tracer = subprocess.Popen(["strace", "-qq", "-e", "trace=nanosleep,clock_nanosleep", "-o", trace,
                                   "-p", str(pid)], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    except FileNotFoundError:
        return None
    time.sleep(seconds)
    tracer.send_signal(signal.SIGINT)
    _, errors = tracer.communicate()
    try:
        with open(trace) as f:
            calls = sum(1 for line in f if "sleep(" in line)
        os.unlink(trace)
    except FileNotFoundError:
        print(f"on screen: strace could not trace the program: {errors.decode(errors='replace').strip()}",
              file=sys.stderr)
        return None
    return calls


def interval_figures(times):
    intervals = [(b - a) * 1000 for a, b in zip(times, times[1:])]
    worst = max(abs(i - 500) for i in intervals)
    return statistics.median(intervals), worst, min(intervals), max(intervals)


def report_lateness(label, times, schedule):
    lateness = [(t - due) * 1000 for t, due in zip(times, schedule)]
    median, worst_dev, shortest, longest = interval_figures(times)
    print(f"on screen lateness {label}: {len(times)} generations, late by median {statistics.median(lateness):.2f} ms, "
          f"worst {max(lateness):.2f} ms; intervals median {median:.2f} ms, {shortest:.2f} to {longest:.2f} ms, "
          f"worst {worst_dev:.2f} ms off 500")


def busy_cores():
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(os.cpu_count() or 1)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("life")
    parser.add_argument("probe")
    parser.add_argument("--minute", type=float, default=60.0, help="seconds of the play and paused spans")
    parser.add_argument("--startups", type=int, default=15)
    parser.add_argument("--generations", type=int, default=20)
    args = parser.parse_args()
    environment = dict(os.environ)
    environment.pop("QT_QPA_PLATFORM", None)
    environment.pop("WAYLAND_DISPLAY", None)
    watcher = Watcher()

    def spawn(command):
        return lambda: subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    # Start-up, interleaved; the first of each only warms the page cache.
    startups = {"life": [], "minimal": []}
    commands = {"life": [args.life], "minimal": [args.probe, "minimal", "--stay"]}
    for round_ in range(args.startups + 1):
        for name, command in commands.items():
            process, _, seconds = watcher.first_frame(spawn(command))
            process.kill()
            process.wait()
            watcher.drain(0.2)
            if round_ > 0:
                startups[name].append(seconds * 1000)
    life_ms = statistics.median(startups["life"])
    minimal_ms = statistics.median(startups["minimal"])
    print(f"on screen first frame: life {life_ms:.1f} ms, minimal Qt window {minimal_ms:.1f} ms, "
          f"ratio {life_ms / minimal_ms:.2f} (medians of {args.startups})")

    process, window, _ = watcher.first_frame(spawn([args.life]))
    try:
        watcher.drain(0.5)
        left, top, width, height = watcher.geometry(window)
        menu_height = height - CLIENT_HEIGHT
        entries = menu_entries(watcher, window, left, top, width, menu_height)
        if len(entries) != 6:
            sys.exit(f"found {len(entries)} menu entries, not 6")
        entry_y = top + menu_height // 2
        client_top = top + menu_height

        watcher.click(entries[ENTRY_SET_POINTS], entry_y)
        watcher.drain(0.5)
        switches = context_switches(process.pid)
        watcher.drain(10)
        off_wakeups = (context_switches(process.pid) - switches) / 10
        for column, row in BLINKER:
            watcher.click(left + 20 * column + 25, client_top + 20 * row + 25)
        watcher.drain(0.5)

        start = watcher.click(entries[ENTRY_START], entry_y)
        idle = frames(watcher, window, menu_height, args.generations, 1.5 + 0.5 * args.generations)
        schedule = [start + 1.0 + 0.5 * k for k in range(len(idle) + args.generations + 1)]
        report_lateness("idle", idle, schedule)
        if len(idle) < args.generations:
            sys.exit(f"only {len(idle)} generations came")

        workers = busy_cores()
        try:
            watcher.drain(0.3)  # the generation on its way when they started is not counted
            busy = frames(watcher, window, menu_height, args.generations, 1.0 + 0.5 * args.generations)
        finally:
            for worker in workers:
                worker.kill()
            for worker in workers:
                worker.wait()
        # Against the same schedule, carried on: the generation numbers follow from the times.
        first = round((busy[0] - start - 1.0) / 0.5)
        report_lateness(f"with {len(workers)} cores busy", busy, schedule[first:])

        sleeps = window_thread_sleeps(process.pid, 5)
        cpu = cpu_seconds(process.pid)
        watcher.drain(args.minute)
        play_cpu = cpu_seconds(process.pid) - cpu

        watcher.click(entries[ENTRY_PAUSE], entry_y)
        watcher.drain(0.5)
        cpu = cpu_seconds(process.pid)
        switches = context_switches(process.pid)
        watcher.drain(args.minute)
        paused_cpu = cpu_seconds(process.pid) - cpu
        paused_wakeups = (context_switches(process.pid) - switches) / args.minute

        scale = 60 / args.minute
        print(f"on screen CPU per minute: playing {play_cpu * scale * 1000:.0f} ms, paused {paused_cpu * scale * 1000:.0f} ms")
        print(f"on screen wake-ups per second with the timer off: {off_wakeups:.2f} after Set points, "
              f"{paused_wakeups:.2f} paused (context switches of all threads)")
        print("on screen sleeps of the window's thread in 5 s of play: " +
              ("not traced" if sleeps is None else str(sleeps)))
    finally:
        process.kill()
        process.wait()


if __name__ == "__main__":
    main()
