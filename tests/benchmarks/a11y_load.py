#!/usr/bin/env python3
"""What the program's accessibility costs with a client on a real AT-SPI bus (at-spi2-core's bus
and registry in an Xvfb session of their own, as the end-to-end tests start them):

  load       48 blinkers (192 cells change a generation; --board light: one blinker), the keyboard
             cursor on a cell that changes every generation, and a listener to every AT-SPI event
             of the program that counts them (--query: and asks each event's source for its name
             and states): events a generation, and the CPU (a share of one core, from
             /proc/PID/stat) of the program, of the accessibility bus's dbus-daemon and of
             at-spi2-registryd over --seconds. --orca: Orca listens instead (its speech logged, no
             sound), and its CPU, its utterances a generation and how soon it speaks a key after
             the play are given too
  hit-test   GetAccessibleAtPoint on the window's frame at the centres of --cells cells, at the
             screen's scale (--dpi): the time of each answer, the bus's round trip included

    a11y_load.py --life PATH --work DIR [--dpi N] [--seconds S] [--cells N] [--board {busy,light}]
                 [--query | --orca] {load,hit-test}

Run with the system's Python 3 (pyatspi). A measurement, not a test: it prints figures."""

import argparse
import fractions
import math
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import a11y_e2e  # noqa: E402
import a11y_bridge_e2e  # noqa: E402
import picture  # noqa: E402
import x11_e2e  # noqa: E402
from a11y_e2e import COLUMNS, ROWS, do_action  # noqa: E402
from atspi_session import AccessibleSession, states  # noqa: E402
from x11_e2e import SET_POINTS, START_GAME  # noqa: E402
from x_session import run_scenario  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def descendants(root):
    """The processes under root, by name."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    text = f.read()
            except OSError:
                continue
            name = text[text.index("(") + 1:text.rindex(")")]
            parents[int(entry)] = (int(text.rsplit(")", 1)[1].split()[1]), name)
    found, todo = {}, [root]
    while todo:
        pid = todo.pop()
        for child, (parent, name) in parents.items():
            if parent == pid:
                found[child] = name
                todo.append(child)
    return found


def registries(session):
    """The registry daemon of the session's bus: D-Bus starts it, and it leaves its parent, so it is
    known by the session's display in its environment."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/comm") as f:
                if f.read().strip() != "at-spi2-registr":
                    continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if f"DISPLAY={session.env['DISPLAY']}".encode() in environment:
            found.append(int(entry))
    return found


class Counter:
    def __init__(self, query):
        import pyatspi
        self.query = query
        self.types = {}
        self.generations = 0
        pyatspi.Registry.registerEventListener(self._heard, *a11y_bridge_e2e.AllEvents.CLASSES)

    def _heard(self, event):
        self.types[event.type] = self.types.get(event.type, 0) + 1
        if self.query:  # as a screen reader does: what the event is about, asked of the program
            try:
                event.source.name, event.source.getState()
            except Exception:
                pass
        if event.type.startswith("object:property-change:accessible-name"):
            self.generations += 1  # the count's name: the only name that changes as the game runs


class MeasuredOrca(a11y_e2e.Orca):
    """Orca as the end-to-end tests run it, alone in a PID namespace of its own, but without its
    debug file, which would add to the load measured."""

    def __init__(self, session):
        super().__init__(session, debug=False)

    def pid(self):
        """Orca's own process, under the namespace's."""
        found = [pid for pid, name in descendants(self.process.pid).items() if name == "orca"]
        return found[0] if found else self.process.pid


def measure_load(session, args):
    """The board's generations with a client listening: a counter of every event, or Orca."""
    orca = MeasuredOrca(session) if args.orca else None
    if orca is not None:
        orca.ready()
    counter = Counter(args.query) if orca is None else None
    session.run(["xdotool", "mousemove", "0", "0"])
    game = a11y_e2e.start(session, args)
    x11_e2e.focus_window(session, game.form)
    do_action(game.entry(SET_POINTS), "Press")
    session.wait_for("Set points", lambda: game.board.childCount == COLUMNS * ROWS)
    cells = a11y_bridge_e2e.blinkers() if args.board == "busy" else a11y_bridge_e2e.blinkers()[:3]
    for column, row in cells:
        do_action(game.cell(column, row), "toggle")
    session.run(["xdotool", "key", "--delay", "300", "Down", "Down"])
    session.wait_for("the cursor on the first blinker's end", lambda: "focused" in states(game.cell(0, 1)))
    do_action(game.entry(START_GAME), "Press")
    a11y_bridge_e2e.pump_for(5)  # the first generations
    processes = {game.form.program.process.pid: "life"}
    processes.update({pid: name for pid, name in descendants(session.launcher.pid).items() if name == "dbus-daemon"})
    processes.update({pid: "at-spi2-registryd" for pid in registries(session)})
    if orca is not None:
        processes[orca.pid()] = "orca"
    before = {pid: cpu_ticks(pid) for pid in processes}
    if counter is not None:
        counter.types.clear()
        counter.generations = 0
    first_generation = int(game.count.name or 0)
    spoken_before = len(orca.utterances()) if orca is not None else 0
    started = time.monotonic()
    while time.monotonic() - started < args.seconds:
        a11y_bridge_e2e.pump_for(0.1)
        time.sleep(0.01)
    wall = time.monotonic() - started
    after = {pid: cpu_ticks(pid) for pid in processes}
    generations = int(game.count.name) - first_generation
    board = "48 blinkers" if args.board == "busy" else "one blinker"
    listener = ("Orca" if orca is not None else "a listener to every event" +
                (" that asks each one's source for its name and states" if args.query else " that counts them"))
    lines = [f"{args.seconds:g} s of play, {board}, the cursor on a changing cell, {listener}"]
    for pid, name in processes.items():
        lines.append(f"  CPU {name} (pid {pid}): {100.0 * (after[pid] - before[pid]) / TICKS / wall:.2f} % of a core")
    if counter is not None:
        a11y_bridge_e2e.pump_for(2)
        events = sum(counter.types.values())
        per = events / counter.generations if counter.generations else float("nan")
        lines.append(f"  events {events} in {counter.generations} generations: {per:.1f} a generation; "
                     + ", ".join(f"{t} {n}" for t, n in sorted(counter.types.items())))
    else:
        spoken = orca.utterances()[spoken_before:]
        states_spoken = sum(1 for line in spoken if line in ("checked", "not checked"))
        lines.append(f"  Orca: {len(spoken)} utterances in {generations} generations, {states_spoken} of them the "
                     f"cursor's cell's state ({states_spoken / generations:.2f} a generation)")
        # A key once the game has run: how long until Orca says anything of it.
        heard = len(orca.utterances())
        pressed = time.monotonic()
        session.run(["xdotool", "key", "Right"])
        wait_until = time.monotonic() + 60
        while len(orca.utterances()) == heard and time.monotonic() < wait_until:
            time.sleep(0.01)
        lines.append(f"  Orca's first utterance after Right: {time.monotonic() - pressed:.2f} s "
                     f"({orca.utterances()[heard:heard + 1]})")
    return lines


def measure_hit_test(session, args):
    import pyatspi
    scale = fractions.Fraction(args.dpi or 96, 96)
    program = session.start_program(args.life)
    window = session.find_window(program, x11_e2e.TITLE)
    info = session.window_info(window)
    game = a11y_e2e.Game(session, x11_e2e.Form(session, program, window, info, 0, [], None))
    menu = round(info["height"] / scale) - picture.CLIENT_HEIGHT
    first = lambda logical: math.ceil(logical * scale - fractions.Fraction(1, 2))  # noqa: E731
    component = game.frame.queryComponent()
    step = max(1, COLUMNS * ROWS // args.cells)
    times = []
    for index in range(0, COLUMNS * ROWS, step):
        column, row = index % COLUMNS, index // COLUMNS
        x, y = info["x"] + first(20 * column + 25), info["y"] + first(menu + 20 * row + 25)
        started = time.perf_counter()
        found = component.getAccessibleAtPoint(x, y, pyatspi.DESKTOP_COORDS)
        times.append(time.perf_counter() - started)
        assert found is not None and found.name == a11y_e2e.cell_name(column, row), (column, row, found)
    return [f"scale {float(scale):g}: GetAccessibleAtPoint on the frame at {len(times)} cells' centres: median "
            f"{statistics.median(times) * 1e3:.2f} ms, worst {max(times) * 1e3:.2f} ms"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--life", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--dpi", type=int)
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--cells", type=int, default=800)
    parser.add_argument("--board", choices=["busy", "light"], default="busy",
                        help="load: 48 blinkers or one")
    parser.add_argument("--orca", action="store_true", help="load: Orca listens instead of the counter")
    parser.add_argument("--query", action="store_true", help="load: the listener asks each event's source "
                                                              "for its name and states")
    parser.add_argument("what", choices=["load", "hit-test"])
    args = parser.parse_args()
    screen = "2560x2048" if args.what == "hit-test" else "1280x1024"

    def play(open_session):
        session = open_session(AccessibleSession(args.work, "none", screen=screen + "x24", dpi=args.dpi))
        return (measure_load if args.what == "load" else measure_hit_test)(session, args)

    return run_scenario(args.what, args.work, lambda: f"{args.life}, {args.dpi or 96} dpi", play)


if __name__ == "__main__":
    sys.exit(main())
