#!/usr/bin/env python3
"""End-to-end tests of how `life` stands up to the clients of its accessibility bridge: the real
program in an Xvfb of its own with at-spi2-core's bus and registry (as a11y_e2e.py starts them),
read and called through pyatspi and dbus-python as a screen reader or any other client would.

    a11y_bridge_e2e.py --life PATH --reference DIR --work DIR [--screen WxH] [--dpi N]
                       [--preload LIB] SCENARIO

  busy-board     48 blinkers, the keyboard cursor on a cell that changes every generation, and a
                 listener to every event of the program: at most 20 events a generation; the
                 cursor's cell tells no flip, its news says once that it is changing
  hit-test       GetAccessibleAtPoint on points of cells, of the board's edge, of a label and of the
                 menu entries, in the screen's pixels at the screen's scale (--dpi), answers the
                 part there; the time of each answer is reported
  hostile        every method of the Accessible, Action, Component, Table, TableCell and Text
                 interfaces on the board, a cell, both labels, the client area, the menu bar, an
                 entry and the window, with arguments out of range; after each the program runs
                 and answers a simple call within a second
  modal-actions  with no timer to be had (--preload), while the error box is up neither a cell's
                 toggle nor a menu entry's press acts; once it is dismissed both do

Exit code 0 when the scenario passed, 1 when it failed. Run with the system's Python 3."""

import fractions
import importlib.util
import math
import os
import statistics
import sys
import time

import a11y_e2e
import picture
import startup_e2e
import x11_e2e
from a11y_e2e import BOARD_NAME, COLUMNS, ROWS, cell_name, do_action
from atspi_session import AccessibleSession, states
from x11_e2e import ABOVE_LABELS, EXIT_GAME, SET_POINTS, START_GAME
from x_session import TestFailure, check, require_tools, run_scenario, script_arguments, wait_until

INT32_MAX = 2**31 - 1
INT32_MIN = -2**31


def blinkers():
    """48 blinkers, 8 across and 6 down, each in a 4 x 4 box of its own: 144 live cells, 192
    changes a generation."""
    return [(4 * i + k, 4 * j + 1) for i in range(8) for j in range(6) for k in range(3)]


class AllEvents:
    """A listener to every event class of AT-SPI, recording (type, application, role, name, detail1)."""

    CLASSES = ("object", "window", "focus", "document", "mouse", "terminal")

    def __init__(self, session):
        import pyatspi
        self.session = session
        self.heard = []
        pyatspi.Registry.registerEventListener(self._heard, *self.CLASSES)

    def _heard(self, event):
        try:
            app = event.host_application.name if event.host_application is not None else None
        except Exception:
            app = None
        try:
            role, name = event.source.getRoleName(), event.source.name
        except Exception:
            role, name = None, None
        self.heard.append((event.type, app, role, name, event.detail1))


def pump_for(seconds):
    """Hands the events that have arrived to the listeners, for at most this long: a flood of
    them never ends otherwise."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while context.pending() and time.monotonic() < deadline:
        context.iteration(False)


def count_changes(events):
    return [k for k, e in enumerate(events) if e[0].startswith("object:property-change:accessible-name")
            and e[2] == "label"]


def scenario_busy_board(session, args):
    listener = AllEvents(session)
    session.run(["xdotool", "mousemove", "0", "0"])  # the keyboard goes where the window is told
    game = a11y_e2e.start(session, args)
    x11_e2e.focus_window(session, game.form)
    do_action(game.entry(SET_POINTS), "Press")
    session.wait_for("Set points", lambda: game.board.childCount == COLUMNS * ROWS)
    for column, row in blinkers():
        do_action(game.cell(column, row), "toggle")
    session.wait_for("the 48 blinkers", lambda: all(game.checked(c, r) for c, r in blinkers()[-3:]))
    check(sum(game.checked(c, r) for c in range(COLUMNS) for r in range(ROWS)) == 144, "not 144 live cells")
    # The cursor shown (the first arrow), then moved onto the end of the first blinker, a cell that
    # dies and comes back every generation.
    watched = cell_name(0, 1)
    session.run(["xdotool", "key", "--delay", "100", "Down", "Down"])
    session.wait_for(f"the focus on {watched}", lambda: "focused" in states(game.cell(0, 1)))
    pump_for(1)
    listener.heard.clear()
    do_action(game.entry(START_GAME), "Press")
    # Enough for the cursor's cell to say it is changing, once the answer to Start game is said.
    generations = 24

    def enough():
        pump_for(0.2)
        return len(count_changes(listener.heard)) >= generations

    wait_until(f"{generations} generations", enough, 30)
    heard = list(listener.heard)
    ends = count_changes(heard)
    per_generation = []
    watched_changes = []
    for first, last in zip(ends, ends[1:]):  # whole generations: after one count up to the next
        events = heard[first + 1:last + 1]
        per_generation.append(len(events))
        watched_changes.append(sum(1 for e in events if e[0] == "object:state-changed:checked" and e[3] == watched))
    kinds = {}
    for e in heard[ends[0] + 1:ends[-1] + 1]:
        kinds[(e[0], e[2])] = kinds.get((e[0], e[2]), 0) + 1
    check(game.form.program.process.poll() is None, "the program ended")
    check(max(per_generation) <= 20, f"events per generation {per_generation}, more than 20; heard {kinds}")
    # A change every generation is more than a voice can say: the cell says once, in the news,
    # that it is changing, and tells no flip of its own (control/cell_news.h).
    check(sum(watched_changes) == 0,
          f"the cursor's cell {watched!r} told of its change {watched_changes} times in successive generations")
    shown = [e for e in heard if e[0] == "object:state-changed:showing" and e[2] == "notification" and e[4] == 1]
    check(len(shown) == 2, f"the news shown {len(shown)} times, not twice (Start game's state, then that the "
                           f"cursor's cell is changing): {shown}")
    others = [e for e in heard if e[0] == "object:state-changed:checked" and e[3] != watched]
    check(not others, f"cells other than the cursor's told of their changes: {others[:5]}")
    return [f"48 blinkers (192 cells change a generation), the cursor on {watched}: events in "
            f"{len(per_generation)} whole generations {per_generation}",
            "by type and role: " + ", ".join(f"{t} {r}: {n}" for (t, r), n in sorted(kinds.items())),
            f"the cursor's cell told no flip ({watched_changes}); the news shown {len(shown)} times"]


def scenario_hit_test(session, args):
    """GetAccessibleAtPoint (screen coordinates) on the window's frame, as a screen reader asks it,
    and on the board."""
    import pyatspi
    scale = fractions.Fraction(args.dpi or 96, 96)
    program = session.start_program(args.life)
    window = session.find_window(program, x11_e2e.TITLE)
    info = session.window_info(window)
    game = a11y_e2e.Game(session, x11_e2e.Form(session, program, window, info, 0, [], None))
    menu = round(info["height"] / scale) - picture.CLIENT_HEIGHT  # logical pixels
    first = lambda logical: math.floor(logical * scale - fractions.Fraction(1, 2)) + 1  # noqa: E731

    def device(x, y, last=False):
        """The screen pixel showing client pixel (x, y): its first device pixel, or its last."""
        dx = first(x + 1) - 1 if last else first(x)
        dy = first(menu + y + 1) - 1 if last else first(menu + y)
        return info["x"] + dx, info["y"] + dy

    # Each cell's pixels as a click finds them: client x from 16 + 20 c (15 for columns past the
    # first, whose left grid line is the last one's right) to 34 + 20 c; the same down.
    points = []
    for column, row in ((0, 0), (1, 0), (0, 1), (5, 7), (16, 12), (31, 0), (0, 24), (31, 24)):
        left, top = 20 * column + (16 if column == 0 else 15), 20 * row + (16 if row == 0 else 15)
        right, bottom = 20 * column + 34, 20 * row + 34
        for x, y, last in ((left, top, False), (right, bottom, True), ((left + right) // 2, (top + bottom) // 2, False)):
            points.append((device(x, y, last), cell_name(column, row), "check box"))
    points.append((device(15, 15), BOARD_NAME, "table"))  # the board's top left grid line
    label = game.caption
    lx, ly, lw, lh = a11y_e2e.extents(label)
    points.append(((lx + lw // 2, ly + lh // 2), label.name, "label"))
    for entry in a11y_e2e.children(game.bar):  # each entry's first and last pixel, as it says it is
        ex, ey, ew, eh = a11y_e2e.extents(entry)
        points += [((ex, ey), entry.name, "menu item"), ((ex + ew - 1, ey + eh - 1), entry.name, "menu item")]

    lines = [f"scale {float(scale):g}, the window at {info['x']}, {info['y']}, its menu bar {menu} logical px"]
    timings = {"frame": [], "board": []}
    for where, accessible in (("frame", game.frame), ("board", game.board)):
        component = accessible.queryComponent()
        for (x, y), name, role in points:
            if where == "board" and role != "check box":
                continue  # what is at a point of the board's, among its children: a cell or none
            started = time.perf_counter()
            found = component.getAccessibleAtPoint(x, y, pyatspi.DESKTOP_COORDS)
            timings[where].append(time.perf_counter() - started)
            got = (found.getRoleName(), found.name) if found is not None else None
            check(got == (role, name), f"GetAccessibleAtPoint({x}, {y}) on the {where}: {got}, expected "
                                       f"{role} {name!r}")
        lines.append(f"on the {where}: {len(timings[where])} points answered right; answer times median "
                     f"{statistics.median(timings[where]) * 1e3:.2f} ms, worst {max(timings[where]) * 1e3:.2f} ms "
                     f"(the round trip over the bus included)")
    return lines


# The methods of each interface, as Qt's adaptor and at-spi2-core define them: name, signature.
# "i" arguments get the out-of-range values, "u" ones (coordinate and boundary types) valid ones
# and out-of-range ones too; "s" and "b" a harmless value.
METHODS = {
    "org.a11y.atspi.Accessible": [
        ("GetChildAtIndex", "i"), ("GetChildren", ""), ("GetIndexInParent", ""), ("GetRelationSet", ""),
        ("GetRole", ""), ("GetRoleName", ""), ("GetLocalizedRoleName", ""), ("GetState", ""),
        ("GetAttributes", ""), ("GetApplication", ""), ("GetInterfaces", ""),
    ],
    "org.a11y.atspi.Action": [
        ("GetDescription", "i"), ("GetName", "i"), ("GetKeyBinding", "i"), ("GetActions", ""), ("DoAction", "i"),
    ],
    "org.a11y.atspi.Component": [
        ("Contains", "iiu"), ("GetAccessibleAtPoint", "iiu"), ("GetExtents", "u"), ("GetPosition", "u"),
        ("GetSize", ""), ("GetLayer", ""), ("GetMDIZOrder", ""), ("GrabFocus", ""), ("GetAlpha", ""),
        ("SetExtents", "iiiiu"), ("SetPosition", "iiu"), ("SetSize", "ii"), ("ScrollTo", "u"),
        ("ScrollToPoint", "uii"),
    ],
    "org.a11y.atspi.Table": [
        ("GetAccessibleAt", "ii"), ("GetIndexAt", "ii"), ("GetRowAtIndex", "i"), ("GetColumnAtIndex", "i"),
        ("GetRowDescription", "i"), ("GetColumnDescription", "i"), ("GetRowExtentAt", "ii"),
        ("GetColumnExtentAt", "ii"), ("GetRowHeader", "i"), ("GetColumnHeader", "i"), ("GetSelectedRows", ""),
        ("GetSelectedColumns", ""), ("IsRowSelected", "i"), ("IsColumnSelected", "i"), ("IsSelected", "ii"),
        ("AddRowSelection", "i"), ("AddColumnSelection", "i"), ("RemoveRowSelection", "i"),
        ("RemoveColumnSelection", "i"), ("GetRowColumnExtentsAtIndex", "i"),
    ],
    "org.a11y.atspi.TableCell": [
        ("GetRowHeaderCells", ""), ("GetColumnHeaderCells", ""), ("GetRowColumnSpan", ""),
    ],
    "org.a11y.atspi.Text": [
        ("GetStringAtOffset", "iu"), ("GetText", "ii"), ("SetCaretOffset", "i"), ("GetTextBeforeOffset", "iu"),
        ("GetTextAtOffset", "iu"), ("GetTextAfterOffset", "iu"), ("GetCharacterAtOffset", "i"),
        ("GetAttributeValue", "is"), ("GetAttributes", "i"), ("GetDefaultAttributes", ""),
        ("GetCharacterExtents", "iu"), ("GetOffsetAtPoint", "iiu"), ("GetNSelections", ""),
        ("GetSelection", "i"), ("AddSelection", "ii"), ("RemoveSelection", "i"), ("SetSelection", "iii"),
        ("GetRangeExtents", "iiu"), ("GetBoundedRanges", "iiiiuuu"), ("GetAttributeRun", "ib"),
        ("GetDefaultAttributeSet", ""), ("ScrollSubstringTo", "iiu"), ("ScrollSubstringToPoint", "iiuii"),
    ],
}
PROPERTIES = {
    "org.a11y.atspi.Accessible": ["Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId"],
    "org.a11y.atspi.Action": ["NActions"],
    "org.a11y.atspi.Table": ["NRows", "NColumns", "Caption", "Summary", "NSelectedRows", "NSelectedColumns"],
    "org.a11y.atspi.TableCell": ["ColumnSpan", "Position", "RowSpan", "Table"],
    "org.a11y.atspi.Text": ["CharacterCount", "CaretOffset"],
}
# Out of range for a board of 25 rows, 32 columns and 800 cells, a one-action cell and short
# labels: negative, just past each end, and the extremes.
HOSTILE_INTS = [-1, -2, 1, 25, 32, 800, 801, 11, INT32_MAX, INT32_MAX - 1, INT32_MIN]
HOSTILE_UINTS = [0, 1, 2, 3, 6, 7, 2**31, 2**32 - 1]
# Calls that end the program inside Qt 6.4's adaptor whatever the program answers, left out: the
# Table interface's methods and properties on a cell. AtSpiAdaptor::tableInterface takes them for
# any object with a table or a table cell interface, then uses the object's table interface, which
# a cell has not got (null). A cell must keep its table cell interface, which the board's
# GetRowExtentAt, GetColumnExtentAt and IsSelected dereference; claiming a table interface would
# make every cell read as a table.
QT_FAULTS = {("cell", "org.a11y.atspi.Table", method) for method, _ in METHODS["org.a11y.atspi.Table"]
             if method not in ("GetRowAtIndex", "GetColumnAtIndex")} | {
    ("cell", "org.freedesktop.DBus.Properties", "org.a11y.atspi.Table." + name)
    for name in PROPERTIES["org.a11y.atspi.Table"] if name != "Summary"}


def argument_sets(signature):
    """For each argument in turn every hostile value with the others benign, then all at once."""
    import dbus
    benign = {"i": 0, "u": 0, "s": "x", "b": False}
    wrap = {"i": dbus.Int32, "u": dbus.UInt32, "s": dbus.String, "b": dbus.Boolean}
    hostile = {"i": HOSTILE_INTS, "u": HOSTILE_UINTS, "s": ["", "\u0436" * 1000], "b": [True]}
    sets = []
    if not signature:
        return [()]
    for k, kind in enumerate(signature):
        for value in hostile[kind]:
            sets.append(tuple(wrap[c](value if j == k else benign[c]) for j, c in enumerate(signature)))
    for value in HOSTILE_INTS:
        sets.append(tuple(wrap[c](value if c == "i" else benign[c]) for c in signature))
    for value in (INT32_MAX, INT32_MIN):
        sets.append(tuple(wrap[c](value if c == "i" else 2**32 - 1 if c == "u" else benign[c]) for c in signature))
    # The reported ones, as they were: GetRowExtentAt(-1, 0), IsSelected(0, 32), GetRangeExtents(0, 2^31 - 1)
    # and GetTextAtOffset(-1, sentence) come out of the above.
    return list(dict.fromkeys(sets))


def scenario_hostile(session, args):
    import dbus
    game = a11y_e2e.start(session, args)
    do_action(game.entry(SET_POINTS), "Press")
    session.wait_for("Set points", lambda: game.board.childCount == COLUMNS * ROWS)
    session_bus = dbus.SessionBus()
    address = session_bus.call_blocking("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", "", ())
    bus = dbus.bus.BusConnection(str(address))
    name = game.app.get_bus_name() if hasattr(game.app, "get_bus_name") else game.app.app.bus_name
    targets = {"board": game.board.path, "cell": game.cell(5, 7).path, "caption": game.caption.path,
               "count": game.count.path, "client area": game.client.path, "menu bar": game.bar.path,
               "menu entry": game.entry(2).path, "window": game.frame.path}
    program = game.form.program

    def answers(after):
        check(program.process.poll() is None, f"the program ended with {program.process.poll()} after {after}")
        started = time.monotonic()
        try:
            role = bus.call_blocking(name, targets["board"], "org.a11y.atspi.Accessible", "GetRole", "", (),
                                     timeout=1.0)
        except dbus.DBusException as error:
            raise TestFailure(f"after {after} the program did not answer GetRole within 1 s: {error}") from None
        check(program.process.poll() is None, f"the program ended after {after}")
        return time.monotonic() - started, role

    calls = 0
    errors = 0
    slowest = (0.0, None)
    for target, path in targets.items():
        plan = [(iface, method, signature, values) for iface, methods in METHODS.items()
                for method, signature in methods for values in argument_sets(signature)
                if (target, iface, method) not in QT_FAULTS]
        plan += [("org.freedesktop.DBus.Properties", "Get", "ss", (iface, prop))
                 for iface, props in PROPERTIES.items() for prop in props
                 if (target, "org.freedesktop.DBus.Properties", f"{iface}.{prop}") not in QT_FAULTS]
        for iface, method, signature, values in plan:
            what = f"{iface}.{method}{tuple(values)} on the {target}"
            started = time.monotonic()
            try:
                bus.call_blocking(name, path, iface, method, signature, values, timeout=2.0)
            except dbus.DBusException:
                errors += 1  # an error reply is an answer
            took = time.monotonic() - started
            calls += 1
            answer_time, _ = answers(what)
            if took > slowest[0]:
                slowest = (took, what)
    game.form.click_entry(EXIT_GAME)
    checked = [f"{calls} calls on the board, the cell {cell_name(5, 7)!r}, both labels, the client area, the menu "
               f"bar, the entry Продолжить жизнь and the window ({errors} answered with "
               f"an error); after each the program ran and answered GetRole within 1 s; the slowest answer "
               f"{slowest[0] * 1e3:.1f} ms, to {slowest[1]}",
               f"left out, as Qt's adaptor dereferences a table interface the cell does not have: "
               f"{len(QT_FAULTS)} calls of the Table interface on a cell",
               x11_e2e.expect_exit(program, "a click on Exit game")]
    return checked


def scenario_modal_actions(session, args):
    check(args.preload and os.path.isfile(args.preload), f"no library to preload at {args.preload!r}")
    env = dict(session.env, LD_PRELOAD=args.preload)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
    session.run(["xdotool", "mousemove", "0", "0"])
    form = x11_e2e.launch(session, args.life, env=env)
    program = form.program
    game = a11y_e2e.Game(session, form)
    empty = picture.read_ppm(os.path.join(args.reference, "empty_board.ppm"))
    disc = picture.read_disc(os.path.join(args.reference, "cell_disc.txt"))
    startup_e2e.dismiss_with_return(session, program, startup_e2e.error_box(session, program))
    form.click_entry(SET_POINTS)
    x11_e2e.wait_for_client_picture(form, empty, ABOVE_LABELS, "the empty board after Set points", args.work)
    form.click_entry(START_GAME)  # the timer tried again: the box comes up again and stays
    box = startup_e2e.error_box(session, program)
    checked = ["Set points drew the empty board; Start game brought the error box up again"]

    column, row = 3, 3
    do_action(game.cell(column, row), "toggle")
    do_action(game.entry(EXIT_GAME), "Press")
    time.sleep(1.0)  # what the actions would do has had its time
    check(program.process.poll() is None, f"Press on Exit game ended the program ({program.process.poll()}) "
                                          f"while the error box was up")
    check(not game.checked(column, row), f"toggle acted while the error box was up: {a11y_e2e.describe(game.cell(column, row))}")
    # The cell's box on the screen, clear of the error box's window over the board.
    cell_box = (15 + 20 * column, 15 + 20 * row, 20, 20)
    over = session.window_info(box)
    cell_x, cell_y = form.origin[0] + cell_box[0], form.origin[1] + cell_box[1]
    check(cell_x + 20 <= over["x"] or cell_y + 20 <= over["y"] or cell_x >= over["x"] + over["width"] or
          cell_y >= over["y"] + over["height"], f"the error box {over} covers {cell_name(column, row)}")
    shot = form.client_picture()
    check(picture.same(shot, empty, cell_box), f"{cell_name(column, row)} changed on the screen while the error "
                                               f"box was up: {picture.first_difference(shot, empty, cell_box)}")
    check(box in startup_e2e.visible_windows(session, startup_e2e.APPLICATION_TITLE), "the error box went")
    checked.append(f"while the box was up: 'toggle' on {cell_name(column, row)} left it unchecked and the board "
                   f"empty on the screen, 'Press' on Exit game left the program running")

    startup_e2e.dismiss_with_return(session, program, box)
    do_action(game.cell(column, row), "toggle")
    drawing = picture.BoardDrawing(empty, disc)
    drawing.toggle(set(), column, row)
    x11_e2e.wait_for_client_picture(form, drawing.snapshot(), ABOVE_LABELS,
                                    f"{cell_name(column, row)} alive after its action", args.work)
    check(game.checked(column, row), f"after the box: {a11y_e2e.describe(game.cell(column, row))}")
    do_action(game.entry(EXIT_GAME), "Press")
    checked.append(f"once the box was dismissed: 'toggle' drew {cell_name(column, row)} alive and it reads checked")
    checked.append(x11_e2e.expect_exit(program, "Press on Exit game"))
    return checked


SCENARIOS = {
    "busy-board": scenario_busy_board,
    "hit-test": scenario_hit_test,
    "hostile": scenario_hostile,
    "modal-actions": scenario_modal_actions,
}


def main():
    parser = script_arguments(__doc__)
    parser.add_argument("--screen", default="1280x1024", help="the screen's size, WIDTHxHEIGHT")
    parser.add_argument("--dpi", type=int, help="Xft.dpi, as a desktop sets it")
    parser.add_argument("--preload", default="", help="modal-actions: the library that refuses every timer")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    display = {}

    def play(open_session):
        tools = ["Xvfb", "xdotool", "xwininfo", "xprop", "import", "dbus-daemon", "dbus-send"]
        if args.dpi is not None:
            tools.append("xrdb")
        require_tools(tools)
        for module in ("pyatspi", "dbus"):
            check(importlib.util.find_spec(module) is not None,
                  f"no {module} for {sys.executable}: Debian's python3-pyatspi and python3-dbus, run with the "
                  f"system's python3")
        check(os.access(args.life, os.X_OK), f"no program at {args.life}")
        session = open_session(AccessibleSession(args.work, "none", screen=args.screen + "x24", dpi=args.dpi))
        display["number"] = session.display
        return SCENARIOS[args.scenario](session, args)

    return run_scenario(args.scenario, args.work,
                        lambda: "no window manager" + (f", display :{display['number']}" if display else ""), play)


if __name__ == "__main__":
    sys.exit(main())
