"""A stand-in server on 127.0.0.1 for the bench scripts: every connection on a thread of its
own, its request's head read, then handed with the request's path (query left out) to answer,
which writes whatever it likes and returns; the connection is closed then unless answer keeps
it (hold=True keeps every one open until the server closes)."""
import socket
import threading


class LoopbackServer:
    def __init__(self, answer, hold=False):
        self.answer, self.hold = answer, hold
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.requests = 0
        self.held = []
        threading.Thread(target=self.serve, daemon=True).start()

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}{path}"

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.take, args=(connection,), daemon=True).start()

    def take(self, connection):
        try:
            request = b""
            while b"\r\n\r\n" not in request:
                piece = connection.recv(4096)
                if not piece:
                    return
                request += piece
            path = request.split(b" ", 2)[1].split(b"?")[0].decode()
            self.requests += 1
            self.answer(connection, path)
        except OSError:
            pass
        finally:
            if self.hold:
                self.held.append(connection)
            else:
                connection.close()

    def close(self):
        self.listener.close()
        for connection in self.held:
            connection.close()


def status_mib(pid, field):
    """A memory figure of /proc/<pid>/status (VmRSS, VmHWM, ...) in MiB."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024.0
    return float("nan")
