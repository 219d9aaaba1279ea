"""A braille display for the tests, as a blind player has one: brltty (Debian's package brltty)
driving a 40-cell, one-line display through its TTY driver, whose "display" is a pseudo-terminal
that this process reads; brltty's BrlAPI server on a local socket of its own, which Orca reaches
as it reaches any display (BRLAPI_HOST). brltty's TTY driver writes each line it shows as its text
and, below it, its braille dots, so that what reaches the display can be read back as text."""

import os
import pty
import re
import select
import threading
import time

from x_session import TestFailure, check, wait_until

# What the TTY driver (brltty 6.5, Debian 12) writes each time the display changes: the cursor home
# and the screen cleared, the line's text, a carriage return, a line down and the dots.
_FRAME = re.compile(r"\x1b\[H\x1b\[J([^\r\x1b]*)\r\x1b\[1B")


class BrailleDisplay:
    def __init__(self, session, host_number, table):
        """host_number: the BrlAPI local socket's number (/var/lib/BrlAPI/N), one per test that
        runs at the same time; table: brltty's text table for the player's language."""
        # The display's end stays open here as long as the display: with no end open, reading the
        # other gives an error (EIO) until brltty opens its own.
        self.master, self.slave = pty.openpty()
        self.host = f":{host_number}"
        self.lines = []  # (time.time(), text) of each line shown, in order
        self._buffer = ""
        self._raw = open(os.path.join(session.work_dir, "braille-display.log"), "wb")  # what brltty wrote
        folder = os.path.join(session.work_dir, "brltty")
        os.makedirs(folder, exist_ok=True)
        self.process = session._spawn([
            "brltty", "--no-daemon", "--standard-error", "--quiet",
            "--braille-driver=tt", f"--braille-device=serial:{os.ttyname(self.slave)}",
            "--braille-parameters=columns=40,lines=1,charset=UTF-8",
            "--screen-driver=no", "--speech-driver=no", f"--text-table={table}",
            f"--api-parameters=host={self.host},auth=none",
            # Nothing of the machine's own: no settings file, preferences or writable folder.
            "--configuration-file=/dev/null", "--preferences-file=/dev/null",
            f"--writable-directory={folder}", f"--updatable-directory={folder}",
            f"--pid-file={os.path.join(folder, 'brltty.pid')}", "--log-level=info"], "brltty.log")
        self._stop = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        wait_until("brltty's BrlAPI socket", lambda: os.path.exists(f"/var/lib/BrlAPI/{host_number}") or
                   check(self.process.poll() is None, f"brltty ended with {self.process.poll()}; see brltty.log"),
                   10)

    def environment(self):
        """What a BrlAPI client needs to reach this display."""
        return {"BRLAPI_HOST": self.host, "BRLAPI_AUTH": "none"}

    def _read(self):
        while not self._stop:
            try:
                ready, _, _ = select.select([self.master], [], [], 0.2)
                if not ready:
                    continue
                chunk = os.read(self.master, 4096)
            except OSError:
                return
            if not chunk:
                return
            self._raw.write(chunk)
            self._raw.flush()
            self._buffer += chunk.decode("utf-8", "replace")
            now = time.time()
            while True:
                found = _FRAME.search(self._buffer)
                if not found:
                    break
                self.lines.append((now, found.group(1).rstrip()))
                self._buffer = self._buffer[found.end():]

    def shown(self, after=0.0):
        """The lines shown since the time `after` (time.time()), in order."""
        return [text for when, text in list(self.lines) if when >= after]

    def wait_for(self, text, after, what, timeout=10):
        """Waits until the display shows a line holding `text` since the time `after`."""
        try:
            return wait_until(f"the braille display to show {text!r} after {what}",
                              lambda: next((line for line in self.shown(after) if text in line), None), timeout)
        except TestFailure:
            raise TestFailure(f"after {what} the braille display showed {self.shown(after)}, "
                                 f"not {text!r}") from None

    def close(self):
        self._stop = True
        self._raw.close()
        for end in (self.master, self.slave):
            try:
                os.close(end)
            except OSError:
                pass
