#!/usr/bin/python3
"""Load benchmark of the diagnostic service, playing agents as they behave.

Each agent comes from its own loopback address (127.1.x.y), creates a session,
keeps that connection open while it "collects" (25 s by default), uploads a
real document gzip-compressed on the same connection, polls the report at the
interval the service asked for, and opens the report page on a new connection
as the user's browser does. All agents start at once.

    bench/service_load.py                       # 500 agents, then 1000, against a fresh local service
    bench/service_load.py --agents 200 --collect 5
    bench/service_load.py --url http://127.0.0.1:8000 --agents 50   # a running service
    bench/service_load.py --large 16            # 16 uploads of a 15 MiB document at once: memory

It prints, per number of agents: failures, sessions/s, p50/p99/max of each
kind of request, and the service's memory (peak and at the end, all its
processes). Goals on the reference machine: 500 agents with 0 failures and
every kind's p99 under 1 s. Everything is bounded: each agent gives up after
--deadline seconds, and only loopback addresses are used.
"""

import argparse
import collections
import gzip
import http.client
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from urllib.parse import urlsplit

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SERVER = os.path.join(ROOT, "service", "server.py")
HELLO = {"agent": {"build": "bench", "version": "0.1.0"}, "locale": "cs", "os_family": "11"}


def default_document():
    """A document of the real program (scripts/run-health-check -offline -out build/bench-document.json),
    else the healthy machine of the service's tests."""
    saved = os.path.join(ROOT, "build", "bench-document.json")
    if os.path.exists(saved):
        with open(saved, "rb") as f:
            return f.read(), saved
    sys.path.insert(0, os.path.join(ROOT, "service"))
    from tests.test_rules import HEALTHY  # noqa: E402
    return json.dumps(HEALTHY, ensure_ascii=False).encode(), "service/tests HEALTHY"


class Agent(threading.Thread):
    def __init__(self, index, host, port, body, collect, deadline, start_gate, times, failures):
        super().__init__(daemon=True)
        self.source = f"127.1.{index // 250}.{index % 250 + 1}"
        self.host, self.port, self.body = host, port, body
        self.collect, self.deadline = collect, deadline
        self.start_gate, self.times, self.failures = start_gate, times, failures

    def timed(self, kind, conn, method, path, body=None, headers=None):
        started = time.monotonic()
        conn.request(method, path, body=body, headers=headers or {})
        response = conn.getresponse()
        data = response.read()
        self.times[kind].append(time.monotonic() - started)
        return response.status, data

    def run(self):
        try:
            self.start_gate.wait()
            self.play()
        except Exception as error:  # one failure of this agent, counted and shown
            self.failures.append(f"{self.source}: {type(error).__name__}: {error}")

    def play(self):
        ends = time.monotonic() + self.deadline
        conn = http.client.HTTPConnection(self.host, self.port, timeout=30, source_address=(self.source, 0))
        try:
            status, data = self.timed("session", conn, "POST", "/api/v1/sessions", json.dumps(HELLO).encode(),
                                      {"Content-Type": "application/json"})
            if status != 201:
                raise RuntimeError(f"session: {status} {data[:120]!r}")
            session = json.loads(data)
            time.sleep(self.collect)
            auth = {"Authorization": "Bearer " + session["token"]}
            code = session["session_code"]
            status, data = self.timed("upload", conn, "POST", f"/api/v1/sessions/{code}/diagnostics", self.body,
                                      dict(auth, **{"Content-Type": "application/json",
                                                    "Content-Encoding": "gzip"}))
            if status != 202:
                raise RuntimeError(f"upload: {status} {data[:120]!r}")
            while True:
                time.sleep(session["poll_interval_ms"] / 1000)
                status, data = self.timed("poll", conn, "GET", f"/api/v1/sessions/{code}/report", headers=auth)
                if status != 200:
                    raise RuntimeError(f"poll: {status} {data[:120]!r}")
                state = json.loads(data)["status"]
                if state == "ready":
                    break
                if state not in ("waiting", "processing") or time.monotonic() > ends:
                    raise RuntimeError(f"poll: {state}")
        finally:
            conn.close()
        browser = http.client.HTTPConnection(self.host, self.port, timeout=30, source_address=(self.source, 0))
        try:
            status, data = self.timed("page", browser, "GET", urlsplit(session["report_url"]).path)
            if status != 200:
                raise RuntimeError(f"page: {status}")
        finally:
            browser.close()


def memory_of(pid):
    """Peak and current resident KiB of a process and its children."""
    pids = [pid]
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            pids += [int(p) for p in f.read().split()]
    except OSError:
        pass
    peak = now = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        peak += int(line.split()[1])
                    elif line.startswith("VmRSS:"):
                        now += int(line.split()[1])
        except OSError:
            pass
    return peak, now


def percentile(values, q):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def run_round(host, port, agents, body, collect, deadline):
    times = {k: [] for k in ("session", "upload", "poll", "page")}
    failures = []
    gate = threading.Event()
    crowd = [Agent(i, host, port, body, collect, deadline, gate, times, failures) for i in range(agents)]
    for agent in crowd:
        agent.start()
    started = time.monotonic()
    gate.set()
    for agent in crowd:
        agent.join(max(0.0, started + deadline + 60 - time.monotonic()))
    hung = sum(agent.is_alive() for agent in crowd)
    elapsed = time.monotonic() - started
    session_window = max(times["session"]) if times["session"] else float("nan")
    return times, failures, hung, elapsed, session_window


def large_document(raw, size):
    """The document grown to about size bytes with many installed programs."""
    document = json.loads(raw)
    entry = {"name": "Program", "version": "1.2.3.4", "publisher": "Vendor s.r.o.", "install_date": "2024-05-01",
             "size_bytes": 123456789, "install_location": "C:\\Program Files\\Vendor\\Program"}
    one = len(json.dumps(entry)) + 2
    document["applications"] = [dict(entry, name=f"Program {i}") for i in range(max(1, (size - len(raw)) // one))]
    return json.dumps(document).encode()


def run_large(host, port, count, raw, pid):
    body = gzip.compress(raw)
    results, gate = [], threading.Event()

    def one(i):
        conn = http.client.HTTPConnection(host, port, timeout=120, source_address=(f"127.2.0.{i + 1}", 0))
        try:
            conn.request("POST", "/api/v1/sessions", json.dumps(HELLO).encode(), {"Content-Type": "application/json"})
            session = json.loads(conn.getresponse().read())
            gate.wait()
            conn.request("POST", f"/api/v1/sessions/{session['session_code']}/diagnostics", body,
                         {"Content-Type": "application/json", "Content-Encoding": "gzip",
                          "Authorization": "Bearer " + session["token"]})
            response = conn.getresponse()
            response.read()
            results.append(response.status)
        except Exception as error:
            results.append(f"{type(error).__name__}: {error}")
        finally:
            conn.close()

    threads = [threading.Thread(target=one, args=(i,), daemon=True) for i in range(count)]
    for t in threads:
        t.start()
    time.sleep(1)
    before = memory_of(pid) if pid else (0, 0)
    started = time.monotonic()
    gate.set()
    for t in threads:
        t.join(300)
    elapsed = time.monotonic() - started
    time.sleep(1)
    peak, now = memory_of(pid) if pid else (0, 0)
    print(f"{count} uploads of {len(raw) / 2**20:.1f} MiB ({len(body) / 2**20:.2f} MiB compressed) at once, "
          f"{elapsed:.1f} s: " + ", ".join(f"{n}x {v}" for v, n in sorted(collections.Counter(map(str, results)).items())))
    print(f"  service memory: before {before[1] / 1024:.0f} MiB, peak {peak / 1024:.0f} MiB, "
          f"after {now / 1024:.0f} MiB (all processes)")


def start_service(args):
    data = tempfile.mkdtemp(prefix="vadrelo-bench-")
    proc = subprocess.Popen([sys.executable, SERVER, "--port", "0", "--quiet", "--data", data] + args.service_args,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = proc.stdout.readline().strip()
    if not line.startswith("listening on "):
        proc.kill()
        raise SystemExit(f"the service did not start: {line} {proc.stderr.read()[-2000:]}")
    return proc, data, urlsplit(line.removeprefix("listening on "))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--agents", type=int, nargs="*", default=[500, 1000], help="agents at once, one round each")
    p.add_argument("--collect", type=float, default=25.0, help="seconds each agent collects with its connection open")
    p.add_argument("--deadline", type=float, default=180.0, help="seconds after which an agent gives up")
    p.add_argument("--document", help="the document to upload (JSON); default: see default_document")
    p.add_argument("--url", help="a running service on loopback instead of a fresh one")
    p.add_argument("--large", type=int, default=0, metavar="N",
                   help="instead: N uploads of a --large-mib document at once, and the service's memory")
    p.add_argument("--large-mib", type=float, default=15.0)
    p.add_argument("service_args", nargs="*", help="more options for server.py (after --)")
    args = p.parse_args()
    if args.document:
        with open(args.document, "rb") as f:
            raw, origin = f.read(), args.document
    else:
        raw, origin = default_document()
    body = gzip.compress(raw)
    proc = data = None
    if args.url:
        target = urlsplit(args.url)
        if target.hostname not in ("127.0.0.1", "localhost", "::1"):
            raise SystemExit("only loopback services")
    else:
        proc, data, target = start_service(args)
    print(f"document: {origin}, {len(raw)} bytes, {len(body)} gzip-compressed")
    try:
        if args.large:
            run_large(target.hostname, target.port, args.large, large_document(raw, int(args.large_mib * 2**20)),
                      proc.pid if proc else None)
            return
        for agents in args.agents:
            times, failures, hung, elapsed, window = run_round(target.hostname, target.port, agents, body,
                                                               args.collect, args.deadline)
            print(f"\n{agents} agents at once: {len(failures) + hung} failures ({hung} hung), {elapsed:.1f} s")
            print(f"  sessions/s: {len(times['session']) / window:.0f} "
                  f"({len(times['session'])} sessions created within {window:.2f} s)")
            for kind, values in times.items():
                print(f"  {kind:8} n={len(values):5}  p50={percentile(values, .5) * 1000:7.1f} ms  "
                      f"p99={percentile(values, .99) * 1000:7.1f} ms  max={max(values or [0]) * 1000:7.1f} ms")
            if proc is not None:
                peak, now = memory_of(proc.pid)
                print(f"  service memory: peak {peak / 1024:.0f} MiB, now {now / 1024:.0f} MiB (all processes)")
            for failure in failures[:10]:
                print("  failure:", failure)
    finally:
        if proc is not None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(60)
            except subprocess.TimeoutExpired:
                proc.kill()
            shutil.rmtree(data, True)


if __name__ == "__main__":
    main()
