"""The command API of a running headless application, as its clients use it: curl over HTTP,
python3-websockets over WebSocket, MNE reading the record the API hands back.

Usage: test_api.py --app PATH [unittest options]"""
import asyncio
import base64
import json
import os
import sys
import tempfile
import time
import unittest

import websockets

from talvimarkapp import TalvimarkApp

APP = None


def setUpModule():
    global APP
    APP = TalvimarkApp(BINARY)
    APP.start()
    # --demo starts the generator on the first engine.
    if not APP.wait_for(lambda: APP.command("currentDeviceInfo")["result"], timeout=30):
        raise RuntimeError("the demo generator did not start:\n" + "".join(APP.lines))


def tearDownModule():
    APP.close()


async def ws_exchange(messages, timeout=10):
    async with websockets.connect(APP.ws, max_size=None) as ws:
        answers = []
        for m in messages:
            await ws.send(m if isinstance(m, str) else json.dumps(m))
            answers.append(json.loads(await asyncio.wait_for(ws.recv(), timeout)))
        return answers


class Reference(unittest.TestCase):
    def test_reference_lists_categories_and_commands(self):
        code, body = APP.curl("/api")
        self.assertEqual(code, 200)
        page = body.decode("utf-8")
        for text in ["ListDevices", "StartDevice", "GrabFilteredData", "SetHPF", "StartRecord",
                     "StopRecord", "MentalStateStatus", "GetAllSettings", "Meditation",
                     "Concentration", "Subscribe", "Miscellaneous", "Rhythms"]:
            self.assertIn(text, page, text)

    def test_every_answer_has_result_time_command(self):
        answer = APP.command("Version")
        self.assertTrue(answer["result"])
        self.assertIn("time", answer)
        self.assertEqual(answer["command"].lower(), "version")
        self.assertEqual(answer["port"], APP.http_port)


class DeviceAndData(unittest.TestCase):
    def test_current_device(self):
        # Signal quality is known once the first second of data has been judged.
        info = APP.wait_for(lambda: (lambda a: a if a["quality"] else None)(APP.command("currentDeviceInfo")))
        self.assertTrue(info["result"])
        self.assertEqual(info["currentChannels"], len(info["currentChannelsNames"]))
        self.assertGreater(info["currentFrequency"], 0)
        self.assertEqual(len(info["quality"]), info["currentChannels"])
        self.assertNotIn("channelModes", info["device"])
        for key in ["LPF", "HPF", "BSF", "isRecording", "recordDuration", "searching"]:
            self.assertIn(key, info)

    def test_grab_returns_new_samples_once(self):
        info = APP.command("currentDeviceInfo")
        rate, channels = info["currentFrequency"], info["currentChannels"]
        self.assertTrue(APP.command("enableDataGrabMode")["result"])
        APP.wait_for(lambda: APP.command("getDataStorageTime")["result"], timeout=2)
        APP.command("grabFilteredData")  # whatever piled up before
        time.sleep(2.0)
        first = APP.command("grabFilteredData")
        second = APP.command("grabFilteredData")
        self.assertTrue(first["result"])
        self.assertEqual(len(first["data"]), channels)
        n = len(first["data"][0])
        # About two seconds of samples (the generator sends a block every 50 ms).
        self.assertGreater(n, 1.3 * rate)
        self.assertLess(n, 3.0 * rate)
        left = len(second["data"][0]) if second["data"] else 0
        self.assertLess(left, n / 4, "a second grab returned old samples again")
        raw = APP.command("rawData")
        self.assertTrue(raw["result"])
        self.assertEqual(len(raw["data"]), channels)

    def test_spectra_rhythms_indices(self):
        APP.command("enableDataGrabMode")
        # -1 stands for "not computed yet" until the first spectrum frame.
        rhythms = APP.wait_for(lambda: (lambda a: a if a["result"] and a["rhythms"]
                                        and a["rhythms"][0]["alpha"] >= 0 else None)(
            APP.command("rhythms")), timeout=20)
        self.assertIsNotNone(rhythms)
        for channel in rhythms["rhythms"]:
            parts = [channel[k] for k in ("alpha", "beta", "theta", "delta", "gamma")]
            self.assertTrue(all(0 <= p <= 100 for p in parts), parts)
            self.assertLessEqual(sum(parts), 100.5)
        last = APP.command("lastSpectrum")
        self.assertGreater(last["frequencyStepHz"], 0)
        self.assertEqual(len(last["spectrum"]), APP.command("currentDeviceInfo")["currentChannels"])
        med = APP.command("meditation")
        self.assertTrue(-1 <= med["meditation"] <= 100)
        bci = APP.command("bci")
        self.assertIn("meditation", bci)
        self.assertIn("concentration", bci)

    def test_filters_round_trip(self):
        self.assertTrue(APP.command("setLPF", value="30")["result"])
        self.assertEqual(APP.command("getFilters")["LPF"], 30)
        self.assertTrue(APP.command("setFilters")["result"])
        self.assertEqual(APP.command("getFilters")["LPF"], 40)

    def test_argument_errors(self):
        cases = [
            ("setHPF", {}, "Please specify 'value' as an argument (e.g. 'sethpf?value=XXX or "
                           "{\"command\": \"sethpf\", \"value\": \"XXX\"}"),
            ("setHPF", {"value": "nan"}, "Filter value should be between 0 (off) and 100 Hz, 'nan' given"),
            ("setHPF", {"value": "100.5"}, "Filter value should be between 0 (off) and 100 Hz, '100.5' given"),
            ("setHPF", {"value": "abc"}, "Could not parse 'abc' as float"),
            ("setDataStorageTime", {"value": "0"}, "Provide a number between 1 and 3600 seconds"),
            ("setDataStorageTime", {"value": "3601"}, "Provide a number between 1 and 3600 seconds"),
            ("startDevice", {"id": "99"}, "Index is out of range"),
            ("startDevice", {"sn": "x"}, "Provided serial number is too short"),
            ("stopRecord", {}, "Record has not been started"),
            ("addEDFAnnotation", {}, "Provide 'text' parameter"),
            ("setSettings", {"key": "HPF"}, "Provide 'key' and 'value'"),
            ("makeFavorite", {"value": "ab"}, "Please provide a string of minimum 4 letters long"),
        ]
        for name, params, error in cases:
            with self.subTest(command=name, params=params):
                answer = APP.command(name, **params)
                self.assertFalse(answer["result"])
                self.assertEqual(answer.get("error"), error)


class Recording(unittest.TestCase):
    def test_record_files_open_in_mne(self):
        import mne
        info = APP.command("currentDeviceInfo")
        self.assertTrue(APP.command("startRecord")["result"])
        self.assertTrue(APP.wait_for(lambda: APP.command("currentDeviceInfo")["isRecording"], 10))
        self.assertTrue(APP.command("addEDFAnnotation", text="e2e marker")["result"])
        time.sleep(3.0)
        answer = APP.command("stopRecord")
        self.assertTrue(answer["result"], answer.get("error"))
        types = [f["type"] for f in answer["files"]]
        self.assertIn("edf", types)
        edf = base64.b64decode(next(f["data"] for f in answer["files"] if f["type"] == "edf"))
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "record.edf")
            with open(path, "wb") as f:
                f.write(edf)
            raw = mne.io.read_raw_edf(path, preload=True, verbose="error")
            self.assertEqual(raw.info["sfreq"], info["currentFrequency"])
            names = [n.strip() for n in raw.ch_names]
            for name in info["currentChannelsNames"]:
                self.assertTrue(any(name in n for n in names), (name, names))
            self.assertGreater(raw.n_times / raw.info["sfreq"], 2.0)
            self.assertIn("e2e marker", list(raw.annotations.description))
        listed = APP.command("records")
        self.assertTrue(any(answer["baseName"] in r["path"] for r in listed["files"]), listed)


class SafeForms(unittest.TestCase):
    def test_refused_and_allowed_requests(self):
        cases = [
            ({"Host": "evil.example:%d" % APP.http_port}, 403),
            ({"Origin": "http://evil.example"}, 403),
            ({"Sec-Fetch-Site": "cross-site"}, 403),
            ({"Origin": APP.base}, 200),
            ({"Host": "localhost:%d" % APP.http_port}, 200),
            ({}, 200),
        ]
        for headers, status in cases:
            with self.subTest(headers=headers):
                code, _ = APP.curl("/version", headers=headers)
                self.assertEqual(code, status)

    def test_record_names_not_paths(self):
        for path in ["../../etc/passwd", "/etc/passwd", "a/../../b"]:
            with self.subTest(path=path):
                answer = APP.command("records", action="get", path=path, extension="edf")
                self.assertFalse(answer["result"])
                self.assertNotIn("files", answer if not answer.get("files") else {})

    def test_static_files_stay_inside_the_web_folder(self):
        for path in ["/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/..%2f..%2fetc/passwd"]:
            with self.subTest(path=path):
                code, body = APP.curl(path)
                self.assertNotIn(b"root:", body)
                if code == 200:  # answered as an (unknown) command, not as a file
                    self.assertFalse(json.loads(body)["result"])
        code, body = APP.curl("/index.html")
        self.assertEqual(code, 200)


class WebSocket(unittest.TestCase):
    def test_text_and_json_commands(self):
        a, b = asyncio.run(ws_exchange(["version", {"command": "currentDeviceInfo"}]))
        self.assertTrue(a["result"])
        self.assertIn("version", a)
        self.assertTrue(b["result"])

    def test_foreign_origin_handshake_refused(self):
        async def attempt():
            async with websockets.connect(APP.ws, origin="http://evil.example"):
                pass
        with self.assertRaises(Exception):
            asyncio.run(attempt())

    def test_filtered_push_has_no_gaps(self):
        async def collect(seconds):
            async with websockets.connect(APP.ws, max_size=None) as ws:
                await ws.send(json.dumps({"command": "subscribe", "topic": "filtered", "node": 0}))
                pushes, end = [], time.time() + seconds
                while time.time() < end:
                    msg = json.loads(await asyncio.wait_for(ws.recv(), 5))
                    if "push" in msg:
                        pushes.append(msg)
                    else:
                        self.assertTrue(msg["result"], msg)
                return pushes
        pushes = asyncio.run(collect(4.0))
        self.assertGreater(len(pushes), 20)
        for before, after in zip(pushes, pushes[1:]):
            samples = len(before["data"][0])
            self.assertEqual(after["index"], before["index"] + samples)


class ZClose(unittest.TestCase):
    """Runs last: the Close command ends the application with exit code 0."""

    def test_close_ends_the_application(self):
        self.assertTrue(APP.command("close")["result"])
        code = APP.proc.wait(30)
        time.sleep(0.2)  # the reader thread takes the last lines
        self.assertEqual(code, 0, "the application's output:\n" + "".join(APP.lines))


if __name__ == "__main__":
    if "--app" not in sys.argv:
        sys.exit("usage: test_api.py --app PATH")
    i = sys.argv.index("--app")
    BINARY = sys.argv[i + 1]
    del sys.argv[i:i + 2]
    unittest.main(verbosity=2)
