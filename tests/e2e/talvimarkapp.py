"""Starts talvimarkpro headless in a throw-away home folder and talks to it like a client does:
curl for HTTP, python3-websockets for WebSocket."""
import json
import os
import signal
import socket
import subprocess
import tempfile
import threading
import time
import urllib.parse


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class TalvimarkApp:
    def __init__(self, binary, extra_args=()):
        self.binary = binary
        self.extra_args = list(extra_args)
        self.home = tempfile.TemporaryDirectory(prefix="talvimark-e2e-")
        self.http_port = free_port()
        self.ws_port = free_port()
        self.proc = None
        self.lines = []
        self._listening = threading.Event()

    @property
    def base(self):
        return "http://127.0.0.1:%d" % self.http_port

    @property
    def ws(self):
        return "ws://127.0.0.1:%d" % self.ws_port

    def env(self):
        env = dict(os.environ)
        home = self.home.name
        env.update({
            "HOME": home,
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(home, "run"),
            "QT_QPA_PLATFORM": "offscreen",
        })
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        return env

    def start(self, timeout=60):
        args = [self.binary, "--headless", "--demo", "--http-port", str(self.http_port),
                "--ws-port", str(self.ws_port)] + self.extra_args
        self.proc = subprocess.Popen(args, env=self.env(), stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, bufsize=1)
        threading.Thread(target=self._read, daemon=True).start()
        if not self._listening.wait(timeout):
            self.stop()
            raise RuntimeError("talvimarkpro did not report its API address:\n" + "".join(self.lines))

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line)
            if line.startswith("API:"):
                self._listening.set()

    def stop(self, sig=signal.SIGTERM, timeout=30):
        if self.proc is None or self.proc.poll() is not None:
            return self.proc.returncode if self.proc else None
        self.proc.send_signal(sig)
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise

    def close(self):
        try:
            self.stop()
        finally:
            self.home.cleanup()

    # ---- HTTP through curl: a real client, with the headers a test sets ----
    def curl(self, path, params=None, headers=None, data=None, timeout=20):
        url = self.base + path
        if params:
            url += "?" + urllib.parse.urlencode(params, quote_via=urllib.parse.quote)
        cmd = ["curl", "-sS", "--path-as-is", "--max-time", str(timeout), "-w", "\n%{http_code}", url]
        for k, v in (headers or {}).items():
            cmd += ["-H", "%s: %s" % (k, v)]
        if data is not None:
            cmd += ["--data-binary", "@-"]
        out = subprocess.run(cmd, input=data, capture_output=True, check=True).stdout
        body, _, code = out.rpartition(b"\n")
        return int(code), body

    def command(self, name, **params):
        code, body = self.curl("/" + name, params)
        if code != 200:
            raise AssertionError("%s answered HTTP %d: %r" % (name, code, body[:200]))
        return json.loads(body)

    def wait_for(self, predicate, timeout=30, step=0.2):
        end = time.time() + timeout
        while time.time() < end:
            value = predicate()
            if value:
                return value
            time.sleep(step)
        return None
