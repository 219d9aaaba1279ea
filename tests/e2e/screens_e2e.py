#!/usr/bin/env python3
"""End-to-end tests of `life` on other screens: small ones (the window moves to fit), dense ones
(Xft.dpi, the whole window scaled), the icon name the taskbar shows, start-up without a display,
a closed standard error, and a Wayland session. The program is the real one, in a real X server
(Xvfb) or a real headless Wayland compositor (sway), driven with real input: XTEST (xdotool) under
X, a virtual pointer of the compositor's under Wayland.

    screens_e2e.py --life PATH --reference DIR --work DIR [--wm {none,openbox,...,mutter,kwin}]
                   [--screen WxH] [--dpi N] [--panel PIXELS] SCENARIO

Exit code 0 when the scenario passed, 1 when it failed (a missing tool is a failure too)."""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import time

import life_e2e
import picture
from picture import CLIENT_HEIGHT, CLIENT_WIDTH, LABEL_ROW, SKY_BLUE
from wayland_session import WaylandSession, WestonSession
from x_session import WINDOW_MANAGERS, Program, TestFailure, XSession, check, require_tools, run_scenario, wait_until

TITLE = life_e2e.TITLE
DESIGNED_PLACE = life_e2e.FORM_POSITION
MENU_ENTRIES = life_e2e.MENU_ENTRIES
SET_POINTS, EXIT_GAME = life_e2e.SET_POINTS, life_e2e.EXIT_GAME
CONTINUE_LIFE = 2  # the menu entry's index, left to right
APPLICATION_TITLE = "life"  # from the executable's name


def fit_span(start, length, area_start, area_end):
    """The rule the window follows along one direction: kept where it fits, else moved the
    least distance into the area, or to the area's start when it is longer than the area."""
    if length >= area_end - area_start:
        return area_start
    return min(max(start, area_start), area_end - length)


def work_area(session, screen_size):
    """The work area as the window manager publishes it (_NET_WORKAREA), else the screen."""
    line = session.run(["xprop", "-root", "_NET_WORKAREA"], check_rc=False)
    numbers = [int(n) for n in re.findall(r"-?\d+", line.split("=", 1)[1])] if "=" in line else []
    if len(numbers) >= 4:
        x, y, w, h = numbers[:4]
        return x, y, x + w, y + h
    return 0, 0, screen_size[0], screen_size[1]


# -- a window at any scale -------------------------------------------------------------------

class ScaledForm:
    """The program's window as the tests find it at a scale s (Xft.dpi / 96). The window is
    its logical pixels shown at the scale, each device pixel the logical pixel under its centre;
    the client area is the window's logical rows from the menu bar's height on."""

    def __init__(self, session, program, scale):
        self.session = session
        self.program = program
        self.scale = scale
        self.window = session.find_window(program, TITLE)
        self.info = session.window_info(self.window)
        self.size = (self.info["width"], self.info["height"])
        check(abs(self.info["width"] - CLIENT_WIDTH * scale) < 1,
              f"window {self.info['width']} px wide at scale {scale}, expected {CLIENT_WIDTH} x {scale}")
        self.menu_height = round(self.info["height"] / scale) - CLIENT_HEIGHT  # logical
        check(12 <= self.menu_height <= 40, f"window {self.info['height']} px high at scale {scale}: a menu bar "
                                            f"of {self.menu_height} logical px above the client area")
        self.client_top = self.device_span(0, 0)[0]  # window device row
        last = {}

        def painted():
            shot = session.screenshot()
            x, top = self.info["x"], self.info["y"]
            if shot.pixel(x, top + self.client_top) != SKY_BLUE:
                return None
            runs, rows = entry_runs(shot, x, top, self.info["width"], self.client_top, scale)
            last["runs"] = runs
            return (shot, runs, rows) if len(runs) == MENU_ENTRIES else None

        try:
            shot, runs, rows = wait_until("the window's first paint", painted, 15, interval=0.2)
        except TestFailure:
            raise TestFailure(f"the window never showed a sky blue client area under {MENU_ENTRIES} menu "
                              f"captions: runs {last.get('runs')}; see screen.ppm") from None
        self.first_shot = shot
        centre_y = (rows[0] + rows[1]) // 2
        self.entries = [((x0 + x1) // 2, centre_y) for x0, x1 in runs]

    def window_picture(self, shot=None):
        box = (self.info["x"], self.info["y"], *self.size)
        return self.session.screenshot(box) if shot is None else shot.crop(*box)

    def device_span(self, first, last, axis=1):
        """The window's device pixels (first, last) that show client pixels first..last along
        axis (0: x, 1: y), as shown() has it."""
        s = self.scale
        offset = self.menu_height if axis == 1 else 0
        return math.floor((offset + first) * s - 0.5) + 1, math.floor((offset + last + 1) * s - 0.5)

    def click_device(self, x, y):
        """A real click at the window's device pixel (x, y)."""
        self.session.click(self.info["x"] + x, self.info["y"] + y)


def entry_runs(shot, left, top, width, height, scale):
    """The menu captions as runs of dark columns; letters and the blanks between words (a word
    gap grows with the scale) join into one run."""
    runs, rows = life_e2e.menu_text_runs(shot, left, top, width, height)
    joined = []
    for run in runs:
        if joined and run[0] - joined[-1][1] <= 8 * scale:
            joined[-1] = (joined[-1][0], run[1])
        else:
            joined.append(run)
    return joined, rows


def shown(device, scale):
    """The logical pixel that device pixel shows: the one under its centre, or of two, the one
    before, as Qt's nearest neighbour draws."""
    return math.ceil((device + 0.5) / scale) - 1


def scaled_reference(reference, scale, width, height, offset=(0, 0)):
    """The 96-dpi picture as the screen shows it at this scale: each device pixel the logical
    pixel under its centre (nearest neighbour, as Qt draws it). offset: the picture's logical place in the window,
    whose device pixels are counted from the window's corner."""
    out = picture.Picture(width, height)
    columns = [min(reference.width - 1, shown(x, scale) - offset[0]) for x in range(width)]
    for y in range(height):
        source = min(reference.height - 1, shown(y, scale) - offset[1])
        row = reference.row(source)
        line = bytearray()
        for x in columns:
            line += row[x * 3:x * 3 + 3]
        out.data[y * width * 3:(y + 1) * width * 3] = line
    return out


def dark_rows_and_columns(client, box):
    """The rows and columns of box (left, top, right, bottom) holding text-dark pixels."""
    left, top, right, bottom = box
    rows, columns = set(), set()
    for y in range(top, bottom):
        for x in range(left, right):
            if sum(client.pixel(x, y)) < 200:
                rows.add(y)
                columns.add(x)
    return rows, columns


def scenario_dpi(session, args):
    """At Xft.dpi N the whole window is the 96-dpi window at scale N / 96: its size, the six
    captions, the label under the board, the board itself, and clicks that hit the cell under
    the pointer."""
    scale = args.dpi / 96
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    program = session.start_program(args.life)
    form = ScaledForm(session, program, scale)
    width, height = form.size
    checked = [f"Xft.dpi {args.dpi}, scale {scale}: window {width} x {height}, menu bar {form.menu_height} "
               f"logical px ({form.client_top} device px) with {MENU_ENTRIES} captions at x "
               f"{[x for x, _ in form.entries]}"]
    label_top = form.device_span(LABEL_ROW, LABEL_ROW)[0]
    label_left = form.device_span(224, 224, axis=0)[0]

    # Before Set points the only text in the client area is the label, in its row.
    rows, columns = dark_rows_and_columns(form.window_picture(form.first_shot), (0, form.client_top, width, height))
    check(rows and min(rows) >= label_top,
          f"text in the client area from window row {min(rows) if rows else None}, above the label row at "
          f"{label_top}")
    check(min(columns) >= label_left - 2, f"the label starts at x {min(columns)}, expected about {label_left}")
    checked.append(f"the only text in the client area is in window rows {min(rows)}..{max(rows)} (the label "
                   f"row starts at {label_top}), from x {min(columns)} (the label's left {label_left})")

    form.session.click(*form.entries[SET_POINTS])
    expected = scaled_reference(empty, scale, width, height, offset=(0, form.menu_height))
    above_label = (0, form.client_top, width, label_top)
    last = {}

    def board_shown():
        last["got"] = form.window_picture()
        return picture.same(last["got"], expected, above_label)

    try:
        wait_until("the scaled empty board after Set points", board_shown, 10, interval=0.2)
    except TestFailure:
        difference = picture.first_difference(last["got"], expected, above_label)
        raise TestFailure(f"at scale {scale} the client area above the label row is not empty_board.ppm scaled "
                          f"(nearest neighbour): {difference}" +
                          life_e2e.save_mismatch(args.work, "window", last["got"], expected)) from None
    checked.append(f"after Set points the client area above the label row (window rows {form.client_top}.."
                   f"{label_top - 1}) equals empty_board.ppm scaled {scale} x, each device pixel the logical "
                   f"pixel under its centre")
    board_bottom = form.device_span(picture.BOARD[3] - 1, picture.BOARD[3] - 1)[1]
    rows, _ = dark_rows_and_columns(last["got"], (0, board_bottom + 1, width, height))
    check(rows and min(rows) >= label_top, f"under the board, text from row {min(rows) if rows else None}, "
                                           f"the label row starts at {label_top}")
    checked.append(f"the label's text under the board's last row ({board_bottom})")

    # Each click lands on one device pixel; the cell under it toggles. The first and the last
    # device pixel of a cell's clickable span (logical 20c+16 .. 20c+34) toggle it; the device
    # pixel just before the first cell's, on the board's left edge, toggles nothing.
    clicks = []
    for column, row, where in ((0, 0, "first"), (31, 24, "last"), (7, 3, "first"), (12, 20, "last"),
                               (0, 11, "edge")):
        xs = form.device_span(20 * column + 16, 20 * column + 34, axis=0)
        ys = form.device_span(20 * row + 16, 20 * row + 34)
        if where == "first":
            point, toggles = (xs[0], ys[0]), True
        elif where == "last":
            point, toggles = (xs[1], ys[1]), True
        else:
            point, toggles = (xs[0] - 1, (ys[0] + ys[1]) // 2), False
        form.click_device(*point)
        clicks.append((column, row, point, toggles))

    def centre_of(column, row):
        return form.device_span(20 * column + 25, 20 * column + 25, axis=0)[0], form.device_span(20 * row + 25,
                                                                                                   20 * row + 25)[0]

    def toggled():
        last["got"] = form.window_picture()
        return all((last["got"].pixel(*centre_of(c, r)) == picture.BLACK) == toggles for c, r, _, toggles in clicks)

    try:
        wait_until("the clicked cells", toggled, 10, interval=0.2)
    except TestFailure:
        states = {(c, r): last["got"].pixel(*centre_of(c, r)) for c, r, _, _ in clicks}
        raise TestFailure(f"clicks {[(p, t) for _, _, p, t in clicks]} left the cells' centres {states}" +
                          life_e2e.save_mismatch(args.work, "window", last["got"], expected)) from None
    checked.append("clicks at window device pixels " + ", ".join(
        f"{p} {'toggled' if t else 'left'} cell ({c}, {r})" for c, r, p, t in clicks))
    form.session.click(*form.entries[EXIT_GAME])
    checked.append(life_e2e.expect_exit(program, "a click on Exit game"))
    return checked


# -- the window fits the screen --------------------------------------------------------------

def add_openbox_panel(session, pixels, screen_size):
    """Openbox keeps `pixels` at the screen's bottom free, as it does for a panel: its margins,
    published in _NET_WORKAREA."""
    config = os.path.join(session.work_dir, "openbox-rc.xml")
    with open(config, encoding="utf-8") as f:
        text = f.read()
    margins = f"<margins><top>0</top><bottom>{pixels}</bottom><left>0</left><right>0</right></margins>"
    with open(config, "w", encoding="utf-8") as f:
        f.write(text.replace("</openbox_config>", margins + "\n</openbox_config>"))
    session.run(["openbox", "--reconfigure"])
    wanted = (0, 0, screen_size[0], screen_size[1] - pixels)
    wait_until(f"openbox's work area {wanted}", lambda: work_area(session, screen_size) == wanted, 10)


def scenario_fit(session, args):
    """The window's outer rectangle (its frame under a window manager) stands at the designed
    place where it fits in the work area, else moved the least distance that makes it fit, and
    stays there; all of it, label row included, is on the screen."""
    if args.panel:
        check(args.wm == "openbox", "the panel is openbox's margin: run with --wm openbox")
        add_openbox_panel(session, args.panel, args.screen_size)
    area = work_area(session, args.screen_size)
    scale = args.dpi / 96
    if scale == 1:
        form = life_e2e.launch(session, args.life)
    else:
        form = ScaledForm(session, session.start_program(args.life), scale)
    # At a scale the designed place is scaled too. A window that moves is placed in whole logical
    # pixels, and its frame's odd device pixels are counted as whole logical ones: it may stand a
    # logical pixel off the least move, on either axis.
    designed = (round(DESIGNED_PLACE[0] * scale), round(DESIGNED_PLACE[1] * scale))
    slack = math.ceil(scale) if scale != 1 else 0
    last = {}

    def placed():
        info = session.visible_frame(form.window)
        x = fit_span(designed[0], info["width"], area[0], area[2])
        y = fit_span(designed[1], info["height"], area[1], area[3])
        last.update(frame=info, expected=(x, y))
        moved = (x, y) != designed
        return abs(info["x"] - x) <= (slack if moved else 0) and abs(info["y"] - y) <= (slack if moved else 0)

    try:
        wait_until("the window's place", placed, 10, interval=0.1)
    except TestFailure:
        raise TestFailure(f"outer corner at ({last['frame']['x']}, {last['frame']['y']}), a "
                          f"{last['frame']['width']} x {last['frame']['height']} window in the work area {area} "
                          f"belongs at {last['expected']}") from None
    frame, expected = last["frame"], last["expected"]
    at = (frame["x"], frame["y"])
    checked = [f"work area {area} ({'_NET_WORKAREA' if args.wm != 'none' else 'the screen'}); the "
               f"{frame['width']} x {frame['height']} outer window at {at}"
               + (" (the designed place)" if at == designed else f", moved from {designed} (expected {expected})")]
    check(frame["x"] >= area[0] and frame["y"] >= area[1] and frame["x"] + frame["width"] <= area[2]
          and frame["y"] + frame["height"] <= area[3], f"the window {frame} leaves the work area {area}")

    time.sleep(1)
    again = session.visible_frame(form.window)
    check((again["x"], again["y"]) == at, f"a second later the outer corner is at ({again['x']}, {again['y']})")
    if scale == 1:
        info = session.window_info(form.window)
        form.info = info
        form.origin = (info["x"], info["y"] + form.menu_height)
        problem = life_e2e.client_layout_problem(form, session.screenshot())
        check(problem is None, f"at its place the window shows wrong: {problem}")
        checked.append(f"still there a second later; client area at {form.origin}, sky blue with the label's text "
                       f"in its last rows, on the screen")
    else:
        checked.append("still there a second later, all of it in the work area")
    return checked


def scenario_icon_name(session, args):
    """The taskbar's text, the window's icon name, is the application's title, while the title
    bar shows the form's caption."""
    form = life_e2e.launch(session, args.life)
    expected = {"WM_NAME": TITLE, "_NET_WM_NAME": TITLE,
                "WM_ICON_NAME": APPLICATION_TITLE, "_NET_WM_ICON_NAME": APPLICATION_TITLE}
    for name, value in expected.items():
        line = session.property(form.window, name)
        check(line.endswith(f'= "{value}"'), f"{name} reads {line!r}, expected {value!r}")
    return [", ".join(f"{name} {value!r}" for name, value in expected.items())]


# -- start-up without a display, and a closed standard error ----------------------------------

def run_without_display(life, env, work_dir, name=None):
    """The program's exit code and its output, run where it finds no display; started under
    another name (its argv[0]) if given, as `exec -a` does."""
    try:
        done = subprocess.run([name or life], executable=life, stdin=subprocess.DEVNULL, capture_output=True,
                              env=env, cwd=work_dir, timeout=10)
    except subprocess.TimeoutExpired:
        raise TestFailure("the program was still running 10 s after a start without a display") from None
    return done.returncode, done.stdout.decode("utf-8", "replace") + done.stderr.decode("utf-8", "replace")


def scenario_no_display(args):
    """Without a display to reach, the program says in one line which it tried and ends with 1:
    neither variable set; both naming displays that are not there; a platform list that names
    none (QT_QPA_PLATFORM=";;"); names from the environment, and the program's own name (argv[0]),
    that are long and full of escape sequences, which the line repeats quoted, cut short and
    escaped."""
    runtime = os.path.join(args.work, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    base = {name: value for name, value in os.environ.items()
            if name not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XAUTHORITY")}
    base["XDG_RUNTIME_DIR"] = runtime
    absent = next(n for n in range(990, 90, -1) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
    hostile = "\x1b[2J\x1b]0;owned\x07\r\n" + "A" * 90
    # The line begins with the program's name as Application's title has it: the executable's
    # name without its path and suffix, its first letter as it is and the rest in lower case.
    plain = '"life": no display to show the window on: '
    cases = [  # what, the variables, the program's name (None: its path), how the line begins, what it must say
        ("neither DISPLAY nor WAYLAND_DISPLAY set", {}, None, plain, ["DISPLAY is not set", "WAYLAND_DISPLAY is not set"]),
        (f"DISPLAY=:{absent} and WAYLAND_DISPLAY=wayland-absent, neither there",
         {"DISPLAY": f":{absent}", "WAYLAND_DISPLAY": "wayland-absent"}, None, plain,
         [f'DISPLAY=":{absent}"', 'WAYLAND_DISPLAY="wayland-absent" cannot be reached at "' + runtime[:40]]),
        ('QT_QPA_PLATFORM=";;", no display', {"QT_QPA_PLATFORM": ";;"}, None, plain,
         ["DISPLAY is not set", "WAYLAND_DISPLAY is not set"]),
        ("DISPLAY, WAYLAND_DISPLAY and XDG_RUNTIME_DIR of some 100 KB each, full of escape sequences",
         {"DISPLAY": hostile * 1000, "WAYLAND_DISPLAY": hostile * 1000, "XDG_RUNTIME_DIR": "/run/absent/" + hostile * 1000},
         None, plain,
         ['DISPLAY="\\x1B[2J\\x1B]0;owned\\x07\\x0D\\x0AAAAA', 'WAYLAND_DISPLAY="\\x1B[2J',
          'at "/run/absent/\\x1B[2J', "\u2026\""]),
        ("started under a name of some 100 KB full of escape sequences, neither variable set",
         {}, "/usr/games/" + hostile * 1000, '"\\x1B[2j\\x1B]0;owned\\x07\\x0D\\x0Aaaaa',
         ['aaa\u2026": no display to show the window on: DISPLAY is not set']),
    ]
    checked = []
    for what, variables, name, begins, said in cases:
        code, output = run_without_display(args.life, dict(base, **variables), args.work, name)
        lines = [line for line in output.splitlines() if line.strip()]
        check(code == 1, f"{what}: exit code {code}, expected 1; it said {output[:500]!r}")
        check(len(lines) == 1, f"{what}: {len(lines)} lines of output, expected one: {output[:500]!r}")
        line = lines[0]
        check(len(output.encode()) <= 1000, f"{what}: a line of {len(output.encode())} bytes: {line[:500]!r}")
        raw = [c for c in line if not (" " <= c <= "~" or c == "\u2026")]
        check(not raw, f"{what}: the line holds {raw[:5]!r} raw: {line!r}")
        check(not line.rstrip().endswith(":"), f"{what}: nothing after the colon: {line!r}")
        check(line.startswith(begins), f"{what}: the line does not begin with {begins!r}: {line!r}")
        for variable in ("DISPLAY", "WAYLAND_DISPLAY"):
            check(variable in line, f"{what}: the line does not name {variable}: {line!r}")
        for words in said:
            check(words in line, f"{what}: the line does not say {words!r}: {line!r}")
        checked.append(f"{what}: exit code 1, {line!r}")
    return checked


def scenario_closed_stderr(session, args):
    """With standard output and error a pipe nobody reads any more, Qt's warnings (here that
    XDG_RUNTIME_DIR is not set) do not end the game: it shows, plays and ends with 0."""
    read_end, write_end = os.pipe()
    os.close(read_end)
    env = dict(session.env)
    env.pop("XDG_RUNTIME_DIR", None)  # Qt warns of it at start
    try:
        process = subprocess.Popen([args.life], stdin=subprocess.DEVNULL, stdout=write_end, stderr=write_end, env=env,
                                   cwd=session.work_dir)
    finally:
        os.close(write_end)
    session.processes.append(process)
    program = Program(process, os.devnull)
    form = ScaledForm(session, program, 1.0)  # its window, painted
    form.session.click(*form.entries[SET_POINTS])
    x, y = form.device_span(20 * 3 + 25, 20 * 3 + 25, axis=0)[0], form.device_span(20 * 3 + 25, 20 * 3 + 25)[0]
    form.click_device(x, y)
    wait_until("cell (3, 3) alive after Set points and a click on it",
               lambda: form.window_picture().pixel(x, y) == picture.BLACK, 10)
    time.sleep(1)
    check(process.poll() is None, f"with a closed standard error the program ended with {process.poll()}")
    form.session.click(*form.entries[EXIT_GAME])
    return ["with standard output and error a closed pipe and XDG_RUNTIME_DIR unset: the window shown, "
            "Set points and a click on cell (3, 3) drew it alive, the program still running a second later",
            life_e2e.expect_exit(program, "a click on Exit game")]


def scenario_closed_streams(session, args):
    """Started with standard streams closed (--closed, such as 2 or 0,1,2) and XDG_RUNTIME_DIR
    unset, so that Qt warns at once: no connection takes a standard stream's descriptor, the
    window shows and a click on Exit game ends the program with 0."""
    closed = tuple(int(word) for word in args.closed.split(","))
    check(closed and all(0 <= stream <= 2 for stream in closed), f"--closed {args.closed!r}: streams 0 to 2")
    env = dict(session.env)
    env.pop("XDG_RUNTIME_DIR", None)
    form = life_e2e.launch(session, args.life, env=env, closed_streams=closed)
    form.click_entry(EXIT_GAME)
    return [f"started with standard stream(s) {args.closed} closed and XDG_RUNTIME_DIR unset: the window shown at "
            f"({form.info['x']}, {form.info['y']}), painted",
            life_e2e.expect_exit(form.program, "a click on Exit game")]


# -- no timer to be had ------------------------------------------------------------------------

def visible_windows(session, title):
    out = session.run(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$"], check_rc=False)
    return list(dict.fromkeys(int(word) for word in out.split()))


def error_box(session, program):
    """The error box: a visible top-level window of the program's process titled with the
    application's title."""
    box = session.find_window(program, APPLICATION_TITLE, timeout=15)
    line = session.property(box, "_NET_WM_PID")
    check(line.endswith(f"= {program.process.pid}"), f"the window titled {APPLICATION_TITLE!r} is not the "
                                                       f"program's (pid {program.process.pid}): {line!r}")
    return box


def dismiss_with_return(session, program, box):
    """A real Return key (XTEST) once the box has the keyboard; returns once the box is gone."""
    focused = {}

    def has_keyboard():
        focused["window"] = session.run(["xdotool", "getwindowfocus"], check_rc=False).strip()
        return focused["window"] == str(box)

    try:
        wait_until("the error box to have the keyboard", has_keyboard, 10, interval=0.1)
    except TestFailure:
        raise TestFailure(f"the error box {box:#x} never had the keyboard; window {focused.get('window')} "
                          f"had it") from None
    session.run(["xdotool", "key", "Return"])
    wait_until("the error box to go after Return", lambda: box not in visible_windows(session, APPLICATION_TITLE),
               10, interval=0.1)
    check(program.process.poll() is None, f"after the box went the program ended with {program.process.poll()}")


def scenario_no_timers(session, args):
    """With no timer to be had from the start (--preload: a library that refuses every
    timerfd_create and timerfd_settime), the window opens all the same and the error box comes
    up with it, a window of the process titled with the application's title, while the window stays.
    Dismissed with a real key, the game goes on: Pause then Continue life tries the timer again
    and says so again, Set points and a click draw the cell, Exit game ends the program with 0."""
    check(args.preload and os.path.isfile(args.preload), f"no library to preload at {args.preload!r}")
    env = dict(session.env, LD_PRELOAD=args.preload)
    # A build with AddressSanitizer wants its runtime first of all libraries; it comes after this one.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
    form = life_e2e.launch(session, args.life, env=env)
    program = form.program
    box = error_box(session, program)
    check(form.window in visible_windows(session, TITLE), "the window went when the error box came")
    checked = [f"the window {TITLE!r} shown and painted, and with it a visible window {box:#x} of the process "
               f"titled {APPLICATION_TITLE!r}, the error box"]
    dismiss_with_return(session, program, box)
    check(visible_windows(session, TITLE) == [form.window], "the window did not stay after the box went")
    checked.append("a real Return dismissed the box; the window stays, the program runs")

    form.click_entry(life_e2e.PAUSE)
    form.click_entry(CONTINUE_LIFE)
    box = error_box(session, program)
    dismiss_with_return(session, program, box)
    checked.append("Pause, then Continue life: the box again (the timer was tried again), dismissed with Return")

    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    disc = picture.read_disc(os.path.join(args.reference, "cell_disc.txt"))
    form.click_entry(SET_POINTS)
    life_e2e.wait_for_client_picture(form, empty, life_e2e.ABOVE_LABELS, "the empty board after Set points",
                                     args.work)
    drawing = picture.BoardDrawing(empty, disc)
    drawing.toggle(set(), 3, 3)
    form.click_client(20 * 3 + 25, 20 * 3 + 25)
    life_e2e.wait_for_client_picture(form, drawing.snapshot(), life_e2e.ABOVE_LABELS,
                                     "cell (3, 3) alive after a click on it", args.work)
    checked.append("Set points drew the empty board, a click drew cell (3, 3) alive")
    form.click_entry(EXIT_GAME)
    checked.append(life_e2e.expect_exit(program, "a click on Exit game"))
    return checked


# -- natively on Wayland -----------------------------------------------------------------------

def scenario_wayland(session, args):
    """With no X display but a Wayland one, the program runs as a Wayland client of its own
    (xdg_shell, no Xwayland): its window shows where the compositor puts it, at its own size
    (sway floats a window of one fixed size by itself, where it tiles any other), the menu works,
    a click toggles the cell under it, Exit game ends it with 0."""
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    disc = picture.read_disc(os.path.join(args.reference, "cell_disc.txt"))
    program = session.start_program(args.life)
    node = session.find_window(program, TITLE)
    check(node.get("shell") == "xdg_shell", f"the window's shell is {node.get('shell')!r}, not xdg_shell")
    rect, inner = node["rect"], node["window_rect"]
    # The surface is in its frame's rect, a border's width (inner x) from its left, right and
    # bottom; whether rect counts the title bar above varies while sway settles the window.
    origin = (rect["x"] + inner["x"], rect["y"] + rect["height"] - inner["x"] - inner["height"])
    width, height = inner["width"], inner["height"]
    menu_height = height - CLIENT_HEIGHT
    check(width == CLIENT_WIDTH and 12 <= menu_height <= 40,
          f"the window's surface is {width} x {height}, expected {CLIENT_WIDTH} wide over a menu bar and "
          f"{CLIENT_HEIGHT} px of client area")
    checked = [f"a native Wayland window (shell {node['shell']}, app_id {node.get('app_id')!r}) titled {TITLE!r}, "
               f"{width} x {height} at {origin}, placed by sway"]
    client_origin = (origin[0], origin[1] + menu_height)
    last = {}

    def painted():
        shot = session.screenshot()
        runs, rows = entry_runs(shot, origin[0], origin[1], width, menu_height, 1)
        last["runs"] = runs
        return (runs, rows) if shot.pixel(*client_origin) == SKY_BLUE and len(runs) == MENU_ENTRIES else None

    try:
        runs, rows = wait_until("the window's first paint", painted, 15, interval=0.2)
    except TestFailure:
        raise TestFailure(f"the window never showed a sky blue client area under {MENU_ENTRIES} captions: runs "
                          f"{last.get('runs')}") from None
    entries = [((x0 + x1) // 2, (rows[0] + rows[1]) // 2) for x0, x1 in runs]
    checked.append(f"sky blue client area under a {menu_height} px menu bar with {MENU_ENTRIES} captions at x "
                   f"{[x for x, _ in entries]}")

    def client_is(expected, what):
        def matches():
            last["got"] = session.screenshot((*client_origin, CLIENT_WIDTH, CLIENT_HEIGHT))
            return picture.same(last["got"], expected, life_e2e.ABOVE_LABELS)

        try:
            wait_until(what, matches, 10, interval=0.2)
        except TestFailure:
            difference = picture.first_difference(last["got"], expected, life_e2e.ABOVE_LABELS)
            raise TestFailure(f"{what}: {difference}" +
                              life_e2e.save_mismatch(args.work, "client", last["got"], expected)) from None

    session.click(*entries[SET_POINTS])
    client_is(empty, "the empty board after Set points")
    checked.append(f"a virtual-pointer click on Set points at {entries[SET_POINTS]} drew the empty board")
    drawing = picture.BoardDrawing(empty, disc)
    live = set()
    for column, row in ((5, 5), (20, 10), (31, 24)):
        session.click(client_origin[0] + 20 * column + 25, client_origin[1] + 20 * row + 25)
        drawing.toggle(live, column, row)
    client_is(drawing.snapshot(), "cells (5, 5), (20, 10) and (31, 24) alive after clicks on them")
    checked.append("clicks on cells (5, 5), (20, 10) and (31, 24) drew them alive, and nothing else changed")
    session.click(*entries[EXIT_GAME])
    try:
        # Qt's Wayland client ends with a round trip to the compositor, which a loaded machine may
        # keep waiting for seconds: the program's end is given 20 s here, and the time it took is
        # reported.
        started = time.monotonic()
        code = program.wait_exit(20)
        check(code == 0, f"after a click on Exit game the program ended with {code}:\n{program.log()}")
        checked.append(f"a click on Exit game at {entries[EXIT_GAME]}: exit code 0 after "
                       f"{time.monotonic() - started:.2f} s")
    except TestFailure as failure:
        picture.write_ppm(session.screenshot(), os.path.join(args.work, "screen.ppm"))
        if shutil.which("gdb"):
            done = subprocess.run(["gdb", "-p", str(program.process.pid), "-batch", "-ex", "thread apply all bt"],
                                  capture_output=True, text=True, timeout=60)
            with open(os.path.join(args.work, "backtrace.txt"), "w", encoding="utf-8") as f:
                f.write(done.stdout + done.stderr)
        raise TestFailure(f"{failure}; the screen is saved as screen.ppm, the threads' stacks in backtrace.txt") \
            from None
    return checked


def scenario_weston(session, args):
    """Under weston (no X display) the window shows natively: a sky blue client area of the
    designed size under the six captions, drawn by Qt's own decorations where weston places it.
    Weston's headless backend takes no input, so the clicks are left to the sway test."""
    program = session.start_program(args.life)
    last = {}

    def shown():
        check(program.process.poll() is None, f"the program ended with {program.process.poll()}:\n{program.log()}")
        shot = session.screenshot()
        # The client area: the box of sky blue pixels, which nothing else on weston's desktop is.
        xs, ys = [], []
        for y in range(0, shot.height, 1):
            row = shot.row(y)
            hits = [x for x in range(shot.width) if row[x * 3:x * 3 + 3] == bytes(SKY_BLUE)]
            if hits:
                xs += [hits[0], hits[-1]]
                ys.append(y)
        if not ys:
            return None
        box = (min(xs), min(ys), max(xs) + 1, max(ys) + 1)
        last["box"] = box
        if (box[2] - box[0], box[3] - box[1]) != (CLIENT_WIDTH, CLIENT_HEIGHT):
            return None
        menu_top = box[1] - 18
        runs, _ = entry_runs(shot, box[0], menu_top, CLIENT_WIDTH, 18, 1)
        last["runs"] = runs
        return (box, runs) if len(runs) == MENU_ENTRIES else None

    try:
        box, runs = wait_until("the window on weston's screen", shown, 20, interval=0.5)
    except TestFailure:
        raise TestFailure(f"no {CLIENT_WIDTH} x {CLIENT_HEIGHT} sky blue client area under {MENU_ENTRIES} captions: "
                          f"sky blue box {last.get('box')}, captions {last.get('runs')}; see screen.ppm") from None
    time.sleep(1)
    check(program.process.poll() is None, f"the program ended with {program.process.poll()}")
    return [f"a {CLIENT_WIDTH} x {CLIENT_HEIGHT} sky blue client area at ({box[0]}, {box[1]}) under "
            f"{MENU_ENTRIES} captions at x {[(a + b) // 2 for a, b in runs]}, weston's choice of place; "
            f"the program still running a second later"]


SCENARIOS = {
    "dpi": scenario_dpi,
    "fit": scenario_fit,
    "icon-name": scenario_icon_name,
    "closed-stderr": scenario_closed_stderr,
    "closed-streams": scenario_closed_streams,
    "no-timers": scenario_no_timers,
}
ON_WAYLAND = {
    "wayland": scenario_wayland,
}
ON_WESTON = {
    "weston": scenario_weston,
}
WITHOUT_DISPLAY = {
    "no-display": scenario_no_display,
}


def where(args):
    if args.scenario in WITHOUT_DISPLAY:
        return "no display"
    if args.scenario in ON_WAYLAND:
        return f"sway, headless, {args.screen}"
    if args.scenario in ON_WESTON:
        return f"weston, headless, {args.screen}"
    return f"Xvfb {args.screen} at {args.dpi} dpi, window manager: {args.wm}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--life", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--wm", choices=WINDOW_MANAGERS, default="none")
    parser.add_argument("--screen", default="1280x1024")
    parser.add_argument("--dpi", type=int, default=96)
    parser.add_argument("--panel", type=int, default=0, help="openbox's bottom margin, as a panel takes it")
    parser.add_argument("--closed", default="", help="closed-streams: the standard streams closed, such as 0,1,2")
    parser.add_argument("--preload", default="", help="no-timers: the library that refuses every timer")
    parser.add_argument("scenario", choices=sorted(list(SCENARIOS) + list(ON_WAYLAND) + list(ON_WESTON) + list(WITHOUT_DISPLAY)))
    args = parser.parse_args()
    args.screen_size = tuple(int(n) for n in args.screen.split("x"))

    def play(open_session):
        check(os.access(args.life, os.X_OK), f"no program at {args.life}")
        if args.scenario in WITHOUT_DISPLAY:
            return WITHOUT_DISPLAY[args.scenario](args)
        if args.scenario in ON_WAYLAND:
            require_tools(["sway", "swaymsg", "grim", "setpriv"])
            return ON_WAYLAND[args.scenario](open_session(WaylandSession(args.work, *args.screen_size)), args)
        if args.scenario in ON_WESTON:
            require_tools(["weston", "weston-screenshooter", "convert"])
            return ON_WESTON[args.scenario](open_session(WestonSession(args.work, *args.screen_size)), args)
        tools = ["Xvfb", "xdotool", "xwininfo", "xprop", "import", "xrdb"]
        if args.wm != "none":
            tools.append({"kwin": "kwin_x11"}.get(args.wm, args.wm))
        require_tools(tools)
        session = open_session(XSession(args.work, args.wm, screen=f"{args.screen}x24", dpi=args.dpi))
        return SCENARIOS[args.scenario](session, args)

    return run_scenario(args.scenario, args.work, lambda: where(args), play)


if __name__ == "__main__":
    sys.exit(main())
