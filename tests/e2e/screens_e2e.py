#!/usr/bin/env python3
"""End-to-end tests of `life` on other screens: small ones (the window moves to fit), dense ones
(Xft.dpi, the whole window scaled, every device pixel of a cell clicked), and the icon name the
taskbar shows. The program is the real one, in a real X server (Xvfb), driven with real input
(XTEST, through xdotool or python3-xlib).

    screens_e2e.py --life PATH --reference DIR --work DIR [--wm {none,openbox,...,mutter,kwin}]
                   [--screen WxH] [--dpi N] [--panel PIXELS] SCENARIO

Exit code 0 when the scenario passed, 1 when it failed (a missing tool is a failure too)."""

import importlib.util
import math
import os
import re
import sys
import time

import picture
import x11_e2e
from picture import CLIENT_HEIGHT, CLIENT_WIDTH, LABEL_ROW, SKY_BLUE
from x_session import (WINDOW_MANAGERS, TestFailure, XSession, check, require_tools, run_scenario, script_arguments,
                       wait_until)

TITLE = x11_e2e.TITLE
DESIGNED_PLACE = x11_e2e.FORM_POSITION
MENU_ENTRIES = x11_e2e.MENU_ENTRIES
SET_POINTS, EXIT_GAME = x11_e2e.SET_POINTS, x11_e2e.EXIT_GAME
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
    runs, rows = x11_e2e.menu_text_runs(shot, left, top, width, height)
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
                          x11_e2e.save_mismatch(args.work, "window", last["got"], expected)) from None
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
                          x11_e2e.save_mismatch(args.work, "window", last["got"], expected)) from None
    checked.append("clicks at window device pixels " + ", ".join(
        f"{p} {'toggled' if t else 'left'} cell ({c}, {r})" for c, r, p, t in clicks))
    form.session.click(*form.entries[EXIT_GAME])
    checked.append(x11_e2e.expect_exit(program, "a click on Exit game"))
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
        form = x11_e2e.launch(session, args.life)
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
        problem = x11_e2e.client_layout_problem(form, session.screenshot())
        check(problem is None, f"at its place the window shows wrong: {problem}")
        checked.append(f"still there a second later; client area at {form.origin}, sky blue with the label's text "
                       f"in its last rows, on the screen")
    else:
        checked.append("still there a second later, all of it in the work area")
    return checked


def scenario_icon_name(session, args):
    """The taskbar's text, the window's icon name, is the application's title, while the title
    bar shows the form's caption."""
    form = x11_e2e.launch(session, args.life)
    expected = {"WM_NAME": TITLE, "_NET_WM_NAME": TITLE,
                "WM_ICON_NAME": APPLICATION_TITLE, "_NET_WM_ICON_NAME": APPLICATION_TITLE}
    for name, value in expected.items():
        line = session.property(form.window, name)
        check(line.endswith(f'= "{value}"'), f"{name} reads {line!r}, expected {value!r}")
    return [", ".join(f"{name} {value!r}" for name, value in expected.items())]


class DirectX:
    """A connection of the test's own to the session's X server (python3-xlib), for many clicks
    each checked on the screen before the next: real XTEST input, as xdotool sends it, and the
    screen's pixels read back with GetImage on the root window, without a tool started for each."""

    def __init__(self, display):
        from Xlib import display as xdisplay
        self.connection = xdisplay.Display(display)
        self.root = self.connection.screen().root

    def close(self):
        self.connection.close()

    def click(self, x, y):
        from Xlib import X
        from Xlib.ext import xtest
        xtest.fake_input(self.connection, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.connection, X.ButtonPress, 1)
        xtest.fake_input(self.connection, X.ButtonRelease, 1)
        self.connection.sync()

    def pixels(self, points):
        """The screen's RGB at each of the points, read in one box round them all."""
        from Xlib import X
        left, top = min(x for x, _ in points), min(y for _, y in points)
        width, height = max(x for x, _ in points) - left + 1, max(y for _, y in points) - top + 1
        image = self.root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        check(len(data) >= width * height * 4, f"GetImage gave {len(data)} bytes for {width} x {height} at depth 24")
        found = []
        for x, y in points:
            i = ((y - top) * width + (x - left)) * 4  # B, G, R, padding
            found.append((data[i + 2], data[i + 1], data[i]))
        return found


def cell_under(x, y):
    """The cell whose part of the board client pixel (x, y) is, None outside every cell: a cell's
    area starts on the grid line to its left and above it (20c+15) and ends before the next, but
    for the board's outer lines, which are no cell's."""
    dx, dy = x - 15, y - 15
    if not (0 < dx < 20 * picture.COLUMNS and 0 < dy < 20 * picture.ROWS):
        return None
    return dx // 20, dy // 20


# The cells whose every device column and row is clicked: the board's four corner cells (its first
# and last rows and columns) and one inside it.
SWEPT_CELLS = [(0, 0), (31, 0), (0, 24), (31, 24), (7, 3)]
MARKER_CELL = (16, 12)  # clicked at its centre after a click that must toggle nothing
# Cells clicked in one burst, each at the first device pixel of its area (where its grid lines
# cross), sent without waiting: the program reads several clicks at once, with one timestamp.
BURST_CELLS = [(c, r) for r in (1, 12, 23) for c in (1, 9, 17, 25, 30)]


def scenario_cell_pixels(session, args):
    """At Xft.dpi N a click on any device pixel of a cell, its grid lines and the pixels round it
    toggles the cell whose picture that pixel shows, and nothing else (the board's outer lines and
    what lies outside them toggle nothing): every device pixel from the logical pixel before the
    cell's left and top grid lines to the next cell's, for the board's four corner cells and one
    inside. Each click is checked on the screen before the next: the disc centres of the cell and
    its neighbours; a click that must toggle nothing is followed by one on another cell, whose
    toggle shows it was taken. Then a burst of clicks sent at once, as a busy program reads them."""
    check(importlib.util.find_spec("Xlib") is not None, f"no Xlib for {sys.executable}: Debian's python3-xlib")
    scale = args.dpi / 96
    program = session.start_program(args.life)
    form = ScaledForm(session, program, scale)
    form.session.click(*form.entries[SET_POINTS])
    origin = (form.info["x"], form.info["y"])
    x = DirectX(session.env["DISPLAY"])
    try:
        def device_xs(first, last):
            a, b = form.device_span(first, last, axis=0)
            return range(origin[0] + a, origin[0] + b + 1)

        def device_ys(first, last):
            a, b = form.device_span(first, last)
            return range(origin[1] + a, origin[1] + b + 1)

        def centre(cell):
            return device_xs(20 * cell[0] + 25, 20 * cell[0] + 25)[0], device_ys(20 * cell[1] + 25,
                                                                               20 * cell[1] + 25)[0]

        def logical(device_x, device_y):
            return shown(device_x - origin[0], scale), shown(device_y - origin[1], scale) - form.menu_height

        every_cell = [(c, r) for c in range(picture.COLUMNS) for r in range(picture.ROWS)]

        def alive_on_screen(cells):
            return {cell for cell, rgb in zip(cells, x.pixels([centre(cell) for cell in cells]))
                    if rgb == picture.BLACK}

        wait_until("the empty board after Set points", lambda: not alive_on_screen(every_cell) and
                   x.pixels([centre((0, 0))])[0] == picture.WHITE, 10, interval=0.1)
        alive = set()
        clicks = []

        def click(point):
            x.click(*point)
            clicks.append(point)

        def click_and_check(point, neighbours):
            """One click at the device point; the screen then shows the cell it must toggle
            toggled, and the neighbours' other cells as they were. Two clicks close together
            in time and place make a double click, whose second press is no click: a click at
            the marker's centre, far off, comes between two that would be."""
            expected = cell_under(*logical(*point))
            watched = sorted(set(neighbours) | {MARKER_CELL} | ({expected} if expected else set()))
            if clicks and abs(clicks[-1][0] - point[0]) + abs(clicks[-1][1] - point[1]) < 40:
                click(centre(MARKER_CELL))
                alive.symmetric_difference_update({MARKER_CELL})
            click(point)
            if expected is None:
                click(centre(MARKER_CELL))  # its toggle shows that the click before was taken
                expected_toggle = MARKER_CELL
            else:
                expected_toggle = expected
            alive.symmetric_difference_update({expected_toggle})
            wanted = {cell for cell in watched if cell in alive}
            last = {}

            def shows():
                last["alive"] = alive_on_screen(watched)
                return last["alive"] == wanted

            try:
                wait_until(f"the click at device pixel {point}", shows, 5, interval=0.002)
            except TestFailure:
                wrong = sorted(last["alive"] ^ wanted)
                raise TestFailure(f"at Xft.dpi {args.dpi} a click at screen device pixel {point} (client pixel "
                                  f"{logical(*point)}) should toggle {expected or 'no cell'}; of the cells "
                                  f"{watched}, {wrong} show otherwise (alive on screen: {sorted(last['alive'])})"
                                  ) from None

        checked = []
        sweeps = []
        for column, row in SWEPT_CELLS:
            neighbours = [(c, r) for c in range(column - 1, column + 2) for r in range(row - 1, row + 2)
                          if 0 <= c < picture.COLUMNS and 0 <= r < picture.ROWS]
            left, top = 20 * column + 15, 20 * row + 15  # the cell's first logical pixel, on its grid lines
            # From the pixel before its left and top grid lines to the next cell's lines.
            xs, ys = device_xs(left - 1, left + 20), device_ys(top - 1, top + 20)
            sweeps.append([((px, py), neighbours) for py in ys for px in xs])
            checked.append(f"cell {(column, row)}: every device pixel of columns {xs[0]}..{xs[-1]} and rows "
                           f"{ys[0]}..{ys[-1]} (client pixels {left - 1}..{left + 20} x {top - 1}..{top + 20}), "
                           f"{len(xs) * len(ys)} clicks, each toggled the cell it shows or none")
        # A point of each cell in turn, so that the next click is far from the last.
        started = time.monotonic()
        for turn in range(max(len(sweep) for sweep in sweeps)):
            for sweep in sweeps:
                if turn < len(sweep):
                    click_and_check(*sweep[turn])
        checked.append(f"{len(clicks)} clicks in {time.monotonic() - started:.1f} s, each checked on the screen "
                       f"before the next")
        # The burst: the program takes the clicks in order, each at its own device pixel.
        for cell in BURST_CELLS:
            click((device_xs(20 * cell[0] + 15, 20 * cell[0] + 15)[0], device_ys(20 * cell[1] + 15,
                                                                                20 * cell[1] + 15)[0]))
        alive.symmetric_difference_update(BURST_CELLS)
        last = {}
        try:
            wait_until("the burst's cells toggled", lambda: last.update(alive=alive_on_screen(every_cell)) or
                       last["alive"] == alive, 5, interval=0.05)
        except TestFailure:
            raise TestFailure(f"after {len(BURST_CELLS)} clicks in one burst at the first device pixels of cells "
                              f"{BURST_CELLS}, the board shows {sorted(last['alive'] ^ alive)} otherwise than "
                              f"expected (alive on screen: {sorted(last['alive'])})") from None
        checked.append(f"{len(BURST_CELLS)} clicks sent in one burst, each at the first device pixel of a cell's "
                       f"area, toggled cells {BURST_CELLS}, nothing else")
        on_screen = alive_on_screen(every_cell)
        check(on_screen == alive, f"after {len(clicks)} clicks the board shows alive {sorted(on_screen)}, "
                                  f"expected {sorted(alive)}")
        checked.append(f"after them the whole board shows alive exactly {sorted(alive)}")
    finally:
        x.close()
    check(program.process.poll() is None, f"the program ended with {program.process.poll()}")
    return [f"Xft.dpi {args.dpi}, scale {scale}: window at {origin}, client area from device row "
            f"{form.client_top} of the window"] + checked


SCENARIOS = {
    "cell-pixels": scenario_cell_pixels,
    "dpi": scenario_dpi,
    "fit": scenario_fit,
    "icon-name": scenario_icon_name,
}


def main():
    parser = script_arguments(__doc__)
    parser.add_argument("--wm", choices=WINDOW_MANAGERS, default="none")
    parser.add_argument("--screen", default="1280x1024")
    parser.add_argument("--dpi", type=int, default=96)
    parser.add_argument("--panel", type=int, default=0, help="openbox's bottom margin, as a panel takes it")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    args.screen_size = tuple(int(n) for n in args.screen.split("x"))

    def play(open_session):
        check(os.access(args.life, os.X_OK), f"no program at {args.life}")
        tools = ["Xvfb", "xdotool", "xwininfo", "xprop", "import", "xrdb"]
        if args.wm != "none":
            tools.append({"kwin": "kwin_x11"}.get(args.wm, args.wm))
        require_tools(tools)
        session = open_session(XSession(args.work, args.wm, screen=f"{args.screen}x24", dpi=args.dpi))
        return SCENARIOS[args.scenario](session, args)

    where = f"Xvfb {args.screen} at {args.dpi} dpi, window manager: {args.wm}"
    return run_scenario(args.scenario, args.work, lambda: where, play)


if __name__ == "__main__":
    sys.exit(main())
