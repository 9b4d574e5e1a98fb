#!/usr/bin/env python3
"""How long the program takes to end on SIGTERM while a worker waits on something that hangs.

The program runs on a virtual display of its own against zt-sim, with its planet and update
addresses pointing at a server that sends a head and then nothing. Ctrl+I opens the info
window and a click starts "检查升级"; once the server has the request, SIGTERM is sent and the
time until the process has ended is measured (given up after 60 s).

    quit_time.py --vorna PATH --sim PATH [--scenario planet|update|refresh]

refresh: no check; the stand-in service takes the program's first request and never answers.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from loopback_server import LoopbackServer
from measure_program import wait_for


def run(vorna, sim, scenario):
    work = tempfile.mkdtemp(prefix="vorna-quit-")
    processes = []
    try:
        # A head, then nothing (for the refresh not even that), for as long as it is open.
        head = b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" if scenario != "refresh" else b""
        hanging = LoopbackServer(lambda connection, path: connection.sendall(head), hold=True)
        home = os.path.join(work, "home")
        if scenario == "refresh":
            os.makedirs(home)
            for name, text in (("authtoken.secret", "tok"),
                               ("zerotier-one.port", str(hanging.port))):
                with open(os.path.join(home, name), "w") as f:
                    f.write(text)
        else:
            processes.append(subprocess.Popen([sim, "--home", home], stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL))
            wait_for(lambda: os.path.exists(os.path.join(home, "zerotier-one.port")), 30)
        display = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24",
                                    "-nolisten", "tcp"], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        processes.append(display)
        name = ":" + display.stdout.readline().decode().strip()
        url = hanging.url()
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ, DISPLAY=name, QT_QPA_PLATFORM="xcb", VORNA_SERVICE_HOME=home,
                   HOME=os.path.join(work, "user"), XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_DATA_HOME=os.path.join(work, "data"),
                   # For the update, the planet check first fails at once: nothing listens.
                   VORNA_PLANET_URL=url + "/planet" if scenario == "planet"
                   else "http://127.0.0.1:1/planet",
                   VORNA_UPDATE_BASE_URL=url)
        env.pop("WAYLAND_DISPLAY", None)
        out = open(os.path.join(work, "vorna.out"), "wb")
        program = subprocess.Popen([vorna], cwd=work, env=env, stdout=out,
                                   stderr=subprocess.STDOUT)
        processes.append(program)
        log = os.path.join(work, "logs", "log.log")
        if not wait_for(lambda: os.path.exists(log) and b"update = " in open(log, "rb").read()
                        or scenario == "refresh" and hanging.requests > 0, 60):
            raise RuntimeError("the program did not start its cycles")
        if scenario != "refresh":
            xenv = dict(os.environ, DISPLAY=name)
            found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                    str(program.pid)], env=xenv, capture_output=True,
                                   text=True, timeout=30).stdout.split()
            subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], env=xenv, timeout=30)
            subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+i"], env=xenv,
                           timeout=30)
            # The info window's first button, "检查升级", sits at its top left.
            info = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                   "^Info$"], env=xenv, capture_output=True, text=True,
                                  timeout=30).stdout.split()[0]
            subprocess.run(["xdotool", "mousemove", "--window", info, "40", "18", "click", "1"],
                           env=xenv, timeout=30)
            if not wait_for(lambda: hanging.requests > 0, 60):
                raise RuntimeError("the check did not reach the hanging server")
        time.sleep(0.5)
        start = time.monotonic()
        program.send_signal(signal.SIGTERM)
        try:
            program.wait(timeout=60)
            return time.monotonic() - start, program.returncode
        except subprocess.TimeoutExpired:
            return float("inf"), None
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vorna", required=True, type=os.path.abspath)
    parser.add_argument("--sim", required=True, type=os.path.abspath)
    parser.add_argument("--scenario", default="planet", choices=["planet", "update", "refresh"])
    args = parser.parse_args()
    took, code = run(args.vorna, args.sim, args.scenario)
    print(f"{args.scenario}: SIGTERM to exit {took:.2f} s (exit code {code})")


if __name__ == "__main__":
    sys.exit(main())
