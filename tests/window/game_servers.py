"""Game servers on 127.0.0.1 for the server list's status ping: one that answers like a game
server, one that accepts the connection and never says a word, one that answers bytes no game
server would send. Each serves until stopped."""

import json
import os
import socket
import struct
import threading
import zlib

BUILTIN_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "community", "builtin_servers.json")
# The kinds of server the list names in English, with the source texts the interface shows them
# by; any other tag is a name of its own and shows as it is.
SERVER_KINDS = {"Minigames": "Mini oyunlar", "Survival": "Hayatta kalma", "Anarchy": "Anarşi", "Economy": "Ekonomi",
                "Prison": "Hapishane", "Parkour": "Parkur", "Vanilla": "Vanilla oynanış"}


def _varint(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def _read_varint(connection):
    value = 0
    for shift in range(0, 35, 7):
        byte = connection.recv(1)
        if not byte:
            raise ConnectionError("closed")
        value |= (byte[0] & 0x7F) << shift
        if not byte[0] & 0x80:
            return value
    raise ValueError("varint too long")


def _read_packet(connection):
    length = _read_varint(connection)
    data = b""
    while len(data) < length:
        chunk = connection.recv(length - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


def block_picture():
    """A 64 × 64 PNG of our own: a green block with a darker frame."""
    rows = []
    for y in range(64):
        row = bytearray([0])
        for x in range(64):
            edge = min(x, y, 63 - x, 63 - y) < 6
            row += bytes((30, 110, 60) if edge else (70, 200, 110))
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", 64, 64, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")


class _Listener:
    def __init__(self, serve):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(16)
        self.port = self.socket.getsockname()[1]
        self.serve = serve
        self.connections = []
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            self.connections.append(connection)
            threading.Thread(target=self._handle, args=(connection,), daemon=True).start()

    def _handle(self, connection):
        try:
            self.serve(connection)
        except (OSError, ValueError, ConnectionError):
            pass

    def stop(self):
        self.socket.close()
        for connection in self.connections:
            try:
                connection.close()
            except OSError:
                pass


class GameServers:
    """The three servers; `status` is what the answering one says."""

    def __init__(self, status):
        answer = json.dumps(status).encode()
        def answering(connection):
            _read_packet(connection)  # handshake
            _read_packet(connection)  # status request
            payload = _varint(0) + _varint(len(answer)) + answer
            connection.sendall(_varint(len(payload)) + payload)
        def silent(connection):
            while connection.recv(4096):
                pass
        def broken(connection):
            _read_packet(connection)
            connection.sendall(b"\xff\xff\xff\xff\xff\xff not a game server")
        self.live = _Listener(answering)
        self.silent = _Listener(silent)
        self.broken = _Listener(broken)

    def stop(self):
        for listener in (self.live, self.silent, self.broken):
            listener.stop()


def closed_port():
    """A loopback port where nothing listens (taken and given back at once)."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def write_loopback_server_list(data_folder, ports=None):
    """servers-cache.json: the built-in servers, every one at 127.0.0.1 — on the port given for
    its id, else on a port where nothing listens — so that no ping leaves the machine."""
    with open(BUILTIN_LIST, encoding="utf-8") as file:
        document = json.load(file)
    nowhere = closed_port()
    for server in document["servers"]:
        server["address"] = "127.0.0.1"
        server["port"] = (ports or {}).get(server["id"], nowhere)
    with open(os.path.join(data_folder, "servers-cache.json"), "w", encoding="utf-8") as file:
        json.dump(document, file)
