#!/usr/bin/python3
"""Command server figures, printed, nothing asserted.

1. WebSocket command round trip (median, p99): one command at a time on one connection.
2. Push latency from the engine's emit to the client's receipt (median, p99): the server logs
   CLOCK_MONOTONIC at each emit, the client at each receipt (same machine, same clock).
3. A paced flood of HTTP requests (default 1000/s for 60 s, /hello and a data command in turn,
   keep-alive connections) while the engine streams 21 channels at 250 Hz and a client follows
   the filtered pushes: samples the engine missed against real time, gaps in the pushes, and the
   server's resident memory at the start and the end.

usage: /usr/bin/python3 bench/api/run_bench.py [--server build/bin/bench_pushserver] [--rate 1000]
       [--seconds 60]   (Debian's python3 with python3-websockets)
"""
import argparse
import asyncio
import json
import os
import statistics
import subprocess
import sys
import time
import urllib.request

import websockets

HERE = os.path.dirname(os.path.abspath(__file__))


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p))] if values else float("nan")


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def http_json(port, target):
    with urllib.request.urlopen("http://127.0.0.1:%d/%s" % (port, target), timeout=30) as r:
        return json.loads(r.read())


async def round_trip(ws_port, count):
    times = []
    async with websockets.connect("ws://127.0.0.1:%d" % ws_port, max_size=None) as ws:
        for _ in range(count):
            start = time.monotonic_ns()
            await ws.send('{"command":"unsubscribe"}')
            await ws.recv()
            times.append((time.monotonic_ns() - start) / 1e6)
    return times


async def follow(ws_port, seconds, receipts=None):
    """Follows the filtered pushes of node 0; returns (pushes, samples, gaps)."""
    pushes = samples = gaps = 0
    expected = None
    async with websockets.connect("ws://127.0.0.1:%d" % ws_port, max_size=None) as ws:
        await ws.send('{"command":"subscribe","topic":"filtered","node":"0"}')
        loop = asyncio.get_running_loop()
        end = loop.time() + seconds
        while loop.time() < end:
            try:
                text = await asyncio.wait_for(ws.recv(), end - loop.time())
            except asyncio.TimeoutError:
                break
            now = time.monotonic_ns()
            message = json.loads(text)
            if message.get("push") != "filtered":
                continue
            if receipts is not None:
                receipts[message["index"]] = now
            n = len(message["data"][0])
            if expected is not None and message["index"] != expected:
                gaps += 1
            expected = message["index"] + n
            samples += n
            pushes += 1
    return pushes, samples, gaps


async def push_latency(http_port, ws_port, seconds):
    receipts = {}
    await follow(ws_port, seconds, receipts)
    emitted = {int(i): us for i, us in http_json(http_port, "emittimes")["times"]}
    return [(ns / 1e3 - emitted[i]) / 1e3 for i, ns in receipts.items() if i in emitted]


async def flood(http_port, rate, seconds, since, connections=8):
    """Paced requests on keep-alive connections; returns (sent, answered, failed, latencies ms)."""
    stats = {"sent": 0, "ok": 0, "failed": 0}
    latencies = []
    cursor = {"next": since}
    loop = asyncio.get_running_loop()
    start = loop.time()
    interval = connections / rate

    async def worker(k):
        reader, writer = await asyncio.open_connection("127.0.0.1", http_port)
        i = 0
        while True:
            due = start + k / rate + i * interval
            if due - start >= seconds:
                break
            delay = due - loop.time()
            if delay > 0:
                await asyncio.sleep(delay)
            target = "/hello" if i % 2 else "/sincedata?since=%d" % cursor["next"]
            sent = time.monotonic()
            writer.write(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % (target, http_port)).encode())
            stats["sent"] += 1
            try:
                head = await reader.readuntil(b"\r\n\r\n")
                length = 0
                for line in head.split(b"\r\n"):
                    if line.lower().startswith(b"content-length:"):
                        length = int(line.split(b":")[1])
                body = await reader.readexactly(length)
                if head.startswith(b"HTTP/1.1 200"):
                    stats["ok"] += 1
                    if i % 2 == 0:
                        cursor["next"] = max(cursor["next"], json.loads(body).get("next", 0))
                else:
                    stats["failed"] += 1
            except (asyncio.IncompleteReadError, ConnectionError):
                stats["failed"] += 1
                reader, writer = await asyncio.open_connection("127.0.0.1", http_port)
            latencies.append((time.monotonic() - sent) * 1000)
            i += 1
        writer.close()

    await asyncio.gather(*(worker(k) for k in range(connections)))
    return stats, latencies, loop.time() - start


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", default=os.path.join(HERE, "..", "..", "build", "bin", "bench_pushserver"))
    parser.add_argument("--rate", type=float, default=1000)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--latency-seconds", type=float, default=20)
    options = parser.parse_args()

    server = subprocess.Popen([options.server], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        words = server.stdout.readline().split()
        if not words or words[0] != "listening":
            sys.exit("the server did not start")
        http_port, ws_port = int(words[1]), int(words[2])
        await asyncio.sleep(2)  # the generator's first blocks

        rt = await round_trip(ws_port, 300)
        print("WebSocket round trip (unsubscribe, %d commands): median %.2f ms, p99 %.2f ms"
              % (len(rt), statistics.median(rt), percentile(rt, 0.99)))
        print("  (commands wait for the server's 30 ms queue tick; that tick is the floor)")

        lat = await push_latency(http_port, ws_port, options.latency_seconds)
        print("push latency emit -> receipt (%d pushes): median %.2f ms, p99 %.2f ms, max %.2f ms"
              % (len(lat), statistics.median(lat), percentile(lat, 0.99), max(lat)))

        rss_start = rss_kib(server.pid)
        before = http_json(http_port, "sincedata?since=0")["next"]
        t0 = time.monotonic()
        rss_series = []

        async def sample_rss():
            # Every tenth of the flood: flat memory means the series levels off after the first
            # connections' threads and buffers exist.
            for _ in range(10):
                await asyncio.sleep(options.seconds / 10)
                rss_series.append(rss_kib(server.pid))

        (stats, latencies, spent), (pushes, samples, gaps), _ = await asyncio.gather(
            flood(http_port, options.rate, options.seconds, before), follow(ws_port, options.seconds),
            sample_rss())
        elapsed = time.monotonic() - t0
        after = http_json(http_port, "sincedata?since=0")["next"]
        rss_end = rss_kib(server.pid)
        engine_rate = (after - before) / elapsed
        print("flood: %d requests in %.1f s (%.0f/s asked %.0f/s), %d answered, %d failed; "
              "answer median %.2f ms, p99 %.2f ms"
              % (stats["sent"], spent, stats["sent"] / spent, options.rate, stats["ok"], stats["failed"],
                 statistics.median(latencies), percentile(latencies, 0.99)))
        print("engine meanwhile: %.1f samples/s per channel (real time 250: ratio %.3f); "
              "pushes %d with %d samples, %d gaps (dropped blocks)"
              % (engine_rate, engine_rate / 250.0, pushes, samples, gaps))
        print("server resident memory: start %d KiB, end %d KiB (ratio %.2f); during the flood: %s KiB"
              % (rss_start, rss_end, rss_end / max(1, rss_start), " ".join(str(r) for r in rss_series)))
        if len(rss_series) >= 4:
            print("  second half of the flood: %d -> %d KiB (ratio %.3f)"
                  % (rss_series[len(rss_series) // 2 - 1], rss_series[-1],
                     rss_series[-1] / max(1, rss_series[len(rss_series) // 2 - 1])))
    finally:
        server.stdin.close()
        try:
            server.wait(timeout=20)
        except subprocess.TimeoutExpired:
            server.kill()


if __name__ == "__main__":
    asyncio.run(main())
