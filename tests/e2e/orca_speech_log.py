"""Runs the Orca screen reader, unchanged, with its speech log written to a file a line at a time:

    python3 orca_speech_log.py SPEECH_LOG /usr/bin/orca [ORCA'S ARGUMENTS...]

Orca logs each utterance it decides on ("SPEECH OUTPUT: '...'") to its logger named "speech"
(kept for its own regression tests) whether or not a speech server speaks it; its debug file holds
the same lines but is written in blocks, so a test could not wait on it."""

import logging
import runpy
import sys

speech_log, orca = sys.argv[1], sys.argv[2]
handler = logging.FileHandler(speech_log, encoding="utf-8")
handler.setFormatter(logging.Formatter("%(message)s"))
logging.getLogger("speech").addHandler(handler)
sys.argv = [orca] + sys.argv[3:]
runpy.run_path(orca, run_name="__main__")
