"""Real pointer input for a wlroots compositor (sway): a Wayland client of its own that speaks the
wire protocol directly and makes a virtual pointer (zwlr_virtual_pointer_unstable_v1), which the
compositor adds to its seat as it would a mouse, so that clients get their events from it as from a
mouse. Python's standard library is all it needs."""

import os
import socket
import struct
import time

BTN_LEFT = 0x110
DISPLAY_ID = 1
MANAGER_INTERFACE = "zwlr_virtual_pointer_manager_v1"


class WaylandError(Exception):
    pass


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


class VirtualPointer:
    """One connection to the compositor holding one virtual pointer; the pointer lives as long as
    the connection, so keep this object while the clicks are made."""

    def __init__(self, socket_path, width, height):
        self.width, self.height = width, height  # the output layout the absolute motions span
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(socket_path)
        self.buffer = b""
        self.next_id = 2
        registry = self._new_id()
        self._send(DISPLAY_ID, 1, struct.pack("=I", registry))  # wl_display.get_registry
        globals_ = {}
        for sender, opcode, body in self._roundtrip():
            if sender == registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("=II", body)
                interface = body[8:8 + length - 1].decode()
                version = struct.unpack_from("=I", body, 8 + length + (-length % 4))[0]
                globals_.setdefault(interface, (name, version))
        if MANAGER_INTERFACE not in globals_ or "wl_seat" not in globals_:
            raise WaylandError(f"the compositor offers no {MANAGER_INTERFACE} or wl_seat: {sorted(globals_)}")
        seat = self._bind(registry, "wl_seat", 1, globals_)
        manager = self._bind(registry, MANAGER_INTERFACE, 1, globals_)
        self.pointer = self._new_id()
        self._send(manager, 0, struct.pack("=II", seat, self.pointer))  # create_virtual_pointer
        self._roundtrip()

    def _new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def _bind(self, registry, interface, version, globals_):
        new = self._new_id()
        name = globals_[interface][0]
        self._send(registry, 0, struct.pack("=I", name) + _string(interface) + struct.pack("=II", version, new))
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

    def click(self, x, y):
        """As a hand clicks: the pointer moves onto the point and comes to rest there, the button
        goes down and up. (Without motion on the surface, two clicks in quick succession at two
        places can read as a double click to the client.)"""
        self.move(max(0, x - 3), y)
        time.sleep(0.05)
        self.move(x, y)
        time.sleep(0.1)
        self.button(True)
        time.sleep(0.1)
        self.button(False)

    def close(self):
        self.sock.close()
