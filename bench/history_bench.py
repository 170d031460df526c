#!/usr/bin/env python3
"""One run of the long-history benchmark for one index size (run_history_bench.sh
sets up the display and calls this once per size): writes an index.json of N
entries as the app writes it, starts the app, and measures start to answering,
idle memory, `capture screen --no-editor` and memory after 20 captures."""
import json
import os
import socket
import statistics
import subprocess
import sys
import time
import uuid

velkin, work, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
env = dict(os.environ,
           XDG_CONFIG_HOME=f"{work}/config", XDG_DATA_HOME=f"{work}/data", XDG_RUNTIME_DIR=f"{work}/runtime")
snaps = f"{work}/data/VelkinSnap/snaps"
os.makedirs(f"{work}/config/VelkinSnap", exist_ok=True)
os.makedirs(snaps, exist_ok=True)
os.makedirs(f"{work}/runtime", mode=0o700, exist_ok=True)
with open(f"{work}/config/VelkinSnap/VelkinSnap.conf", "w") as f:
    f.write("[General]\nkeepOriginals=true\n")

WORDS = ("invoice quarterly report meeting notes deadline project budget review design draft customer "
         "order shipping status update release build error warning server client request response "
         "total amount due date page section figure table summary agenda action item owner").split()


def string(text):
    # The app's encoder: UTF-8, forward slashes escaped.
    return json.dumps(text, ensure_ascii=False).replace("/", "\\/")


def entry(i):
    lines = []
    for n in range(12):
        words = [WORDS[(i * 7 + n * 13 + k * 5) % len(WORDS)] for k in range(7)]
        lines.append(f"{' '.join(words).capitalize()} {i % 97}/{n + 1}: {(i * 31 + n) % 1000} EUR")
    ident = str(uuid.UUID(int=(i * 0x9E3779B97F4A7C15) % (1 << 128))).upper()
    stamp = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(1_600_000_000 + i * 3600)) + ".000Z"
    return ("  {\n"
            f"    \"created_at\" : {string(stamp)},\n"
            f"    \"file\" : {string(ident + '.png')},\n"
            f"    \"id\" : {string(ident)},\n"
            f"    \"kind\" : \"area\",\n"
            f"    \"ocr_text\" : {string(chr(10).join(lines))}\n"
            "  }")


index = f"{snaps}/index.json"
if count:
    with open(index, "w", encoding="utf-8") as f:
        f.write("[\n" + ",\n".join(entry(i) for i in range(count)) + "\n]")
index_size = os.path.getsize(index) if count else 0
# On the disk, as a history written over years is, before the app starts.
os.sync()


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0


def wait_idle(pid, quiet=1.0, limit=180):
    # Idle: no processor time used for `quiet` seconds.
    end = time.monotonic() + limit
    last, since = cpu_ticks(pid), time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.1)
        now = cpu_ticks(pid)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return
    raise SystemExit("the app did not become idle")


def answers(path):
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(2)
            s.connect(path)
            s.sendall(b"ping\n")
            return s.recv(64).endswith(b"\n")
    except OSError:
        return False


socket_path = f"{work}/runtime/velkin-snap.socket"
start = time.perf_counter()
app = subprocess.Popen([velkin], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
while not answers(socket_path):
    if time.perf_counter() - start > 60:
        raise SystemExit("the app did not answer")
    time.sleep(0.002)
start_ms = (time.perf_counter() - start) * 1000
wait_idle(app.pid)
idle = rss_mb(app.pid)

times = []
for _ in range(20):
    t = time.perf_counter()
    status = subprocess.run([velkin, "capture", "screen", "--no-editor"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    times.append((time.perf_counter() - t) * 1000)
    if status != 0:
        raise SystemExit("a capture failed")
wait_idle(app.pid)
after = rss_mb(app.pid)
subprocess.run([velkin, "quit"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
app.wait(60)
with open(index, encoding="utf-8") as f:
    kept = len(json.load(f))
if kept != count + 20:
    raise SystemExit(f"the index holds {kept} entries, not {count + 20}")

size = f"{index_size / 1e6:.1f} MB" if index_size >= 1e6 else f"{index_size / 1e3:.0f} KB"
print(f"| {count:,} | {size} | {start_ms:.0f} ms | {idle:.0f} MB | {statistics.median(times):.0f} ms "
      f"| {max(times):.0f} ms | {after:.0f} MB |", flush=True)
