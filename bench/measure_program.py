#!/usr/bin/env python3
"""The whole program against the simulator, side by side with the floor client.

Each scenario starts zt-sim, then VORNA and the floor client at the same time on a virtual
display, lets them settle, and reads their CPU time (VORNA's own and that of the child
processes it waited for), their cycles and their resident memory over a fixed window. Every
scenario runs three times; the table gives min / median.

    measure_program.py --build DIR [--seconds N] [--runs N] [--micro FILE]

DIR holds the built vorna, zt-sim, floor_client and mapped_probe. FILE is Google Benchmark's
JSON output of core_bench, whose decode and report figures join the table.
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from loopback_server import status_mib

HZ = os.sysconf("SC_CLK_TCK")


def cpu_ms(pid, children=False):
    """CPU time of a process in ms (all its threads, to the nanosecond, from the process's CPU
    clock); with children, plus that of the child processes it waited for (in clock ticks, as
    /proc has them). Also returns the children's part alone."""
    own = time.clock_gettime_ns(((~pid) << 3) | 2) / 1e6  # the kernel's process CPU clock id
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # After the command's closing parenthesis: cutime=13, cstime=14.
    waited = (int(fields[13]) + int(fields[14])) * 1000.0 / HZ
    return own + (waited if children else 0), waited


def rss_mib(pid):
    return status_mib(pid, "VmRSS")


def count_lines(path, needle):
    try:
        with open(path, "rb") as f:
            return f.read().count(needle)
    except FileNotFoundError:
        return 0


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return False


class Display:
    """A virtual X display of its own, so the windows are real and nothing else sees them."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten",
             "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            self.name = ":" + f.readline().strip()

    def close(self):
        self.process.terminate()
        self.process.wait()


BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:path={socket}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow own="*"/>
<allow send_type="method_call"/><allow send_type="method_return"/><allow send_type="error"/>
<allow send_type="signal"/><allow receive_type="method_call"/><allow receive_type="method_return"/>
<allow receive_type="error"/><allow receive_type="signal"/></policy></busconfig>
"""


def start_system_bus(build, work, processes):
    """A private system bus with a stand-in for systemd that says the service is active, so the
    program asks over D-Bus as on a desktop; the environment for the program, or {} when the
    build has no stand-in."""
    fake = os.path.join(build, "bench/fake_systemd")
    if not os.path.exists(fake) or not shutil.which("dbus-daemon"):
        return {}
    socket = os.path.join(work, "system_bus")
    config = os.path.join(work, "bus.conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG.format(socket=socket))
    daemon = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork",
                               "--print-address=1"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
    processes.append(daemon)
    daemon.stdout.readline()  # written once it listens
    address = "unix:path=" + socket
    state = os.path.join(work, "unit_state")
    with open(state, "w") as f:
        f.write("active\n")
    systemd = subprocess.Popen([fake, address, state], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    processes.append(systemd)
    systemd.stdout.readline()  # "serving"
    return {"DBUS_SYSTEM_BUS_ADDRESS": address}


class Scenario:
    def __init__(self, build, display, networks, peers, shown, work, members=0):
        self.build, self.display = build, display
        self.networks, self.peers, self.shown = networks, peers, shown
        self.members = members
        self.work = work
        self.processes = []

    def start(self):
        home = os.path.join(self.work, "home")
        members = ["--members", str(self.members)] if self.members else []
        sim = subprocess.Popen(
            [os.path.join(self.build, "tools/zt-sim/zt-sim"), "--home", home, "--networks",
             str(self.networks), "--peers", str(self.peers)] + members,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(sim)
        if not wait_for(lambda: os.path.getsize(os.path.join(home, "zerotier-one.port")) > 0
                        if os.path.exists(os.path.join(home, "zerotier-one.port")) else False, 30):
            raise RuntimeError("zt-sim did not start")
        env = dict(os.environ, VORNA_SERVICE_HOME=home, XDG_DATA_HOME=os.path.join(self.work,
                                                                                   "data"),
                   DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        env.update(start_system_bus(self.build, self.work, self.processes))
        env.pop("WAYLAND_DISPLAY", None)
        if self.members:
            # The simulated members' neighbour table and adapter traffic, as the demo reads
            # them: the members window's chart moves.
            env["VORNA_NEIGHBOUR_TABLE"] = os.path.join(home, "zt-sim-neighbours.txt")
            env["VORNA_ADAPTER_COUNTERS_TABLE"] = os.path.join(home, "zt-sim-net-dev.txt")
        run = os.path.join(self.work, "run")
        os.makedirs(run, exist_ok=True)
        self.vorna_out = os.path.join(self.work, "vorna.out")
        self.floor_out = os.path.join(self.work, "floor.out")
        with open(self.vorna_out, "wb") as out:
            self.vorna = subprocess.Popen([os.path.join(self.build, "src/app/vorna")], cwd=run,
                                          env=env, stdout=out, stderr=subprocess.STDOUT,
                                          stdin=subprocess.DEVNULL)
        self.processes.append(self.vorna)
        with open(self.floor_out, "wb") as out:
            self.floor = subprocess.Popen([os.path.join(self.build, "bench/floor_client"), home],
                                          stdout=out, stderr=subprocess.STDOUT,
                                          stdin=subprocess.DEVNULL)
        self.processes.append(self.floor)

    def vorna_cycles(self):
        return count_lines(self.vorna_out, b"update = ")

    def floor_cycles(self):
        return count_lines(self.floor_out, b"cycle ")

    def show_info(self):
        env = dict(os.environ, DISPLAY=self.display)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                str(self.vorna.pid)], env=env, capture_output=True, text=True,
                               timeout=30)
        window = found.stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=30)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+i"], env=env, timeout=30)

    def open_members(self):
        """The first network's members window, from its button's right-button menu."""
        env = dict(os.environ, DISPLAY=self.display)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                str(self.vorna.pid), "--name", "^VORNA"], env=env,
                               capture_output=True, text=True, timeout=30)
        window = found.stdout.split()[0]
        # The first connected button sits below the join field and button, across the window.
        subprocess.run(["xdotool", "mousemove", "--window", window, "140", "90", "click", "3"],
                       env=env, timeout=30)
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "Down", "Return"], env=env, timeout=30)
        opened = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                 str(self.vorna.pid), "--name", "网络成员|Members"], env=env,
                                capture_output=True, text=True, timeout=30)
        if not opened.stdout.strip():
            raise RuntimeError("the members window did not open")

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        for process in reversed(self.processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def measure(build, display, networks, peers, shown, seconds, members=0, members_open=False):
    work = tempfile.mkdtemp(prefix="vorna-bench-")
    scenario = Scenario(build, display, networks, peers, shown, work, members)
    try:
        scenario.start()
        # Settled: both have run a few cycles (the first ones carry the start-up).
        if not wait_for(lambda: scenario.vorna_cycles() >= 3 and scenario.floor_cycles() >= 3,
                        120):
            raise RuntimeError("no cycles from vorna or the floor client")
        if shown:
            scenario.show_info()
            start = scenario.vorna_cycles()
            wait_for(lambda: scenario.vorna_cycles() >= start + 2, 60)
        if members_open:
            scenario.open_members()
            start = scenario.vorna_cycles()
            wait_for(lambda: scenario.vorna_cycles() >= start + 2, 60)
        v0, vw0 = cpu_ms(scenario.vorna.pid, children=True)
        f0, _ = cpu_ms(scenario.floor.pid)
        vc0, fc0 = scenario.vorna_cycles(), scenario.floor_cycles()
        t0 = time.monotonic()
        time.sleep(seconds)
        v1, vw1 = cpu_ms(scenario.vorna.pid, children=True)
        f1, _ = cpu_ms(scenario.floor.pid)
        vc1, fc1 = scenario.vorna_cycles(), scenario.floor_cycles()
        elapsed = time.monotonic() - t0
        vorna_rss, floor_rss = rss_mib(scenario.vorna.pid), rss_mib(scenario.floor.pid)
        vorna_cycles, floor_cycles = max(vc1 - vc0, 1), max(fc1 - fc0, 1)
        return {
            "vorna_cpu": (v1 - v0) / vorna_cycles,
            "vorna_child": (vw1 - vw0) / vorna_cycles,
            "vorna_rate": (vc1 - vc0) / elapsed,
            "floor_cpu": (f1 - f0) / floor_cycles,
            "vorna_rss": vorna_rss,
            "floor_rss": floor_rss,
        }
    finally:
        scenario.stop()
        shutil.rmtree(work, ignore_errors=True)


def startup(build, display, runs):
    work = tempfile.mkdtemp(prefix="vorna-bench-")
    scenario = Scenario(build, display, 10, 200, False, work)
    times = []
    try:
        home = os.path.join(work, "home")
        sim = subprocess.Popen(
            [os.path.join(build, "tools/zt-sim/zt-sim"), "--home", home, "--networks", "10",
             "--peers", "200"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        scenario.processes.append(sim)
        wait_for(lambda: os.path.exists(os.path.join(home, "zerotier-one.port")), 30)
        env = dict(os.environ, VORNA_SERVICE_HOME=home, XDG_DATA_HOME=os.path.join(work, "data"),
                   DISPLAY=display, QT_QPA_PLATFORM="xcb")
        env.update(start_system_bus(build, work, scenario.processes))
        run = os.path.join(work, "run")
        os.makedirs(run, exist_ok=True)
        for _ in range(runs + 1):  # the first run warms the file cache and is not counted
            probe = subprocess.run(
                [os.path.join(build, "bench/mapped_probe"), "30",
                 os.path.join(build, "src/app/vorna")], cwd=run, env=env, capture_output=True,
                text=True, timeout=60)
            wall, cpu = (probe.stdout.split() + ["nan", "nan"])[:2]
            times.append((float(wall), float(cpu)))
    finally:
        scenario.stop()
        shutil.rmtree(work, ignore_errors=True)
    return [t[0] for t in times[1:]], [t[1] for t in times[1:]]


def min_median(values):
    return min(values), statistics.median(values)


def fmt(values, unit, digits=1):
    low, mid = min_median(values)
    return f"{low:.{digits}f} / {mid:.{digits}f} {unit}"


def micro_figures(paths):
    """The CPU time in ms of each run of each benchmark with repetitions, by name."""
    runs = {}
    for path in paths or []:
        if not os.path.exists(path):
            continue
        with open(path) as f:
            data = json.load(f)
        for bench in data.get("benchmarks", []):
            if bench.get("run_type") != "iteration":
                continue
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[bench.get("time_unit", "ns")]
            runs.setdefault(bench["run_name"], []).append(bench["cpu_time"] * scale)
    return runs


def row(what, program, floor, ratio, goal, met):
    return (what, program, floor, ratio, goal, "yes" if met else "NO")


# For a goal not met: why, and what would close it (docs/performance.md has the measurements).
REASONS = {
    "idle 10/200, info hidden":
        "what is left beside the floor's three requests: the state query over D-Bus, decoding, "
        "the log lines, the status line's repaint (about 0.4 ms) and the traffic sampler; the "
        "margin measured on a quiet machine (about 0.8 x floor) is within the noise of a busy "
        "one. Keeping the answer buffers from cycle to cycle (their page faults are a fifth of "
        "the refresh thread) would widen it",
    "idle 10/200, info shown":
        "with the window open each cycle builds the report and the view brings the lines in "
        "sight up to date; building only the lines in sight from the cycle's snapshot would "
        "close it",
    "50/10,000, info shown":
        "the report of 10,000 peers is built each cycle (about 3.5 ms) and its lines indexed "
        "(about 0.3 ms); building only the lines in sight from the cycle's snapshot would "
        "close it",
    "decode + report":
        "measured on one core of a shared machine; simdjson runs its generic kernel in our "
        "build (its haswell kernel measured no faster here); decoding into the last cycle's "
        "records instead of new ones would cut the allocations, about a tenth of it",
    "resident memory, idle, 200":
        "mostly pages of the shared libraries (Qt Gui, Widgets and Core about 13 MiB) and of "
        "the embedded font; the heap is about 7 MiB",
    "resident memory, idle, 10,000":
        "free memory glibc keeps in the heap after the multi-MiB answers of each cycle; "
        "keeping those buffers from cycle to cycle would close it",
    "start to main window mapped":
        "wall time on a loaded machine; the CPU used by the map is the steadier figure. What "
        "is left: the dynamic loader, fontconfig and the embedded font's registration, Qt's "
        "xcb start and the first use of the font",
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--micro", action="append")
    # Only the scenarios whose name starts so ("members"), and only their rows.
    parser.add_argument("--only")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)

    display = Display()
    results = {}
    try:
        for key, networks, peers, shown, members, members_open in [
                ("small hidden", 10, 200, False, 0, False),
                ("small shown", 10, 200, True, 0, False),
                ("large hidden", 50, 10000, False, 0, False),
                ("large shown", 50, 10000, True, 0, False),
                ("members closed", 1, 200, False, 500, False),
                ("members open", 1, 200, False, 500, True)]:
            if args.only and not key.startswith(args.only):
                continue
            results[key] = []
            for i in range(args.runs):
                figures = measure(args.build, display.name, networks, peers, shown, args.seconds,
                                  members, members_open)
                results[key].append(figures)
                print(f"  {key} run {i + 1}: " +
                      ", ".join(f"{k} {v:.2f}" for k, v in figures.items()), file=sys.stderr)
        if not args.only:
            start_times, start_cpu = startup(args.build, display.name, args.runs)
    finally:
        display.close()

    def pick(key, name):
        return [r[name] for r in results[key]]

    def ratios(key_a, name_a, key_b, name_b):
        return [a[name_a] / b[name_b] for a, b in zip(results[key_a], results[key_b])]

    rows = []
    micro = micro_figures(args.micro)
    if not args.only:
        small_ratio = ratios("small hidden", "vorna_cpu", "small hidden", "floor_cpu")
        rows.append(row("idle 10/200, info hidden: CPU per cycle (own + waited children)",
                        fmt(pick("small hidden", "vorna_cpu"), "ms") +
                        f" (children {statistics.median(pick('small hidden', 'vorna_child')):.1f})",
                        fmt(pick("small hidden", "floor_cpu"), "ms"),
                        f"{statistics.median(small_ratio):.2f} x floor", "<= 1.0 x floor",
                        statistics.median(small_ratio) <= 1.0))
        shown_ratio = ratios("small shown", "vorna_cpu", "small hidden", "vorna_cpu")
        rows.append(row("idle 10/200, info shown: CPU per cycle",
                        fmt(pick("small shown", "vorna_cpu"), "ms"),
                        fmt(pick("small shown", "floor_cpu"), "ms"),
                        f"{statistics.median(shown_ratio):.2f} x hidden", "<= 1.3 x hidden",
                        statistics.median(shown_ratio) <= 1.3))
        large_ratio = ratios("large shown", "vorna_cpu", "large hidden", "vorna_cpu")
        large_rate = pick("large shown", "vorna_rate")
        rows.append(row("50/10,000, info shown: CPU per cycle; cycles per second",
                        fmt(pick("large shown", "vorna_cpu"), "ms") +
                        f"; {statistics.median(large_rate):.2f}/s",
                        fmt(pick("large shown", "floor_cpu"), "ms"),
                        f"{statistics.median(large_ratio):.2f} x hidden",
                        "1 cycle/s, <= 1.3 x hidden",
                        statistics.median(large_ratio) <= 1.3 and
                        statistics.median(large_rate) >= 0.95))
        rows.append(row("50/10,000, info hidden: CPU per cycle",
                        fmt(pick("large hidden", "vorna_cpu"), "ms"),
                        fmt(pick("large hidden", "floor_cpu"), "ms"),
                        f"{statistics.median(ratios('large hidden', 'vorna_cpu', 'large hidden', 'floor_cpu')):.2f} x floor",
                        "(reference)", True))
        decode = micro.get("BM_DecodeAndReportPeers/10000")
        dom = micro.get("BM_DomParsePeers/10000")
        if decode:
            rows.append(row("decode + report of 10,000 peers", fmt(decode, "ms"),
                            fmt(dom, "ms") + " (DOM parse)" if dom else "-",
                            f"{statistics.median(decode) / statistics.median(dom):.2f} x DOM"
                            if dom else "-", "<= 10 ms", statistics.median(decode) <= 10))
        small_rss = pick("small hidden", "vorna_rss")
        large_rss = pick("large hidden", "vorna_rss")
        rows.append(row("resident memory, idle, 200 peers", fmt(small_rss, "MiB"),
                        fmt(pick("small hidden", "floor_rss"), "MiB"), "-", "<= 40 MiB",
                        statistics.median(small_rss) <= 40))
        rows.append(row("resident memory, idle, 10,000 peers", fmt(large_rss, "MiB"),
                        fmt(pick("large hidden", "floor_rss"), "MiB"), "-", "<= 55 MiB",
                        statistics.median(large_rss) <= 55))
        rows.append(row("start to main window mapped (Xvfb): wall; CPU used by then",
                        fmt(start_times, "ms") + "; " + fmt(start_cpu, "ms"), "-", "-",
                        "<= 100 ms", statistics.median(start_times) <= 100))

    if "members closed" in results and "members open" in results:
        added = [a["vorna_cpu"] - b["vorna_cpu"]
                 for a, b in zip(results["members open"], results["members closed"])]
        rows.append(row("1/200 with 500 members: CPU per cycle, members window open; closed",
                        fmt(pick("members open", "vorna_cpu"), "ms") + "; " +
                        fmt(pick("members closed", "vorna_cpu"), "ms"),
                        fmt(pick("members open", "floor_cpu"), "ms"),
                        f"+{statistics.median(added):.2f} ms open",
                        "<= 1 ms more than closed", statistics.median(added) <= 1.0))
    closed = micro.get("BM_MembersCycleWhileClosed")
    if closed:
        rows.append(row("members windows closed: their share of a cycle", fmt(closed, "ms", 6),
                        "-", "-", "no measurable cost (< 1 us)",
                        statistics.median(closed) < 0.001))
    opened = micro.get("BM_MembersCycleWhileOpen/500")
    if opened:
        rows.append(row("members window open, 500 members: join, rows, repaint", fmt(opened, "ms", 2),
                        "-", "-", "< 1 ms", statistics.median(opened) < 1.0))
    header = ("what", "program min / median", "floor min / median", "ratio (median)", "goal",
              "met")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))
    for r in rows:
        if r[5] == "NO":
            reason = next((text for key, text in REASONS.items() if r[0].startswith(key)), None)
            if reason:
                print(f"- {r[0]}: {reason}.")


if __name__ == "__main__":
    main()
