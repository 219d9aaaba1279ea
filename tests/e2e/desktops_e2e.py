#!/usr/bin/env python3
"""End-to-end tests of `life` under the desktops' own Wayland compositors: KDE Plasma's
kwin_wayland (virtual backend, with Xwayland) and GNOME's gnome-shell (headless, one virtual
monitor), each with a session bus of its own. The program is the real one, with DISPLAY set as
well as WAYLAND_DISPLAY, as in these sessions; it must be a Wayland client. Real input: kwin's fake
input protocol, mutter's remote desktop interface; screenshots from the compositors' own D-Bus
interfaces.

    desktops_e2e.py --life PATH --reference DIR --work DIR --desktop {kde,gnome} [--scale S] SCENARIO

Exit code 0 when the scenario passed, 1 when it failed (a missing tool is a failure too)."""

import os
import re
import subprocess
import sys
import time

import picture
import wayland_input as keys
import x11_e2e
from picture import CLIENT_HEIGHT, CLIENT_WIDTH, SKY_BLUE
from wayland_session import GnomeSession, KWinSession
from x_session import TestFailure, XSession, check, require_tools, run_scenario, script_arguments, wait_until

TITLE = x11_e2e.TITLE
SET_POINTS, EXIT_GAME = x11_e2e.SET_POINTS, x11_e2e.EXIT_GAME
MENU_ENTRIES = x11_e2e.MENU_ENTRIES
MENU_HEIGHT = 18  # the menu bar above the client area, as under X at 96 dpi
HOLD_SECONDS = 1.0  # how long a size is watched that must not change

# The desktops' keys for tiling and maximizing (Linux key codes, held in turn).
TILING_KEYS = {
    "kde": [("Meta+Left", (keys.KEY_LEFTMETA, keys.KEY_LEFT)), ("Meta+Down", (keys.KEY_LEFTMETA, keys.KEY_DOWN)),
            ("Meta+Right", (keys.KEY_LEFTMETA, keys.KEY_RIGHT)), ("Meta+Up", (keys.KEY_LEFTMETA, keys.KEY_UP))],
    "gnome": [("Super+Left", (keys.KEY_LEFTMETA, keys.KEY_LEFT)), ("Super+Right", (keys.KEY_LEFTMETA, keys.KEY_RIGHT)),
              ("Super+Up", (keys.KEY_LEFTMETA, keys.KEY_UP))],
}
KEY_PAGEUP = 104
MAXIMIZE_KEYS = {"kde": ("Meta+PgUp", (keys.KEY_LEFTMETA, KEY_PAGEUP)),
                 "gnome": ("Super+Up", (keys.KEY_LEFTMETA, keys.KEY_UP))}


def sky_regions(shot):
    """The screen's sky blue regions, each the pixels joined to one another side by side or one
    above the other, as (pixel count, (left, top, width, height)), the largest first. The client
    area is one such region round the board; other things on the screen may show sky blue too
    (kwin draws the installed program's icon in the title bar, and the icon's border is the
    client area's own colour), each a region of its own."""
    runs_pattern = re.compile(b"(?:" + re.escape(bytes(SKY_BLUE)) + b")+")
    parent = []  # union-find over the runs, by index
    boxes = []  # per run: pixels, left, top, right, bottom

    def root(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    above = []  # (x0, x1, index) of the row before
    for y in range(shot.height):
        row = shot.row(y)
        current = []
        for found in runs_pattern.finditer(row):
            start = found.start() + (-found.start()) % 3  # whole pixels only
            end = found.end() - (found.end() - start) % 3
            if end <= start:
                continue
            x0, x1 = start // 3, end // 3 - 1
            index = len(parent)
            parent.append(index)
            boxes.append([x1 - x0 + 1, x0, y, x1, y])
            current.append((x0, x1, index))
            for a0, a1, other in above:
                if a0 <= x1 and x0 <= a1:
                    parent[root(other)] = root(index)
        above = current
    regions = {}
    for index, (pixels, x0, y0, x1, y1) in enumerate(boxes):
        region = regions.setdefault(root(index), [0, x0, y0, x1, y1])
        region[0] += pixels
        region[1:] = [min(region[1], x0), min(region[2], y0), max(region[3], x1), max(region[4], y1)]
    return sorted(((pixels, (x0, y0, x1 - x0 + 1, y1 - y0 + 1)) for pixels, x0, y0, x1, y1 in regions.values()),
                  reverse=True)


def sky_box(shot):
    """The box (left, top, width, height) of the client area on the screen: the largest sky blue
    region; None if there is none."""
    regions = sky_regions(shot)
    return regions[0][1] if regions else None


class DesktopForm(x11_e2e.Form):
    """The program's window on a Wayland desktop, found by its client area on the screen."""

    def __init__(self, session, program, box, shot):
        info = {"x": box[0], "y": box[1] - MENU_HEIGHT, "width": CLIENT_WIDTH, "height": CLIENT_HEIGHT + MENU_HEIGHT}
        runs, rows = x11_e2e.menu_text_runs(shot, info["x"], info["y"], CLIENT_WIDTH, MENU_HEIGHT)
        check(len(runs) == MENU_ENTRIES and rows, f"{len(runs)} captions above the client area at {box}: {runs}")
        entries = [((x0 + x1) // 2, (rows[0] + rows[1]) // 2) for x0, x1 in runs]
        super().__init__(session, program, None, info, MENU_HEIGHT, entries, shot)

    def client_box(self):
        """Where the client area is now, and its size (the box of sky blue)."""
        return sky_box(self.session.screenshot())

    def follow(self):
        """The client area looked for again (after a move)."""
        box = wait_until("the client area on the screen", self.client_box, 10, interval=0.2)
        self.origin = (box[0], box[1])
        self.info.update(x=box[0], y=box[1] - MENU_HEIGHT)
        return box


def launch(session, x_session, args):
    """The program started in the session; its window found and checked to be a Wayland client:
    DISPLAY names a live X server, and no window of the program's is there."""
    program = session.start_program(args.life)
    window = session.find_window(program, TITLE)
    last = {}

    def shown():
        check(program.process.poll() is None, f"the program ended with {program.process.poll()}:\n{program.log()}")
        shot = session.screenshot()
        regions = sky_regions(shot)
        last["regions"] = regions
        box = regions[0][1] if regions else None
        return (box, shot) if box and box[2:] == (CLIENT_WIDTH, CLIENT_HEIGHT) else None

    try:
        box, shot = wait_until("the window's sky blue client area", shown, 20, interval=0.3)
    except TestFailure:
        raise TestFailure(f"no {CLIENT_WIDTH} x {CLIENT_HEIGHT} sky blue client area on the screen: the sky blue "
                          f"regions (pixels, box), largest first: {last.get('regions', [])[:5]}") from None
    form = DesktopForm(session, program, box, shot)
    display = session.env.get("DISPLAY")
    check(display, "the program was started without DISPLAY")
    on_x = x_session.run(["xdotool", "search", "--name", f"^{TITLE}$"], check_rc=False).split()
    check(not on_x, f"the program's window is an X client of DISPLAY={display}: {on_x}")
    form.platform = (f"a Wayland client (WAYLAND_DISPLAY={session.env['WAYLAND_DISPLAY']}), with DISPLAY={display} "
                     f"live and no window of the program's on it")
    form.window_info = window
    return form


def window_size(session, program):
    """The program's window's size as the compositor has it: kwin's surface (menu bar and client
    area), gnome-shell's window (with Qt's own frame)."""
    window = session.find_window(program, TITLE)
    if "surface" in window:
        return tuple(window["surface"][2:])
    return int(window["width"]), int(window["height"])


def hold_size(session, program, what, act, size):
    """act(), then the window watched for HOLD_SECONDS: the compositor must keep it at size all
    along."""
    act()
    deadline = time.monotonic() + HOLD_SECONDS
    while True:
        now = window_size(session, program)
        check(now == size, f"after {what} the window is {now[0]} x {now[1]}, not {size[0]} x {size[1]}")
        if time.monotonic() > deadline:
            return
        time.sleep(0.1)


def drag(session, start, end, steps=10):
    """A slow drag with the left button, held a moment at the end before the release."""
    session.move(*start)
    time.sleep(0.9 if isinstance(session, GnomeSession) else 0.1)  # mutter takes a press only so long after a move
    session.button(True)
    try:
        for k in range(1, steps + 1):
            session.move(start[0] + (end[0] - start[0]) * k // steps, start[1] + (end[1] - start[1]) * k // steps)
            time.sleep(0.03)
        time.sleep(0.6)
    finally:
        session.button(False)
    time.sleep(0.2)


def resizable_window_tiles(session, args):
    """The control: the same first tiling key does tile a window that may be resized (weston's
    terminal), so the keys reach the desktop. Its size before and after."""
    terminal = subprocess.Popen(["weston-terminal"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, env=session.env, cwd=session.work_dir)
    session.processes.append(terminal)

    def size():
        shown = [w for w in session.windows() if "Terminal" in str(w.get("caption", w.get("title", "")))]
        if not shown:
            return None
        w = shown[0]
        return tuple(w["frame"][2:]) if "frame" in w else (int(w["width"]), int(w["height"]))

    before = wait_until("weston's terminal", size, 20, interval=0.2)
    time.sleep(0.5)
    name, chord = TILING_KEYS[args.desktop][0]
    session.keys(*chord)
    after = wait_until(f"weston's terminal to tile on {name}", lambda: (lambda s: s if s and s != before else None)(
        size()), 10, interval=0.2)
    terminal.terminate()
    return f"control: {name} tiles weston's terminal, which may be resized, from {before} to {after}"


def scenario_fixed_border(session, x_session, args):
    """The window has its size in the desktop's own terms: the tiling and maximize keys, title bar
    drags to the screen's edges and drags of its frame's edges leave the client area 677 x 545;
    the desktop offers no maximize (under GNOME, Qt's own maximize button moves the window to the
    top left corner at its size)."""
    form = launch(session, x_session, args)
    checked = [form.platform]
    window = form.window_info
    if args.desktop == "kde":
        check(not window["resizeable"] and not window["maximizable"],
              f"kwin may resize or maximize the window: {window}")
        checked.append(f"kwin: resizeable {window['resizeable']}, maximizable {window['maximizable']}; frame "
                       f"{window['frame']}, surface {window['surface']} (kwin's choice of place)")
    else:
        checked.append(f"gnome-shell: a window of client type {int(window['client-type'])} (0: Wayland), "
                       f"{int(window['width'])} x {int(window['height'])} with Qt's own frame")
    size = window_size(session, form.program)
    client = f"{size[0]} x {size[1]} (client area {CLIENT_WIDTH} x {CLIENT_HEIGHT})"
    checked.append(f"the window {client}, its client area at {form.origin}, where the compositor put it")

    name, chord = MAXIMIZE_KEYS[args.desktop]
    hold_size(session, form.program, name, lambda: session.keys(*chord), size)
    checked.append(f"maximize not offered: after {name} the window is still {client}")
    for name, chord in TILING_KEYS[args.desktop]:
        hold_size(session, form.program, name, lambda: session.keys(*chord), size)
    checked.append(f"tiling keys {', '.join(name for name, _ in TILING_KEYS[args.desktop])}: the window stayed "
                   f"{client}")

    for edge, target in (("left", lambda x, y: (0, y)), ("top", lambda x, y: (x, 0)),
                         ("right", lambda x, y: (session.width - 1, y))):
        box = form.follow()
        title = (box[0] + CLIENT_WIDTH // 3, box[1] - MENU_HEIGHT - 12)
        end = target(*title)
        hold_size(session, form.program, f"a drag of the title bar to the screen's {edge} edge",
                  lambda: drag(session, title, end),
                  size)
        drag(session, end, title)  # and back, for the next
    checked.append(f"the title bar dragged to the screen's left, top and right edges: the window stayed {client}")

    # The frame's edges: a few pixels beyond the client area, where the desktops keep their
    # resize handles (kwin's Breeze frame has none at the sides and bottom), dragged outwards.
    box = form.follow()
    left, right = box[0] - 3, box[0] + CLIENT_WIDTH + 2
    middle, bottom = box[1] + CLIENT_HEIGHT // 2, box[1] + CLIENT_HEIGHT + 2
    for edge, start, step in (("right", (right, middle), (60, 0)), ("bottom", (box[0] + CLIENT_WIDTH // 2, bottom),
                                                                          (0, 60)),
                              ("bottom-right corner", (right, bottom), (60, 60)), ("left", (left, middle), (-60, 0))):
        hold_size(session, form.program, f"a drag of the frame's {edge}",
                  lambda: drag(session, start, (start[0] + step[0], start[1] + step[1])), size)
    box = form.follow()
    check(box[2:] == (CLIENT_WIDTH, CLIENT_HEIGHT), f"at the end the client area shows {box[2]} x {box[3]}")
    checked.append(f"drags of the frame's right, bottom and left edges and its bottom-right corner outwards: the "
                   f"window stayed {client}; the client area on the screen {box[2]} x {box[3]} at ({box[0]}, "
                   f"{box[1]})")
    if args.desktop == "gnome":
        checked.append(qt_maximize_button(session, form, size))
    checked.append(resizable_window_tiles(session, args))
    check(form.program.process.poll() is None, f"the program ended with {form.program.process.poll()}")
    return checked


# Qt's own title bar on GNOME's Wayland (its bradient decoration): the maximize button's centre,
# from the client area's top right corner.
QT_MAXIMIZE_BUTTON = (-36, -32)


def qt_maximize_button(session, form, size):
    """Under gnome-shell, which leaves the frame to the client, Qt draws the title bar, with a
    maximize button: mutter then marks the window maximized and moves it to the work area's top
    left corner at its one size (and Qt draws the button as restore)."""
    before = form.follow()
    button = (before[0] + CLIENT_WIDTH + QT_MAXIMIZE_BUTTON[0], before[1] + QT_MAXIMIZE_BUTTON[1])
    session.click(*button)

    def moved():
        box = form.client_box()
        return box if box and box[:2] != before[:2] else None

    after = wait_until("the window to move after a click on Qt's maximize button", moved, 10, interval=0.3)
    check(after[2:] == (CLIENT_WIDTH, CLIENT_HEIGHT) and window_size(session, form.program) == size,
          f"after a click on Qt's maximize button the client area is {after[2]} x {after[3]}, the window "
          f"{window_size(session, form.program)}, not {size}")
    check(after[0] <= 10 and after[1] <= 100,
          f"after a click on Qt's maximize button the client area is at ({after[0]}, {after[1]}), not at the top left")
    return (f"Qt's maximize button (at {button}): the window moved to the top left corner, its client area from "
            f"({before[0]}, {before[1]}) to ({after[0]}, {after[1]}), its size kept {size[0]} x {size[1]}")


def scenario_play(session, x_session, args):
    """The keyboard menu (F10, Right three times, Return: Set points), a click on a cell, Exit
    game by a click: exit code 0."""
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    disc = picture.read_disc(os.path.join(args.reference, "cell_disc.txt"))
    form = launch(session, x_session, args)
    checked = [form.platform]
    session.keys(keys.KEY_F10)
    for _ in range(3):
        session.keys(keys.KEY_RIGHT)
    session.keys(keys.KEY_ENTER)
    # Back from the menu bar by a key, the board shows its cursor on the top left cell.
    x11_e2e.wait_for_client_picture(form, x11_e2e.with_cursor(empty, 0, 0), x11_e2e.ABOVE_LABELS,
                                    "the empty board after F10, Right x 3, Return, the cursor on the top left cell",
                                    args.work)
    checked.append("F10, Right, Right, Right, Return chose Set points: the empty board, the cursor shown")
    drawing = picture.BoardDrawing(empty, disc)
    live = set()
    cell = (7, 4)
    form.click_client(20 * cell[0] + 25, 20 * cell[1] + 25)
    drawing.toggle(live, *cell)
    x11_e2e.wait_for_client_picture(form, drawing.snapshot(), x11_e2e.ABOVE_LABELS,
                                    f"cell {cell} alive after a click on it", args.work)
    checked.append(f"a click on cell {cell} drew it alive, nothing else changed")
    form.click_entry(EXIT_GAME)
    checked.append(expect_exit(form.program, f"a click on Exit game at {form.entries[EXIT_GAME]}"))
    return checked


def expect_exit(program, how):
    # Qt's Wayland client ends with a round trip to the compositor: 20 s, as under sway.
    started = time.monotonic()
    code = program.wait_exit(20)
    check(code == 0, f"after {how} the program ended with {code}:\n{program.log()}")
    return f"{how}: exit code 0 after {time.monotonic() - started:.2f} s"


def scenario_close(session, x_session, args):
    """Alt+F4, the desktop's Close: exit code 0."""
    form = launch(session, x_session, args)
    time.sleep(0.3)
    session.keys(keys.KEY_LEFTALT, keys.KEY_F4)
    return [form.platform, expect_exit(form.program, "Alt+F4, the desktop's Close")]


def scenario_scaled(session, x_session, args):
    """The board at the output's scale, as a Wayland client: after Set points, at scale 2 every
    logical pixel an exact 2 x 2 square of the board's own black and white; at a fractional scale
    grey fringes beside the lines, as Qt 6.4 knows no fractional scale on Wayland: it draws at
    buffer scale 2 and the compositor scales that down (a plain Qt 6 window gets the same). Should
    Qt draw at the fractional scale itself, this fails and docs/testing.md must say so."""
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    program = session.start_program(args.life)
    window = session.find_window(program, TITLE)
    check(not x_session.run(["xdotool", "search", "--name", f"^{TITLE}$"], check_rc=False).split(),
          f"the program's window is an X client of DISPLAY={session.env['DISPLAY']}")
    time.sleep(0.5)
    session.keys(keys.KEY_F10)
    for _ in range(3):
        session.keys(keys.KEY_RIGHT)
    session.keys(keys.KEY_ENTER)
    session.keys(keys.KEY_ESC)  # the cursor that Set points by keys shows, hidden: the board alone
    scale = args.scale
    x, y = window["surface"][0], window["surface"][1] + MENU_HEIGHT
    left, top, right, bottom = picture.BOARD
    box = (round((x + left) * scale), round((y + top) * scale), round((right - left) * scale),
           round((bottom - top) * scale))
    black_logical = empty.count(picture.BLACK, left, top, right, bottom)
    last = {}

    def counted():
        board = session.screenshot(box)
        picture.write_ppm(board, os.path.join(args.work, "board.ppm"))
        black = board.count(picture.BLACK, 0, 0, board.width, board.height)
        white = board.count(picture.WHITE, 0, 0, board.width, board.height)
        last.update(black=black, fringe=board.width * board.height - black - white)
        return black > 0  # the board is drawn

    wait_until("the empty board", counted, 10, interval=0.5)
    time.sleep(0.5)
    counted()
    seen = (f"the board, {box[2]} x {box[3]} device pixels at ({box[0]}, {box[1]}): {last['black']} black, "
            f"{last['fringe']} neither black nor white (its lines have {black_logical} black logical pixels); "
            f"see board.ppm")
    if scale == int(scale):
        check(last["fringe"] == 0 and last["black"] == black_logical * scale * scale,
              f"at scale {scale} the board is not exactly scaled: {seen}")
        return [f"a Wayland client at scale {scale}: each logical pixel of the board a {scale} x {scale} square: "
                + seen]
    check(last["fringe"] > 0, f"at scale {scale} the board has no grey fringes (Qt draws at the fractional "
                              f"scale now: docs/testing.md must say the board is sharp): {seen}")
    return [f"a Wayland client at scale {scale}, drawn by Qt at buffer scale 2 and scaled down by the compositor: "
            f"grey fringes beside the lines: " + seen]


SCENARIOS = {
    "fixed-border": scenario_fixed_border,
    "play": scenario_play,
    "close": scenario_close,
    "scaled": scenario_scaled,
}


def main():
    parser = script_arguments(__doc__)
    parser.add_argument("--desktop", choices=("kde", "gnome"), required=True)
    parser.add_argument("--scale", type=float, default=1)
    parser.add_argument("--shell-in-user-unit", help="gnome: the library shell_in_user_unit.cpp builds")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    if args.scale == int(args.scale):
        args.scale = int(args.scale)

    def play(open_session):
        check(os.access(args.life, os.X_OK), f"no program at {args.life}")
        tools = ["dbus-daemon", "xdotool", "weston-terminal", "convert"]
        tools.append("kwin_wayland" if args.desktop == "kde" else "gnome-shell")
        require_tools(tools)
        if args.desktop == "kde":
            session = open_session(KWinSession(args.work, scale=args.scale))
            x_session = XSession(args.work, "none")
            x_session.display = session.x_display
            x_session.env["DISPLAY"] = session.x_display  # kwin's Xwayland, to look for X windows on
        else:
            check(args.scale == 1, "gnome-shell's virtual monitor is tested at scale 1")
            # gnome-shell runs without Xwayland here; an X server of the test's own is DISPLAY.
            x_session = open_session(XSession(args.work, "none"))
            session = open_session(GnomeSession(args.work, x_display=x_session.env["DISPLAY"],
                                                in_user_unit=args.shell_in_user_unit))
        return SCENARIOS[args.scenario](session, x_session, args)

    def where():
        desktop = "kwin_wayland, virtual" if args.desktop == "kde" else "gnome-shell, headless"
        return f"{desktop}, 1280x1024 at scale {args.scale}"

    return run_scenario(args.scenario, args.work, where, play)


if __name__ == "__main__":
    sys.exit(main())
