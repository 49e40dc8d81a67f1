#!/usr/bin/env python3
"""Writes the first inputs of the network, platform and collectors targets into
fuzz/corpus/<target>/seed-*, built from the fixture machines (agent/testdata/machines) and,
for the certificates, a fresh authority and server certificate made with openssl. The
fuzzer grows the corpora from there (fuzz/run, then fuzz/run --merge).

Each input follows its target's layout: pieces of at most 255 bytes after a one-byte length,
blobs after a two-byte big-endian length, numbers big-endian."""
import json
import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
MACHINES = os.path.join(ROOT, "agent", "testdata", "machines")
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def piece(b):
    b = b.encode() if isinstance(b, str) else b
    assert len(b) <= 255, len(b)
    return bytes([len(b)]) + b


def blob(b):
    b = b.encode() if isinstance(b, str) else b
    return struct.pack(">H", len(b)) + b


def num(v, n):
    return v.to_bytes(n, "big")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def certificates():
    """(authority DER, server DER) with the names 127.0.0.1 and localhost."""
    with tempfile.TemporaryDirectory() as d:
        def run(*args):
            subprocess.run(["openssl"] + list(args), cwd=d, check=True, capture_output=True)
        run("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", "ca.key",
            "-out", "ca.pem", "-subj", "/CN=Seed CA", "-days", "3650", "-addext", "basicConstraints=critical,CA:TRUE")
        run("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", "srv.key",
            "-out", "srv.csr", "-subj", "/CN=localhost")
        with open(os.path.join(d, "ext"), "w") as f:
            f.write("subjectAltName=IP:127.0.0.1,DNS:localhost,IP:::1\n")
        run("x509", "-req", "-in", "srv.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-days", "3650",
            "-extfile", "ext", "-out", "srv.pem")
        run("x509", "-in", "ca.pem", "-outform", "DER", "-out", "ca.der")
        run("x509", "-in", "srv.pem", "-outform", "DER", "-out", "srv.der")
        return open(os.path.join(d, "ca.der"), "rb").read(), open(os.path.join(d, "srv.der"), "rb").read()


def network():
    ca, srv = certificates()
    session = json.dumps({"session_code": "K7Q2-M9XD", "token": "tok-3f9a", "report_url":
                          "http://127.0.0.1:8000/r/K7Q2-M9XD", "poll_interval_ms": 800})
    ready = json.dumps({"status": "ready", "report": {"summary": "Počítač je v pořádku.", "findings": []}},
                       ensure_ascii=False)
    error = json.dumps({"error": {"code": "rate_limited", "message": "Příliš mnoho požadavků"}}, ensure_ascii=False)
    cases = {
        "ip-host": (3, "127.0.0.1", ca, srv, b"", 201, 200, session, ready),
        "name-host": (2, "localhost", ca, srv, ca, 200, 200, session, json.dumps({"status": "waiting"})),
        "roots-file": (1, "10.0.0.1", ca + srv, srv, ca, 429, 503, error, error),
        "failed-report": (0, "diag.example.cz", srv, srv, b"", 201, 200, session, json.dumps({"status": "failed"})),
    }
    for name, (flags, host, roots, leaf, inter, status, poll_status, answer, poll) in cases.items():
        write("network", name, bytes([flags]) + piece(host) + blob(roots) + blob(leaf) + blob(inter) +
              num(status, 2) + num(poll_status, 2) + blob(answer) + blob(poll))


def utf16z(s):
    return s.encode("utf-16-le") + b"\0\0"


def services(names, base=0x10000):
    """The 44-byte records of ENUM_SERVICE_STATUS_PROCESSW, then their strings."""
    records, strings = b"", b""
    at = base + 44 * len(names)
    for name, display, running in names:
        n, dn = utf16z(name), utf16z(display)
        records += struct.pack("<II", at + len(strings), at + len(strings) + len(n))
        strings += n + dn
        records += struct.pack("<9I", 16, 4 if running else 1, 0, 0, 0, 0, 0, 0, 0)
    return base, records + strings


def machine_services(machine):
    out = []
    with open(os.path.join(MACHINES, machine, "machine.tsv"), encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts[0] == "service" and len(parts) >= 4:
                out.append((parts[1], parts[2], parts[3] == "running"))
    return out


def devices(machine):
    with open(os.path.join(MACHINES, machine, "devices.json"), encoding="utf-8") as f:
        return json.load(f)["devices"]


def platform():
    log = ("2023-01-01 10:00:00, Info IBS Callback_BootEnvironmentDetect: Detected boot environment: EFI\r\n"
           "2023-01-01 10:00:01, Info SP Setup phase\n")
    for machine in sorted(os.listdir(MACHINES)):
        if not os.path.isdir(os.path.join(MACHINES, machine)):
            continue
        base, buf = services(machine_services(machine)[:2])
        company = "Oracle Corporation " if "10" in machine else "Microsoft Corporation"
        ids = [d["instance_id"] for d in devices(machine)]
        instance = max(ids, key=len).encode("utf-16-le")[:254]
        wmi = (num(8, 2) + num(0, 8) + piece("Windows Defender".encode("utf-16-le")) +
               num(3, 2) + num(397568, 8) + piece(b"") +
               num(11, 2) + num(0xFFFF, 8) + piece(b"") +
               num(19, 2) + num(0xFFFFFFFF, 8) + piece(b""))
        data = (num(base, 4) + bytes([len(buf) // 44]) + piece(buf[:255]) + piece(bytes([1, 2, 2, 0, 1, 0])) +
                piece(struct.pack("<HH", 0x0409, 0x04B0)) + bytes([4]) + piece(utf16z(company)) +
                bytes([len(company) + 1]) + bytes([0]) +
                bytes([80]) + num(4000, 2) + bytes([8, 7, 0]) + piece(log) +
                num(16, 3) + num(len(instance) // 2 + 1, 3) + bytes([1]) + piece(instance) + wmi)
        write("platform", machine, data)


def registry_text(machine, name):
    with open(os.path.join(MACHINES, machine, "registry", name), "rb") as f:
        return f.read()


def collectors():
    # Antivirus rows as the Security Center answers them, and Defender's.
    rows = (bytes([2]) +
            bytes([2, 0 + 16]) + piece("Windows Defender".encode("utf-16-le")) + bytes([1 + 0]) + num(397568, 8) +
            bytes([3, 4 + 8]) + bytes([1]) + bytes([5 + 16]) + piece("1.403.2259.0".encode("utf-16-le")) + bytes([6]) + num(3, 8))
    head = (piece("2023-11-02 14:05:00") + struct.pack(">d", 45000.5) + piece(struct.pack("<Q", 133000000000000000)) +
            piece("10.0.19041.1") + piece("10.0.19041.1000") + piece("aapocclcgogkmnckokdopfmhonfmgoek") + piece("sk"))
    messages = open(os.path.join(MACHINES, "win7-x86", "files", "chrome", "slides-messages-sk.json"), "rb").read()
    for machine in sorted(os.listdir(MACHINES)):
        if not os.path.isdir(os.path.join(MACHINES, machine)):
            continue
        driver = next(d["driver"] for d in devices(machine) if d.get("driver"))
        for reg in ("applications.reg", "devices.reg"):
            data = (bytes([0 if machine.startswith("winxp") else 2]) + head + rows + piece(driver) + piece("sk") +
                    piece("appName") + blob(messages) + registry_text(machine, reg))
            write("collectors", machine + "-" + reg[:-4], data)


if __name__ == "__main__":
    network()
    platform()
    collectors()
    sys.exit(0)
