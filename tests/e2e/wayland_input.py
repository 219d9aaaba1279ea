"""Real input for Wayland compositors, from a Wayland client of the test's own that speaks the wire
protocol directly (Python's standard library is all it needs): a virtual pointer for a wlroots
compositor (sway's zwlr_virtual_pointer_unstable_v1), which the compositor adds to its seat as it
would a mouse, and kwin's fake input (org_kde_kwin_fake_input), which kwin feeds to its seat as
events of its own input devices. Either way the clients get their events as from a mouse or a
keyboard."""

import socket
import struct
import time

BTN_LEFT = 0x110
DISPLAY_ID = 1


class WaylandError(Exception):
    pass


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


def _fixed(value):
    """A wl_fixed_t: 24.8 fixed point."""
    return struct.pack("=i", round(value * 256))


class WaylandConnection:
    """One connection to the compositor and the globals it offers; the objects made on it live as
    long as the connection, so keep this object while they are used."""

    def __init__(self, socket_path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(socket_path)
        self.buffer = b""
        self.next_id = 2
        self.registry = self._new_id()
        self._send(DISPLAY_ID, 1, struct.pack("=I", self.registry))  # wl_display.get_registry
        self.globals = {}
        for sender, opcode, body in self._roundtrip():
            if sender == self.registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("=II", body)
                interface = body[8:8 + length - 1].decode()
                version = struct.unpack_from("=I", body, 8 + length + (-length % 4))[0]
                self.globals.setdefault(interface, (name, version))

    def _require(self, *interfaces):
        missing = [name for name in interfaces if name not in self.globals]
        if missing:
            raise WaylandError(f"the compositor offers no {', '.join(missing)}: {sorted(self.globals)}")

    def _new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def _bind(self, interface, version):
        new = self._new_id()
        name = self.globals[interface][0]
        self._send(self.registry, 0, struct.pack("=I", name) + _string(interface) + struct.pack("=II", version, new))
        return new

    def _send(self, target, opcode, body):
        self.sock.sendall(struct.pack("=II", target, (8 + len(body)) << 16 | opcode) + body)

    def _roundtrip(self, timeout=5):
        """Every event up to the answer to a wl_display.sync; a protocol error raises."""
        callback = self._new_id()
        self._send(DISPLAY_ID, 0, struct.pack("=I", callback))
        events = []
        deadline = time.monotonic() + timeout
        while True:
            while len(self.buffer) >= 8:
                sender, word = struct.unpack_from("=II", self.buffer)
                size = word >> 16
                if len(self.buffer) < size:
                    break
                body = self.buffer[8:size]
                self.buffer = self.buffer[size:]
                if sender == DISPLAY_ID and word & 0xFFFF == 0:  # wl_display.error
                    raise WaylandError(f"protocol error from the compositor: {body!r}")
                if sender == callback:
                    return events
                events.append((sender, word & 0xFFFF, body))
            self.sock.settimeout(max(0.01, deadline - time.monotonic()))
            try:
                chunk = self.sock.recv(65536)
            except socket.timeout:
                raise WaylandError("the compositor did not answer") from None
            if not chunk:
                raise WaylandError("the compositor closed the connection")
            self.buffer += chunk

    def close(self):
        self.sock.close()


class Pointer(WaylandConnection):
    """What both pointers share: a click as a hand makes it."""

    def click(self, x, y):
        """The pointer moves onto the point and comes to rest there, the button goes down and up.
        (Without motion on the surface, two clicks in quick succession at two places can read as
        a double click to the client.)"""
        self.move(max(0, x - 3), y)
        time.sleep(0.05)
        self.move(x, y)
        time.sleep(0.1)
        self.button(True)
        time.sleep(0.1)
        self.button(False)


class VirtualPointer(Pointer):
    """A virtual pointer on a wlroots compositor's seat (sway)."""

    MANAGER = "zwlr_virtual_pointer_manager_v1"

    def __init__(self, socket_path, width, height):
        super().__init__(socket_path)
        self.width, self.height = width, height  # the output layout the absolute motions span
        self._require(self.MANAGER, "wl_seat")
        seat = self._bind("wl_seat", 1)
        manager = self._bind(self.MANAGER, 1)
        self.pointer = self._new_id()
        self._send(manager, 0, struct.pack("=II", seat, self.pointer))  # create_virtual_pointer
        self._roundtrip()

    @staticmethod
    def _now():
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def move(self, x, y):
        """The pointer to layout point (x, y), then a frame; waits for the compositor to have it."""
        self._send(self.pointer, 1, struct.pack("=IIIII", self._now(), x, y, self.width, self.height))
        self._send(self.pointer, 4, b"")  # frame
        self._roundtrip()

    def button(self, pressed, code=BTN_LEFT):
        self._send(self.pointer, 2, struct.pack("=III", self._now(), code, 1 if pressed else 0))
        self._send(self.pointer, 4, b"")
        self._roundtrip()


class FakeInput(Pointer):
    """kwin's fake input device: pointer and keyboard (Linux input event codes)."""

    INTERFACE = "org_kde_kwin_fake_input"
    AUTHENTICATE, BUTTON, POINTER_MOTION_ABSOLUTE, KEYBOARD_KEY = 0, 2, 9, 10

    def __init__(self, socket_path):
        super().__init__(socket_path)
        self._require(self.INTERFACE)
        version = self.globals[self.INTERFACE][1]
        if version < 4:
            raise WaylandError(f"kwin's {self.INTERFACE} is version {version}; absolute motion and keys need 4")
        self.device = self._bind(self.INTERFACE, 4)
        self._send(self.device, self.AUTHENTICATE, _string("life tests") + _string("end-to-end tests"))
        self._roundtrip()

    def move(self, x, y):
        """The pointer to the point (x, y) of the screen, in logical pixels."""
        self._send(self.device, self.POINTER_MOTION_ABSOLUTE, _fixed(x) + _fixed(y))
        self._roundtrip()

    def button(self, pressed, code=BTN_LEFT):
        self._send(self.device, self.BUTTON, struct.pack("=II", code, 1 if pressed else 0))
        self._roundtrip()

    def key(self, code, pressed):
        self._send(self.device, self.KEYBOARD_KEY, struct.pack("=II", code, 1 if pressed else 0))
        self._roundtrip()

    def tap(self, *codes):
        """The keys pressed in turn and released in reverse, as a hand holds a modifier."""
        for code in codes:
            self.key(code, True)
            time.sleep(0.03)
        for code in reversed(codes):
            self.key(code, False)
            time.sleep(0.03)


# Linux input event codes of the keys the tests press.
KEY_ESC, KEY_ENTER, KEY_LEFTSHIFT, KEY_LEFTALT, KEY_SPACE = 1, 28, 42, 56, 57
KEY_F4, KEY_F10 = 62, 68
KEY_UP, KEY_LEFT, KEY_RIGHT, KEY_DOWN = 103, 105, 106, 108
KEY_LEFTMETA = 125


class ActivationTokens(WaylandConnection):
    """Activation tokens from the compositor (xdg_activation_v1), as a launcher gets one for the
    program it starts and hands it over in XDG_ACTIVATION_TOKEN."""

    INTERFACE = "xdg_activation_v1"
    GET_ACTIVATION_TOKEN = 1
    SET_APP_ID, COMMIT = 1, 3  # xdg_activation_token_v1's requests
    DONE = 0  # its event

    def __init__(self, socket_path):
        super().__init__(socket_path)
        self._require(self.INTERFACE)
        self.activation = self._bind(self.INTERFACE, 1)

    def token(self, app_id):
        """A new token for the application with this id."""
        request = self._new_id()
        self._send(self.activation, self.GET_ACTIVATION_TOKEN, struct.pack("=I", request))
        self._send(request, self.SET_APP_ID, _string(app_id))
        self._send(request, self.COMMIT, b"")
        for sender, opcode, body in self._roundtrip():
            if sender == request and opcode == self.DONE:
                length = struct.unpack_from("=I", body)[0]
                return body[4:4 + length - 1].decode()
        raise WaylandError("the compositor gave no activation token")
