#!/usr/bin/env python3
"""End-to-end tests of what `life` tells a screen reader: the real program in a real X server of its
own (Xvfb), with the desktop's real accessibility stack (at-spi2-core's bus and registry, a session
bus of the test's own), read as a screen reader reads it (AT-SPI through pyatspi) and driven with
real X input (xdotool); and the Orca screen reader itself, whose every utterance is logged.

    a11y_e2e.py --life PATH --reference DIR --work DIR [--wm {none,openbox,...}]
                [--screen WxH] [--dpi N] SCENARIO

Exit code 0 when the scenario passed, 1 when it failed (a missing tool or package is a failure too).
Run with the system's Python 3 (Debian's python3-gi and python3-pyatspi live there)."""

import fractions
import importlib.util
import json
import math
import os
import re
import shutil
import subprocess
import sys
import time

import picture
import voice_queue
import x11_e2e
from braille_display import BrailleDisplay
from atspi_session import (AccessibleSession, action_names, child_by_role, children, describe, do_action,
                           extents, states)
from x11_e2e import ABOVE_LABELS, PAUSE, SET_POINTS, START_GAME
from x_session import WINDOW_MANAGERS, TestFailure, check, require_tools, run_scenario, script_arguments, wait_until

# What the program says, in each language it speaks: English (the program's own texts, under any
# locale without a translation) and Russian (under a Russian locale).
SPEECH = {
    "en": {
        "window": "Life",
        "entries": ["Start game", "Pause", "Continue life", "Set points", "Settings", "Exit game"],
        "board": "Board",
        "cell": "Row {row}, column {column}",
        "caption": "Generation:",
        "not started": "Not started, generation {}",
        "running": "Running, generation {}",
        "paused": "Paused, generation {}",
        "hint": "Set points lays out a board.",
        "row": "Row {row}, {alive} alive: columns {columns}",
        "to": "{} to {}",
        "laid out": "Laid out from {name}: {alive} cells alive",
        "changing": "Changing",
        "none alive": "none alive",
        "alive": "{} alive",
        "no board": "No board yet. Set points lays one out.",
        "empty": "The board is empty.",
        "no live cell": "No live cell.",
        "table": "table with",
        "alive word": "alive",
    },
    "ru": {
        "window": "Жизнь",
        "entries": ["Начать игру", "Пауза", "Продолжить жизнь", "Задать точки", "Настройка", "Выход из игры"],
        "board": "Поле",
        "cell": "Строка {row}, столбец {column}",
        "caption": "Поколение:",
        "not started": "Игра не начата, поколение {}",
        "running": "Игра идёт, поколение {}",
        "paused": "Пауза, поколение {}",
        "hint": "Команда «Задать точки» раскладывает поле.",
        "row": "Строка {row}, живых {alive}: столбцы {columns}",
        "to": "с {} по {}",
        "laid out": "Поле разложено из {name}: живых клеток {alive}",
        "changing": "Меняется",
        "none alive": "живых нет",
        "alive": "живых {}",
        "no board": "Нет поля. Раскладывает «Задать точки».",
        "empty": "Поле пусто.",
        "no live cell": "Живых клеток нет.",
        "table": "таблица с",
        "alive word": "жива",
    },
}
# The locales the tests run the program under, built by the test itself (localedef), and the
# language each speaks.
LOCALES = {"C.UTF-8": "en", "en_US.UTF-8": "en", "ru_RU.UTF-8": "ru"}
LANGUAGE = "en"  # of the scenario being run, from --locale
ENTRY_NAMES = SPEECH["en"]["entries"]
BOARD_NAME = SPEECH["en"]["board"]
COLUMNS, ROWS = picture.COLUMNS, picture.ROWS
SAMPLE_CELLS = [(0, 0), (1, 0), (0, 1), (5, 7), (31, 0), (0, 24), (31, 24)]


def said(key):
    return SPEECH[LANGUAGE][key]


def cell_name(column, row):
    return said("cell").format(row=row + 1, column=column + 1)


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
        check(len(parts) == 5, f"the client area has {len(parts)} children, not the board, two labels, the "
                               f"status bar and the notification: {[describe(p) for p in parts]}")
        self.board, self.caption, self.count, self.status, self.news = parts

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
    form = x11_e2e.launch(session, args.life)
    return Game(session, form)


def set_points_by_click(game, args):
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    game.form.click_entry(SET_POINTS)
    x11_e2e.wait_for_client_picture(game.form, empty, ABOVE_LABELS, "the empty board after Set points", args.work)
    return empty


# -- scenarios -------------------------------------------------------------------------------------

def start_under_orca(orca, session, args, listen=()):
    """Starts the program as a player of Orca's finds it: Orca already speaking, the pointer out of
    the way (as in scenario_focus_events), the keyboard in the player's layout, and the game's
    window given the keyboard; the Game."""
    orca.ready()
    session.run(["xdotool", "mousemove", "0", "0"])
    session.run(["setxkbmap", "-layout", LAYOUTS[LANGUAGE]])
    game = start(session, args, listen=listen)
    x11_e2e.focus_window(session, game.form)
    return game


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
    lines.append("      " + describe(game.status))
    check(game.status.getRoleName() == "status bar" and game.status.name == said("not started").format(0),
          f"the status reads {describe(game.status)}")
    for label, text in ((game.caption, said("caption")), (game.count, "")):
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
    x11_e2e.wait_for_client_picture(game.form, empty, ABOVE_LABELS, "the empty board after Press on Set points",
                                    args.work)
    checked = [f"the action 'Press' of {ENTRY_NAMES[SET_POINTS]!r} drew the empty board"]
    drawing = picture.BoardDrawing(empty, disc)
    live = set()
    column, row = 7, 2
    for turn in ("alive", "dead"):
        do_action(game.cell(column, row), "toggle")
        drawing.toggle(live, column, row)
        x11_e2e.wait_for_client_picture(game.form, drawing.snapshot(), ABOVE_LABELS,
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
    (["Return"], [cell_name(0, 0)]),  # Set points: back from the menu by a key, the cursor shows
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
    x11_e2e.focus_window(session, game.form)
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
    window = session.find_window(program, x11_e2e.TITLE)
    info = session.window_info(window)
    game = Game(session, x11_e2e.Form(session, program, window, info, 0, [], None))
    # Each device pixel of the window shows the logical pixel under its centre, of two the one
    # before (as screens_e2e.shown): logical pixel L of the window starts at device pixel
    # floor(L * scale - 1/2) + 1.
    first = lambda logical: math.floor(logical * scale - fractions.Fraction(1, 2)) + 1  # noqa: E731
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


def alone_in_pid_namespace():
    """The command that runs a program in a PID namespace of its own, where it sees no other
    process: Orca will not start while it sees another Orca of its user, such as the one the
    developer running the tests listens to. Root makes the namespace itself; another user makes it
    inside a user namespace of its own where it keeps its own uid, as the buses know it. When the
    command ends, the program goes with it."""
    prefix = ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child"]
    return prefix if os.geteuid() == 0 else prefix + ["--user", "--map-current-user"]


def orca_pids():
    """The Orca processes this process sees, as Orca looks for them."""
    return subprocess.run(["pgrep", "-x", "orca"], capture_output=True, text=True).stdout.split()


class Orca:
    """The Orca screen reader on the session's accessibility bus, in a home of its own. Its speech
    goes to no sound card: speech output is switched off (-d speech, so no speech-dispatcher is
    started), and Orca still decides and logs every utterance, which its speech log here keeps a
    line at a time (Orca's own debug file, --debug-file, is written only as Orca ends)."""

    def __init__(self, session, debug=True, braille=None, settings=None):
        """debug: Orca also writes its debug file (a measurement of its load goes without);
        braille: the BrailleDisplay Orca shows its braille on, none to switch braille off;
        settings: Orca's own settings to start with, as its preferences dialog would save them
        (such as {"keyboardLayout": 2} for its laptop layout)."""
        self.session = session
        self.speech_log = os.path.join(session.work_dir, "orca-speech.log")
        self.timed_log = self.speech_log + ".timed"  # speech and braille, each line with its time
        home = os.path.join(session.work_dir, "orca-home")
        os.makedirs(home, exist_ok=True)
        env = dict(session.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"))
        if settings:
            # Orca's settings file ($XDG_DATA_HOME/orca/user-settings.conf, its JSON back end):
            # what is given here overrides Orca's defaults in its default profile.
            folder = os.path.join(env["XDG_DATA_HOME"], "orca")
            os.makedirs(folder, exist_ok=True)
            profile = ["Default", "default"]
            general = dict(settings, profile=profile, activeProfile=profile, startingProfile=profile)
            with open(os.path.join(folder, "user-settings.conf"), "w", encoding="utf-8") as f:
                json.dump({"general": general, "profiles": {"default": dict(general, pronunciations={}, keybindings={})},
                           "pronunciations": {}, "keybindings": {}}, f)
        runner = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca_speech_log.py")
        debug_file = ["--debug-file", os.path.join(session.work_dir, "orca-debug.log")] if debug else []
        if braille is not None:
            env.update(braille.environment())
        self.process = session._spawn(alone_in_pid_namespace() + [
            sys.executable, runner, self.speech_log, ORCA, "-d", "speech"] +
            (["-d", "braille"] if braille is None else []) + debug_file, "orca.log", env=env)
        self.read = 0  # utterances already matched
        self.alone = self._in_own_pid_namespace()

    def _in_own_pid_namespace(self):
        """Checks that Orca runs as the first process of a PID namespace of its own, below
        unshare; what was found."""
        def child():
            check(self.process.poll() is None, f"unshare ended with {self.process.poll()}; see orca.log")
            try:
                with open(f"/proc/{self.process.pid}/task/{self.process.pid}/children", encoding="ascii") as f:
                    pids = f.read().split()
            except OSError:
                return None
            return pids[0] if pids else None

        pid = wait_until("unshare to start Orca", child, 10)
        with open(f"/proc/{pid}/status", encoding="ascii") as f:
            ids = next((line.split()[1:] for line in f if line.startswith("NSpid:")), [])
        check(len(ids) >= 2 and ids[-1] == "1", f"Orca (pid {pid}) is not the first process of a PID namespace of "
                                                f"its own: NSpid {ids}")
        return f"Orca runs as pid {ids[-1]} of a PID namespace of its own (pid {ids[0]} outside)"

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
                if any(spoken[k].startswith(text) if isinstance(text, Starts) else
                       text in spoken[k] if isinstance(text, Holds) else spoken[k] == text for text in accepted):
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


class Starts(str):
    """An utterance that begins with this text (Orca adds its own words, the role and the state,
    in the language of the locale)."""


class Holds(str):
    """An utterance that holds this text: a notification, which Orca says after its role's name."""


def orca_game(language):
    """A whole game from the keyboard: each step's keys, and what Orca must say after them (in
    turn; an utterance exactly, or one that Starts with a text), each awaited before the next keys.
    Orca's own words (the role, checked or not) are its translation's; the program's are checked."""
    speech = SPEECH[language]
    entries, board = speech["entries"], speech["board"]
    g, r = KEYS_G_R[language]
    cell = lambda column, row: Starts(speech["cell"].format(row=row + 1, column=column + 1))  # noqa: E731
    running, paused = (Holds(speech[state].format("")) for state in ("running", "paused"))
    news = lambda text: Holds(text)  # noqa: E731
    status_bar = ["Insert+KP_Enter+KP_Enter"]  # Orca's status bar command: Orca+KP_Enter twice
    return [
        # Before Set points the board says what lays one out; G says the state.
        ([g], [news(speech["not started"].format(0))]),
        (["F10"], [f"{entries[0]}."]), (["Right"], [f"{entries[1]}."]), (["Right"], [f"{entries[2]}."]),
        (["Right"], [f"{entries[3]}."]),
        # Set points: the keyboard back on the board, its cursor shown on the top left cell.
        (["Return"], [cell(0, 0)]),
        (["space"], [ORCA_CHECKED[language]]),
        (["Right"], [cell(1, 0)]), (["space"], [ORCA_CHECKED[language]]),
        (["Right"], [cell(2, 0)]), (["space"], [ORCA_CHECKED[language]]),
        (["space"], [ORCA_NOT_CHECKED[language]]), (["space"], [ORCA_CHECKED[language]]),
        ([r], [news(speech["row"].format(row=1, alive=3, columns=speech["to"].format(1, 3)))]),
        (["Up"], [cell(2, 24)]), (["Down"], [cell(2, 0)]),
        # Start game: where the keyboard is, then the state; the blinker changes the cell under
        # the cursor every generation, faster than a voice can tell: it says once that it changes.
        (["F10"], [f"{entries[0]}."]), (["Return"], [cell(2, 0), news(speech["running"].format(0))]),
        ([], [news(speech["changing"])]),
        ([g], [running]),
        (status_bar, [running]),
        (["F10"], [f"{entries[0]}."]), (["Right"], [f"{entries[1]}."]), (["Return"], [cell(2, 0), paused]),
        (status_bar, [paused]),
        ([g], [paused]),
        (["F10"], [f"{entries[0]}."]), (["Right"], [f"{entries[1]}."]), (["Right"], [f"{entries[2]}."]),
        (["Return"], [cell(2, 0), running]),
        (["Escape"], [f"{board}."]),  # the cursor hidden: the board, said in short
        (["F10"], [f"{entries[0]}."]), (["Left"], [f"{entries[5]}."]),
    ]


# The keys G and R as the player presses them: under the Russian locale with a Russian keyboard
# layout, whose letters there are П and К.
KEYS_G_R = {"en": ("g", "r"), "ru": ("Cyrillic_pe", "Cyrillic_ka")}
LAYOUTS = {"en": "us", "ru": "ru"}


# Orca's own words for a check box's state, in its translations.
ORCA_CHECKED = {"en": "checked", "ru": "отмечено"}  # Russian: its neuter, for a check box
ORCA_NOT_CHECKED = {"en": "not checked", "ru": "не отмечено"}
# What Orca says of a notification with no name before the words inside it.
ORCA_NOTIFICATION = {"en": "notification.", "ru": "уведомление."}


def press(session, keys):
    """xdotool's keys; a + joined one is held down while the rest are pressed (Orca's modifier)."""
    for key in keys:
        if "+" in key and not key.startswith("+"):
            held, *pressed = key.split("+")
            session.run(["xdotool", "keydown", held] + sum((["key", k] for k in pressed), []) + ["keyup", held])
        else:
            session.run(["xdotool", "key", key])


def scenario_orca(session, args):
    """Orca, the screen reader, through a whole game in the locale's language: the window, the board
    before Set points, the menu entries as F10 and the arrows move through them, the cursor's cells,
    each toggle's new state, a row summed up (R), the state and the count on request (G, and Orca's
    status bar command), Start game, Pause and Continue life each heard as the new state, and a
    generation's change of the cell under the cursor. Under the Russian locale the keyboard has a
    Russian layout, and G and R are its П and К."""
    others = orca_pids()  # the developer's own, say: left alone
    orca = Orca(session)
    game = start_under_orca(orca, session, args)
    transcript = orca.wait_for(Starts(said("window")), "the window got the focus", 15)
    transcript += orca.wait_for(f"{said('board')}.", "the window got the focus")  # the board has the keyboard
    transcript += orca.wait_for(said("hint"), "the board got the keyboard")
    for keys, expected in orca_game(LANGUAGE):
        press(session, keys)
        for utterance in expected:
            # The cell's own news wait for the answer to the key before (some 8 s after Start game).
            transcript += orca.wait_for(utterance, " ".join(keys) or "a generation", 10 if keys else 20)
    # Short after each command and Escape: the board's hint only before Set points, the window's
    # description only as the window takes the focus, nothing of them after a command.
    hints = [line for line in transcript if line == said("hint")]
    check(len(hints) == 1, f"the board's hint was said {len(hints)} times: {transcript}")
    described = [line for line in transcript if line == game.frame.description]
    check(len(described) <= 1, f"the window's description was said {len(described)} times")
    # The board's whole name and size only where the board itself has the keyboard (as the window
    # takes it, and after Escape), never before a cell as the keyboard comes back from the menu.
    tables = [line for line in transcript if line.startswith(said("table"))]
    check(len(tables) == 2, f"the board's table was said {len(tables)} times, not twice: {transcript}")
    # Orca's words are in the locale's language too where it has them: nothing of the program's
    # own is spoken in the other language.
    foreign = [line for line in transcript if (LANGUAGE == "en" and any("\u0400" <= ch <= "\u04ff" for ch in line))]
    check(not foreign, f"under {args.locale} Orca said {foreign}")
    press(session, ["Return"])  # Exit game
    checked = [x11_e2e.expect_exit(game.form.program, "F10 Left Return (Exit game)")]
    checked.append(orca.alone + (f"; {len(others)} other Orca processes ran on the machine as it started (pids "
                                 f"{', '.join(others)})" if others else ""))
    return [f"Orca under {args.locale} said, line by line:"] + [f"  {line!r}" for line in transcript] + checked


def scenario_orca_file(session, args):
    """Orca, the screen reader, as the game starts with a pattern file (life FILE): once the window
    has the focus it says that the board was laid out from the file, its name and how many cells
    live, once; the board itself reads as laid out, cell by cell."""
    others = orca_pids()
    orca = Orca(session)
    orca.ready()
    session.run(["xdotool", "mousemove", "0", "0"])  # as in scenario_focus_events
    path = os.path.join(args.work, "glider.rle")
    with open(path, "w", encoding="utf-8") as f:
        f.write("#N Glider\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n")
    form = x11_e2e.launch(session, args.life, arguments=[path])
    game = Game(session, form)
    x11_e2e.focus_window(session, form)
    news = said("laid out").format(name="glider.rle", alive=5)
    transcript = orca.wait_for(Starts(said("window")), "the window got the focus", 15)
    transcript += orca.wait_for(Holds(news), "the window got the focus", 15)
    time.sleep(1.0)  # anything more Orca would say of it
    transcript += orca.utterances()[orca.read:]
    told = [line for line in transcript if news in line]
    check(len(told) == 1, f"the news was said {len(told)} times: {transcript}")
    alive = {(15, 11), (16, 12), (14, 13), (15, 13), (16, 13)}
    for column, row in [(15, 11), (14, 11), (16, 13), (0, 0)]:
        cell = game.cell(column, row)
        check(("checked" in states(cell)) == ((column, row) in alive),
              f"cell ({column}, {row}) is {'not ' if (column, row) in alive else ''}checked: {states(cell)}")
    press(session, ["F10", "Left", "Return"])  # Exit game
    checked = [x11_e2e.expect_exit(form.program, "F10 Left Return (Exit game)")]
    checked.append(orca.alone + (f"; {len(others)} other Orca processes ran on the machine" if others else ""))
    return [f"Orca under {args.locale} after life glider.rle:"] + [f"  {line!r}" for line in transcript] + checked


def lay_out_by_keys(orca, session, cells_in_row_1):
    """Set points from the menu bar by its keys, then Space on these columns of row 1 from the left,
    the cursor moved with Right; the cursor is left on the last."""
    highlight_entry(orca, session, SET_POINTS)
    press(session, ["Return"])
    orca.wait_for(Starts(cell_name(0, 0)), "Set points")
    column = 0
    for target in cells_in_row_1:
        while column < target:
            press(session, ["Right"])
            column += 1
            orca.wait_for(Starts(cell_name(column, 0)), "Right")
        press(session, ["space"])
        orca.wait_for(ORCA_CHECKED[LANGUAGE], "Space")


def highlight_entry(orca, session, entry):
    """F10, then Right to the menu bar's entry at this index, each key awaited until Orca says the
    entry it highlights; the entries' names."""
    entries = said("entries")
    press(session, ["F10"])
    orca.wait_for(f"{entries[0]}.", "F10")
    for index in range(1, entry + 1):
        press(session, ["Right"])
        orca.wait_for(f"{entries[index]}.", "Right")
    return entries


def choose_by_keys(orca, session, entry, answer):
    """A menu command from the keyboard (F10, Right to it, Return), awaited until Orca says the
    answer."""
    entries = highlight_entry(orca, session, entry)
    press(session, ["Return"])
    return orca.wait_for(answer, f"Return on {entries[entry]}")


def scenario_voice_lag(session, args):
    """How far behind the board the voice falls while the cell under the cursor changes every
    generation (the end of a blinker) for --seconds (two minutes), with real speech lengths: each
    utterance Orca hands to its speech server as long as espeak-ng says it at its default rate
    (voice_queue.py), spoken back to back. The voice must never be more than 1.5 s behind, and what
    it says must be true when it is said: a state word ('checked') the cell's state at that moment,
    the cell's own news ("Changing") only while it changes; a blinker's cell must never sound still
    (a state word not followed by more news while it goes on changing)."""
    orca = Orca(session)
    game = start_under_orca(orca, session, args, listen=["object:property-change:accessible-name"])
    orca.wait_for(said("hint"), "the board got the keyboard", 15)
    lay_out_by_keys(orca, session, [0, 1, 2])  # a blinker in row 1, the cursor on its end
    choose_by_keys(orca, session, START_GAME, Holds(said("running").format("")))
    started = time.time()
    generations = []  # (time, generation) as the count's label told them
    while time.time() - started < args.seconds:
        session.pump()
        for event, at in zip(session.events, session.heard_at):
            if event[0] == "object:property-change:accessible-name" and event[1] == "label":
                generations.append((at, int(game.count.name or 0)))
        session.take_events()
        time.sleep(0.02)
    ended = time.time()
    choose_by_keys(orca, session, PAUSE, Holds(said("paused").format("")))

    spoken, _ = voice_queue.read_timed_log(orca.timed_log)
    voice_queue.speak_back_to_back(spoken, LANGUAGE, os.path.join(args.work, "wav"))
    own = [u for u in spoken if started <= u.decided <= ended and not u.key]
    check(generations and generations[-1][1] >= args.seconds * 2 - 4,
          f"{len(generations)} generations in {args.seconds} s: {generations[-3:]}")

    def generation_at(when):
        return max((number for at, number in generations if at <= when), default=generations[0][1] - 1)

    alive_at = lambda when: generation_at(when) % 2 == 0  # noqa: E731  the blinker's end: alive at even
    words = {ORCA_CHECKED[LANGUAGE]: True, ORCA_NOT_CHECKED[LANGUAGE]: False}
    untrue, still = [], []
    for index, u in enumerate(own):
        if u.start is None:
            continue
        if u.text in words:
            if words[u.text] != alive_at(u.start):
                untrue.append(f"{u.text!r} at generation {generation_at(u.start)}")
            later = [v for v in own[index + 1:] if v.start is not None]
            if (later[0].start if later else ended) - u.end > 3.0:
                still.append(f"{u.text!r} at generation {generation_at(u.start)}, then nothing for "
                             f"{(later[0].start if later else ended) - u.end:.1f} s")
        elif u.text == ORCA_NOTIFICATION[LANGUAGE]:
            pass  # the role's name Orca says before the news' words
        elif said("changing") not in u.text:
            untrue.append(f"{u.text!r}: the cell neither is still nor was told changing")
    lags = [u.lag for u in own if u.lag is not None]
    worst = max(lags, default=0.0)
    at_end = voice_queue.behind_at(spoken, ended)
    figures = (f"under {args.locale}, {len(generations)} generations in {ended - started:.0f} s, the cursor's "
               f"cell changing each: Orca was handed {len(own)} utterances of its own accord "
               f"({sum(u.length for u in own):.1f} s of speech); the voice was at most {worst:.2f} s behind, "
               f"{at_end:.2f} s at the end")
    print(figures, flush=True)
    lines = [figures] + [f"  {u!r} at {u.decided - started:6.2f} s" for u in own[:12]]
    if len(own) > 12:
        lines.append(f"  ... and {len(own) - 12} more, the last {own[-1]!r}")
    with open(os.path.join(args.work, "voice-lag.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")  # the figures, kept beside the logs
    check(worst <= 1.5, f"{figures}; {len(untrue)} untrue when said")
    check(not untrue, f"said when untrue: {untrue[:5]}")
    check(not still, f"the changing cell sounded still: {still[:5]}")
    check(own, "nothing was said of the changing cell")
    return lines


# The keys of N and Shift+N as the player presses them, in each keyboard layout (Т in a Russian one).
KEYS_N = {"en": ("n", "shift+n"), "ru": ("Cyrillic_te", "shift+Cyrillic_te")}
CONTINUE_LIFE = 2  # the menu entry's index
BRAILLE_TABLES = {"en": "en_US", "ru": "ru"}
BRAILLE_CELLS = 40


def scenario_orca_glider(session, args):
    """Orca with a 40-cell braille display (brltty's TTY driver on a pty, BrlAPI): before Set points
    every key of the board says there is no board yet; Set points says the board is empty; N on it
    says there is no live cell; a glider laid out with the arrows and Space, then followed round
    the board with N and R, the game paused after each few generations so that N is pressed on a
    known board: N lands on a live cell of the glider, R reads its row with it alive. G says how
    many live. G, R, N's news and the news after Start game, Pause and Continue life show their
    words on the braille display. The transcript of speech and braille is the scenario's output."""
    speech, language = SPEECH[LANGUAGE], LANGUAGE
    braille = BrailleDisplay(session, 40 + session.display, BRAILLE_TABLES[language])
    orca = Orca(session, braille=braille)
    game = start_under_orca(orca, session, args)
    orca.wait_for(said("hint"), "the board got the keyboard", 15)
    g, r = KEYS_G_R[language]
    n, shift_n = KEYS_N[language]
    braille_checked = []

    def shows(text, after, what):
        """The braille display shows the text's words (as many as fit on its 40 cells)."""
        shown = braille.wait_for(text[:BRAILLE_CELLS].rsplit(" ", 1)[0] if len(text) > BRAILLE_CELLS else text,
                                 after, what)
        braille_checked.append(f"{what}: braille {shown!r}")

    def key(keys, answer, braille_text=None):
        pressed = time.time()
        press(session, keys)
        said_now = orca.wait_for(answer, " ".join(keys))
        if braille_text is not None:
            shows(braille_text, pressed, " ".join(keys))
        return said_now

    # Before Set points: no board key is silent.
    for keys in (["Left"], ["Right"], ["Up"], ["Down"], ["space"], ["Return"], ["Escape"], [r], [n]):
        key(keys, Holds(said("no board")), said("no board"))
    key([g], Holds(said("not started").format(0)), said("not started").format(0))
    # Set points, then N on the empty board.
    entries = highlight_entry(orca, session, SET_POINTS)
    key(["Return"], Holds(said("empty")), said("empty"))
    key([n], Holds(said("no live cell")), said("no live cell"))
    # A glider heading down and right: (1, 0), (2, 1), (0, 2), (1, 2), (2, 2), from the cursor on (0, 0).
    moves = {"Right": (1, 0), "Left": (-1, 0), "Down": (0, 1)}
    at = (0, 0)
    for step in ("Right", "space", "Down", "Right", "space", "Down", "Left", "Left", "space", "Right", "space",
                 "Right", "space"):
        press(session, [step])
        if step == "space":
            orca.wait_for(ORCA_CHECKED[language], "Space")
        else:
            at = (at[0] + moves[step][0], at[1] + moves[step][1])
            orca.wait_for(Starts(cell_name(*at)), step)
    alive = said("alive").format(5)
    key([g], Holds(f"{said('not started').format(0)}, {alive}"), f"{said('not started').format(0)}, {alive}")

    def command(entry, state):
        highlight_entry(orca, session, entry)
        pressed = time.time()
        press(session, ["Return"])
        heard = orca.wait_for(Holds(said(state).format("")), f"Return on {entries[entry]}")
        shows(said(state).format(""), pressed, entries[entry])
        return heard

    command(START_GAME, "running")
    followed = []
    for turn in range(6):
        time.sleep(1.0 + 0.5 * turn)  # a few generations more each turn
        command(PAUSE, "paused")
        pressed = time.time()
        press(session, [n if turn % 2 == 0 else shift_n])
        heard = orca.wait_for(Starts(speech["cell"].split(",")[0].format(row="")), "N")[-1]
        check(heard.endswith(f" {ORCA_CHECKED[language]}.") and not heard.endswith(ORCA_NOT_CHECKED[language] + "."),
              f"N landed on a cell that is not alive: {heard!r}")
        row, column = (int(number) for number in re.findall(r"\d+", heard)[:2])
        braille.wait_for(cell_name(column - 1, row - 1), pressed, "N")
        checked = states(game.cell(column - 1, row - 1))
        check("checked" in checked and "focused" in checked, f"N: the cell ({column}, {row}) is {checked}")
        pressed = time.time()
        press(session, [r])
        summary = orca.wait_for(Holds(speech["row"].split(",")[0].format(row=row) + ","), "R")[-1]
        check(str(column) in summary and speech["row"].split(",")[0].format(row=row) in summary,
              f"R on row {row} said {summary!r}, not column {column} alive")
        words = summary.rstrip(".")
        shows(words, pressed, "R")
        followed.append(f"generation {game.count.name}: N on row {row}, column {column}; R: {words!r}")
        command(CONTINUE_LIFE, "running")
    press(session, [g])
    orca.wait_for(Holds(said("running").format("")), "G")
    transcript = orca.utterances()
    return ([f"under {args.locale}, the glider followed with N and R:"] + [f"  {line}" for line in followed] +
            ["braille:"] + [f"  {line}" for line in braille_checked] +
            ["Orca said, line by line:"] + [f"  {line!r}" for line in transcript] +
            ["the braille display showed, in turn:"] + [f"  {line!r}" for line in braille.shown()])


def scenario_orca_review(session, args):
    """Orca after the keyboard has left the window and come back, and after a click: the window's
    long description is said once per start, not again as the window becomes active once more
    (under a window manager, which gives the keyboard back as a desktop does); a cell toggled by a
    click says its new state."""
    orca = Orca(session)
    game = start_under_orca(orca, session, args)
    transcript = orca.wait_for(said("hint"), "the window got the focus", 15)
    # Another program's window takes the keyboard (Qt's own qt6ct: an accessible window of another
    # name, as Orca tells windows apart by name and role), then the game's window again: "Life
    # frame.", and nothing of the description.
    session._spawn(["qt6ct"], "qt6ct.log")
    other = wait_until("the other program's window", lambda: session.run(
        ["xdotool", "search", "--onlyvisible", "--class", "qt6ct"], check_rc=False).split() or None, 15)[-1]
    time.sleep(1.0)
    session.run(["xdotool", "windowactivate", "--sync", other] if session.window_manager != "none" else
                ["xdotool", "windowfocus", "--sync", other])
    transcript += orca.wait_for(Holds("Qt6"), "the other window got the focus", 15)
    x11_e2e.focus_window(session, game.form)
    transcript += orca.wait_for(Starts(said("window")), "the first window got the focus again", 15)
    time.sleep(1.5)  # anything more Orca says of the window
    transcript += orca.utterances()[orca.read:]
    orca.read = len(orca.utterances())
    description = [line for line in transcript if len(line) > 150]
    check(len(description) == 1, f"the window's description was said {len(description)} times: {transcript}")
    # A board, and clicks on its cells.
    do_action(game.entry(SET_POINTS), "Press")
    orca.wait_for(Holds(said("empty")), "Set points")
    for column in (9, 10, 11):
        game.form.click_client(*cell_centre(column, 5))
        transcript += orca.wait_for(Holds(f"{cell_name(column, 5)}: "), "a click on a cell")
    clicked = [line for line in transcript if line.startswith(cell_name(9, 5) + ":")]
    check(clicked == [f"{cell_name(9, 5)}: {said('alive word')}."], f"the click said {clicked}")
    return ([f"under {args.locale}: the description said once though the window became active twice; "
             f"a click said {clicked!r}"] + ["Orca said, line by line:"] + [f"  {line!r}" for line in transcript])


# Orca's laptop layout: its modifier is Caps Lock, its status bar command Orca+/ twice, bound to the
# keysym "slash" (Orca 43, laptop_keyboardmap.py), wherever the keyboard layout has it.
ORCA_LAPTOP = {"keyboardLayout": 2, "orcaModifierKeys": ["Caps_Lock", "Shift_Lock"]}


def scenario_orca_laptop(session, args):
    """Orca's status bar command in its laptop layout, as the docs give it for the keyboard layout:
    with a US layout Orca+/ twice; with a Russian one, whose / is on the key that is \\ on a US
    keyboard (with Shift; \\ without), Orca+\\ twice, while Orca and the key that is / on a US
    keyboard (. in the Russian layout) is not the status bar."""
    orca = Orca(session, settings=ORCA_LAPTOP)
    game = start_under_orca(orca, session, args)
    transcript = orca.wait_for(said("hint"), "the board got the keyboard", 15)
    status = Holds(said("not started").format(0))
    lines = []
    if LANGUAGE == "ru":
        press(session, ["Caps_Lock+period+period"])  # the US / key
        time.sleep(1.5)
        heard = orca.utterances()[orca.read:]
        orca.read += len(heard)
        check(not any(status in line for line in heard), f"Orca and the US / key twice said the status: {heard}")
        lines.append(f"Orca+(the US / key, . here) twice: {heard}")
        keys = "Caps_Lock+backslash+backslash"
    else:
        keys = "Caps_Lock+slash+slash"
    press(session, [keys])
    heard = orca.wait_for(status, keys)
    lines.append(f"{keys}: {heard}")
    return [f"Orca's laptop layout, the {LAYOUTS[LANGUAGE]} keyboard layout, under {args.locale}:"] + \
        [f"  {line}" for line in lines]


def scenario_language(session, args):
    """Under the locale, every accessible name and description of the whole tree is in its
    language: no Cyrillic letter under English, no Latin one under Russian; before and after Set
    points and with the game running (the board and the status say other things then)."""
    game = start(session, args)
    foreign = (lambda text: any("\u0400" <= ch <= "\u04ff" for ch in text)) if LANGUAGE == "en" else \
        (lambda text: any(ch.isascii() and ch.isalpha() for ch in text))
    lines = []
    for when, entry in (("at start", None), ("after Set points", SET_POINTS), ("running", START_GAME)):
        if entry is not None:
            do_action(game.entry(entry), "Press")
        if entry == START_GAME:
            session.wait_for("the status to say the game runs",
                             lambda: game.status.name == said("running").format(0) + ", " + said("none alive"))
        texts = []

        def walk(accessible, path):
            texts.append((path + " name", accessible.name))
            texts.append((path + " description", accessible.description))
            for index, child in enumerate(children(accessible)):
                walk(child, f"{path}/{child.getRoleName()}[{index}]")

        walk(game.frame, "frame")
        check(len(texts) > 2 * COLUMNS * ROWS, f"{len(texts)} texts: the board's cells are not in the tree")
        bad = [(path, text) for path, text in texts if foreign(text)]
        check(not bad, f"under {args.locale}, {when}: {bad[:5]}")
        lines.append(f"{when}: {len(texts)} names and descriptions, none in another language; the window "
                     f"{game.frame.name!r}, the board {game.board.name!r} ({game.board.description!r}), the status "
                     f"{game.status.name!r}")
    check(game.frame.name == said("window") and game.board.name == said("board") and
          game.cell(4, 2).name == cell_name(4, 2), f"the window {game.frame.name!r}, the board {game.board.name!r}, "
          f"a cell {game.cell(4, 2).name!r}")
    return lines


SCENARIOS = {
    "tree": scenario_tree,
    "click": scenario_click,
    "action": scenario_action,
    "focus-events": scenario_focus_events,
    "generation": scenario_generation,
    "orca": scenario_orca,
    "orca-file": scenario_orca_file,
    "language": scenario_language,
    "voice-lag": scenario_voice_lag,
    "orca-glider": scenario_orca_glider,
    "orca-review": scenario_orca_review,
    "orca-laptop": scenario_orca_laptop,
    "extents": scenario_extents,
}


def use_locale(session, name, work_dir):
    """Everything the session starts runs under the locale: built with localedef into a folder of
    the test's own (LOCPATH), so that no locale need be installed on the machine."""
    for variable in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG", "LOCPATH"):
        session.env.pop(variable, None)
    if name != "C.UTF-8":
        require_tools(["localedef"])
        folder = os.path.join(work_dir, "locales")
        os.makedirs(folder, exist_ok=True)
        source, charmap = name.split(".")
        made = subprocess.run(["localedef", "-i", source, "-f", charmap, os.path.join(folder, name)],
                              capture_output=True, text=True)
        check(made.returncode in (0, 1) and os.path.isdir(os.path.join(folder, name)),
              f"localedef {name}: {made.returncode} {made.stderr}")  # 1: warnings only
        session.env["LOCPATH"] = folder
    session.env["LANG"] = session.env["LC_ALL"] = name


def main():
    parser = script_arguments(__doc__)
    parser.add_argument("--wm", choices=WINDOW_MANAGERS, default="none")
    parser.add_argument("--screen", default="1280x1024", help="the screen's size, WIDTHxHEIGHT")
    parser.add_argument("--dpi", type=int, help="Xft.dpi, as a desktop sets it")
    parser.add_argument("--locale", choices=sorted(LOCALES), default="C.UTF-8",
                        help="the locale the program and Orca run under, built by the test where it is not C")
    parser.add_argument("--seconds", type=int, default=120, help="how long the voice-lag scenario plays")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    display = {}

    def play(open_session):
        tools = ["Xvfb", "xdotool", "xwininfo", "xprop", "import", "dbus-daemon", "dbus-send"]
        if args.wm != "none":
            tools.append(args.wm)
        if args.scenario in ("orca", "orca-file", "voice-lag", "orca-glider", "orca-review", "orca-laptop"):
            tools += ["orca", "pgrep", "unshare", "setxkbmap"]
        if args.scenario == "voice-lag":
            tools.append("espeak-ng")
        if args.scenario == "orca-glider":
            tools.append("brltty")
        if args.dpi is not None:
            tools.append("xrdb")
        require_tools(tools)
        # The client side of the bus; imported only once the session's bus is there.
        check(importlib.util.find_spec("pyatspi") is not None,
              f"no pyatspi for {sys.executable}: Debian's python3-pyatspi, run with the system's python3")
        check(os.access(args.life, os.X_OK), f"no program at {args.life}")
        global LANGUAGE
        LANGUAGE = LOCALES[args.locale]
        session = AccessibleSession(args.work, args.wm, screen=args.screen + "x24", dpi=args.dpi)
        use_locale(session, args.locale, args.work)
        session = open_session(session)
        display["number"] = session.display
        return SCENARIOS[args.scenario](session, args)

    def where():
        return f"window manager: {args.wm}" + (f", display :{display['number']}" if display else "")

    return run_scenario(args.scenario, args.work, where, play)


if __name__ == "__main__":
    sys.exit(main())
