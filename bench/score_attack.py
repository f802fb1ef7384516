#!/usr/bin/env python3
"""Attacks on the score service, each while a second client reads the page.

Starts the service (PROGRAM, default build/server/zendrik-scores) on a free
port in a folder of its own, then runs each attack from 127.0.0.1 while a
client at 127.0.0.2 fetches the page every 50 ms, and reports the attack's
outcome, the second client's slowest and p99 page times, and the service's
peak resident memory.

    bench/score_attack.py [PROGRAM] [extra options for the service...]
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

PAGE = b"GET /cgi/version.pl?prg=Zendrik&show&type=0 HTTP/1.1\r\nHost: s\r\nConnection: close\r\n\r\n"


def connect(port, source="127.0.0.1"):
    s = socket.socket()
    s.bind((source, 0))
    s.settimeout(10)
    s.connect(("127.0.0.1", port))
    return s


def status_of(s):
    data = b""
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    except OSError:
        pass
    return int(data[9:12]) if data.startswith(b"HTTP/1.") else 0


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def slowloris(port, count=200):
    held = []
    for _ in range(count):
        try:
            s = connect(port)
            s.send(b"G")
            held.append(s)
        except OSError:
            pass
    time.sleep(3)
    alive = 0
    for s in held:
        try:
            s.send(b"E")
            alive += 1
        except OSError:
            pass
        s.close()
    return f"{len(held)} opened"


def idle(port, count=200):
    held = []
    for _ in range(count):
        try:
            held.append(connect(port))
        except OSError:
            pass
    time.sleep(3)
    for s in held:
        s.close()
    return f"{len(held)} opened"


def big_body(port):
    s = connect(port)
    s.send(b"GET /cgi/version.pl?prg=Zendrik&show&type=0 HTTP/1.1\r\nHost: s\r\n"
           b"Transfer-Encoding: chunked\r\n\r\n")
    sent = 0
    chunk = b"100000\r\n" + b"b" * 0x100000 + b"\r\n"
    try:
        while sent < 100 << 20:
            s.sendall(chunk)
            sent += 0x100000
    except OSError:
        pass
    return f"status {status_of(s)} after {sent >> 20} MB sent"


def big_headers(port):
    s = connect(port)
    s.send(b"GET /cgi/version.pl?prg=Zendrik&show&type=0 HTTP/1.1\r\nHost: s\r\n")
    line = b"X-Pad: " + b"h" * 8185 + b"\r\n"
    sent = 0
    try:
        while sent < 200 << 20:
            s.sendall(line)
            sent += len(line)
    except OSError:
        pass
    return f"status {status_of(s)} after {sent >> 10} KB sent"


def tokens(port, count=100000):
    s = connect(port)
    codes = {}
    request = b"GET /cgi/version.pl?version&prg=Zendrik HTTP/1.1\r\nHost: s\r\n\r\n"
    buffer = b""
    for _ in range(count):
        s.sendall(request)
        while b"\r\n\r\n" not in buffer:
            buffer += s.recv(65536)
        head, _, buffer = buffer.partition(b"\r\n\r\n")
        length = int(head.split(b"Content-Length: ")[1].split(b"\r\n")[0])
        while len(buffer) < length:
            buffer += s.recv(65536)
        buffer = buffer[length:]
        code = int(head[9:12])
        codes[code] = codes.get(code, 0) + 1
    return ", ".join(f"{n} x {c}" for c, n in sorted(codes.items()))


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/server/zendrik-scores"
    folder = tempfile.mkdtemp(prefix="score-attack-")
    service = subprocess.Popen([program, "--port", "0", "--db", os.path.join(folder, "s.sqlite"),
                                ] + sys.argv[2:],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port = int(service.stdout.readline().rsplit(":", 1)[1])
    print("| attack from one address | outcome | other client's page: slowest, p99 ms | peak resident MB |")
    print("|---|---|---|---|")
    for name, attack in [("200 slowloris connections", slowloris), ("200 idle connections", idle),
                         ("100 MB body", big_body), ("200 MB of headers", big_headers),
                         ("100,000 token requests", tokens)]:
        times, peak, done = [], [0], threading.Event()

        def watch():
            while not done.is_set():
                start = time.monotonic()
                s = connect(port, "127.0.0.2")
                s.send(PAGE)
                ok = status_of(s) == 200
                s.close()
                times.append((time.monotonic() - start) * 1000 if ok else float("inf"))
                peak[0] = max(peak[0], resident_kb(service.pid))
                time.sleep(0.05)

        watcher = threading.Thread(target=watch)
        watcher.start()
        outcome = attack(port)
        done.set()
        watcher.join()
        times.sort()
        p99 = times[min(len(times) - 1, len(times) * 99 // 100)]
        print(f"| {name} | {outcome} | {times[-1]:.1f}, {p99:.1f} | {peak[0] / 1024:.1f} |", flush=True)
    service.terminate()
    service.wait()


if __name__ == "__main__":
    main()
