#!/usr/bin/env python3
"""End-to-end tests of `life`'s command line: --help, --version and bad options answered without a
display, and bad pattern files refused, each with exit status 2, one line on standard error that
names the file and what is wrong, in well under a second and without a window: run where no
display can be reached, and in an X server of the test's own (Xvfb) watched for any window the
program makes.

    command_line_e2e.py --life PATH --reference DIR --work DIR SCENARIO

Exit code 0 when the scenario passed, 1 when it failed (a missing tool is a failure too)."""

import importlib.util
import os
import pwd
import subprocess
import sys
import threading
import time

from x_session import (TestFailure, XSession, check, environment_without_session, require_tools, run_scenario, scaled,
                       script_arguments, wait_until)

NAME = '"life"'  # the program's name as each of its lines on standard error begins
ANSWER_WITHIN = 1.0  # s: a bad file or option is answered within this, on four cores or more
LONGEST_FILE = 1024 * 1024  # bytes: the most a pattern file may be
PIPE_ROOM = 1024 * 1024  # bytes a pipe may hold unread beyond what the program took (pipe-max-size)


def run(life, argv, env, work_dir, user=None, timeout=10):
    """The program run with these arguments: its exit code, standard output, standard error and
    how long it took, in seconds. user: the name of a user to run it as (setpriv), or None."""
    command = [life, *argv]
    if user is not None:
        entry = pwd.getpwnam(user)
        command = ["setpriv", f"--reuid={entry.pw_uid}", f"--regid={entry.pw_gid}", "--clear-groups", *command]
    started = time.monotonic()
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, env=env, cwd=work_dir,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        raise TestFailure(f"life {' '.join(argv)} was still running {timeout} s later") from None
    took = time.monotonic() - started
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace"), took


def without_display(work_dir):
    env = environment_without_session()
    runtime = os.path.join(work_dir, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env["XDG_RUNTIME_DIR"] = runtime
    return env


def one_line(what, err):
    lines = err.splitlines()
    check(len(lines) == 1 and err.endswith("\n"), f"{what}: {len(lines)} lines on standard error, expected one: {err!r}")
    raw = [c for c in lines[0] if not (" " <= c <= "~" or c == "\u2026")]
    check(not raw, f"{what}: the line holds {raw[:5]!r} raw: {lines[0]!r}")
    return lines[0]


# -- the options ---------------------------------------------------------------------------------

def scenario_options(args):
    """--help and -h print the usage, --version and -v the version, on standard output with exit 0
    and nothing on standard error, though no display can be reached; an unknown option, an option
    without its value and two files get one line on standard error pointing to --help, exit 2."""
    env = without_display(args.work)
    checked = []
    answers = {}
    for argv in (["--help"], ["-h"], ["--version"], ["-v"], ["--version", "glider.rle"], ["-platform", "xcb", "-h"]):
        code, out, err, took = run(args.life, argv, env, args.work)
        what = "life " + " ".join(argv)
        check(code == 0, f"{what}: exit code {code}, expected 0; it said {out!r} {err!r}")
        check(err == "", f"{what}: {err!r} on standard error")
        check(took < scaled(ANSWER_WITHIN), f"{what}: answered after {took:.2f} s")
        answers[what] = out
        checked.append(f"{what}: exit 0 after {took:.3f} s, {len(out.splitlines())} lines on standard output")
    usage = answers["life --help"]
    check(usage == answers["life -h"] == answers["life -platform xcb -h"], "-h does not print what --help does")
    check(usage.startswith("Usage: life [OPTION...] [FILE]\n"), f"the usage begins {usage[:60]!r}")
    for words in ("RLE", "plaintext", "x = W, y = H", "B3/S23", "--help", "--version", "-platform", "life(6)",
                  "Exit status", "2 for a bad option or FILE"):
        check(words in usage, f"the usage does not say {words!r}:\n{usage}")
    check(max(len(line) for line in usage.splitlines()) <= 80, "the usage has lines wider than 80 columns")
    version = answers["life --version"]
    check(version == answers["life -v"] == answers["life --version glider.rle"], "-v does not print what --version does")
    check(version.startswith("life ") and version.count("\n") == 1 and version[5].isdigit(),
          f"the version reads {version!r}")
    checked.append(f"the usage tells FILE, both formats, the options and the exit status; the version: {version.strip()!r}")

    refusals = [  # the arguments, what the line must say
        (["-x"], ['unknown option "-x"', "--help"]),
        (["--colour=red"], ['unknown option "--colour"', "--help"]),
        (["--\x1b[2Jowned"], ['unknown option "--\\x1B[2Jowned"', "--help"]),
        (["-hv"], ['unknown option "-hv"', "--help"]),
        (["-platform"], ["missing value after '-platform'", "--help"]),
        (["--help=yes"], ["--help", "(see --help)"]),
        (["a.rle", "b.rle"], ["one FILE at most, not 2", "--help"]),
    ]
    for argv, said in refusals:
        what = "life " + " ".join(repr(word) if not word.isprintable() else word for word in argv)
        code, out, err, took = run(args.life, argv, env, args.work)
        check(code == 2, f"{what}: exit code {code}, expected 2; it said {out!r} {err!r}")
        check(out == "", f"{what}: {out!r} on standard output")
        line = one_line(what, err)
        check(line.startswith(NAME + ": "), f"{what}: the line does not begin with the program's name: {line!r}")
        for words in said:
            check(words in line, f"{what}: the line does not say {words!r}: {line!r}")
        check(took < scaled(ANSWER_WITHIN), f"{what}: answered after {took:.2f} s")
        checked.append(f"{what}: exit 2 after {took:.3f} s, {line!r}")
    return checked


# -- bad pattern files -----------------------------------------------------------------------------

def bad_files(work_dir):
    """The bad files, made in work_dir: (what, the path as given, the user to run as or None, the
    words the line must hold after the file's name)."""
    folder = os.path.join(work_dir, "files")
    os.makedirs(folder, exist_ok=True)

    def made(name, content):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(content)
        return path

    sparse = os.path.join(folder, "huge.rle")
    with open(sparse, "wb") as f:
        f.truncate(64 * 1024 * 1024)  # 64 MiB of nothing on the disk
    unreadable = made("secret.rle", b"x = 1, y = 1\no!\n")
    os.chmod(unreadable, 0)
    os.chmod(folder, 0o755)
    fifo = os.path.join(folder, "nobody-writes.rle")
    os.mkfifo(fifo)
    hostile = made("\x1b[2J\x1b]0;owned\x07.rle", b"x = 3, y = 3\nbo$2bz$3o!\n")
    # Root reads any file whatever its mode: the unreadable one is read as another user.
    other_user = "nobody" if os.geteuid() == 0 else None
    return [
        ("a missing file", os.path.join(folder, "missing.rle"), None, ["No such file or directory"]),
        ("a file its user may not read", unreadable, other_user, ["Permission denied"]),
        ("a folder", folder, None, ["a folder, not a file"]),
        ("an unknown character", made("z.rle", b"#N Glider\nx = 3, y = 3\nbo$2bz$3o!\n"), None,
         ["line 3: unknown character 'z'"]),
        ("a run past the box", made("run.rle", b"x = 3, y = 3\nbo$2bo$4o!\n"), None,
         ["line 2: a run of 4 cells past the box's right edge (x = 3)"]),
        ("a missing header", made("headless.rle", b"bo$2bo$3o!\n"), None,
         ["line 1: RLE cells without the header"]),
        ("a plaintext row with a stray character", made("stray.cells", b"!Name: stray\n.O.\n..o\nOOO\n"), None,
         ["line 3: unknown character 'o'"]),
        ("a box larger than the board", made("large.rle", b"x = 40, y = 3\n40o!\n"), None,
         ["line 1: the box is 40 x 3 cells, larger than the board's 32 x 25"]),
        ("a plaintext row wider than the board", made("wide.cells", b"O" * 33 + b"\n"), None,
         ["line 1: a row of 33 cells, wider than the board's 32"]),
        ("another rule", made("highlife.rle", b"x = 3, y = 3, rule = B36/S23\nbo$2bo$3o!\n"), None,
         ['line 1: rule "B36/S23": the game plays only Conway\'s B3/S23']),
        ("a 64 MiB file (sparse)", sparse, None, [f"larger than {LONGEST_FILE} bytes"]),
        ("endless zeros (/dev/zero)", "/dev/zero", None, [f"larger than {LONGEST_FILE} bytes"]),
        ("endless random bytes (/dev/urandom)", "/dev/urandom", None, [f"larger than {LONGEST_FILE} bytes"]),
        ("a program (binary data)", made("program.rle", open(sys.executable, "rb").read(65536)), None,
         ["line 1: binary data, not a pattern (byte 0x7F)"]),
        ("an empty file", made("empty.rle", b""), None, ["empty: no pattern in it"]),
        ("a FIFO no one writes to", fifo, None, ["not a regular file, and its data did not end within"]),
        ("a name full of escape sequences", hostile, None, ["line 2: unknown character 'z'"]),
    ]


def quoted(path):
    """The file's name as the line repeats it: quoted, bytes other than printable ASCII as \\xNN."""
    shown = "".join(c if " " <= c <= "~" and c not in '"\\' else f"\\x{ord(c):02X}" for c in path)
    return f'"{shown}"'


class WindowWatch:
    """Every window made on the X server's screen while it watches: the root window's
    SubstructureNotify events (CreateNotify, MapNotify) read through python3-xlib."""

    def __init__(self, display_name):
        from Xlib import X, display as xdisplay
        self.X = X
        self.connection = xdisplay.Display(display_name)
        root = self.connection.screen().root
        root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.connection.sync()

    def made(self):
        """The windows created and mapped since the last call, as (event, window id)."""
        self.connection.sync()
        seen = []
        while self.connection.pending_events():
            event = self.connection.next_event()
            if event.type in (self.X.CreateNotify, self.X.MapNotify):
                seen.append(("CreateNotify" if event.type == self.X.CreateNotify else "MapNotify", event.window.id))
        return seen

    def close(self):
        self.connection.close()


def scenario_bad_files(args):
    """Each bad file gets exit status 2, nothing on standard output and one line on standard error,
    '"life": "FILE": what is wrong', within ANSWER_WITHIN; where no display can be reached (the
    file is refused before any display is looked for) and with an X server of its own, on which no
    window is made, let alone mapped."""
    require_tools(["Xvfb", "setpriv"])
    check(importlib.util.find_spec("Xlib") is not None, f"no Xlib for {sys.executable}: Debian's python3-xlib")
    cases = bad_files(args.work)
    checked = []
    session = XSession(args.work, "none")
    session.start()
    watch = None
    try:
        watch = WindowWatch(session.env["DISPLAY"])
        check(watch.made() == [], "windows made before the program ran")
        for where, env in (("no display", without_display(args.work)), (f"Xvfb {session.env['DISPLAY']}", session.env)):
            slowest = 0.0
            for what, path, user, said in cases:
                label = f"{what} ({where}" + (f", as {user})" if user else ")")
                code, out, err, took = run(args.life, [path], env, args.work, user=user)
                check(code == 2, f"{label}: exit code {code}, expected 2; it said {out!r} {err!r}")
                check(out == "", f"{label}: {out!r} on standard output")
                line = one_line(label, err)
                begins = f"{NAME}: {quoted(path)}: "
                check(line.startswith(begins), f"{label}: the line does not begin {begins!r}: {line!r}")
                for words in said:
                    check(words in line, f"{label}: the line does not say {words!r}: {line!r}")
                check(took < scaled(ANSWER_WITHIN), f"{label}: answered after {took:.2f} s")
                if watch is not None and env is session.env:
                    made = watch.made()
                    check(made == [], f"{label}: windows made on the screen: {made}")
                slowest = max(slowest, took)
                checked.append(f"{label}: exit 2 after {took:.3f} s, {line!r}")
            checked.append(f"{where}: the slowest answer took {slowest:.3f} s" +
                           ("; no window made on the screen (CreateNotify, MapNotify)" if env is session.env else ""))
        # The watch sees a window where there is one: a good file's.
        good = os.path.join(args.work, "files", "glider.rle")
        with open(good, "w", encoding="utf-8") as f:
            f.write("x = 3, y = 3\nbo$2bo$3o!\n")
        program = session.start_program(args.life, arguments=[good])
        seen = []

        def mapped():
            seen.extend(watch.made())
            return any(event == "MapNotify" for event, _ in seen)

        try:
            wait_until("the good file's window to be mapped", mapped, 15)
        finally:
            program.process.terminate()
            program.process.wait(5)
        checked.append(f"a good file: its window seen made and mapped ({len(seen)} events), as the watch would "
                       f"have seen any of the bad files'")
    finally:
        if watch is not None:
            watch.close()
        session.close()
    return checked


def scenario_reads_little(args):
    """Endless data through a FIFO (a writer that writes for as long as it may): the program takes
    no more than the most a pattern file may be, plus what the pipe holds unread, refuses it as too
    large, and ends at once."""
    fifo = os.path.join(args.work, "endless.rle")
    os.mkfifo(fifo)
    written = {"bytes": 0, "fault": None}

    def write_forever():
        try:
            with open(fifo, "wb", buffering=0) as f:
                chunk = b"x" * 65536
                while written["bytes"] < 64 * 1024 * 1024:
                    written["bytes"] += f.write(chunk)
        except BrokenPipeError:
            pass  # the program went, as it should
        except OSError as error:
            written["fault"] = error

    writer = threading.Thread(target=write_forever, daemon=True)
    writer.start()
    code, out, err, took = run(args.life, [fifo], without_display(args.work), args.work)
    writer.join(5)
    check(not writer.is_alive(), "the writer was still writing 5 s after the program ended")
    check(written["fault"] is None, f"the writer failed: {written['fault']}")
    line = one_line("endless data through a FIFO", err)
    check(code == 2, f"exit code {code}, expected 2: {line!r}")
    check(f"larger than {LONGEST_FILE} bytes" in line, f"the line does not say it is too large: {line!r}")
    check(written["bytes"] <= LONGEST_FILE + PIPE_ROOM,
          f"{written['bytes']} bytes went into the pipe: the program read more than {LONGEST_FILE}")
    check(took < scaled(ANSWER_WITHIN), f"answered after {took:.2f} s")
    return [f"endless data through a FIFO: {written['bytes']} bytes written before the program left, at most "
            f"{LONGEST_FILE} of them read; exit 2 after {took:.3f} s, {line!r}"]


def scenario_qt_options(args):
    """Qt's own options reach Qt, and the check for a display sees -platform and -display: with no
    DISPLAY set, `-display :N` opens the window on that X server; with no display at all,
    `-platform offscreen` runs the game (and -style and -reverse are taken, not refused)."""
    require_tools(["Xvfb", "xdotool"])
    pattern = os.path.join(args.work, "glider.rle")
    with open(pattern, "w", encoding="utf-8") as f:
        f.write("x = 3, y = 3\nbo$2bo$3o!\n")
    checked = []
    session = XSession(args.work, "none")
    session.start()
    try:
        display = session.env["DISPLAY"]
        env = dict(session.env)
        env.pop("DISPLAY")
        program = session.start_program(args.life, env=env,
                                        arguments=["-display", display, "-style", "fusion", "-reverse", pattern])
        window = session.find_window(program, "Form1")
        checked.append(f"DISPLAY unset, -display {display} -style fusion -reverse: window {window:#x} on {display}")
        program.process.terminate()
        program.process.wait(5)
    finally:
        session.close()
    env = without_display(args.work)
    log_path = os.path.join(args.work, "offscreen.log")
    with open(log_path, "wb") as log:
        process = subprocess.Popen([args.life, "-platform", "offscreen", pattern], stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT, env=env, cwd=args.work)
    try:
        time.sleep(scaled(1.5))
        ended = process.poll()
    finally:
        process.terminate()
        process.wait(5)
    with open(log_path, encoding="utf-8", errors="replace") as f:
        said = f.read()
    check(ended is None, f"-platform offscreen without a display: ended with {ended}: {said!r}")
    check("no display" not in said, f"-platform offscreen: {said!r}")
    checked.append("no display, -platform offscreen: the game runs (still running 1.5 s later)")
    return checked


SCENARIOS = {
    "options": scenario_options,
    "bad-files": scenario_bad_files,
    "reads-little": scenario_reads_little,
    "qt-options": scenario_qt_options,
}


def main():
    parser = script_arguments(__doc__)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()

    def play(_open_session):
        check(os.access(args.life, os.X_OK), f"no program at {args.life}")
        return SCENARIOS[args.scenario](args)

    return run_scenario(args.scenario, args.work, lambda: "command line", play)


if __name__ == "__main__":
    sys.exit(main())
