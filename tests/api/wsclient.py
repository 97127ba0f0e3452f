#!/usr/bin/env python3
"""WebSocket client for the command server tests (python3-websockets, a real client).

usage: wsclient.py PORT SCENARIO [ARGS...]; prints one JSON object per line, exit status 0
unless the connection itself failed unexpectedly.
"""
import asyncio
import json
import sys
import time

import websockets


def out(obj):
    print(json.dumps(obj), flush=True)


async def send(uri, messages):
    """Sends every message at once, then prints the answers in the order they arrive."""
    async with websockets.connect(uri, max_size=None) as ws:
        for message in messages:
            await ws.send(message)
        for _ in messages:
            out(json.loads(await ws.recv()))


async def origin(uri, value, host=None):
    """Connects with the given Origin (and Host, while the socket still goes to our port)."""
    kwargs = {"origin": value} if value else {}
    if host:
        port = uri.rsplit(":", 1)[1].split("/")[0]
        uri = "ws://%s:%s" % (host, port)
        kwargs.update(host="127.0.0.1", port=int(port))
    try:
        async with websockets.connect(uri, **kwargs) as ws:
            await ws.send("help")
            answer = json.loads(await ws.recv())
            out({"accepted": True, "result": answer["result"]})
    except websockets.exceptions.InvalidStatusCode as e:
        out({"accepted": False, "status": e.status_code})
    except websockets.exceptions.ConnectionClosed as e:
        out({"accepted": False, "closeCode": e.code})
    except OSError as e:
        out({"accepted": False, "connectError": str(e)})


async def big(uri, size):
    async with websockets.connect(uri, max_size=None) as ws:
        padding = "x" * max(0, size - 40)
        await ws.send(json.dumps({"command": "echoargs", "p": padding}))
        try:
            answer = json.loads(await ws.recv())
            out({"closed": False, "size": len(answer["args"]["p"])})
        except websockets.exceptions.ConnectionClosed as e:
            out({"closed": True, "code": e.code})


async def binary(uri):
    async with websockets.connect(uri) as ws:
        data = bytes(range(256)) * 4
        await ws.send(data)
        echoed = await ws.recv()
        out({"equal": echoed == data})


async def subscribe(uri, topic, node, seconds):
    """Collects pushes for a while and reports their continuity."""
    async with websockets.connect(uri, max_size=None) as ws:
        await ws.send(json.dumps({"command": "subscribe", "topic": topic, "node": node}))
        answer = None
        expected = None
        gaps = 0
        count = 0
        samples = 0
        first = None
        latencies = []
        loop = asyncio.get_running_loop()
        end = loop.time() + seconds
        while loop.time() < end:
            try:
                message = json.loads(await asyncio.wait_for(ws.recv(), end - loop.time()))
            except asyncio.TimeoutError:
                break
            if "push" not in message:
                answer = message
                continue
            if message["push"] != topic or message["node"] != int(node):
                continue
            latencies.append(time.time() * 1000 - message["t"])
            if first is None:
                first = message["index"]
            elif message["index"] != expected:
                gaps += 1
            n = len(message["data"][0])
            expected = message["index"] + n
            samples += n
            count += 1
        await ws.send(json.dumps({"command": "unsubscribe"}))
        latencies.sort()
        median = latencies[len(latencies) // 2] if latencies else None
        p99 = latencies[int(len(latencies) * 0.99)] if latencies else None
        out({"answer": answer, "pushes": count, "samples": samples, "gaps": gaps, "first": first,
             "latencyMedianMs": median, "latencyP99Ms": p99})


async def slow_pushes(uri, topic, pause):
    """Subscribes but does not read for a while: the server must drop the subscription."""
    async with websockets.connect(uri, max_size=None, max_queue=1, read_limit=2 ** 12) as ws:
        await ws.send(json.dumps({"command": "subscribe", "topic": topic}))
        await asyncio.sleep(pause)
        last = None
        pushes = 0
        try:
            while True:
                message = json.loads(await asyncio.wait_for(ws.recv(), 3))
                if message.get("push") == "dropped":
                    last = message
                    break
                pushes += 1
        except asyncio.TimeoutError:
            pass
        # The connection itself stays usable.
        await ws.send("help")
        while True:
            answer = json.loads(await asyncio.wait_for(ws.recv(), 5))
            if "push" not in answer:
                break
        out({"dropped": last, "pushesBefore": pushes, "afterwards": answer.get("result")})


async def slow_answers(uri, count, size, pause):
    """Asks for large answers without reading them: the server must disconnect us."""
    async with websockets.connect(uri, max_size=None, max_queue=1, read_limit=2 ** 12) as ws:
        for _ in range(count):
            await ws.send("bigAnswer?size=%d" % size)
        await asyncio.sleep(pause)
        received = 0
        try:
            while True:
                await asyncio.wait_for(ws.recv(), 10)
                received += 1
        except websockets.exceptions.ConnectionClosed:
            out({"disconnected": True, "received": received})
        except asyncio.TimeoutError:
            out({"disconnected": False, "received": received})


async def flood(uri, count):
    """Writes count masked "help" frames in one go, so that they reach the server together."""
    async with websockets.connect(uri, max_size=None) as ws:
        frame = bytes([0x81, 0x80 | 4]) + bytes(4) + b"help"  # masked with a zero key
        ws.transport.write(frame * count)
        answers = 0
        try:
            while answers < count:
                await asyncio.wait_for(ws.recv(), 10)
                answers += 1
            out({"disconnected": False, "answers": answers})
        except websockets.exceptions.ConnectionClosed:
            out({"disconnected": True, "answers": answers})
        except asyncio.TimeoutError:
            out({"disconnected": False, "answers": answers})


def main():
    port, scenario, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
    uri = "ws://%s" % port if ":" in port else "ws://127.0.0.1:%s" % port
    if scenario == "send":
        run = send(uri, rest)
    elif scenario == "origin":
        run = origin(uri, rest[0] if rest else "", rest[1] if len(rest) > 1 else None)
    elif scenario == "token":
        run = origin(uri + "/?token=" + rest[0] if rest else uri, "")
    elif scenario == "flood":
        run = flood(uri, int(rest[0]))
    elif scenario == "big":
        run = big(uri, int(rest[0]))
    elif scenario == "binary":
        run = binary(uri)
    elif scenario == "subscribe":
        run = subscribe(uri, rest[0], rest[1], float(rest[2]))
    elif scenario == "slowpushes":
        run = slow_pushes(uri, rest[0], float(rest[1]))
    elif scenario == "slowanswers":
        run = slow_answers(uri, int(rest[0]), int(rest[1]), float(rest[2]))
    else:
        sys.exit("unknown scenario " + scenario)
    asyncio.run(run)


if __name__ == "__main__":
    main()
