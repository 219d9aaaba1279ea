#!/usr/bin/env python3
"""End-to-end tests of `life`: the real program in a real X server of its own (Xvfb), driven
with real X input (xdotool, through XTEST), read back with screenshots and the X window tree.

    x11_e2e.py --life PATH --reference DIR --work DIR --wm {none,openbox,icewm,fluxbox,xfwm4,metacity} SCENARIO

Exit code 0 when the scenario passed, 1 when it failed (a missing tool is a failure too)."""

import os
import re
import sys
import time

import close_request
import picture
from picture import CLIENT_HEIGHT, CLIENT_WIDTH, LABEL_ROW, SKY_BLUE
from x_session import (POINTER_WAYS, WINDOW_MANAGERS, TestFailure, XSession, become_subreaper, check, live_children,
                       require_tools, run_scenario, script_arguments, wait_until)

TITLE = "Form1"
FORM_POSITION = (378, 247)
MENU_ENTRIES = 6
SET_POINTS, START_GAME, PAUSE, EXIT_GAME = 3, 0, 1, 5  # entry indexes, left to right
EXIT_TIMEOUT = 5  # seconds from the request to the program's end

# Motif window manager hints (the first two words: flags, functions).
MWM_HINTS_FUNCTIONS = 1 << 0
MWM_FUNC_ALL, MWM_FUNC_RESIZE, MWM_FUNC_MOVE = 1 << 0, 1 << 1, 1 << 2
MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 1 << 3, 1 << 4, 1 << 5
MWM_HINTS_DECORATIONS, MWM_DECOR_ALL, MWM_DECOR_RESIZEH = 1 << 1, 1 << 0, 1 << 2

ABOVE_LABELS = (0, 0, CLIENT_WIDTH, LABEL_ROW)  # the client area without the label row
BOARD_BOX = picture.BOARD


class Form:
    """The program's window as the tests find it: the top-level window, its client area's
    screen origin and the centres of its menu bar entries."""

    def __init__(self, session, program, window, info, menu_height, entries, first_shot):
        self.session = session
        self.program = program
        self.window = window
        self.info = info
        self.menu_height = menu_height
        self.origin = (info["x"], info["y"] + menu_height)
        self.entries = entries
        self.first_shot = first_shot  # the screen when the window was first seen painted

    def client_picture(self, shot=None):
        """The client area as the screen shows it, cut from shot or from a new screenshot."""
        if shot is None:
            return self.session.screenshot((self.origin[0], self.origin[1], CLIENT_WIDTH, CLIENT_HEIGHT))
        return shot.crop(self.origin[0], self.origin[1], CLIENT_WIDTH, CLIENT_HEIGHT)

    def click_entry(self, index):
        self.session.click(*self.entries[index])

    def click_client(self, x, y):
        self.session.click(self.origin[0] + x, self.origin[1] + y)


def menu_text_runs(shot, left, top, width, height):
    """The menu bar's entries as runs of text columns (screen x0, x1 inclusive) and the rows
    that hold text; text is any pixel much darker than the bar's most common colour."""
    counts = {}
    for y in range(top, top + height):
        for x in range(left, left + width):
            rgb = shot.pixel(x, y)
            counts[rgb] = counts.get(rgb, 0) + 1
    background = max(counts, key=counts.get)
    level = sum(background)
    columns, rows = set(), set()
    for y in range(top, top + height):
        line = [shot.pixel(x, y) for x in range(left, left + width)]
        if sum(1 for rgb in line if rgb == background) * 2 < width:
            continue  # a border or separator line, not a row of text
        for x, rgb in zip(range(left, left + width), line):
            if level - sum(rgb) >= 240:
                columns.add(x)
                rows.add(y)
    runs = []
    for x in sorted(columns):
        if runs and x - runs[-1][1] <= 8:  # letters and the spaces between words
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return [tuple(run) for run in runs], (min(rows), max(rows)) if rows else None


def launch(session, life, **start):
    """The program started (start: how, as XSession.start_program takes it) and its window
    found, once painted."""
    program = session.start_program(life, **start)
    window = session.find_window(program, TITLE)
    if session.window_manager != "none":
        # Framed: until then the window manager may still move it by its frame.
        wait_until("the window manager to frame the window", lambda: session.window_info(window)["parent"] !=
                   session.window_info(window)["root"], 10)
    info = session.window_info(window)
    check(info["width"] == CLIENT_WIDTH, f"window width {info['width']}, expected {CLIENT_WIDTH}")
    menu_height = info["height"] - CLIENT_HEIGHT
    check(12 <= menu_height <= 40,
          f"window height {info['height']}: a menu bar of {menu_height} px above a {CLIENT_HEIGHT} px client area")

    # Wait for the first paint: the client's top-left corner sky blue and the six entries drawn.
    def painted():
        shot = session.screenshot()
        now = session.window_info(window)
        if (now["x"], now["y"]) != (info["x"], info["y"]):
            info.update(now)  # moved since: looked at again where it is now
            return None
        corner = shot.pixel(info["x"], info["y"] + menu_height)
        runs, rows = menu_text_runs(shot, info["x"], info["y"], CLIENT_WIDTH, menu_height)
        return (shot, runs, rows) if corner == SKY_BLUE and len(runs) == MENU_ENTRIES else None

    try:
        shot, runs, rows = wait_until("the window's first paint", painted, 15, interval=0.1)
    except TestFailure:
        shot = session.screenshot()
        runs, _ = menu_text_runs(shot, info["x"], info["y"], CLIENT_WIDTH, menu_height)
        raise TestFailure(f"the window never showed a sky blue client area under a menu bar of "
                          f"{MENU_ENTRIES} entries: {len(runs)} text runs {runs} in the bar, client corner "
                          f"RGB{shot.pixel(info['x'], info['y'] + menu_height)}; see screen.ppm") from None
    centre_y = (rows[0] + rows[1]) // 2
    entries = [((x0 + x1) // 2, centre_y) for x0, x1 in runs]
    return Form(session, program, window, info, menu_height, entries, shot)


def save_mismatch(work_dir, name, got, expected):
    picture.write_ppm(got, os.path.join(work_dir, f"{name}-got.ppm"))
    picture.write_ppm(expected, os.path.join(work_dir, f"{name}-expected.ppm"))
    return f" (pictures saved as {name}-got.ppm and {name}-expected.ppm)"


def wait_for_client_picture(form, expected, box, what, work_dir, timeout=10):
    """Screenshots until the client area equals expected on box; the first difference of the
    last one if it never does."""
    last = {}

    def matches():
        got = form.client_picture()
        last["got"] = got
        return picture.same(got, expected, box)

    try:
        wait_until(what, matches, timeout, interval=0.1)
    except TestFailure:
        difference = picture.first_difference(last["got"], expected, box)
        raise TestFailure(f"{what}: {difference}" + save_mismatch(work_dir, "client", last["got"], expected)) from None
    return last["got"]


# -- scenarios ---------------------------------------------------------------------------------

def client_layout_problem(form, shot):
    """None when the window's last 545 rows, its full width, are the form's sky blue (but for
    the label's text in the last rows) and the rows above them, the menu bar, are not; else what
    is wrong."""
    client = form.client_picture(shot)
    above = CLIENT_WIDTH * LABEL_ROW - client.count(SKY_BLUE, 0, 0, CLIENT_WIDTH, LABEL_ROW)
    if above:
        return f"{above} pixels of the client area above the label row are not sky blue"
    left_of_label = 200
    below = left_of_label * (CLIENT_HEIGHT - LABEL_ROW) - client.count(SKY_BLUE, 0, LABEL_ROW, left_of_label,
                                                                        CLIENT_HEIGHT)
    if below:
        return f"{below} pixels of the label row left of the label are not sky blue"
    if not any(sum(client.pixel(x, y)) < 200 for y in range(LABEL_ROW, CLIENT_HEIGHT)
               for x in range(left_of_label, CLIENT_WIDTH)):
        return "no dark text in the label row"
    for y in range(form.info["y"], form.origin[1]):
        sky = sum(1 for x in range(form.info["x"], form.info["x"] + CLIENT_WIDTH) if shot.pixel(x, y) == SKY_BLUE)
        if sky * 2 >= CLIENT_WIDTH:
            return f"screen row {y}, in the menu bar, is mostly sky blue ({sky} pixels)"
    return None


def scenario_start(session, args):
    form = launch(session, args.life)
    checked = []

    names = {name: session.property(form.window, name) for name in ("WM_NAME", "_NET_WM_NAME")}
    for name, line in names.items():
        check(line.endswith(f'= "{TITLE}"'), f"{name} reads {line!r}, expected the title {TITLE!r}")
    checked.append(f"title {TITLE!r} (WM_NAME, _NET_WM_NAME)")

    last = {}

    def layout():
        last["problem"] = client_layout_problem(form, session.screenshot())
        return last["problem"] is None

    try:
        wait_until("the client area's layout", layout, 10, interval=0.2)
    except TestFailure:
        raise TestFailure(last["problem"] + "; see screen.ppm") from None
    checked.append(f"client area {CLIENT_WIDTH} x {CLIENT_HEIGHT} under a {form.menu_height} px menu bar "
                   f"(window {form.info['width']} x {form.info['height']}; sky blue from its row "
                   f"{form.menu_height} to its bottom, label text in the last rows)")
    checked.append(f"{MENU_ENTRIES} menu entries at x {[x for x, _ in form.entries]}")

    frame, _ = session.outermost(form.window)
    frame_info = session.visible_frame(form.window)
    position = (frame_info["x"], frame_info["y"])
    check(position == FORM_POSITION, f"outer corner at {position}, expected {FORM_POSITION}")
    if args.wm == "none":
        check(frame == form.window, f"no window manager, yet {form.window:#x} is not a child of the root")
        checked.append(f"window at {position}")
    else:
        check(frame != form.window, f"{args.wm} left {form.window:#x} unframed")
        checked.append(f"frame's outer corner at {position}, window at ({form.info['x']}, {form.info['y']})")
        maximizes = args.wm in MAXIMIZES

        line = session.property(form.window, "_MOTIF_WM_HINTS")
        check("=" in line, f"no _MOTIF_WM_HINTS on the window: {line!r}")
        words = [int(word, 0) for word in line.split("=", 1)[1].replace(",", " ").split()]
        check(len(words) == 5, f"_MOTIF_WM_HINTS has {len(words)} words: {line!r}")
        flags, functions, decorations = words[0], words[1], words[2]
        check(flags & MWM_HINTS_FUNCTIONS, f"_MOTIF_WM_HINTS flags {flags:#x} do not give functions")
        check(flags & MWM_HINTS_DECORATIONS, f"_MOTIF_WM_HINTS flags {flags:#x} do not give decorations")
        check(not functions & MWM_FUNC_ALL, f"functions {functions:#x} say 'all but these'")
        for bit, name in ((MWM_FUNC_MOVE, "move"), (MWM_FUNC_MINIMIZE, "minimize"), (MWM_FUNC_CLOSE, "close")):
            check(functions & bit, f"functions {functions:#x} lack {name}")
        check(functions & MWM_FUNC_MAXIMIZE, f"functions {functions:#x} lack maximize")
        check(not functions & MWM_FUNC_RESIZE, f"functions {functions:#x} offer resize")
        check(not decorations & MWM_DECOR_ALL, f"decorations {decorations:#x} say 'all but these'")
        check(not decorations & MWM_DECOR_RESIZEH, f"decorations {decorations:#x} ask for resize handles")
        offered = "move, minimize, close" + (", maximize" if maximizes else ": no resize, no maximize")
        checked.append(f"_MOTIF_WM_HINTS functions {functions:#x} (move, minimize, maximize, close: no resize), "
                       f"decorations {decorations:#x} without resize handles")

        hints = session.property(form.window, "WM_NORMAL_HINTS")
        least = re.search(r"minimum size: (\d+) by (\d+)", hints)
        largest = re.search(r"maximum size: (\d+) by (\d+)", hints)
        size = (form.info["width"], form.info["height"])
        check(least and tuple(map(int, least.groups())) == size, f"the least size is not {size}: {hints}")
        check(largest and tuple(map(int, largest.groups())) == size, f"the largest size is not {size}: {hints}")
        checked.append(f"WM_NORMAL_HINTS: least and largest size {size[0]} x {size[1]}")

        actions = session.property(form.window, "_NET_WM_ALLOWED_ACTIONS")
        for action in ("_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"):
            check(action in actions, f"{args.wm} does not allow {action}: {actions}")
        for action in ("_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"):
            check((action in actions) == maximizes,
                  f"{args.wm} {'does not allow' if maximizes else 'allows'} {action}: {actions}")
        if not maximizes:
            check("_NET_WM_ACTION_RESIZE" not in actions, f"{args.wm} allows resize: {actions}")
        checked.append(f"{args.wm} allows {offered}")

    check(form.program.process.poll() is None, f"the program ended with {form.program.process.poll()}")
    return checked


def scenario_set_points(session, args):
    form = launch(session, args.life)
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    check((empty.width, empty.height) == (CLIENT_WIDTH, CLIENT_HEIGHT), "empty_board.ppm is not the client's size")
    check(not picture.same(form.client_picture(form.first_shot), empty, BOARD_BOX),
          "the board was on screen before Set points")
    form.click_entry(SET_POINTS)
    got = wait_for_client_picture(form, empty, BOARD_BOX, "the empty board after a click on Set points",
                                  args.work)
    difference = picture.first_difference(got, empty, ABOVE_LABELS)
    if difference is not None:
        raise TestFailure("the client area above the label row differs from empty_board.ppm: " + difference
                          + save_mismatch(args.work, "client", got, empty))
    return [f"Set points clicked at screen {form.entries[SET_POINTS]}",
            "board x 15..654, y 15..514 equals empty_board.ppm",
            f"client area y 0..{LABEL_ROW - 1} equals empty_board.ppm"]


def expect_exit(program, how):
    started = time.monotonic()
    code = program.wait_exit(EXIT_TIMEOUT)
    took = time.monotonic() - started
    check(code == 0, f"after {how} the program ended with {code}:\n{program.log()}")
    return f"{how}: exit code 0 after {took:.2f} s"


def scenario_exit_menu(session, args):
    form = launch(session, args.life)
    form.click_entry(EXIT_GAME)
    return [expect_exit(form.program, f"a click on Exit game at screen {form.entries[EXIT_GAME]}")]


def scenario_close_alt_f4(session, args):
    check(args.wm in ("openbox", "mutter", "kwin"), "Alt+F4 is the window manager's key: run with --wm openbox, "
                                                     "mutter or kwin")
    form = launch(session, args.life)
    session.run(["xdotool", "windowactivate", "--sync", str(form.window)])
    wait_until("the window to be active", lambda: f"{form.window:#x}" in
               session.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]), 10)
    session.run(["xdotool", "key", "alt+F4"])
    return [expect_exit(form.program, f"Alt+F4 ({args.wm}'s Close, a WM_DELETE_WINDOW request)")]


def scenario_close_wmctrl(session, args):
    check(args.wm != "none", "wmctrl asks the window manager: run with one")
    form = launch(session, args.life)
    session.run(["wmctrl", "-i", "-c", f"{form.window:#x}"])
    return [expect_exit(form.program, f"wmctrl -c ({args.wm} closes the window with WM_DELETE_WINDOW)")]


def scenario_no_session_bus(session, args):
    """Started with no session bus to be found (DBUS_SESSION_BUS_ADDRESS unset, no bus at
    $XDG_RUNTIME_DIR/bus, dbus-launch installed, as on a bare X server or a plain ssh -X login) and
    HOME a folder of the test's own: played and ended by Exit game, the game leaves no process of
    its making behind it and writes nothing under HOME/.dbus."""
    home = os.path.join(args.work, "home")
    os.makedirs(home)
    env = dict(session.env, HOME=home)
    for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                 "XDG_DATA_HOME"):
        env.pop(name, None)
    check(not os.path.exists(os.path.join(env["XDG_RUNTIME_DIR"], "bus")), "a bus in the session's runtime folder")
    become_subreaper()
    ours = set(live_children())  # the X server and the like, which the session ends
    form = launch(session, args.life, env=env)
    form.click_entry(SET_POINTS)
    form.click_client(20 * 4 + 25, 20 * 4 + 25)
    form.click_entry(START_GAME)
    time.sleep(1.2)  # a generation
    form.click_entry(EXIT_GAME)
    checked = [expect_exit(form.program, f"Set points, a click on a cell, Start game, a generation, Exit game "
                                         f"with HOME={home} and no session bus")]
    # Anything the program started and left is this process's child now; given a moment to start.
    time.sleep(1.0)
    left = {pid: command for pid, command in live_children().items() if pid not in ours}
    for pid in left:
        try:
            os.kill(pid, 9)
        except OSError:
            pass
    check(not left, "processes of the game's making outlived it: " +
          "; ".join(f"{pid} {command!r}" for pid, command in sorted(left.items())))
    checked.append("no process of the game's making outlived it (this test is their subreaper)")
    written = [os.path.join(root, name) for root, dirs, files in os.walk(os.path.join(home, ".dbus"))
               for name in dirs + files]
    check(not os.path.exists(os.path.join(home, ".dbus")),
          f"the game wrote {os.path.join(home, '.dbus')}: {written}")
    checked.append(f"nothing under {os.path.join(home, '.dbus')}")
    return checked


def scenario_close_request(session, args):
    form = launch(session, args.life)
    close_request.request_close(session.display, form.window)
    return [expect_exit(form.program, "a WM_DELETE_WINDOW client message sent straight to the window")]


# The frame's edges and corners, as fractions of its outer box, and the way each is dragged out.
FRAME_HANDLES = [
    ("top-left corner", 0, 0, -1, -1), ("top edge", 0.5, 0, 0, -1), ("top-right corner", 1, 0, 1, -1),
    ("right edge", 1, 0.5, 1, 0), ("bottom-right corner", 1, 1, 1, 1), ("bottom edge", 0.5, 1, 0, 1),
    ("bottom-left corner", 0, 1, -1, 1), ("left edge", 0, 0.5, -1, 0),
]
DRAG_STEPS, DRAG_STEP = 6, 17  # px per step: a hand's slow 100 px
BURST = 500  # identical resize requests from another client
BURST_SIZE = (800, 700)
# Where a double click on the title bar toggles maximize (fluxbox's shades the window instead).
TITLE_DOUBLE_CLICK_MAXIMIZES = ("openbox", "icewm", "xfwm4", "metacity", "mutter", "kwin")
# The window managers that maximize a window of one fixed size, and so offer it: of those tested,
# only fluxbox. The others offer no maximize for such a window, and the fixed size wins.
MAXIMIZES = ("fluxbox",)
# Where a maximize request marks the window maximized, yet it keeps its one size.
MARKED_MAXIMIZED_AT_ITS_SIZE = ("icewm",)
# The window managers' keyboard resize (Alt+F8), then arrows that would grow and shrink the window.
KEYBOARD_RESIZE = ("icewm", "xfwm4", "metacity", "mutter", "kwin")
KEYBOARD_RESIZE_KEYS = ["Right"] * 8 + ["Down"] * 8 + ["Left"] * 16 + ["Up"] * 16
# The desktops' own tiling keys (xdotool's names): kwin's quick tiling, mutter's tiling and maximize.
TILING_KEYS = {"kwin": ["super+Left", "super+Down", "super+Right", "super+Up"],
               "mutter": ["super+Left", "super+Right", "super+Up"]}
# Where a window dragged by its title bar to a screen edge is tiled or maximized.
EDGE_SNAPS = ("kwin", "mutter")
# Where nothing holds the window's size against another client: no window manager, and fluxbox and
# icewm, which give another client the size it asks whatever the window's hints.
OTHER_CLIENTS_RESIZE = ("none", "fluxbox", "icewm")
HOLD_SECONDS = 1.0  # how long a size is watched that must not change
# Fluxbox's frame edges move the window; it resizes by Alt and the right button, from the
# corner nearest the pointer.
ALT_RIGHT_BUTTON_RESIZES = ("fluxbox",)


def window_size(session, form):
    info = session.window_info(form.window)
    return info["width"], info["height"]


def designed_size(form):
    return form.info["width"], form.info["height"]


def wait_for_designed_size(session, form, what, timeout=5):
    try:
        return wait_until(what, lambda: session.window_info(form.window) if window_size(session, form) == (
            designed_size(form)) else None, timeout)
    except TestFailure:
        width, height = window_size(session, form)
        raise TestFailure(f"{what}: the window stayed {width} x {height}, "
                          f"not {designed_size(form)[0]} x {designed_size(form)[1]}") from None


def frame_box(session, window):
    """The outer box of the window's frame, X border included: left, top, width, height."""
    _, info = session.outermost(window)
    border = info["border"]
    return info["x"] - border, info["y"] - border, info["width"] + 2 * border, info["height"] + 2 * border


def drag(session, start, direction, during, button=1, modifier=None):
    """A slow drag, as a hand makes it: press, a pause, motion in steps, a pause, release.
    during() runs while the button is still down and the pointer at the end."""
    x, y = start
    session.run(["xdotool", "mousemove", str(x), str(y), "sleep", "0.1"])
    if modifier is not None:
        session.run(["xdotool", "keydown", modifier])
    try:
        session.run(["xdotool", "mousedown", str(button), "sleep", "0.1"])
        try:
            for k in range(1, DRAG_STEPS + 1):
                session.run(["xdotool", "mousemove", str(x + direction[0] * DRAG_STEP * k),
                             str(y + direction[1] * DRAG_STEP * k), "sleep", "0.03"])
            session.run(["xdotool", "sleep", "0.15"])
            during()
        finally:
            session.run(["xdotool", "mouseup", str(button)])
    finally:
        if modifier is not None:
            session.run(["xdotool", "keyup", modifier])


def client_problem(session, form, info, empty):
    """None when the window at info shows a sky blue client area with the board at its client
    coordinates; else what is wrong."""
    shot = session.screenshot()
    origin = (info["x"], info["y"] + form.menu_height)
    far = (info["x"] + info["width"] - 1, info["y"] + info["height"] - 1)
    if shot.pixel(*far) != SKY_BLUE:
        return f"the client area's far corner {far} is RGB{shot.pixel(*far)}, not sky blue"
    return picture.first_difference(shot.crop(origin[0], origin[1], CLIENT_WIDTH, CLIENT_HEIGHT), empty, BOARD_BOX)


def maximize_and_restore(session, form, empty, how, maximize, restore):
    """Maximizes the window by maximize(), checks the grown client area, restores it by
    restore() and checks that it is back at its size and place; what was seen."""
    place = frame_box(session, form.window)
    maximize()
    grown = wait_until(f"the window to maximize by {how}", lambda: (lambda i: i if i["width"] > CLIENT_WIDTH and
                       i["height"] > form.info["height"] else None)(session.window_info(form.window)), 10)
    last = {}

    def painted():
        last["problem"] = client_problem(session, form, session.window_info(form.window), empty)
        return last["problem"] is None

    try:
        wait_until("the maximized window's client area", painted, 10, interval=0.1)
    except TestFailure:
        raise TestFailure(f"maximized by {how}: {last['problem']}; see screen.ppm") from None
    restore()
    restored = wait_for_designed_size(session, form, f"restoring after maximize by {how}", 10)
    back = wait_until("the frame to come back to its place", lambda: (lambda box: box if box == place else None)(
        frame_box(session, form.window)), 5)
    try:
        wait_until("the restored client area", lambda: client_problem(session, form, restored, empty) is None, 10,
                   interval=0.1)
    except TestFailure:
        raise TestFailure(f"restored after maximize by {how}: {client_problem(session, form, restored, empty)}")
    return (f"maximized by {how}: {grown['width']} x {grown['height'] - form.menu_height} client area, sky blue "
            f"to its far corner, the board at its client coordinates; restored: {CLIENT_WIDTH} x {CLIENT_HEIGHT} "
            f"with the board, frame back at ({back[0]}, {back[1]})")


def scenario_fixed_border(session, args):
    """Drags on every edge and corner of the frame leave the client area 677 x 545, also while
    the button is still down; where the window manager maximizes it, maximizing grows it in sky
    blue and keeps the board and restoring gives back 677 x 545 at the same place, elsewhere a
    maximize request changes nothing; the desktops' tiling keys and title bar drags to a screen
    edge change nothing; a burst of identical resize requests from another client is refused by
    the window manager, or, where nobody holds the size (no window manager, fluxbox, xfwm4), the window
    shows the size it was given. Without a window manager, only the burst."""
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    form = launch(session, args.life)
    form.click_entry(SET_POINTS)
    wait_for_client_picture(form, empty, BOARD_BOX, "the empty board after Set points", args.work)
    width, height = designed_size(form)
    checked = []

    if args.wm != "none":
        held = []

        def while_held():
            held.append(window_size(session, form))

        def after_drag(what, start):
            check(held[-1] == (width, height), f"while {what} was dragged from {start} the window was "
                                               f"{held[-1][0]} x {held[-1][1]}, not {width} x {height}")
            info = wait_for_designed_size(session, form, f"after a drag of {what} from {start}")
            form.origin = (info["x"], info["y"] + form.menu_height)
            got = form.client_picture()
            difference = picture.first_difference(got, empty, BOARD_BOX)
            # Alt pressed and released for the window manager's drag reaches the window as Alt alone,
            # which starts and leaves the menu bar by a key: the cursor may show, where it was.
            if difference is not None and picture.same(got, with_cursor(empty, 0, 0), BOARD_BOX):
                difference = None
            check(difference is None, f"after a drag of {what} the board differs: {difference}")

        handles = list(FRAME_HANDLES)
        if args.wm not in ALT_RIGHT_BUTTON_RESIZES:
            handles.append(("bottom-right corner, inwards", 1, 1, -1, -1))
        for name, fx, fy, dx, dy in handles:
            left, top, frame_width, frame_height = frame_box(session, form.window)
            # On the frame's outermost pixels, where window managers put their resize handles (all
            # that some frames have beside the client window is their X border).
            start = (left + round(fx * (frame_width - 1)), top + round(fy * (frame_height - 1)))
            info = session.window_info(form.window)
            if info["x"] <= start[0] < info["x"] + info["width"] and info["y"] <= start[1] < info["y"] + info["height"]:
                # No frame on that side (kwin's Breeze has none at the sides and bottom): just
                # outside the window instead, where such a window manager keeps its resize handles.
                outwards = lambda f: 0 if f == 0.5 else (1 if f == 1 else -1)
                start = (start[0] + 2 * outwards(fx), start[1] + 2 * outwards(fy))
            drag(session, start, (dx, dy), while_held)
            after_drag(f"the frame's {name}", start)
        checked.append(f"slow drags of the frame's {len(FRAME_HANDLES)} edges and corners outwards"
                       f"{'' if len(handles) == len(FRAME_HANDLES) else ' and of a corner inwards'}: the window "
                       f"{width} x {height} (client area {CLIENT_WIDTH} x {CLIENT_HEIGHT}) while held and after, "
                       f"the board kept")
        if args.wm in ALT_RIGHT_BUTTON_RESIZES:
            corners = [(name, fx, fy, dx, dy) for name, fx, fy, dx, dy in FRAME_HANDLES if "corner" in name]
            for name, fx, fy, dx, dy in corners + [("bottom-right corner, inwards", 1, 1, -1, -1)]:
                info = session.window_info(form.window)
                # Inside the window, 40 pixels from the corner, so that it is the nearest.
                start = (info["x"] + 40 + round(fx * (info["width"] - 81)),
                         info["y"] + 40 + round(fy * (info["height"] - 81)))
                drag(session, start, (dx, dy), while_held, button=3, modifier="alt")
                after_drag(f"the {name} with Alt and the right button", start)
            # Escape twice leaves the menu bar if the Alts left it on, and hides the cursor: the board
            # as it was.
            session.run(["xdotool", "key", "--delay", "100", "Escape", "Escape"])
            wait_for_client_picture(form, empty, BOARD_BOX, "the board after the Alt drags and Escape twice", args.work)
            checked.append("slow Alt+right button drags at the four corners outwards and at one inwards: the same")

        window = f"{form.window:#x}"
        maximize_by_wmctrl = lambda: session.run(["wmctrl", "-i", "-r", window, "-b",
                                                  "add,maximized_vert,maximized_horz"])

        def double_click_title():
            info = session.window_info(form.window)
            left, top, frame_width, _ = frame_box(session, form.window)
            # The middle of the title bar: between the frame's top and the window's, a third of the way in.
            session.run(["xdotool", "mousemove", str(left + frame_width // 3), str((top + info["y"]) // 2),
                         "click", "--repeat", "2", "--delay", "80", "1"])

        if args.wm in MAXIMIZES:
            checked.append(maximize_and_restore(
                session, form, empty, "wmctrl", maximize_by_wmctrl,
                lambda: session.run(["wmctrl", "-i", "-r", window, "-b", "remove,maximized_vert,maximized_horz"])))
            if args.wm in TITLE_DOUBLE_CLICK_MAXIMIZES:
                checked.append(maximize_and_restore(session, form, empty, "a double click on the title bar",
                                                    double_click_title, double_click_title))
        else:
            hold_designed_size(session, form, "a maximize request by wmctrl", maximize_by_wmctrl)
            state = session.property(form.window, "_NET_WM_STATE")
            check("MAXIMIZED" not in state or args.wm in MARKED_MAXIMIZED_AT_ITS_SIZE,
                  f"after wmctrl's maximize request the window is {state}")
            if args.wm in TITLE_DOUBLE_CLICK_MAXIMIZES:
                hold_designed_size(session, form, "a double click on the title bar", double_click_title)
            checked.append(f"maximize not offered: a request by wmctrl and a double click on the title bar leave "
                           f"the window {width} x {height}, not maximized")
        if args.wm in KEYBOARD_RESIZE:
            focus_window(session, form)

            def keyboard_resize():
                session.run(["xdotool", "key", "alt+F8", "sleep", "0.3"])
                session.run(["xdotool", "key", "--delay", "60"] + KEYBOARD_RESIZE_KEYS)
                time.sleep(0.2)
                check(session.manager.poll() is None, f"{args.wm} ended during the keyboard resize")
                size = window_size(session, form)
                check(size == (width, height), f"during the keyboard resize the window was {size[0]} x {size[1]}")
                # Escape ends the window manager's resize; where it started none, the arrows moved the
                # board's cursor, and Escape hides it again.
                session.run(["xdotool", "key", "Escape"])

            hold_designed_size(session, form, "Alt+F8 (keyboard resize) and the arrows", keyboard_resize)
            check(form.program.process.poll() is None, "the program ended during the keyboard resize")
            checked.append(f"Alt+F8 and {len(KEYBOARD_RESIZE_KEYS)} arrows (right, down, left, up): the window "
                           f"stayed {width} x {height}, and {args.wm} and the program ran on")
        if args.wm in TILING_KEYS:
            focus_window(session, form)
            for key in TILING_KEYS[args.wm]:
                hold_designed_size(session, form, key, lambda: session.run(["xdotool", "key", key]))
            checked.append(f"tiling keys {', '.join(TILING_KEYS[args.wm])}: the window stayed {width} x {height} "
                           f"(client area {CLIENT_WIDTH} x {CLIENT_HEIGHT}), at "
                           f"{frame_box(session, form.window)[:2]}")
        if args.wm in EDGE_SNAPS:
            screen_width, screen_height = session.screen_size()
            for name, edge in (("left", lambda x, y: (0, y)), ("top", lambda x, y: (x, 0)),
                               ("right", lambda x, y: (screen_width - 1, y))):
                info = session.window_info(form.window)
                left, top, frame_width, _ = frame_box(session, form.window)
                start = (left + frame_width // 3, (top + info["y"]) // 2)
                hold_designed_size(session, form, f"a drag of the title bar to the screen's {name} edge",
                                   lambda: drag_to(session, start, edge(*start)))
            checked.append(f"the title bar dragged to the screen's left, top and right edges: the window stayed "
                           f"{width} x {height}")

    window = str(form.window)
    session.run(["sh", "-c", f'i=0; while [ $i -lt {BURST} ]; do xdotool windowsize {window} {BURST_SIZE[0]} '
                             f'{BURST_SIZE[1]} || exit 1; i=$((i+1)); done'], timeout=60)
    if args.wm in OTHER_CLIENTS_RESIZE:
        # Nobody here holds the size against another client, and the window does not fight it:
        # it shows the size it was given, as when maximized.
        grown = wait_until(f"the size {BURST_SIZE} another client gave", lambda: (lambda i: i if (
            i["width"], i["height"]) == BURST_SIZE else None)(session.window_info(form.window)), 10)
        try:
            wait_until("the grown client area", lambda: client_problem(session, form, grown, empty) is None, 10,
                       interval=0.1)
        except TestFailure:
            raise TestFailure(f"at the size another client gave: {client_problem(session, form, grown, empty)}")
        checked.append(f"{BURST} identical requests for {BURST_SIZE[0]} x {BURST_SIZE[1]} from xdotool, which "
                       f"{'no window manager is there to refuse' if args.wm == 'none' else args.wm + ' grants'}: "
                       f"the window took the size, sky blue to its far corner with the board in place")
        return checked
    wait_for_designed_size(session, form, f"after {BURST} requests for {BURST_SIZE[0]} x {BURST_SIZE[1]}")
    # It must stay so: nothing else is on its way.
    time.sleep(0.5)
    check(window_size(session, form) == (width, height),
          f"{0.5} s after it came back from the burst the window is {window_size(session, form)}")
    checked.append(f"{BURST} identical requests for {BURST_SIZE[0]} x {BURST_SIZE[1]} from xdotool: the window "
                   f"stayed {width} x {height}")
    return checked


def hold_designed_size(session, form, what, act):
    """act(), then the window watched for HOLD_SECONDS: it must keep its designed size all along."""
    act()
    deadline = time.monotonic() + HOLD_SECONDS
    while time.monotonic() < deadline:
        size = window_size(session, form)
        check(size == designed_size(form), f"after {what} the window is {size[0]} x {size[1]}, not "
                                           f"{designed_size(form)[0]} x {designed_size(form)[1]}")
        time.sleep(0.1)


def drag_to(session, start, end):
    """A drag with the left button from start to end in ten steps, held a moment at the end (where
    a window manager shows the tile it would make) before the release."""
    session.run(["xdotool", "mousemove", str(start[0]), str(start[1]), "sleep", "0.1", "mousedown", "1",
                 "sleep", "0.1"])
    try:
        for k in range(1, 11):
            session.run(["xdotool", "mousemove", str(start[0] + (end[0] - start[0]) * k // 10),
                         str(start[1] + (end[1] - start[1]) * k // 10), "sleep", "0.03"])
        session.run(["xdotool", "sleep", "0.6"])
    finally:
        session.run(["xdotool", "mouseup", "1"])


def focus_window(session, form):
    """Gives the window the keyboard: through the window manager where there is one."""
    if session.window_manager == "none":
        session.run(["xdotool", "windowfocus", "--sync", str(form.window)])
    else:
        session.run(["xdotool", "windowactivate", "--sync", str(form.window)])
        wait_until("the window to be active", lambda: f"{form.window:#x}" in
                   session.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]), 10)


class MenuBarWatch:
    """Which menu entry the bar shows highlighted: the bar's pixels against the bar as first
    painted; the changed ones must make one box around exactly one entry's caption."""

    MIN_PIXELS = 100  # a highlight is a filled box behind a caption, not a stray pixel

    def __init__(self, session, form):
        self.session = session
        self.form = form
        self.box = (form.info["x"], form.info["y"], CLIENT_WIDTH, form.menu_height)
        left, top, width, height = self.box
        self.idle = form.first_shot.crop(left, top, width, height)
        self.last = None

    def highlighted(self):
        """The index of the highlighted entry, None for none; a failure when the changes in the
        bar are not one entry's."""
        left, top, width, height = self.box
        shot = self.session.screenshot(self.box)
        changed = [x for y in range(height) for x in range(width) if shot.pixel(x, y) != self.idle.pixel(x, y)]
        if not changed:
            self.last = "no pixel changed"
            return None
        x0, x1 = left + min(changed), left + max(changed)
        inside = [k for k, (x, _) in enumerate(self.form.entries) if x0 <= x <= x1]
        self.last = f"{len(changed)} pixels changed in screen columns {x0}..{x1}, around entries {inside}"
        check(len(inside) == 1 and len(changed) >= self.MIN_PIXELS,
              f"the menu bar's change is not one highlighted entry: {self.last}")
        return inside[0]

    def wait_for(self, expected, after):
        try:
            wait_until(f"entry {expected} highlighted after {after}", lambda: self.highlighted() == expected, 5,
                       interval=0.1)
        except TestFailure:
            raise TestFailure(f"after {after} the highlighted entry is {self.highlighted()}, expected {expected} "
                              f"({self.last})") from None


# Keys (xdotool key names, pressed and released in turn) and the entry highlighted after them.
MENU_KEY_STEPS = [
    (["F10"], 0),
    (["Right"], 1), (["Right"], 2),
    (["Left", "Left", "Left"], 5),  # round from the first entry to the last
    (["Right"], 0),                 # and from the last to the first
    (["Escape"], None),
    (["alt"], 0),                   # Alt pressed and released by itself
    (["F10"], None),                # F10 leaves too
    (["alt", "alt"], None),         # and so does Alt again
    (["F10", "Right", "Right", "Right"], SET_POINTS),
]


def scenario_menu_keyboard(session, args):
    """The menu bar worked from the keyboard: F10 or Alt starts with the first entry highlighted,
    Left and Right move round the bar, Escape leaves, Return and Space choose."""
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    form = launch(session, args.life)
    session.run(["xdotool", "mousemove", "0", "0"])  # the pointer off the bar: no hover
    focus_window(session, form)
    watch = MenuBarWatch(session, form)
    check(watch.highlighted() is None, "an entry is highlighted before any key")
    done = []
    for keys, expected in MENU_KEY_STEPS:
        session.run(["xdotool", "key", "--delay", "50"] + keys)
        done += keys
        watch.wait_for(expected, " ".join(done))
    check(not picture.same(form.client_picture(), empty, BOARD_BOX), "the board was drawn before Return")
    checked = [f"keys {' '.join(done)}: highlighted entries "
               f"{[expected for _, expected in MENU_KEY_STEPS]} in turn, nothing chosen"]

    # The pointer over another entry changes nothing while the keys are at work.
    session.run(["xdotool", "mousemove", str(form.entries[PAUSE][0]), str(form.entries[PAUSE][1])])
    for _ in range(3):
        check(watch.highlighted() == SET_POINTS, f"with the pointer on Pause the highlight moved: {watch.last}")
    session.run(["xdotool", "mousemove", "0", "0"])

    session.run(["xdotool", "key", "Return"])
    wait_for_client_picture(form, with_cursor(empty, 0, 0), BOARD_BOX,
                            "the empty board after Return on Set points, the cursor on the top left cell", args.work)
    watch.wait_for(None, "Return")
    checked.append("Return chose Set points: the empty board drawn with the cursor on its top left cell (the keys "
                   "gave it the keyboard back), no entry highlighted")

    form.click_client(20 * 4 + 25, 20 * 4 + 25)  # a live cell, so that Set points shows again
    check(wait_until("the clicked cell", lambda: not picture.same(form.client_picture(), empty, BOARD_BOX), 5),
          "the click drew nothing")
    session.run(["xdotool", "mousemove", "0", "0"])
    session.run(["xdotool", "key", "--delay", "50", "F10", "Left", "Left", "Left"])
    watch.wait_for(SET_POINTS, "F10 Left Left Left")
    session.run(["xdotool", "key", "space"])
    wait_for_client_picture(form, with_cursor(empty, 0, 0), BOARD_BOX,
                            "the empty board after Space on Set points, the cursor on the top left cell", args.work)
    watch.wait_for(None, "Space")
    checked.append("after a click drew a cell, F10 Left Left Left and Space chose Set points: the empty board again, "
                   "the cursor shown")

    session.run(["xdotool", "key", "--delay", "50", "F10", "Left"])
    watch.wait_for(EXIT_GAME, "F10 Left")
    session.run(["xdotool", "key", "Return"])
    checked.append(expect_exit(form.program, "F10 Left Return (Exit game)"))
    return checked


# Clicks on the board's edges that toggle nothing: dx or dy of 0, 640 or 500.
EDGE_CLICKS = [(15, 300), (300, 15), (655, 300), (100, 515)]
# Cell (5, 5) on at its box's first pixel, off at its last; drawn dead, it leaves the pen white.
CORNER_CELL = (5, 5)
CORNER_CLICKS = [(20 * CORNER_CELL[0] + 16, 20 * CORNER_CELL[1] + 16),
                 (20 * CORNER_CELL[0] + 34, 20 * CORNER_CELL[1] + 34)]
# A glider heading down and right across the torus' seams.
GLIDER = [((30 + dc) % picture.COLUMNS, (22 + dr) % picture.ROWS)
          for dc, dr in ((1, 0), (2, 1), (0, 2), (1, 2), (2, 2))]
GENERATIONS = 2


def scenario_pointer_editing(session, args):
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    disc = picture.read_disc(os.path.join(args.reference, "cell_disc.txt"))
    self_check_drawing(empty, disc, args.reference)
    form = launch(session, args.life)
    checked = [f"client origin on screen {form.origin} (xwininfo of {form.window:#x} plus its "
               f"{form.menu_height} px menu bar)"]

    form.click_entry(SET_POINTS)
    wait_for_client_picture(form, empty, ABOVE_LABELS, "the empty board after Set points", args.work)
    for x, y in EDGE_CLICKS + CORNER_CLICKS:
        form.click_client(x, y)
    for column, row in GLIDER:
        form.click_client(20 * column + 25, 20 * row + 25)

    drawing = picture.BoardDrawing(empty, disc)
    live = set()
    for cell in [CORNER_CELL, CORNER_CELL] + GLIDER:
        drawing.toggle(live, *cell)
    expected = [drawing.snapshot()]
    for _ in range(GENERATIONS + 3):
        live = picture.step(live)
        drawing.generation(live)
        expected.append(drawing.snapshot())
    wait_for_client_picture(form, expected[0], ABOVE_LABELS, "the clicked glider", args.work)
    checked.append(f"clicks on the board's edges {EDGE_CLICKS} toggled nothing; {CORNER_CLICKS} toggled "
                   f"cell {CORNER_CELL} on and off; the glider {GLIDER} drawn with white outlines")

    clicked = time.monotonic()
    form.click_entry(START_GAME)
    seen = watch_generations(form, expected, clicked, GENERATIONS, args.work)
    checked.append("after Start game: " + ", ".join(f"generation {k} on screen at {t:.2f} s" for k, t in seen)
                   + f"; generation {GENERATIONS} equals the expected picture")

    form.click_entry(PAUSE)
    time.sleep(0.3)
    paused = form.client_picture()
    at = classify(paused, expected)
    check(at in (GENERATIONS, GENERATIONS + 1),
          f"after Pause the board shows generation {at}, expected {GENERATIONS} or {GENERATIONS + 1}")
    time.sleep(1.2)
    later = form.client_picture()
    difference = picture.first_difference(later, paused, ABOVE_LABELS)
    check(difference is None, "the board changed while paused: " + str(difference))
    checked.append(f"Pause held generation {at} for 1.2 s")
    return checked


# Pattern files as a file manager hands them to the game (Exec=life %f): the file, and the cells it
# lays out, its box centred on the board (top left at (32 - W) / 2, (25 - H) / 2, rounded down).
PATTERN_FILES = [
    ("glider.rle", "#N Glider\n#C The smallest spaceship.\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n",
     [(15, 11), (16, 12), (14, 13), (15, 13), (16, 13)]),
    ("blinker.cells", "!Name: Blinker\n!\nOOO\n", [(14, 12), (15, 12), (16, 12)]),
    # Across the board's joined edges once played: 32 wide, its live cells at both ends.
    ("edges.rle", "x = 32, y = 1\n2o28b2o!\n", [(0, 12), (1, 12), (30, 12), (31, 12)]),
]


def scenario_open_file(session, args):
    """`life FILE` for each of PATTERN_FILES: the window opens with the board laid out as Set points
    and clicks on the pattern's cells would leave it, read from the screen; the timer is off, so
    Start game brings the first generation a full 1000 ms later, and it is the pattern's next one."""
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    disc = picture.read_disc(os.path.join(args.reference, "cell_disc.txt"))
    self_check_drawing(empty, disc, args.reference)
    checked = []
    for name, text, cells in PATTERN_FILES:
        path = os.path.join(args.work, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        drawing = picture.BoardDrawing(empty, disc)
        live = set()
        for cell in cells:
            drawing.toggle(live, *cell)
        expected = [drawing.snapshot()]
        after = picture.step(live)
        # A generation draws cell (0, 0) first, dead in each of these: the pen is white from then on.
        check((0, 0) not in after, f"{name}: cell (0, 0) is alive after a generation")
        drawing.dead(0, 0)
        drawing.generation(after)
        expected.append(drawing.snapshot())

        form = launch(session, args.life, arguments=[path])
        wait_for_client_picture(form, expected[0], ABOVE_LABELS, f"the board laid out from {name}", args.work)
        clicked = time.monotonic()
        form.click_entry(START_GAME)
        seen = watch_generations(form, expected, clicked, 1, args.work)
        form.click_entry(EXIT_GAME)
        exit_line = expect_exit(form.program, "Exit game")
        checked.append(f"life {name}: cells {cells} on screen as laid out by clicks; generation 1 on screen "
                       f"{seen[-1][1]:.2f} s after Start game, as the rule has it; {exit_line}")
    return checked


class StartupMessages:
    """The startup notification messages sent on the X server (_NET_STARTUP_INFO_BEGIN and
    _NET_STARTUP_INFO client messages to the root window, 20 bytes each, a message ending with a
    NUL), read as a launcher's feedback reads them, through python3-xlib."""

    def __init__(self, display_name):
        from Xlib import X, display as xdisplay
        self.X = X
        self.connection = xdisplay.Display(display_name)
        self.connection.screen().root.change_attributes(event_mask=X.PropertyChangeMask)
        self.begin = self.connection.intern_atom("_NET_STARTUP_INFO_BEGIN")
        self.more = self.connection.intern_atom("_NET_STARTUP_INFO")
        self.connection.sync()
        self.partial = {}
        self.messages = []

    def read(self):
        """The messages completed so far."""
        self.connection.sync()
        while self.connection.pending_events():
            event = self.connection.next_event()
            if event.type != self.X.ClientMessage or event.client_type not in (self.begin, self.more):
                continue
            sender = event.window.id
            if event.client_type == self.begin:
                self.partial[sender] = b""
            chunk = bytes(event.data[1])
            self.partial[sender] = self.partial.get(sender, b"") + chunk
            if b"\0" in chunk:
                self.messages.append(self.partial.pop(sender).split(b"\0")[0].decode("utf-8", "replace"))
        return self.messages

    def close(self):
        self.connection.close()


def scenario_startup_notification(session, args):
    """Started as a launcher starts a desktop entry with StartupNotify=true (DESKTOP_STARTUP_ID set),
    once its window is shown the program ends the launch's feedback with the message
    "remove: ID=...", once."""
    launch_id = f"life-e2e-{os.getpid()}_TIME{int(time.time())}"
    messages = StartupMessages(session.env["DISPLAY"])
    try:
        form = launch(session, args.life, env=dict(session.env, DESKTOP_STARTUP_ID=launch_id))
        removed = wait_until("the startup notification's remove message",
                             lambda: [m for m in messages.read() if m.startswith("remove:")] or None, 10)
        time.sleep(0.5)  # a second one would come by now
        removed = [m for m in messages.read() if m.startswith("remove:")]
    finally:
        messages.close()
    check(removed == [f"remove: ID={launch_id}"], f"the remove messages were {removed}, not one for {launch_id!r}")
    check(form.program.process.poll() is None, "the program ended")
    return [f"DESKTOP_STARTUP_ID={launch_id}: {removed[0]!r} sent once, with the window shown"]


# The keyboard cursor's outline: 2 pixels of this red round the cell, over its grid lines.
CURSOR_RED = (204, 0, 0)
# A row of three laid from the keyboard across the left-right seam, and the column it turns into.
KEYBOARD_ROW = [(30, 7), (31, 7), (0, 7)]
KEYBOARD_COLUMN = {(31, 6), (31, 7), (31, 8)}


def cursor_ring(column, row):
    """The client pixels of the cursor's outline round a cell."""
    left, top, right, bottom = 20 * column + 14, 20 * row + 14, 20 * column + 36, 20 * row + 36
    return [(x, y) for y in range(top, bottom) for x in range(left, right)
            if x < left + 2 or x >= right - 2 or y < top + 2 or y >= bottom - 2]


def with_cursor(board, column, row):
    """A copy of a board's picture with the cursor's outline round a cell."""
    shown = board.copy()
    for x, y in cursor_ring(column, row):
        shown.set_pixel(x, y, CURSOR_RED)
    return shown


def scenario_keyboard_play(session, args):
    """A game played with the keyboard alone: F10 to Set points, the arrows and Space to lay a row of
    three cells across the seam, Start game, and the row turns into a column."""
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    disc = picture.read_disc(os.path.join(args.reference, "cell_disc.txt"))
    form = launch(session, args.life)
    session.run(["xdotool", "mousemove", "0", "0"])
    focus_window(session, form)
    key = ["xdotool", "key", "--delay", "40"]
    session.run(key + ["F10", "Right", "Right", "Right", "Return"])
    # Back from the menu bar by a key, the board shows the cursor on the top left cell; seven arrows
    # take it to row 7, and Left twice round the seam to column 30.
    wait_for_client_picture(form, with_cursor(empty, 0, 0), ABOVE_LABELS,
                            "the empty board after F10 and Set points, the cursor on the top left cell", args.work)
    checked = ["F10 Right Right Right Return: Set points, the cursor shown on cell (0, 0)"]
    # Space twice on (0, 0) first: a cell drawn dead leaves the pen white for the discs after it.
    session.run(key + ["space", "space"] + ["Down"] * 7 + ["Left", "Left", "space", "Right", "space", "Right", "space",
                                                           "Escape"])
    drawing = picture.BoardDrawing(empty, disc)
    live = set()
    for cell in [(0, 0), (0, 0)] + KEYBOARD_ROW:
        drawing.toggle(live, *cell)
    laid = drawing.snapshot()
    wait_for_client_picture(form, laid, ABOVE_LABELS, "the row laid with the arrows and Space, the cursor hidden",
                            args.work)
    checked.append(f"Space x 2, Down x 7, Left x 2, Space, Right, Space, Right, Space, Escape: cells "
                   f"{KEYBOARD_ROW} alive, "
                   "drawn as clicks draw them, the cursor gone without a trace")

    check(picture.step(live) == KEYBOARD_COLUMN, "this test's own rule is wrong")
    drawing.generation(KEYBOARD_COLUMN)
    # Start game from the keys shows the cursor again where Escape hid it, on (0, 7).
    expected = [with_cursor(laid, 0, 7), with_cursor(drawing.snapshot(), 0, 7)]
    clicked = time.monotonic()
    session.run(key + ["F10", "Return"])
    seen = watch_generations(form, expected, clicked, 1, args.work)
    session.run(key + ["F10", "Right", "Return"])  # Pause
    checked.append(f"F10 Return (Start game): generation 1 on screen at {seen[-1][1]:.2f} s, the column "
                   f"{sorted(KEYBOARD_COLUMN)}; F10 Right Return paused")

    session.run(key + ["F10", "Left", "Return"])
    checked.append(expect_exit(form.program, "F10 Left Return (Exit game)"))
    return checked


# The keypad's keys, by the keysym each has with Num Lock off.
KEYPAD_KEYS = ("KP_Up", "KP_Down", "KP_Left", "KP_Right", "KP_Enter")


def keypad_keycodes(session):
    """The X keycode of each of the keypad's keys (xmodmap's table), so that the key itself is
    pressed whatever Num Lock makes of it."""
    table = session.run(["xmodmap", "-pke"])
    codes = {}
    for line in table.splitlines():
        found = re.match(r"keycode\s+(\d+)\s*=\s*(.*)", line)
        if found:
            for name in found.group(2).split():
                if name in KEYPAD_KEYS and name not in codes:
                    codes[name] = found.group(1)
    check(set(codes) == set(KEYPAD_KEYS), f"no keycode for {set(KEYPAD_KEYS) - set(codes)} in xmodmap -pke")
    return codes


def num_lock_on(session):
    found = re.search(r"Num Lock:\s*(on|off)", session.run(["xset", "q"]))
    check(found, "xset q tells no Num Lock state")
    return found.group(1) == "on"


def scenario_keypad(session, args):
    """The board from the keypad: with Num Lock off its arrows move the cursor (round the edges)
    and its Enter toggles the cell under it, as the arrows and Return do; with Num Lock on the
    same keys are digits, which move nothing, while Enter still toggles. The keys are pressed
    by their keycodes, as a hand presses them, and the cursor and the cells read from the screen."""
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    form = launch(session, args.life)
    session.run(["xdotool", "mousemove", "0", "0"])
    focus_window(session, form)
    codes = keypad_keycodes(session)
    # Set points from the keyboard shows the cursor; Escape hides it, so that the first arrow shows it
    # again where it was.
    session.run(["xdotool", "key", "--delay", "40", "F10", "Right", "Right", "Right", "Return", "Escape"])
    wait_for_client_picture(form, empty, ABOVE_LABELS, "the empty board after F10, Set points and Escape",
                            args.work)
    check(not num_lock_on(session), "Num Lock is on in a new X server")
    checked = [f"Set points, Escape; Num Lock off; the keypad's keycodes {codes}"]
    alive = set()

    def shown(shot):
        """The cells whose centres are black, and the cells with the cursor's whole outline."""
        black = {(c, r) for c in range(picture.COLUMNS) for r in range(picture.ROWS)
                 if shot.pixel(20 * c + 25, 20 * r + 25) == picture.BLACK}
        ringed = {(c, r) for c in range(picture.COLUMNS) for r in range(picture.ROWS)
                  if shot.pixel(20 * c + 14, 20 * r + 14) == CURSOR_RED
                  and all(shot.pixel(x, y) == CURSOR_RED for x, y in cursor_ring(c, r))}
        return black, ringed

    def press(name, then_cursor, toggled=None):
        """The key by its keycode; then the screen must show the cursor at then_cursor and the
        live cells toggled by it, nothing else."""
        session.run(["xdotool", "key", codes[name]])
        if toggled is not None:
            alive.symmetric_difference_update({toggled})
        last = {}

        def as_expected():
            last["shown"] = shown(form.client_picture())
            return last["shown"] == (alive, {then_cursor})

        try:
            wait_until(f"the cursor on {then_cursor} and live cells {sorted(alive)} after {name}", as_expected, 5)
        except TestFailure:
            black, ringed = last["shown"]
            raise TestFailure(f"after {name} (keycode {codes[name]}, Num Lock {'on' if num_lock_on(session) else 'off'})"
                              f" the screen shows live cells {sorted(black)} and the cursor on {sorted(ringed)}, "
                              f"expected {sorted(alive)} and {then_cursor}") from None

    # Num Lock off: the first arrow shows the cursor where it was (the top left cell), then each
    # moves it one cell, round the board's edges; Enter toggles.
    steps = [("KP_Down", (0, 0)), ("KP_Right", (1, 0)), ("KP_Down", (1, 1)), ("KP_Left", (0, 1)), ("KP_Up", (0, 0)),
             ("KP_Up", (0, 24)), ("KP_Left", (31, 24)), ("KP_Enter", (31, 24), (31, 24)), ("KP_Right", (0, 24)),
             ("KP_Down", (0, 0)), ("KP_Enter", (0, 0), (0, 0)), ("KP_Right", (1, 0)), ("KP_Enter", (1, 0), (1, 0)),
             ("KP_Enter", (1, 0), (1, 0))]
    for step in steps:
        press(*step)
    checked.append("Num Lock off: " + ", ".join(f"{step[0]} -> cursor {step[1]}" + (" toggled" if len(step) > 2
                                                                                     else "") for step in steps))

    # Num Lock on: the arrows' keys are the digits 8, 2, 4 and 6 and leave the cursor; Enter
    # toggles still.
    session.run(["xdotool", "key", "Num_Lock"])
    wait_until("Num Lock on", lambda: num_lock_on(session), 5)
    locked = [("KP_Up", (1, 0)), ("KP_Left", (1, 0)), ("KP_Enter", (1, 0), (1, 0)), ("KP_Down", (1, 0)),
              ("KP_Right", (1, 0)), ("KP_Enter", (1, 0), (1, 0))]
    for step in locked:
        press(*step)
    checked.append("Num Lock on: the keys of KP_Up, KP_Left, KP_Down, KP_Right (8, 4, 2, 6) left the cursor on "
                   "(1, 0); KP_Enter toggled it each time")
    session.run(["xdotool", "key", "Num_Lock"])
    wait_until("Num Lock off", lambda: not num_lock_on(session), 5)
    press("KP_Left", (0, 0))
    checked.append("Num Lock off again: KP_Left moved the cursor to (0, 0)")
    session.run(["xdotool", "key", "--delay", "40", "F10", "Left", "Return"])
    checked.append(expect_exit(form.program, "F10 Left Return (Exit game)"))
    return checked


def self_check_drawing(empty, disc, reference):
    """The expected pictures are drawn the way the reference pictures were: check that first."""
    black = picture.BoardDrawing(empty, disc)
    for cell in ((0, 0), (31, 24), (5, 7)):
        black.live(*cell)
    white = picture.BoardDrawing(empty, disc)
    white.dead(3, 3)
    for cell in ((3, 3), (4, 3)):
        white.live(*cell)
    for name, drawn in (("live_black_outline.ppm", black), ("live_white_outline.ppm", white)):
        difference = picture.first_difference(drawn.picture, picture.read_ppm(os.path.join(reference, name)),
                                              (0, 0, CLIENT_WIDTH, CLIENT_HEIGHT))
        check(difference is None, f"this test's drawing of {name} is wrong: {difference}")


def classify(got, expected):
    """The generation whose picture got shows above the label row, or None."""
    for k, picture_k in enumerate(expected):
        if picture.same(got, picture_k, ABOVE_LABELS):
            return k
    return None


def watch_generations(form, expected, clicked, wanted, work_dir):
    """Screenshots from Start game on until generation `wanted` is on screen. Each must show
    some generation's picture, never an earlier one than before; a shot matching none is taken
    again (it may have caught a repaint half done), three in a row fail. Generations cannot show
    before their time: the first 1000 ms after Start game, then every 500 ms."""
    seen = []
    unmatched = 0
    deadline = clicked + 10
    while True:
        got = form.client_picture()
        now = time.monotonic() - clicked
        k = classify(got, expected)
        if k is None:
            unmatched += 1
            if unmatched == 3 or time.monotonic() > deadline:
                difference = picture.first_difference(got, expected[wanted], ABOVE_LABELS)
                raise TestFailure(f"{now:.2f} s after Start game the board shows no generation's picture; against "
                                  f"generation {wanted}: {difference}" + save_mismatch(work_dir, "client", got,
                                                                                       expected[wanted]))
            continue
        unmatched = 0
        if not seen or seen[-1][0] != k:
            if seen and k < seen[-1][0]:
                raise TestFailure(f"generation {k} on screen after generation {seen[-1][0]}")
            earliest = 0.0 if k == 0 else 1.0 + 0.5 * (k - 1)
            check(now >= earliest - 0.05, f"generation {k} on screen {now:.2f} s after Start game, "
                                          f"earlier than {earliest:.2f} s")
            seen.append((k, now))
        if k == wanted:
            return seen
        check(k < wanted, f"generation {wanted} never showed: generation {k} at {now:.2f} s, seen {seen}")
        check(time.monotonic() < deadline, f"generation {wanted} not on screen 10 s after Start game: seen {seen}")


def contrast(a, b):
    """The contrast ratio of two colours (r, g, b), as WCAG counts it."""
    def luminance(rgb):
        def channel(value):
            c = value / 255
            return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
        r, g, b = (channel(v) for v in rgb)
        return 0.2126 * r + 0.7152 * g + 0.0722 * b
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


# qt6ct's dark scheme for Qt programs, as a user picks it in its settings (Debian's qt6ct).
QT6CT_DARK = """[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
"""


def scenario_dark_scheme(session, args):
    """Under a dark colour scheme, as a user gets one for Qt programs (qt6ct's "darker", through
    QT_QPA_PLATFORMTHEME=qt6ct), the form keeps its own colours: the caption «Поколение:» is black on
    the sky blue (at least 4.5:1), read from the screen, while the scheme does darken the menu bar."""
    require_tools(["import"])
    check(os.path.exists("/usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqt6ct.so") or
          os.path.exists("/usr/share/qt6ct/colors/darker.conf"), "no qt6ct (Debian package qt6ct)")
    config = os.path.join(args.work, "config")
    os.makedirs(os.path.join(config, "qt6ct"), exist_ok=True)
    with open(os.path.join(config, "qt6ct", "qt6ct.conf"), "w", encoding="utf-8") as f:
        f.write(QT6CT_DARK)
    env = dict(session.env, QT_QPA_PLATFORMTHEME="qt6ct", XDG_CONFIG_HOME=config)
    program = session.start_program(args.life, env=env)
    window = session.find_window(program, TITLE)
    caption = (224, 520, 96, 25)  # the caption's box in client pixels: "Поколение:" in 20 px Times

    def shown():
        info = session.window_info(window)
        menu = info["height"] - CLIENT_HEIGHT
        shot = session.screenshot()
        left, top = info["x"], info["y"] + menu
        if shot.pixel(left, top) != SKY_BLUE:
            return None
        box = [shot.pixel(left + x, top + y) for y in range(caption[1], caption[1] + caption[3])
               for x in range(caption[0], caption[0] + caption[2])]
        if all(p == SKY_BLUE for p in box):
            return None
        bar = shot.pixel(info["x"] + info["width"] - 3, info["y"] + menu // 2)  # the bar right of its entries
        return box, bar

    box, bar = wait_until("the window and its caption on the screen", shown, 10, interval=0.2)
    check(contrast(bar, (255, 255, 255)) > 4.5, f"the menu bar is {bar}: the dark scheme did not reach the program")
    ink = max(box, key=lambda p: contrast(p, SKY_BLUE))
    ratio = contrast(ink, SKY_BLUE)
    check(ratio >= 4.5 and ink == (0, 0, 0), f"the caption's ink {ink} on the sky blue: {ratio:.2f}:1")
    return [f"qt6ct's darker scheme: the menu bar {bar}; the caption's ink {ink} on {SKY_BLUE}, {ratio:.2f}:1"]


FRESH_GENERATIONS = 3
POINTER_SAID = {"rests": "resting before each click", "arrives": "arriving with each press from outside the window",
                "jumps": "jumping with each press from where it was"}


def fresh_window_manager(args):
    """The window manager of the fresh sessions: mutter alone, or gnome-shell (GNOME on Xorg)."""
    return "mutter" if args.wm == "none" else args.wm


def one_fresh_session(open_session, args, k):
    """One fresh X server with mutter (or gnome-shell) and the program, clicked with the pointer
    brought args.pointer's way: each frame from Set points on must reach the screen (the empty
    board, each click on a cell, generations 1 to FRESH_GENERATIONS, every one of them seen in
    turn); what was seen, or a failure that says whether the window itself had the frame the
    screen missed."""
    work = os.path.join(args.work, f"session-{k}")
    os.makedirs(work)
    session = open_session(XSession(work, fresh_window_manager(args), server=args.server, pointer=args.pointer))
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    disc = picture.read_disc(os.path.join(args.reference, "cell_disc.txt"))
    form = launch(session, args.life)
    drawing = picture.BoardDrawing(empty, disc)
    live = set()
    # A cell on and off again first, by two points of it too far apart for a double click (a cell
    # drawn dead leaves the pen white), then a glider, whose generations all differ.
    glider = [(10 + dc, 10 + dr) for dc, dr in ((1, 0), (2, 1), (0, 2), (1, 2), (2, 2))]
    clicks = [((20, 3), (16, 16)), ((20, 3), (34, 34))] + [(cell, (25, 25)) for cell in glider]
    frames = [("the empty board after Set points", lambda: form.click_entry(SET_POINTS), empty)]
    for n, (cell, (dx, dy)) in enumerate(clicks, 1):
        drawing.toggle(live, *cell)
        point = (20 * cell[0] + dx, 20 * cell[1] + dy)
        frames.append((f"click {n}, on cell {cell}", lambda p=point: form.click_client(*p), drawing.snapshot()))

    def missed(what, expected):
        own = session.window_picture(form.window, (0, form.menu_height, CLIENT_WIDTH, CLIENT_HEIGHT))
        has = picture.same(own, expected, ABOVE_LABELS)
        return f"session {k} (display :{session.display}): the screen never showed {what}" + (
            ", while the window itself had it" if has else ", nor did the window itself")

    for what, act, expected in frames:
        act()
        try:
            wait_for_client_picture(form, expected, ABOVE_LABELS, what, work, timeout=5)
        except TestFailure:
            raise TestFailure(missed(what, expected)) from None
    expected = [drawing.snapshot()]
    for _ in range(FRESH_GENERATIONS):
        live = picture.step(live)
        drawing.generation(live)
        expected.append(drawing.snapshot())
    clicked = time.monotonic()
    form.click_entry(START_GAME)
    try:
        seen = watch_generations(form, expected, clicked, FRESH_GENERATIONS, work)
    except TestFailure as failure:
        raise TestFailure(f"session {k} (display :{session.display}): {failure}") from None
    shown = [generation for generation, _ in seen]
    check(shown == list(range(FRESH_GENERATIONS + 1)),
          f"session {k} (display :{session.display}): generations {shown} on the screen, not each of "
          f"0..{FRESH_GENERATIONS} in turn")
    form.click_entry(EXIT_GAME)
    expect_exit(form.program, "Exit game")
    session.close()
    return k


def scenario_fresh_sessions(open_session, args):
    """args.sessions fresh X servers (Xvfb, or Xephyr in an Xvfb), each with a mutter (or a
    gnome-shell) that has shown no window before, started a few at a time: in every one the screen
    follows every frame of the program, from Set points through three generations, each click's
    pointer brought args.pointer's way."""
    import concurrent.futures
    # No more at a time than half the cores: each session's screenshots must keep up with the
    # generations, 500 ms apart.
    parallel = max(1, min(args.parallel, (os.cpu_count() or 2) // 2))
    check(args.wm in ("none", "mutter", "gnome-shell"), "fresh sessions are mutter's or gnome-shell's: --wm "
                                                        "mutter (none: mutter too) or gnome-shell")

    def outcome(k):
        try:
            return one_fresh_session(open_session, args, k)
        except TestFailure as failure:
            return failure if str(failure).startswith(f"session {k} ") else TestFailure(f"session {k}: {failure}")

    # Every session is run to its end, so that a failure also tells how many in how many failed.
    with concurrent.futures.ThreadPoolExecutor(parallel) as pool:
        outcomes = list(pool.map(outcome, range(args.sessions)))
    failures = [str(failure) for failure in outcomes if isinstance(failure, TestFailure)]
    check(not failures, f"{len(failures)} of {args.sessions} fresh sessions failed:\n" + "\n".join(failures))
    return [f"{len(outcomes)} fresh {'Xephyr' if args.server == 'xephyr' else 'Xvfb'} servers with "
            f"{fresh_window_manager(args)}, {parallel} at a time, the pointer {POINTER_SAID[args.pointer]}: in each "
            f"the screen showed the empty board after Set points, each of seven clicks on cells, and generations "
            f"0 to {FRESH_GENERATIONS} one after another"]


SCENARIOS = {
    "start": scenario_start,
    "set-points": scenario_set_points,
    "exit-menu": scenario_exit_menu,
    "close-alt-f4": scenario_close_alt_f4,
    "close-wmctrl": scenario_close_wmctrl,
    "close-request": scenario_close_request,
    "no-session-bus": scenario_no_session_bus,
    "pointer-editing": scenario_pointer_editing,
    "fixed-border": scenario_fixed_border,
    "menu-keyboard": scenario_menu_keyboard,
    "dark-scheme": scenario_dark_scheme,
    "keyboard-play": scenario_keyboard_play,
    "keypad": scenario_keypad,
    "fresh-sessions": scenario_fresh_sessions,
    "open-file": scenario_open_file,
    "startup-notification": scenario_startup_notification,
}


def tools_for(args):
    tools = ["Xvfb", "xdotool", "xwininfo", "xprop", "import"]
    if args.wm != "none":
        tools.append({"kwin": "kwin_x11"}.get(args.wm, args.wm))
    if args.wm in ("xfwm4", "metacity", "mutter", "kwin") or args.scenario == "fresh-sessions":
        tools.append("dbus-daemon")
    if args.scenario == "fresh-sessions":
        tools.append(fresh_window_manager(args))
    if args.server == "xephyr":
        tools.append("Xephyr")
    if args.scenario in ("close-wmctrl", "fixed-border"):
        tools.append("wmctrl")
    if args.scenario == "keypad":
        tools += ["xmodmap", "xset"]
    if args.scenario == "no-session-bus":
        tools.append("dbus-launch")  # what libdbus would autolaunch a bus with
    return tools


def main():
    parser = script_arguments(__doc__)
    parser.add_argument("--wm", choices=WINDOW_MANAGERS, default="none")
    parser.add_argument("--server", choices=("xvfb", "xephyr"), default="xvfb")
    parser.add_argument("--sessions", type=int, default=12, help="fresh-sessions: how many")
    parser.add_argument("--parallel", type=int, default=6, help="fresh-sessions: how many at a time")
    parser.add_argument("--pointer", choices=POINTER_WAYS, default="rests",
                        help="how each click's pointer comes (x_session.POINTER_WAYS)")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()

    display = {}

    def play(open_session):
        require_tools(tools_for(args))
        check(os.access(args.life, os.X_OK), f"no program at {args.life}")
        if args.scenario == "fresh-sessions":
            return scenario_fresh_sessions(open_session, args)
        session = open_session(XSession(args.work, args.wm, server=args.server, pointer=args.pointer))
        display["number"] = session.display
        return SCENARIOS[args.scenario](session, args)

    def where():
        if args.scenario == "fresh-sessions":
            return (f"{fresh_window_manager(args)} on {args.sessions} fresh "
                    f"{'Xephyr' if args.server == 'xephyr' else 'Xvfb'} servers, "
                    f"the pointer {POINTER_SAID[args.pointer]}")
        return f"window manager: {args.wm}" + (f", display :{display['number']}" if display else "")

    return run_scenario(args.scenario, args.work, where, play)


if __name__ == "__main__":
    sys.exit(main())
