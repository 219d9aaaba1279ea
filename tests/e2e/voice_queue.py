"""How far behind a voice falls: Orca's utterances as it handed them to its speech server (the
timed log of orca_speech_log.py), each as long as espeak-ng takes to say it at its default rate
(espeak-ng -w writes the utterance to a WAV file, whose length is the speech's), spoken back to
back as speech-dispatcher speaks them.

Orca 43 with speech-dispatcher never interrupts an utterance with the next one (its
speechdispatcherfactory.py speak() ignores `interrupt`), and speech-dispatcher keeps every message
it is given, so utterances queue; only Orca's presentationInterrupt (default.py), on each key
pressed, stops the voice and empties the queue (speech.stop, speech-dispatcher's cancel). Between
two utterances espeak-ng through speech-dispatcher is silent for about 0.35 s (measured with the
voice recorded from a null sink); GAP is that."""

import hashlib
import os
import subprocess
import wave

GAP = 0.35  # seconds of silence between two utterances
VOICES = {"en": "en-us", "ru": "ru"}
SILENCE = 300  # of 32767: quieter samples are not the voice


class Utterance:
    def __init__(self, decided, text, key):
        self.decided = decided  # when Orca handed it to the speech server (time.time())
        self.text = text
        self.key = key  # the echo of a key pressed: Orca stopped the voice just before it
        self.length = 0.0  # seconds, as espeak-ng says it
        self.start = self.end = None  # when the voice would say it; None: never (stopped first)
        self.planned_end = None  # when the voice would be done with it if no key stopped it

    @property
    def lag(self):
        """How long after Orca had it the voice starts it."""
        return None if self.start is None else self.start - self.decided

    def __repr__(self):
        when = "never" if self.start is None else f"{self.start - self.decided:+.2f} s"
        return f"{self.text!r} ({self.length:.2f} s, {when})"


def read_timed_log(path, after=0.0):
    """The utterances of the timed log since `after`, in order; the braille lines apart."""
    spoken, braille = [], []
    prefix = "SPEECH OUTPUT: '"
    with open(path, encoding="utf-8", errors="replace") as log:
        for line in log:
            stamp, _, rest = line.rstrip("\n").partition(" ")
            name, _, message = rest.partition(" ")
            when = float(stamp)
            if when < after:
                continue
            if name == "braille" and message.startswith("BRAILLE LINE:"):
                braille.append((when, message.split("'", 1)[1].rsplit("'", 1)[0]))
            elif name == "speech" and message.startswith(prefix):
                text = message[len(prefix):]
                key = "' {" in text  # a key's echo: 'KEY ' and the voice's settings
                text = text.split("' {", 1)[0] if key else text.removesuffix("'")
                spoken.append(Utterance(when, text.strip(), key))
    return spoken, braille


def speech_length(text, language, folder):
    """Seconds espeak-ng takes to say the text at its default rate, in the language's voice."""
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(f"{language} {text}".encode("utf-8")).hexdigest()[:16]
    path = os.path.join(folder, f"utterance-{name}.wav")
    if not os.path.exists(path):
        subprocess.run(["espeak-ng", "-v", VOICES[language], "-w", path, text], check=True,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    with wave.open(path) as sound:
        check_format = sound.getsampwidth() == 2 and sound.getnchannels() == 1
        rate, frames = sound.getframerate(), sound.readframes(sound.getnframes())
    if not check_format:
        raise ValueError(f"{path}: not 16-bit mono")
    # espeak-ng pads the file with silence at both ends; the voice is what lies between (the
    # silence between two utterances is GAP).
    samples = memoryview(frames).cast("h")
    loud = [i for i in range(0, len(samples), 64) if abs(samples[i]) > SILENCE]
    return (loud[-1] - loud[0]) / rate if loud else 0.0


def speak_back_to_back(utterances, language, folder):
    """Gives each utterance its length and the time the voice would say it."""
    lengths = {}
    busy_until = 0.0  # when the voice is done with what it has been given
    pending = []  # given but not yet started at the time of the next utterance
    for utterance in utterances:
        if utterance.text not in lengths:
            lengths[utterance.text] = speech_length(utterance.text, language, folder)
        utterance.length = lengths[utterance.text]
        if utterance.key:
            # Orca stopped the voice as the key went down: what had not started is never said.
            for waiting in pending:
                if waiting.start is not None and waiting.start >= utterance.decided:
                    waiting.start = waiting.end = None
            busy_until = min(busy_until, utterance.decided)
            pending = []
        start = max(utterance.decided, busy_until + GAP if busy_until > 0 else utterance.decided)
        utterance.start, utterance.end = start, start + utterance.length
        utterance.planned_end = utterance.end
        busy_until = utterance.end
        pending.append(utterance)
    return utterances


def behind_at(utterances, when):
    """How far behind the voice is at that moment: how long before it Orca had what the voice is
    saying then, or is to say next; 0 while it has nothing to say."""
    waiting = [u for u in utterances if u.planned_end is not None and u.decided <= when < u.planned_end]
    return when - waiting[0].decided if waiting else 0.0
