#!/usr/bin/env python3
"""Makes the README's screenshot: the real `life` under the xfwm4 window manager on an Xvfb of its
own, a few patterns laid out with real clicks, eleven generations run, then the whole window,
frame, title and menu bar included, saved as a PNG.

    make_screenshot.py LIFE OUTPUT.png"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from x11_e2e import launch  # noqa: E402
from x_session import XSession  # noqa: E402

SET_POINTS, START_GAME, PAUSE = 3, 0, 1
# A glider, a lightweight spaceship, an R-pentomino and a blinker, as (column, row).
CELLS = [(2, 1), (3, 2), (1, 3), (2, 3), (3, 3),
         (10, 3), (13, 3), (14, 4), (10, 5), (14, 5), (11, 6), (12, 6), (13, 6), (14, 6),
         (21, 12), (22, 12), (20, 13), (21, 13), (21, 14),
         (6, 18), (7, 18), (8, 18)]
# The eleventh generation comes 1000 + 10 x 500 ms after Start game; Pause comes between it and
# the twelfth.
PAUSE_AFTER = 6.25


def main():
    life, output = sys.argv[1], os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as work:
        session = XSession(work, "xfwm4")
        try:
            session.start()
            form = launch(session, life)
            form.click_entry(SET_POINTS)
            for column, row in CELLS:
                form.click_client(20 * column + 25, 20 * row + 25)
            form.click_entry(START_GAME)
            started = time.monotonic()
            time.sleep(max(0.0, PAUSE_AFTER - (time.monotonic() - started)))
            form.click_entry(PAUSE)
            session.run(["xdotool", "mousemove", "0", "0"])  # no entry under the pointer
            time.sleep(0.5)
            _, frame = session.outermost(form.window)
            box = f"{frame['width']}x{frame['height']}+{frame['x']}+{frame['y']}"
            session.run(["import", "-silent", "-window", "root", "-crop", box, "+repage", f"png:{output}"])
        finally:
            session.close()
    print(f"wrote {output}")


if __name__ == "__main__":
    main()
