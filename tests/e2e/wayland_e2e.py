#!/usr/bin/env python3
"""End-to-end tests of `life` as a native Wayland client, with no X server at all: under sway
(headless; real pointer input through a virtual pointer on its seat, screenshots through grim)
and under weston (headless; screenshots only, its headless backend takes no input).

    wayland_e2e.py --life PATH --reference DIR --work DIR [--screen WxH] SCENARIO

Exit code 0 when the scenario passed, 1 when it failed (a missing tool is a failure too)."""

import os
import re
import shutil
import subprocess
import sys
import time

import picture
import wayland_input
import x11_e2e
from picture import CLIENT_HEIGHT, CLIENT_WIDTH, SKY_BLUE
from screens_e2e import entry_runs
from wayland_session import WaylandSession, WestonSession
from x_session import TestFailure, check, require_tools, run_scenario, script_arguments, wait_until

TITLE = x11_e2e.TITLE
MENU_ENTRIES = x11_e2e.MENU_ENTRIES
SET_POINTS, EXIT_GAME = x11_e2e.SET_POINTS, x11_e2e.EXIT_GAME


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
            return picture.same(last["got"], expected, x11_e2e.ABOVE_LABELS)

        try:
            wait_until(what, matches, 10, interval=0.2)
        except TestFailure:
            difference = picture.first_difference(last["got"], expected, x11_e2e.ABOVE_LABELS)
            raise TestFailure(f"{what}: {difference}" +
                              x11_e2e.save_mismatch(args.work, "client", last["got"], expected)) from None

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


def scenario_startup_notification(session, args):
    """Started as a launcher starts a desktop entry with StartupNotify=true, with an activation token
    from the compositor in XDG_ACTIVATION_TOKEN, the program hands the token back with its window
    (xdg_activation_v1.activate on the surface of the toplevel titled Form1), which is how a
    Wayland client ends its launch's startup notification: read from the program's own protocol
    log (WAYLAND_DEBUG), as the compositor receives it."""
    tokens = wayland_input.ActivationTokens(os.path.join(session.runtime, session.socket_name))
    try:
        token = tokens.token("life")
    finally:
        tokens.close()
    env = dict(session.env, XDG_ACTIVATION_TOKEN=token, DESKTOP_STARTUP_ID=token, WAYLAND_DEBUG="client")
    program = session.start_program(args.life, env=env)
    session.find_window(program, TITLE)

    def handed_back():
        log = program.log()
        surfaces = dict(re.findall(r"get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)", log))
        toplevels = dict(re.findall(r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)", log))
        titled = re.findall(r"xdg_toplevel@(\d+)\.set_title\(\"" + TITLE + r"\"\)", log)
        window_surfaces = {surfaces[xdg] for xdg, top in toplevels.items() if top in titled and xdg in surfaces}
        activated = re.findall(r"xdg_activation_v1@\d+\.activate\(\"([^\"]*)\", wl_surface@(\d+)\)", log)
        return [(t, s) for t, s in activated if s in window_surfaces] or None

    activations = wait_until("the program to hand its activation token back", handed_back, 10, interval=0.2)
    check(activations == [(token, activations[0][1])],
          f"the window was activated with {activations}, not once with the token {token!r}")
    program.process.terminate()
    program.process.wait(5)
    return [f"a token from sway ({token}) in XDG_ACTIVATION_TOKEN: handed back once, "
            f"xdg_activation_v1.activate on the window's wl_surface@{activations[0][1]}"]


def main():
    parser = script_arguments(__doc__)
    parser.add_argument("--screen", default="1280x1024")
    parser.add_argument("scenario", choices=["wayland", "weston", "startup-notification"])
    args = parser.parse_args()
    args.screen_size = tuple(int(n) for n in args.screen.split("x"))

    def play(open_session):
        check(os.access(args.life, os.X_OK), f"no program at {args.life}")
        if args.scenario == "wayland":
            require_tools(["sway", "swaymsg", "grim", "setpriv"])
            return scenario_wayland(open_session(WaylandSession(args.work, *args.screen_size)), args)
        if args.scenario == "startup-notification":
            require_tools(["sway", "swaymsg", "setpriv"])
            return scenario_startup_notification(open_session(WaylandSession(args.work, *args.screen_size)), args)
        require_tools(["weston", "weston-screenshooter", "convert"])
        return scenario_weston(open_session(WestonSession(args.work, *args.screen_size)), args)

    compositor = {"wayland": "sway", "weston": "weston", "startup-notification": "sway"}[args.scenario]
    return run_scenario(args.scenario, args.work, lambda: f"{compositor}, headless, {args.screen}", play)


if __name__ == "__main__":
    sys.exit(main())
