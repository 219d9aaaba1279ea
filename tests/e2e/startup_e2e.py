#!/usr/bin/env python3
"""End-to-end tests of how `life` starts where things are missing: no display to reach, a closed
standard error, closed standard streams, no timer to be had. The program is the real one, in a
real X server (Xvfb) where it has a display, driven with real input (XTEST through xdotool).

    startup_e2e.py --life PATH --reference DIR --work DIR [--wm {none,openbox,...}] [--closed 0,1,2]
                   [--preload LIB] SCENARIO

Exit code 0 when the scenario passed, 1 when it failed (a missing tool is a failure too)."""

import os
import re
import subprocess
import sys
import time

import picture
import x11_e2e
from screens_e2e import APPLICATION_TITLE, ScaledForm
from x_session import (WINDOW_MANAGERS, Program, TestFailure, XSession, check, environment_without_session,
                       require_tools, run_scenario, script_arguments, wait_until)

TITLE = x11_e2e.TITLE
SET_POINTS, EXIT_GAME = x11_e2e.SET_POINTS, x11_e2e.EXIT_GAME
CONTINUE_LIFE = 2  # the menu entry's index, left to right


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
    base = environment_without_session()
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
            x11_e2e.expect_exit(program, "a click on Exit game")]


def scenario_closed_streams(session, args):
    """Started with standard streams closed (--closed, such as 2 or 0,1,2) and XDG_RUNTIME_DIR
    unset, so that Qt warns at once: no connection takes a standard stream's descriptor, the
    window shows and a click on Exit game ends the program with 0."""
    closed = tuple(int(word) for word in args.closed.split(","))
    check(closed and all(0 <= stream <= 2 for stream in closed), f"--closed {args.closed!r}: streams 0 to 2")
    env = dict(session.env)
    env.pop("XDG_RUNTIME_DIR", None)
    form = x11_e2e.launch(session, args.life, env=env, closed_streams=closed)
    form.click_entry(EXIT_GAME)
    return [f"started with standard stream(s) {args.closed} closed and XDG_RUNTIME_DIR unset: the window shown at "
            f"({form.info['x']}, {form.info['y']}), painted",
            x11_e2e.expect_exit(form.program, "a click on Exit game")]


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
    form = x11_e2e.launch(session, args.life, env=env)
    program = form.program
    box = error_box(session, program)
    check(form.window in visible_windows(session, TITLE), "the window went when the error box came")
    checked = [f"the window {TITLE!r} shown and painted, and with it a visible window {box:#x} of the process "
               f"titled {APPLICATION_TITLE!r}, the error box"]
    dismiss_with_return(session, program, box)
    check(visible_windows(session, TITLE) == [form.window], "the window did not stay after the box went")
    checked.append("a real Return dismissed the box; the window stays, the program runs")

    form.click_entry(x11_e2e.PAUSE)
    form.click_entry(CONTINUE_LIFE)
    box = error_box(session, program)
    dismiss_with_return(session, program, box)
    checked.append("Pause, then Continue life: the box again (the timer was tried again), dismissed with Return")

    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    disc = picture.read_disc(os.path.join(args.reference, "cell_disc.txt"))
    form.click_entry(SET_POINTS)
    x11_e2e.wait_for_client_picture(form, empty, x11_e2e.ABOVE_LABELS, "the empty board after Set points",
                                    args.work)
    drawing = picture.BoardDrawing(empty, disc)
    drawing.toggle(set(), 3, 3)
    form.click_client(20 * 3 + 25, 20 * 3 + 25)
    x11_e2e.wait_for_client_picture(form, drawing.snapshot(), x11_e2e.ABOVE_LABELS,
                                    "cell (3, 3) alive after a click on it", args.work)
    checked.append("Set points drew the empty board, a click drew cell (3, 3) alive")
    form.click_entry(EXIT_GAME)
    checked.append(x11_e2e.expect_exit(program, "a click on Exit game"))
    return checked


SCENARIOS = {
    "closed-stderr": scenario_closed_stderr,
    "closed-streams": scenario_closed_streams,
    "no-timers": scenario_no_timers,
}
WITHOUT_DISPLAY = {
    "no-display": scenario_no_display,
}


def main():
    parser = script_arguments(__doc__)
    parser.add_argument("--wm", choices=WINDOW_MANAGERS, default="none")
    parser.add_argument("--closed", default="", help="closed-streams: the standard streams closed, such as 0,1,2")
    parser.add_argument("--preload", default="", help="no-timers: the library that refuses every timer")
    parser.add_argument("scenario", choices=sorted(list(SCENARIOS) + list(WITHOUT_DISPLAY)))
    args = parser.parse_args()

    def play(open_session):
        check(os.access(args.life, os.X_OK), f"no program at {args.life}")
        if args.scenario in WITHOUT_DISPLAY:
            return WITHOUT_DISPLAY[args.scenario](args)
        tools = ["Xvfb", "xdotool", "xwininfo", "xprop", "import", "xrdb"]
        if args.wm != "none":
            tools.append({"kwin": "kwin_x11"}.get(args.wm, args.wm))
        require_tools(tools)
        return SCENARIOS[args.scenario](open_session(XSession(args.work, args.wm, dpi=96)), args)

    def where():
        if args.scenario in WITHOUT_DISPLAY:
            return "no display"
        return f"Xvfb 1280x1024 at 96 dpi, window manager: {args.wm}"

    return run_scenario(args.scenario, args.work, where, play)


if __name__ == "__main__":
    sys.exit(main())
