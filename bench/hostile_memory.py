#!/usr/bin/env python3
"""Peak memory of the whole program while the local API answers with more than it should.

A stand-in for the service on the loopback address answers the program's three requests of
each cycle; one scenario at a time makes one answer huge or endless. The program runs against
it (offscreen, so no display is needed) until it has gone through the given number of cycles,
and its peak resident memory (VmHWM) is read before it is stopped.

    hostile_memory.py --vorna PATH [--cycles N] [--only NAME]

Scenarios:
  junk-declared    /network: 250 MB that is not JSON, with its Content-Length
  junk-to-close    /network: 250 MB that is not JSON, ended by closing the connection
  json-wrong-type  /network: 250 MB of valid JSON of the wrong shape (an array of numbers)
  endless          /network: a body that never ends
  json-wrong-type-60  /network: 60 MB of the same, ended by closing the connection
  json-deep-60     /network: 60 MB of "[", with its Content-Length
  three-answers    /network, /status and /peer: 120 MB each of JSON that decodes
  none             the ordinary answers, for the program's own size
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from loopback_server import LoopbackServer, status_mib

MB = 1000 * 1000
TOKEN = "benchtokenbenchtoken1234"
PIECE = 1 << 20


def network_json(count, name_bytes):
    """A network list of count entries whose names are name_bytes long."""
    one = ('{"allowDNS":false,"allowDefault":false,"allowGlobal":false,"allowManaged":true,'
           '"assignedAddresses":[],"id":"8056c2e21c%06d","mac":"02:00:00:00:00:00",'
           '"mtu":2800,"name":"%s","nwid":"8056c2e21c%06d","portDeviceName":"zt0",'
           '"status":"OK","type":"PRIVATE"}')
    return "[" + ",".join(one % (i, "n" * name_bytes, i) for i in range(count)) + "]"


class Answer:
    """A body sent in pieces: size bytes made of repeated piece, or without end (size None)."""

    def __init__(self, head_piece, piece, size, declared=True, tail=b""):
        self.head_piece, self.piece, self.size = head_piece, piece, size
        self.declared, self.tail = declared, tail

    def send(self, connection):
        head = b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
        if self.declared and self.size is not None:
            head += b"Content-Length: %d\r\n" % self.size
        connection.sendall(head + b"\r\n")
        connection.sendall(self.head_piece)
        sent = len(self.head_piece)
        while self.size is None or sent < self.size - len(self.tail):
            left = None if self.size is None else self.size - len(self.tail) - sent
            piece = self.piece if left is None or left >= len(self.piece) else self.piece[:left]
            connection.sendall(piece)
            sent += len(piece)
        connection.sendall(self.tail)


def small(body):
    return Answer(b"", body.encode(), len(body.encode()))


def scenarios():
    """Each scenario's answers by path, made when the scenario runs."""
    junk = b"x" * PIECE
    numbers = b"0," * (PIECE // 2)

    def ok(**changed):
        answers = {"/network": small(network_json(2, 4)),
                   "/status": small('{"address":"89e92ceee5","online":true}'),
                   "/peer": small("[]")}
        answers.update(changed)
        return answers

    def three_answers():
        # Three answers that decode, 120 MB each: a network with a long name, a status with a
        # long version text, a peer with a long version text.
        peer = '{"address":"a1b2c3d4e5","latency":1,"paths":[],"role":"LEAF","version":"%s"}'
        return {"/network": small(network_json(1, 120 * MB)),
                "/status": small('{"address":"89e92ceee5","version":"%s"}' % ("v" * 120 * MB)),
                "/peer": small("[" + peer % ("v" * 120 * MB) + "]")}

    return {
        "junk-declared": lambda: ok(**{"/network": Answer(b"", junk, 250 * MB)}),
        "junk-to-close": lambda: ok(**{"/network": Answer(b"", junk, 250 * MB, declared=False)}),
        "json-wrong-type": lambda: ok(**{"/network": Answer(b"[", numbers, 250 * MB,
                                                            tail=b"0]")}),
        "endless": lambda: ok(**{"/network": Answer(b"", junk, None, declared=False)}),
        # Within the cycle's bound: decoded, so what decoding takes shows.
        "json-wrong-type-60": lambda: ok(**{"/network": Answer(b"[", numbers, 60 * MB,
                                                               declared=False, tail=b"0]")}),
        "json-deep-60": lambda: ok(**{"/network": Answer(b"", b"[" * PIECE, 60 * MB)}),
        "three-answers": three_answers,
        "none": ok,
    }


def cycles(path):
    try:
        with open(path, "rb") as f:
            return f.read().count(b"ztCtrl_Update()")
    except FileNotFoundError:
        return 0


def measure(vorna, name, answers, wanted_cycles):
    work = tempfile.mkdtemp(prefix="vorna-hostile-")
    server = LoopbackServer(lambda connection, path: answers.get(path, small("{}")).send(connection))
    try:
        home = os.path.join(work, "home")
        os.makedirs(home)
        for file, text in (("authtoken.secret", TOKEN), ("zerotier-one.port", str(server.port)),
                           ("identity.public", "89e92ceee5:0:00")):
            with open(os.path.join(home, file), "w") as f:
                f.write(text)
        env = dict(os.environ, VORNA_SERVICE_HOME=home, HOME=os.path.join(work, "user"),
                   XDG_DATA_HOME=os.path.join(work, "data"),
                   XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_RUNTIME_DIR=work, QT_QPA_PLATFORM="offscreen")
        out_path = os.path.join(work, "vorna.out")
        with open(out_path, "wb") as out:
            process = subprocess.Popen([vorna], cwd=work, env=env, stdout=out,
                                       stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        start = time.monotonic()
        # A cycle has ended when the next one starts.
        while cycles(out_path) < wanted_cycles + 1 and time.monotonic() - start < 300:
            if process.poll() is not None:
                break
            time.sleep(0.1)
        took = time.monotonic() - start
        peak = status_mib(process.pid, "VmHWM") if process.poll() is None else float("nan")
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        return peak, cycles(out_path) - 1, took
    finally:
        server.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vorna", required=True, type=os.path.abspath)
    parser.add_argument("--cycles", type=int, default=3)
    parser.add_argument("--only")
    args = parser.parse_args()
    print(f"{'scenario':<20} {'peak resident':>14} {'cycles':>7} {'seconds':>8}")
    for name, answers in scenarios().items():
        if args.only and name != args.only:
            continue
        peak, done, took = measure(args.vorna, name, answers(), args.cycles)
        print(f"{name:<20} {peak:>10.0f} MiB {done:>7} {took:>8.1f}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
