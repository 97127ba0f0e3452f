#!/usr/bin/env python3
"""Real WebSocket clients (python3-websockets) for the push tests.

usage: pushclient.py WSPORT SCENARIO [ARGS...]; prints one JSON object per line.
The stream checks read the raw messages themselves, independently of clients/python.
"""
import asyncio
import json
import os
import socket
import subprocess
import sys
import time

import websockets

HERE = os.path.dirname(os.path.abspath(__file__))
CLIENT_DIR = os.path.join(HERE, "..", "..", "..", "clients", "python")


def out(obj):
    print(json.dumps(obj), flush=True)


def parse_keys(pairs):
    keys = []
    for pair in pairs:
        topic, node = pair.split(":")
        keys.append((topic, int(node)))
    return keys


async def subscribe_all(ws, keys):
    for topic, node in keys:
        await ws.send(json.dumps({"command": "subscribe", "topic": topic, "node": str(node)}))
    answers = []
    while len(answers) < len(keys):
        message = json.loads(await ws.recv())
        if "push" not in message:
            answers.append(message)
    return answers


async def streams(uri, seconds, pairs):
    """Follows every sample topic's indices for a while: gaps, channel counts, sample counts."""
    keys = parse_keys(pairs)
    report = {"%s:%d" % k: {"pushes": 0, "samples": 0, "gaps": 0, "first": None, "end": None,
                            "channels": [], "missingFields": 0} for k in keys}
    async with websockets.connect(uri, max_size=None) as ws:
        answers = await subscribe_all(ws, keys)
        loop = asyncio.get_running_loop()
        end = loop.time() + seconds
        while loop.time() < end:
            try:
                message = json.loads(await asyncio.wait_for(ws.recv(), end - loop.time()))
            except asyncio.TimeoutError:
                break
            key = "%s:%s" % (message.get("push"), message.get("node"))
            if key not in report:
                continue
            r = report[key]
            if not all(f in message for f in ("index", "t", "node", "data")):
                r["missingFields"] += 1
                continue
            n = len(message["data"][0])
            if r["first"] is None:
                r["first"] = message["index"]
            elif message["index"] != r["end"]:
                r["gaps"] += 1
            r["end"] = message["index"] + n
            r["samples"] += n
            r["pushes"] += 1
            if len(message["data"]) not in r["channels"]:
                r["channels"].append(len(message["data"]))
        out({"answers": [a.get("result") for a in answers], "streams": report})


async def unsubscribe(uri, topic, node):
    """Pushes stop with the unsubscribe answer: none may follow it on the socket."""
    async with websockets.connect(uri, max_size=None) as ws:
        await subscribe_all(ws, [(topic, int(node))])
        before = 0
        while before < 3:
            message = json.loads(await asyncio.wait_for(ws.recv(), 10))
            before += 1 if message.get("push") == topic else 0
        await ws.send(json.dumps({"command": "unsubscribe", "topic": topic, "node": node}))
        answer = None
        while answer is None:
            message = json.loads(await asyncio.wait_for(ws.recv(), 10))
            if "push" not in message:
                answer = message
        after = 0
        try:
            while True:
                message = json.loads(await asyncio.wait_for(ws.recv(), 1.0))
                after += 1 if message.get("push") == topic else 0
        except asyncio.TimeoutError:
            pass
        out({"before": before, "after": after, "answer": answer})


async def slow(uri, pause, pairs):
    """Subscribes, then does not read: the server must drop the subscriptions with one message."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    port = int(uri.rsplit(":", 1)[1])
    sock.connect(("127.0.0.1", port))
    async with websockets.connect(uri, sock=sock, max_size=None, max_queue=1, read_limit=2 ** 12) as ws:
        await subscribe_all(ws, parse_keys(pairs))
        await asyncio.sleep(pause)
        dropped = None
        pushes_after = 0
        pushes = 0
        try:
            while True:
                message = json.loads(await asyncio.wait_for(ws.recv(), 5))
                if message.get("push") == "dropped":
                    dropped = message
                elif "push" in message:
                    pushes += 1
                    pushes_after += 1 if dropped else 0
        except asyncio.TimeoutError:
            pass
        out({"dropped": dropped, "pushes": pushes, "pushesAfterDrop": pushes_after})


async def collect(uri, topic, node, count, timeout):
    """The first pushes of a topic, as they arrive."""
    async with websockets.connect(uri, max_size=None) as ws:
        answers = await subscribe_all(ws, [(topic, int(node))])
        out({"answer": answers[0]})
        loop = asyncio.get_running_loop()
        end = loop.time() + timeout
        got = 0
        while got < count and loop.time() < end:
            try:
                message = json.loads(await asyncio.wait_for(ws.recv(), end - loop.time()))
            except asyncio.TimeoutError:
                break
            if message.get("push") == topic:
                out(message)
                got += 1


async def client(uri, http_port):
    """clients/python against the server: commands on both channels, a subscription, gaps."""
    sys.path.insert(0, CLIENT_DIR)
    import talvimark

    port = int(uri.rsplit(":", 1)[1])
    http = talvimark.Talvimark(http_port=int(http_port))
    result = {"httpHelp": "subscribe" in [c["command"] for c in http.command("help")["commands"]]}
    try:
        http.command("subscribe", topic="filtered")
        result["httpSubscribeError"] = None
    except talvimark.CommandError as e:
        result["httpSubscribeError"] = str(e)

    async with talvimark.connect(ws_port=port) as tm:
        result["wsHelp"] = (await tm.command("help"))["result"]
        try:
            await tm.subscribe("nosuch")
        except talvimark.CommandError as e:
            result["unknownTopic"] = e.answer["result"]
        pushes = []
        sub = await tm.subscribe("filtered", node=1)
        async for push in sub:
            pushes.append(push)
            if len(pushes) == 10:
                break
        await sub.close()
        result["pushes"] = len(pushes)
        result["consecutive"] = all(b.index == a.index + len(a.data["data"][0])
                                    for a, b in zip(pushes, pushes[1:]))
        result["gaps"] = [p.gap for p in pushes[1:]]
        result["nodes"] = sorted({p.node for p in pushes})

        received = []
        await tm.subscribe("quality", node=0, callback=received.append)
        await asyncio.sleep(0)
        loop = asyncio.get_running_loop()
        end = loop.time() + 10
        while not received and loop.time() < end:
            await asyncio.sleep(0.05)
        result["callbackPushes"] = len(received) > 0
        await tm.unsubscribe()

    # Gap detection on made-up indices: 0+10, 10+10, (lost 5) 25+10, restart at 0.
    tracker = talvimark.GapTracker()
    made_up = [(0, 10), (10, 10), (25, 10), (0, 10)]
    result["trackerGaps"] = [tracker.check({"index": i, "data": [[0.0] * n]}) for i, n in made_up]
    result["trackerLost"] = tracker.lost
    out(result)


def example(uri, count):
    """examples/alpha.py as a user runs it."""
    port = uri.rsplit(":", 1)[1]
    started = time.time()
    proc = subprocess.run([sys.executable, os.path.join(CLIENT_DIR, "examples", "alpha.py"),
                           "--ws-port", port, "--count", count],
                          capture_output=True, text=True, timeout=60)
    out({"code": proc.returncode, "lines": proc.stdout.splitlines(), "stderr": proc.stderr[-2000:],
         "seconds": time.time() - started})


def main():
    port, scenario, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
    uri = "ws://127.0.0.1:%s" % port
    if scenario == "streams":
        asyncio.run(streams(uri, float(rest[0]), rest[1:]))
    elif scenario == "unsubscribe":
        asyncio.run(unsubscribe(uri, rest[0], rest[1]))
    elif scenario == "slow":
        asyncio.run(slow(uri, float(rest[0]), rest[1:]))
    elif scenario == "collect":
        asyncio.run(collect(uri, rest[0], rest[1], int(rest[2]), float(rest[3])))
    elif scenario == "client":
        asyncio.run(client(uri, rest[0]))
    elif scenario == "example":
        example(uri, rest[0])
    else:
        sys.exit("unknown scenario " + scenario)


if __name__ == "__main__":
    main()
