"""A window manager's close request without a window manager: a WM_PROTOCOLS client message
carrying WM_DELETE_WINDOW, sent to a window's owner over the X protocol itself (the standard
library has no X client, and xdotool's windowclose destroys the window instead of asking)."""

import socket
import struct


class XProtocolError(Exception):
    pass


def _pad(n):
    return (4 - n % 4) % 4


class Connection:
    def __init__(self, display):
        self.sock = None
        errors = []
        for address in (f"/tmp/.X11-unix/X{display}", f"\0/tmp/.X11-unix/X{display}"):
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            sock.settimeout(10)
            try:
                sock.connect(address)
                self.sock = sock
                break
            except OSError as error:
                errors.append(f"{address!r}: {error}")
                sock.close()
        if self.sock is None:
            raise XProtocolError("cannot reach the X server: " + "; ".join(errors))
        # Little-endian, protocol 11.0, no authorization (the test's own server asks for none).
        self.sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        head = self._read(8)
        extra = self._read(struct.unpack_from("<H", head, 6)[0] * 4)
        if head[0] != 1:
            reason = extra[:head[1]].decode("latin-1", "replace")
            raise XProtocolError(f"the X server refused the connection: {reason}")
        self.sequence = 0

    def _read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise XProtocolError("the X server closed the connection")
            data += chunk
        return data

    def _request(self, data):
        self.sock.sendall(data)
        self.sequence += 1

    def _reply(self):
        """The reply to the latest request; an X error raises."""
        while True:
            packet = self._read(32)
            if packet[0] == 0:
                code, sequence, value = struct.unpack_from("<BHI", packet, 1)
                raise XProtocolError(f"X error {code} (resource {value:#x}) for request {sequence}")
            if packet[0] == 1:
                length = struct.unpack_from("<I", packet, 4)[0]
                return packet + self._read(length * 4)
            # an event: none are selected, but skip any all the same

    def intern_atom(self, name):
        raw = name.encode("latin-1")
        self._request(struct.pack("<BBHHxx", 16, 0, (8 + len(raw) + _pad(len(raw))) // 4, len(raw))
                      + raw + b"\0" * _pad(len(raw)))
        return struct.unpack_from("<I", self._reply(), 8)[0]

    def send_client_message(self, window, message_type, words):
        event = struct.pack("<BBHII5I", 33, 32, 0, window, message_type, *words)
        # SendEvent, no propagation, empty event mask: delivered to the window's owner.
        self._request(struct.pack("<BBHII", 25, 0, 11, window, 0) + event)

    def sync(self):
        self._request(struct.pack("<BxH", 43, 1))  # GetInputFocus: its reply follows all before it
        self._reply()

    def close(self):
        self.sock.close()


def request_close(display, window):
    connection = Connection(display)
    try:
        protocols = connection.intern_atom("WM_PROTOCOLS")
        delete = connection.intern_atom("WM_DELETE_WINDOW")
        connection.send_client_message(window, protocols, (delete, 0, 0, 0, 0))
        connection.sync()
    finally:
        connection.close()
