"""X over a slow network on one machine: a TCP display in front of an X
server's Unix socket that passes the clients' bytes on no faster than a
given rate, as a link of that bandwidth would, with little buffering in
between, so that a client that sends faster than the link finds its writes
blocking. Used by classroom_bench.py; never a test."""
import os
import socket
import threading
import time

BUFFER = 64 * 1024  # bytes the relay takes in ahead of the link, a direction
CHUNK = 16 * 1024


class SlowLink:
    """Display 127.0.0.1:<number> that relays to the X server of `display`
    (":N") at `mbit` megabits a second each way."""

    def __init__(self, display, mbit):
        self.rate = mbit * 1e6 / 8  # bytes a second
        self.server = "/tmp/.X11-unix/X%s" % display.lstrip(":")
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, BUFFER)
        for number in range(150 + os.getpid() % 50, 400):
            try:
                self.listener.bind(("127.0.0.1", 6000 + number))
                break
            except OSError:
                continue
        self.number = number
        self.display = "127.0.0.1:%d" % number
        self.listener.listen(8)
        self.sent = 0  # by the clients
        self.lock = threading.Lock()
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            upstream.connect(self.server)
            threading.Thread(target=self._pass, args=(client, upstream, True), daemon=True).start()
            threading.Thread(target=self._pass, args=(upstream, client, False), daemon=True).start()

    def _pass(self, source, sink, counted):
        # The link is busy until `free`: each chunk takes len/rate seconds
        # of it, and the next is read only once the link is nearly free.
        free = time.perf_counter()
        try:
            while True:
                data = source.recv(CHUNK)
                if not data:
                    break
                if counted:
                    with self.lock:
                        self.sent += len(data)
                now = time.perf_counter()
                free = max(free, now) + len(data) / self.rate
                if free - now > 0.0005:
                    time.sleep(free - now)
                sink.sendall(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def close(self):
        self.listener.close()
