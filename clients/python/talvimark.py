"""A small client of the TalvimarkPro command server (standard library plus ``websockets``).

Commands go over HTTP (``Talvimark.command``) or over a WebSocket (``Connection.command``);
pushes come through ``Connection.subscribe``, as an async iterator or to a callback. Every push
of a sample topic ("filtered", "raw") carries the running index of its first sample, so the
client knows exactly which samples it holds: a push that does not start where the previous one
ended has ``gap`` set to the number of samples lost in between.

    import asyncio, talvimark

    async def main():
        async with talvimark.connect() as tm:
            async for push in await tm.subscribe("filtered", node=0):
                print(push.index, len(push.data["data"][0]), push.gap)

    asyncio.run(main())
"""
import asyncio
import json
import urllib.parse
import urllib.request

import websockets

HTTP_PORT = 2336
WS_PORT = 1336
SAMPLE_TOPICS = ("filtered", "raw")


class CommandError(Exception):
    """The server answered "result": false; ``answer`` holds the whole answer."""

    def __init__(self, answer):
        super().__init__(answer.get("error") or answer.get("jsonError") or "command failed")
        self.answer = answer


class Dropped(Exception):
    """The server dropped this connection's subscriptions (it did not read fast enough)."""

    def __init__(self, message):
        super().__init__(message.get("error", "subscriptions dropped"))
        self.message = message


def _text(value):
    # The server reads only JSON strings as argument values.
    if isinstance(value, bool):
        return "true" if value else "false"
    return str(value)


class Talvimark:
    """Commands over HTTP, one request each."""

    def __init__(self, host="127.0.0.1", http_port=HTTP_PORT, timeout=10.0):
        self.base = "http://%s:%d/" % (host, http_port)
        self.timeout = timeout

    def command(self, name, check=True, **args):
        query = urllib.parse.urlencode({k: _text(v) for k, v in args.items()})
        url = self.base + urllib.parse.quote(name) + ("?" + query if query else "")
        with urllib.request.urlopen(url, timeout=self.timeout) as response:
            answer = json.loads(response.read().decode("utf-8"))
        if check and answer.get("result") is not True:
            raise CommandError(answer)
        return answer


class Push:
    """One pushed message: topic, node, index, t (ms since the epoch), the whole message in
    ``data``, and ``gap``: samples lost right before it (sample topics; 0 when none)."""

    __slots__ = ("topic", "node", "index", "t", "data", "gap")

    def __init__(self, message, gap=0):
        self.topic = message.get("push")
        self.node = message.get("node")
        self.index = message.get("index")
        self.t = message.get("t")
        self.data = message
        self.gap = gap

    def __repr__(self):
        return "Push(%s, node=%s, index=%s, gap=%s)" % (self.topic, self.node, self.index, self.gap)


class GapTracker:
    """Follows the sample indices of one sample topic of one node."""

    def __init__(self):
        self.expected = None
        self.lost = 0
        self.gaps = 0

    def check(self, message):
        """Returns the samples lost before this message (negative: the engine restarted)."""
        index = message.get("index")
        data = message.get("data") or [[]]
        length = len(data[0]) if data else 0
        gap = 0 if self.expected is None else index - self.expected
        if gap > 0:
            self.lost += gap
            self.gaps += 1
        self.expected = index + length
        return gap


class Subscription:
    """Pushes of one topic of one node; iterate with ``async for`` or give a callback."""

    def __init__(self, connection, topic, node, callback=None):
        self.connection = connection
        self.topic = topic
        self.node = node
        self.callback = callback
        self.tracker = GapTracker() if topic in SAMPLE_TOPICS else None
        self.queue = asyncio.Queue()
        self.dropped = None

    def _receive(self, message):
        gap = self.tracker.check(message) if self.tracker else 0
        push = Push(message, gap)
        if self.callback:
            self.callback(push)
        else:
            self.queue.put_nowait(push)

    def _end(self, error=None):
        self.dropped = error
        self.queue.put_nowait(error)

    @property
    def lost(self):
        return self.tracker.lost if self.tracker else 0

    def __aiter__(self):
        return self

    async def __anext__(self):
        item = await self.queue.get()
        if item is None:
            raise StopAsyncIteration
        if isinstance(item, Exception):
            raise item
        return item

    async def close(self):
        await self.connection.unsubscribe(self.topic, self.node)


class Connection:
    """One WebSocket connection: commands (answered in order) and pushes."""

    def __init__(self, uri, **options):
        self.uri = uri
        self.options = options
        self.ws = None
        self.waiting = []  # futures of commands sent, in order
        self.subscriptions = {}
        self.reader = None

    async def __aenter__(self):
        self.ws = await websockets.connect(self.uri, max_size=None, **self.options)
        self.reader = asyncio.get_running_loop().create_task(self._read())
        return self

    async def __aexit__(self, *exc):
        await self.close()

    async def close(self):
        if self.ws:
            await self.ws.close()
        if self.reader:
            await asyncio.gather(self.reader, return_exceptions=True)

    async def _read(self):
        try:
            async for text in self.ws:
                if isinstance(text, bytes):
                    continue
                message = json.loads(text)
                push = message.get("push")
                if push == "dropped":
                    error = Dropped(message)
                    for sub in self.subscriptions.values():
                        sub._end(error)
                    self.subscriptions.clear()
                elif push is not None:
                    sub = self.subscriptions.get((push, message.get("node")))
                    if sub:
                        sub._receive(message)
                elif self.waiting:
                    self.waiting.pop(0).set_result(message)
        except websockets.exceptions.ConnectionClosed:
            pass
        finally:
            for future in self.waiting:
                if not future.done():
                    future.set_exception(ConnectionError("connection closed"))
            for sub in self.subscriptions.values():
                sub._end(None)

    async def command(self, name, check=True, **args):
        message = {"command": name}
        message.update({k: _text(v) for k, v in args.items()})
        future = asyncio.get_running_loop().create_future()
        self.waiting.append(future)
        await self.ws.send(json.dumps(message))
        answer = await future
        if check and answer.get("result") is not True:
            raise CommandError(answer)
        return answer

    async def subscribe(self, topic, node=0, callback=None):
        sub = Subscription(self, topic, node, callback)
        # Registered before the request leaves: the first push may follow the answer at once.
        self.subscriptions[(topic, node)] = sub
        try:
            await self.command("subscribe", topic=topic, node=node)
        except Exception:
            self.subscriptions.pop((topic, node), None)
            raise
        return sub

    async def unsubscribe(self, topic=None, node=0):
        args = {"node": node}
        if topic:
            args["topic"] = topic
        answer = await self.command("unsubscribe", **args)
        for key in [k for k in self.subscriptions if topic is None or k == (topic, node)]:
            self.subscriptions.pop(key)._end(None)
        return answer


def connect(host="127.0.0.1", ws_port=WS_PORT, **options):
    """``async with connect() as tm:`` opens a WebSocket connection to the server."""
    return Connection("ws://%s:%d" % (host, ws_port), **options)
