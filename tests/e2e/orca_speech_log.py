"""Runs the Orca screen reader, unchanged, with its speech log written to a file a line at a time:

    python3 orca_speech_log.py SPEECH_LOG /usr/bin/orca [ORCA'S ARGUMENTS...]

Orca logs each utterance it decides on ("SPEECH OUTPUT: '...'") to its logger named "speech"
(kept for its own regression tests) whether or not a speech server speaks it, and each line it
shows on a braille display ("BRAILLE LINE:  '...'") to its logger named "braille"; its debug file
holds the same lines but is written in blocks, so a test could not wait on it.

Beside SPEECH_LOG, SPEECH_LOG with ".timed" added gets both loggers' lines, each after the time
(seconds since the epoch, to the millisecond) at which Orca logged it: when it handed the
utterance to its speech server, so that a test can tell how far behind a voice would fall."""

import logging
import runpy
import sys

speech_log, orca = sys.argv[1], sys.argv[2]
handler = logging.FileHandler(speech_log, encoding="utf-8")
handler.setFormatter(logging.Formatter("%(message)s"))
logging.getLogger("speech").addHandler(handler)
timed = logging.FileHandler(speech_log + ".timed", encoding="utf-8")
timed.setFormatter(logging.Formatter("%(created).3f %(name)s %(message)s"))
for name in ("speech", "braille"):
    logging.getLogger(name).addHandler(timed)
sys.argv = [orca] + sys.argv[3:]
runpy.run_path(orca, run_name="__main__")
