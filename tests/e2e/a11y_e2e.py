#!/usr/bin/env python3
"""End-to-end tests of what `life` tells a screen reader: the real program in a real X server of its
own (Xvfb), with the desktop's real accessibility stack (at-spi2-core's bus and registry, a session
bus of the test's own), read as a screen reader reads it (AT-SPI through pyatspi) and driven with
real X input (xdotool); and the Orca screen reader itself, whose every utterance is logged.

    a11y_e2e.py --life PATH --reference DIR --work DIR [--wm {none,openbox,...}]
                [--screen WxH] [--dpi N] SCENARIO

Exit code 0 when the scenario passed, 1 when it failed (a missing tool or package is a failure too).
Run with the system's Python 3 (Debian's python3-gi and python3-pyatspi live there)."""

import argparse
import fractions
import importlib.util
import math
import os
import subprocess
import sys
import time

import life_e2e
import picture
from atspi_session import (AccessibleSession, action_names, child_by_role, children, describe, do_action,
                           extents, states)
from life_e2e import ABOVE_LABELS, PAUSE, SET_POINTS, START_GAME
from x_session import WINDOW_MANAGERS, TestFailure, check, require_tools, run_scenario, wait_until

ENTRY_NAMES = ["Начать игру", "Пауза", "Продолжить жизнь", "Задать точки", "Настройка", "Выход из игры"]
BOARD_NAME = "Поле"
COLUMNS, ROWS = picture.COLUMNS, picture.ROWS
SAMPLE_CELLS = [(0, 0), (1, 0), (0, 1), (5, 7), (31, 0), (0, 24), (31, 24)]


def cell_name(column, row):
    return f"Строка {row + 1}, столбец {column + 1}"


def cell_box(form, column, row):
    """Where cell (column, row) is on the screen: its 20 x 20 box inside the board's grid lines."""
    return form.origin[0] + 15 + 20 * column, form.origin[1] + 15 + 20 * row, 20, 20


def cell_centre(column, row):
    return 20 * column + 25, 20 * row + 25  # in client pixels


class Game:
    """The program as a screen reader finds it: the window, its menu bar, board and labels."""

    def __init__(self, session, form):
        self.session = session
        self.form = form
        self.app = session.application("life", form.program)
        frames = [child for child in children(self.app) if child.getRoleName() == "frame"]
        check(len(frames) == 1, f"the application has {len(frames)} frames: {[describe(f) for f in frames]}")
        self.frame = frames[0]
        self.bar = child_by_role(self.frame, "menu bar")
        self.client = child_by_role(self.frame, "filler")
        parts = children(self.client)
        check(len(parts) == 3, f"the client area has {len(parts)} children, not the board and two labels: "
                               f"{[describe(p) for p in parts]}")
        self.board, self.caption, self.count = parts

    def cell(self, column, row):
        return self.board.getChildAtIndex(row * COLUMNS + column)

    def entry(self, index):
        return self.bar.getChildAtIndex(index)

    def checked(self, column, row):
        return "checked" in states(self.cell(column, row))


def start(session, args, listen=()):
    """Listens for the events (before the program starts, as a screen reader that was there first)
    and starts the program; the Game once it is on the accessibility bus."""
    if listen:
        session.listen(*listen)
    form = life_e2e.launch(session, args.life)
    return Game(session, form)


def set_points_by_click(game, args):
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    game.form.click_entry(SET_POINTS)
    life_e2e.wait_for_client_picture(game.form, empty, ABOVE_LABELS, "the empty board after Set points", args.work)
    return empty


# -- scenarios -------------------------------------------------------------------------------------

def scenario_tree(session, args):
    """The tree as a screen reader reads it: roles, names, states and places of the window, the menu
    bar and its entries, the board and its cells, and the labels."""
    game = start(session, args)
    form = game.form
    lines = [describe(game.app), "  " + describe(game.frame) + f" description {game.frame.description!r}"]
    check(game.frame.name == "Life", f"the window is named {game.frame.name!r}, not 'Life'")
    check("Game of Life" in game.frame.description, f"the window's description {game.frame.description!r}")
    title = session.property(form.window, "_NET_WM_NAME")
    check(title.endswith('= "Form1"'), f"the title bar changed: {title}")

    lines.append("    " + describe(game.bar))
    names = [entry.name for entry in children(game.bar)]
    check(names == ENTRY_NAMES, f"the menu entries are named {names}, expected {ENTRY_NAMES}")
    for index, entry in enumerate(children(game.bar)):
        lines.append("      " + describe(entry) + f" actions {action_names(entry)}")
        check(entry.getRoleName() == "menu item", f"{describe(entry)} is not a menu item")
        check("focused" not in states(entry), f"{describe(entry)} is focused before any key")
        x, y, width, height = extents(entry)
        centre = form.entries[index]  # the middle of its caption as the screen shows it
        check(x <= centre[0] < x + width and y <= centre[1] < y + height,
              f"{describe(entry)} is not where its caption is drawn, {centre}")

    lines.append("    " + describe(game.client))
    check(extents(game.client) == (form.origin[0], form.origin[1], picture.CLIENT_WIDTH, picture.CLIENT_HEIGHT),
          f"the client area is at {extents(game.client)}, the window shows it at {form.origin}")
    board = game.board
    lines.append("      " + describe(board) + f" description {board.description!r}, {board.childCount} children")
    check(board.getRoleName() == "table" and board.name == BOARD_NAME,
          f"the board reads as {describe(board)}, not a table named {BOARD_NAME!r}")
    check(board.childCount == COLUMNS * ROWS, f"the board has {board.childCount} children, not {COLUMNS * ROWS}")
    table = board.queryTable()
    check((table.nRows, table.nColumns) == (ROWS, COLUMNS), f"the table is {table.nRows} x {table.nColumns}")
    check(extents(board) == (form.origin[0] + 15, form.origin[1] + 15, 640, 500),
          f"the board is at {extents(board)}")
    for column, row in SAMPLE_CELLS:
        cell = game.cell(column, row)
        lines.append("        " + describe(cell) + f" actions {action_names(cell)}")
        check(cell.name == cell_name(column, row), f"cell ({column}, {row}) is named {cell.name!r}")
        check(cell.getRoleName() == "check box", f"{describe(cell)} is not a check box")
        check({"enabled", "focusable", "showing", "visible"} <= set(states(cell)) and "checked" not in states(cell),
              f"{describe(cell)}: not a focusable, visible, unchecked cell")
        check(extents(cell) == cell_box(form, column, row),
              f"{describe(cell)} is not where the window draws it, {cell_box(form, column, row)}")
        check(action_names(cell) == ["toggle"], f"{describe(cell)} has the actions {action_names(cell)}")
        check(table.getAccessibleAt(row, column).name == cell.name, f"the table's cell at {row}, {column} differs")
    for label, text in ((game.caption, "Поколение:"), (game.count, "")):
        lines.append("      " + describe(label) + f" interfaces {label.get_interfaces()}")
        check(label.getRoleName() == "label" and label.name == text, f"{describe(label)} is not the label {text!r}")
        # Read by its name; no text interface, on which Qt's adaptor loops over any range asked for.
        check("Text" not in label.get_interfaces(), f"{describe(label)} has a text interface")
    return ["the tree as AT-SPI reads it:"] + lines


def scenario_click(session, args):
    """A real click on a cell makes it read as checked; its neighbours stay unchecked. The click
    hides the keyboard cursor, and only the cursor's cell tells of its changes: no event."""
    game = start(session, args, listen=["object:state-changed:checked"])
    set_points_by_click(game, args)
    session.take_events()
    column, row = 4, 3
    game.form.click_client(*cell_centre(column, row))
    session.wait_for(f"{cell_name(column, row)} to read checked", lambda: game.checked(column, row))
    for neighbour in ((5, 3), (3, 3), (4, 2), (4, 4)):
        check(not game.checked(*neighbour), f"{cell_name(*neighbour)} reads checked too")
    time.sleep(0.5)
    heard = session.take_events()
    check(heard == [], f"heard {heard}")
    return [f"a click at client {cell_centre(column, row)}: {describe(game.cell(column, row))}; its four "
            f"neighbours unchecked; no event heard, the cursor hidden"]


def scenario_action(session, args):
    """The menu entry's action chooses it, the cell's toggles it, and the screen shows the disc."""
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    disc = picture.read_disc(os.path.join(args.reference, "cell_disc.txt"))
    game = start(session, args)
    do_action(game.entry(SET_POINTS), "Press")
    life_e2e.wait_for_client_picture(game.form, empty, ABOVE_LABELS, "the empty board after Press on Set points",
                                     args.work)
    checked = ["the action 'Press' of 'Задать точки' drew the empty board"]
    drawing = picture.BoardDrawing(empty, disc)
    live = set()
    column, row = 7, 2
    for turn in ("alive", "dead"):
        do_action(game.cell(column, row), "toggle")
        drawing.toggle(live, column, row)
        life_e2e.wait_for_client_picture(game.form, drawing.snapshot(), ABOVE_LABELS,
                                         f"{cell_name(column, row)} drawn {turn} after its action", args.work)
        check(game.checked(column, row) == (turn == "alive"), f"after toggle: {describe(game.cell(column, row))}")
        checked.append(f"'toggle' on {cell_name(column, row)}: drawn {turn} on the screen, reads "
                       f"[{', '.join(states(game.cell(column, row)))}]")
    return checked


# Keys (xdotool names) and the names of what gets the focus after each, in turn.
FOCUS_STEPS = [
    (["F10"], [ENTRY_NAMES[0]]),
    (["Right"], [ENTRY_NAMES[1]]),
    (["Right"], [ENTRY_NAMES[2]]),
    (["Left", "Left", "Left"], [ENTRY_NAMES[1], ENTRY_NAMES[0], ENTRY_NAMES[5]]),
    (["Right"], [ENTRY_NAMES[0]]),
    (["Escape"], [BOARD_NAME]),
    (["F10", "Right", "Right", "Right"], ENTRY_NAMES[:4]),
    (["Return"], [BOARD_NAME]),  # Set points
    (["Down"], [cell_name(0, 0)]),  # the first arrow shows the cursor where it is
    (["Left"], [cell_name(31, 0)]),
    (["Up"], [cell_name(31, 24)]),
    (["Escape"], [BOARD_NAME]),
]


def scenario_focus_events(session, args):
    """The events heard while the menu bar is moved through with F10 and the arrows name each entry,
    and the cursor's moves on the board name each cell; Space is told as the cell's new state."""
    # The pointer off the window before it maps: without a window manager the keyboard follows the
    # pointer until the window is given it.
    session.run(["xdotool", "mousemove", "0", "0"])
    game = start(session, args, listen=["object:state-changed:focused", "object:state-changed:checked"])
    life_e2e.focus_window(session, game.form)
    # The window's keyboard goes to the client area, and within it to the board (a window manager
    # may have given it the keyboard as it mapped, before it was asked to).
    session.wait_for("the board to have the focus", lambda: [e for e in session.events if e[0].endswith(
        "focused") and e[3] == 1 and e[1] == "table"])
    session.take_events()
    checked = []
    for keys, names in FOCUS_STEPS:
        session.run(["xdotool", "key", "--delay", "60"] + keys)

        def focused():
            heard = [e for e in session.events if e[0] == "object:state-changed:focused" and e[3] == 1]
            return heard if len(heard) >= len(names) else None

        try:
            heard = session.wait_for(f"{len(names)} focus events after {' '.join(keys)}", focused, 5)
        except TestFailure:
            raise TestFailure(f"after {' '.join(keys)} heard {session.events}, expected focus on {names}") from None
        # Any more would be in the next step's.
        heard = [e for e in session.take_events() if e[0] == "object:state-changed:focused" and e[3] == 1]
        check([e[2] for e in heard] == names, f"after {' '.join(keys)} the focus went to {[e[2] for e in heard]}, "
                                              f"expected {names}")
        checked.append(f"{' '.join(keys)}: focus on " + ", ".join(f"{e[1]} {e[2]!r}" for e in heard))
    check(game.form.program.process.poll() is None, "the program ended")

    session.run(["xdotool", "key", "Down"])
    session.wait_for("the cursor back", lambda: [e for e in session.events if e[3] == 1 and e[2] == cell_name(31, 24)])
    session.take_events()
    session.run(["xdotool", "key", "space"])
    heard = session.wait_for("the checked event", lambda: [e for e in session.events
                                                           if e[0] == "object:state-changed:checked"])
    check([(e[2], e[3]) for e in heard] == [(cell_name(31, 24), 1)], f"Space: heard {heard}")
    check(game.checked(31, 24), f"after Space: {describe(game.cell(31, 24))}")
    checked.append(f"Down, Space: heard {heard}")
    return checked


def scenario_generation(session, args):
    """Each generation changes the count's name, told with one name change; with the keyboard
    cursor hidden, no cell tells of its change."""
    game = start(session, args, listen=["object:text-changed:insert", "object:text-changed:delete",
                                        "object:property-change:accessible-name", "object:state-changed:checked"])
    set_points_by_click(game, args)
    for column in (9, 10, 11):
        game.form.click_client(*cell_centre(column, 5))
    session.wait_for("the blinker", lambda: all(game.checked(column, 5) for column in (9, 10, 11)))
    session.take_events()
    game.form.click_entry(START_GAME)
    session.wait_for("generation 3 in the count's name", lambda: game.count.name == "3", 10)
    game.form.click_entry(PAUSE)
    time.sleep(1.0)  # a generation would have come by now
    final = game.count.name
    heard = session.take_events()
    renamed = [e for e in heard if e[0] == "object:property-change:accessible-name" and e[1] == "label"]
    texts = [e for e in heard if e[0].startswith("object:text-changed")]
    flips = [e for e in heard if e[0] == "object:state-changed:checked"]
    check(int(final) >= 3 and len(renamed) == int(final), f"{len(renamed)} name changes of the count for "
                                                          f"{final} generations: {heard}")
    check(not texts and not flips, f"text or cells' events heard: {texts + flips}")
    return [f"generations 1 to {final}: one name change of the count each ({len(renamed)}), no text events, "
            f"no cells' events (the cursor hidden)"]


def scenario_extents(session, args):
    """Where a screen reader is told things are, against where the X server shows them, at the
    screen's scale (Xft.dpi / 96): the window, its menu bar and entries, the client area, the board,
    cells at its corners and the labels, each in the screen's own pixels."""
    scale = fractions.Fraction(args.dpi or 96, 96)
    program = session.start_program(args.life)
    window = session.find_window(program, life_e2e.TITLE)
    info = session.window_info(window)
    game = Game(session, life_e2e.Form(session, program, window, info, 0, [], None))
    # Each device pixel of the window shows the logical pixel under its centre: logical pixel L of
    # the window starts at its device pixel ceil(L * scale - 1/2).
    first = lambda logical: math.ceil(logical * scale - fractions.Fraction(1, 2))  # noqa: E731
    menu = round(info["height"] / scale) - picture.CLIENT_HEIGHT  # in logical pixels

    def part(left, top, right, bottom):  # a box of the window's logical pixels, on the screen
        return (info["x"] + first(left), info["y"] + first(top), first(right) - first(left),
                first(bottom) - first(top))

    expected = [
        (game.frame, (info["x"], info["y"], info["width"], info["height"])),
        (game.bar, part(0, 0, picture.CLIENT_WIDTH, menu)),
        (game.client, part(0, menu, picture.CLIENT_WIDTH, menu + picture.CLIENT_HEIGHT)),
        (game.board, part(15, menu + 15, 655, menu + 515)),
    ]
    for column, row in ((0, 0), (31, 0), (0, 24), (31, 24), (5, 7)):
        left, top = 15 + 20 * column, menu + 15 + 20 * row
        expected.append((game.cell(column, row), part(left, top, left + 20, top + 20)))
    lines = [f"scale {float(scale):g}: the window at {info['x']}, {info['y']} size {info['width']} x {info['height']} "
             f"(xwininfo), its menu bar {menu} logical px"]
    for accessible, box in expected:
        check(extents(accessible) == box, f"{describe(accessible)}: expected at {box[0]}, {box[1]} size "
                                          f"{box[2]} x {box[3]}")
        lines.append(describe(accessible))
    for entry in children(game.bar):
        x, y, width, height = extents(entry)
        check(info["x"] <= x and x + width <= info["x"] + info["width"] and (y, height) == (info["y"], first(menu)),
              f"{describe(entry)} is not inside the menu bar")
        lines.append(describe(entry))
    for label in (game.caption, game.count):
        x, y, width, height = extents(label)
        check(info["y"] + first(menu + picture.LABEL_ROW) <= y and
              y + height <= info["y"] + first(menu + picture.CLIENT_HEIGHT), f"{describe(label)} is not in the label row")
        lines.append(describe(label))
    return lines


# -- Orca ------------------------------------------------------------------------------------------

ORCA = "/usr/bin/orca"


class Orca:
    """The Orca screen reader on the session's accessibility bus, in a home of its own. Its speech
    goes to no sound card: speech output is switched off (-d speech, so no speech-dispatcher is
    started), and Orca still decides and logs every utterance, which its speech log here keeps a
    line at a time (Orca's own debug file, --debug-file, is written only as Orca ends)."""

    def __init__(self, session):
        self.session = session
        self.speech_log = os.path.join(session.work_dir, "orca-speech.log")
        home = os.path.join(session.work_dir, "orca-home")
        os.makedirs(home, exist_ok=True)
        env = dict(session.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"))
        runner = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca_speech_log.py")
        self.process = session._spawn([sys.executable, runner, self.speech_log, ORCA, "-d", "speech", "-d",
                                       "braille", "--debug-file", os.path.join(session.work_dir, "orca-debug.log")],
                                      "orca.log", env=env)
        self.read = 0  # utterances already matched

    def utterances(self):
        try:
            with open(self.speech_log, encoding="utf-8", errors="replace") as f:
                lines = f.read().splitlines()
        except OSError:
            return []
        prefix = "SPEECH OUTPUT: '"
        spoken = []
        for line in lines:
            if line.startswith(prefix):
                # 'TEXT', or for a key's echo 'KEY ' and the voice's settings after it.
                text = line[len(prefix):]
                spoken.append(text.split("' {", 1)[0] if "' {" in text else text.removesuffix("'"))
        return spoken

    def wait_for(self, expected, after, timeout=10):
        """Waits until Orca says `expected` (a whole utterance, or any of a tuple of them) after
        what it said before; returns what it said up to it."""
        accepted = expected if isinstance(expected, tuple) else (expected,)

        def said():
            check(self.process.poll() is None, f"Orca ended with {self.process.poll()}; see orca.log")
            spoken = self.utterances()
            for k in range(self.read, len(spoken)):
                if spoken[k] in accepted:
                    return spoken[self.read:k + 1]
            return None

        try:
            new = wait_until(f"Orca to say {expected!r} after {after}", said, timeout)
        except TestFailure:
            raise TestFailure(f"after {after} Orca said {self.utterances()[self.read:]}, not {expected!r}") from None
        self.read += len(new)
        return new

    def ready(self):
        """Orca is on the accessibility bus and listening."""
        self.session.application("orca", None, timeout=20, with_windows=False)


# Keys and what Orca says after them; each awaited before the next key.
ORCA_STEPS = [
    (["F10"], "Начать игру."),
    (["Right"], "Пауза."),
    (["Right"], "Продолжить жизнь."),
    (["Right"], "Задать точки."),
    (["Right"], "Настройка."),
    (["Right"], "Выход из игры."),
    (["Right"], "Начать игру."),  # round from the last entry to the first
    (["Left"], "Выход из игры."),
    (["Left"], "Настройка."),
    (["Left"], "Задать точки."),
    (["Return"], f"{BOARD_NAME}."),  # Set points: the board has the keyboard again
    (["Down"], f"{cell_name(0, 0)} check box not checked."),
    (["space"], "checked"),
    (["Right"], f"{cell_name(1, 0)} check box not checked."),
    (["space"], "checked"),
    (["Right"], f"{cell_name(2, 0)} check box not checked."),
    (["space"], "checked"),
    (["space"], "not checked"),
    (["space"], "checked"),
    (["Up"], f"{cell_name(2, 24)} check box not checked."),  # round the top edge
    (["Down"], f"{cell_name(2, 0)} check box checked."),
    (["F10"], "Начать игру."),
    # Start game: the keyboard is back on the cell, then the blinker's first generation kills it and
    # its second brings it back.
    (["Return"], f"{cell_name(2, 0)} check box checked."),
]
ORCA_AFTER_START = ["not checked", "checked"]
ORCA_PAUSE_AND_EXIT = [
    # The blinker goes on while the menu is moved through: paused, the cell is alive or dead.
    (["F10"], "Начать игру."), (["Right"], "Пауза."),
    (["Return"], (f"{cell_name(2, 0)} check box checked.", f"{cell_name(2, 0)} check box not checked.")),
    (["F10"], "Начать игру."), (["Left"], "Выход из игры."), (["Return"], None),
]


def scenario_orca(session, args):
    """Orca, the screen reader, speaks the menu entries as F10 and the arrows move through them, the
    cells as the cursor moves, each toggle's new state, and a generation's change of the cell it is on."""
    others = subprocess.run(["pgrep", "-x", "orca"], capture_output=True, text=True).stdout.split()
    check(not others, f"another Orca runs already (pids {others}): Orca waits until it ends")
    orca = Orca(session)
    orca.ready()
    session.run(["xdotool", "mousemove", "0", "0"])  # as in scenario_focus_events
    game = start(session, args)
    life_e2e.focus_window(session, game.form)
    transcript = orca.wait_for("Life frame.", "the window got the focus", 15)
    transcript += orca.wait_for(f"{BOARD_NAME}.", "the window got the focus")  # the board has the keyboard
    for keys, expected in ORCA_STEPS:
        session.run(["xdotool", "key", "--delay", "60"] + keys)
        transcript += orca.wait_for(expected, " ".join(keys))
    for expected in ORCA_AFTER_START:
        transcript += orca.wait_for(expected, "a generation", 5)
    # Each key once Orca has said what the last one did, as a listener waits.
    for keys, expected in ORCA_PAUSE_AND_EXIT:
        session.run(["xdotool", "key"] + keys)
        if expected is not None:
            transcript += orca.wait_for(expected, " ".join(keys))
    checked = [life_e2e.expect_exit(game.form.program, "F10 Left Return (Exit game)")]
    return ["Orca said, line by line:"] + [f"  {line!r}" for line in transcript] + checked


SCENARIOS = {
    "tree": scenario_tree,
    "click": scenario_click,
    "action": scenario_action,
    "focus-events": scenario_focus_events,
    "generation": scenario_generation,
    "orca": scenario_orca,
    "extents": scenario_extents,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--life", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--wm", choices=WINDOW_MANAGERS, default="none")
    parser.add_argument("--screen", default="1280x1024", help="the screen's size, WIDTHxHEIGHT")
    parser.add_argument("--dpi", type=int, help="Xft.dpi, as a desktop sets it")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    display = {}

    def play(open_session):
        tools = ["Xvfb", "xdotool", "xwininfo", "xprop", "import", "dbus-daemon", "dbus-send"]
        if args.wm != "none":
            tools.append(args.wm)
        if args.scenario == "orca":
            tools += ["orca", "pgrep"]
        if args.dpi is not None:
            tools.append("xrdb")
        require_tools(tools)
        # The client side of the bus; imported only once the session's bus is there.
        check(importlib.util.find_spec("pyatspi") is not None,
              f"no pyatspi for {sys.executable}: Debian's python3-pyatspi, run with the system's python3")
        check(os.access(args.life, os.X_OK), f"no program at {args.life}")
        session = open_session(AccessibleSession(args.work, args.wm, screen=args.screen + "x24", dpi=args.dpi))
        display["number"] = session.display
        return SCENARIOS[args.scenario](session, args)

    def where():
        return f"window manager: {args.wm}" + (f", display :{display['number']}" if display else "")

    return run_scenario(args.scenario, args.work, where, play)


if __name__ == "__main__":
    sys.exit(main())
