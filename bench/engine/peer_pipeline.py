#!/usr/bin/python3
"""The engine's per-block work done the idiomatic NumPy/SciPy way, as the peer of bench_engine.

Per block of the device's natural size (same devices, signal, montage and settings as
bench/engine/benchrig.cpp):
  montage        every channel minus the reference channel
  filters        one sosfilt call over all channels with carried state: Butterworth high-pass
                 2 Hz order 4 (2 sections), low-pass 40 Hz order 4 (2 sections), notch 50 Hz
                 (1 section) - the same orders and section count as the engine's chain
  buffers        ring buffers of 10 s for the device, montage and filtered samples
  spectrum       every 0.2 s a 4 s window per channel: mean removed, 50 % cosine taper with gain
                 correction, rfft zero-padded to the next power of two, amplitudes 2|X|/N
  rhythms        five band sums as shares of the total, amplitude, signal quality
  indices        meditation (8-14 Hz power on O1,O2) and concentration (beta - theta on
                 F3,F4,Fp1,Fp2) from clean channels, each through a normaliser with the engine's
                 history lengths (floor over 1000 values, ceiling over 100, smoothing 16)
  custom         smr1, beta1, theta1 (inclusive band shares, channel average) and the formulas
                 attention and smr, substituted and evaluated as text, clamped to 0..100
  recording      16-bit EDF data records of one second written and fdatasync'ed as completed,
                 and one TMD text row per block written and flushed

Prints one JSON line: {"label", "seconds", "wall", "cpu", "x_realtime", "x_realtime_cpu", "tmd"}.
Usage: peer_pipeline.py LABEL [seconds] [folder] [--no-tmd]
"""
import json
import math
import os
import sys
import tempfile
import time

import numpy as np
from scipy import signal
from scipy.fft import rfft

DEVICES = {
    "8ch_125Hz": (["O1", "P3", "C3", "F3", "F4", "C4", "P4", "O2"], 125, 3, 7),
    "21ch_250Hz": (["Fp1", "Fp2", "F3", "F4", "C3", "C4", "P3", "P4", "O1", "O2", "F7",
                    "F8", "T3", "T4", "T5", "T6", "A1", "A2", "Fz", "Cz", "Pz"], 250, 3, 17),
    "1ch_1000Hz": (["ECG"], 1000, 4, -1),
}
RHYTHMS = [("alpha", 8, 14), ("beta", 14, 35), ("theta", 4, 8), ("delta", 0.5, 4), ("gamma", 35, 50)]
CUSTOM = [("smr1", 12.5, 15, ["T3", "T4"]), ("beta1", 13, 18, ["F3", "F4", "Fp1", "Fp2"]),
          ("theta1", 13, 18, ["T3", "T4"])]
FORMULAS = [("attention", "100*beta1/theta1"), ("smr", "10*smr1")]


def blocks(names, rate, block, seed):
    """Ten seconds of the generator-like signal of benchrig.cpp, cut into blocks."""
    rng = np.random.default_rng(seed)
    n = 10 * rate // block * block
    t = np.arange(n) / rate
    c = np.arange(len(names))[:, None]
    x = (20000.0 + 3000.0 * c + 40.0 * np.sin(2 * np.pi * 10.0 * t + c)
         + 12.0 * np.sin(2 * np.pi * 21.0 * t + 2.0 * c) + 15.0 * np.sin(2 * np.pi * 50.0 * t))
    x = (x + rng.normal(0.0, 8.0, x.shape)).astype(np.float32)
    return [np.ascontiguousarray(x[:, i:i + block]) for i in range(0, n, block)]


class Normalizer:
    """Floor and ceiling of a value history, score 0..100 and its moving average."""

    def __init__(self, low_n=1000, top_n=100, history=2000, smoothing=16):
        self.low_n, self.top_n, self.history_n, self.smoothing = low_n, top_n, history, smoothing
        self.values, self.scores, self.low, self.top, self.partial = [], [], 0.0, 0.0, []

    def add_partial(self, v):
        self.partial.append(v)

    def add_from_partial(self):
        v = sum(self.partial) / len(self.partial)
        self.partial.clear()
        self.values.append(v)
        del self.values[:-self.history_n]
        h = np.asarray(self.values)
        if len(h) >= self.low_n:
            w = h[-self.low_n:]
            below = w[w < w.mean()]
            if below.size:
                self.low = min(max(below.mean(), 0.0), 45.0)
        if len(h) >= self.top_n:
            w = h[-self.top_n:]
            above = w[w >= w.mean()]
            if above.size:
                self.top = min(max(above.mean(), 5.0), 80.0)
        span = self.top - self.low
        score = min(100.0, max(0.0, (v - self.low) * 100.0 / span)) if span > 0 else 0.0
        self.scores.append(score)
        del self.scores[:-self.smoothing]
        return sum(self.scores) / len(self.scores)


class Peer:
    def __init__(self, names, rate, block, reference, folder, tmd=True):
        self.names, self.rate, self.block = names, rate, block
        self.ch = len(names)
        self.others = [c for c in range(self.ch) if c != reference] if reference >= 0 else []
        self.reference = reference
        b, a = signal.iirnotch(50.0, 50.0, fs=rate)
        self.sos = np.vstack([signal.butter(4, 2.0, "highpass", fs=rate, output="sos"),
                              signal.butter(4, 40.0, "lowpass", fs=rate, output="sos"),
                              signal.tf2sos(b, a)])
        self.zi = np.zeros((self.sos.shape[0], self.ch, 2))
        self.keep = rate * 10
        self.rings = [np.zeros((self.ch, self.keep), np.float32) for _ in range(3)]
        self.ring_pos = 0
        self.n = int(math.floor(rate * 4.0 + 0.5))
        self.step = int(math.floor(rate * 0.2 + 0.5))
        self.m = 1 << math.ceil(math.log2(self.n))
        self.pending = np.zeros((self.ch, self.n + self.step + block), np.float32)
        self.count = 0
        taper_len = int(2 * self.n * 0.5)
        w = 0.5 * (1 - np.cos(2 * np.pi * np.arange(taper_len) / taper_len))
        taper = np.ones(self.n)
        half = taper_len // 2
        taper[:half] = w[:half]
        taper[self.n - taper_len + half:] = w[half:]
        self.taper = taper * (self.n / ((self.n - taper_len) + w.sum()))
        freqs = np.arange(self.m // 2 + 1) * rate / self.m
        self.bands = [(np.searchsorted(freqs, lo), np.searchsorted(freqs, hi)) for _, lo, hi in RHYTHMS]
        self.med_band = (np.searchsorted(freqs, 8.0), np.searchsorted(freqs, 14.0))
        self.custom = []
        for name, lo, hi, chans in CUSTOM:
            idx = [names.index(c) for c in chans if c in names] or list(range(self.ch))
            mask = (freqs >= lo) & (freqs <= hi)
            self.custom.append((name, idx, mask))
        self.med_ch = [names.index(c) for c in ("O1", "O2") if c in names]
        self.conc_ch = [names.index(c) for c in ("F3", "F4", "Fp1", "Fp2") if c in names]
        self.norms = [Normalizer(), Normalizer()]
        self.levels = [0.0, 0.0]
        self.values = {}
        self.quality = np.zeros(self.ch)
        self.rhythms = np.zeros((self.ch, 6))
        # EDF: 16-bit records of one second, negated microvolts over +-3200 uV.
        self.edf = open(os.path.join(folder, "peer.edf"), "wb")
        self.edf.write(b" " * 256 * (self.ch + 2))
        self.record = np.zeros((self.ch, rate), np.int16)
        self.record_pos = 0
        self.tmd = open(os.path.join(folder, "peer.tmd"), "w") if tmd else None

    def process(self, dev):
        raw = dev.copy()
        if self.others:
            raw[self.others] -= dev[self.reference]
        filtered, self.zi = signal.sosfilt(self.sos, raw, axis=1, zi=self.zi)
        filtered = filtered.astype(np.float32)
        n = dev.shape[1]
        p = self.ring_pos
        for ring, x in zip(self.rings, (dev, raw, filtered)):
            first = min(n, self.keep - p)
            ring[:, p:p + first] = x[:, :first]
            ring[:, :n - first] = x[:, first:]
        self.ring_pos = (p + n) % self.keep
        self.pending[:, self.count:self.count + n] = filtered
        self.count += n
        if self.count >= self.n:
            self.frame(time.time())
            self.pending[:, :self.count - self.step] = self.pending[:, self.step:self.count]
            self.count -= self.step
        self.write(filtered)

    def frame(self, t):
        win = self.pending[:, :self.n]
        win = (win - win.mean(axis=1, keepdims=True)) * self.taper
        amp = np.abs(rfft(win, n=self.m, axis=1)) * (2.0 / self.n)
        total = amp.sum(axis=1)
        safe = np.where(total > 0, total, 1.0)
        for k, (s, e) in enumerate(self.bands):
            self.rhythms[:, k] = amp[:, s:e].sum(axis=1) * 100.0 / safe
        a = np.sqrt(total)
        self.rhythms[:, 5] = a
        q = np.where(a < 10, np.floor(a / 0.1),
                     np.where(a <= 30, 100, np.maximum(0, np.floor((1 - (np.minimum(a, 50) - 30) / 20) * 100))))
        self.quality = q
        s, e = self.med_band
        for c in self.med_ch:
            if q[c] > 80:
                self.norms[0].add_partial(amp[c, s:e].sum() / safe[c] * 100.0)
        for c in self.conc_ch:
            if q[c] > 80:
                self.norms[1].add_partial(self.rhythms[c, 1] - self.rhythms[c, 2])
        for i, norm in enumerate(self.norms):
            if norm.partial:
                self.levels[i] = norm.add_from_partial()
        for name, idx, mask in self.custom:
            sub = amp[idx]
            tot = sub.sum(axis=1)
            shares = sub[:, mask].sum(axis=1) * 100.0 / np.where(tot > 0, tot, 1.0)
            self.values[name] = float(shares[tot > 0].mean()) if (tot > 0).any() else 0.0
        for name, formula in FORMULAS:
            text = formula
            for var in sorted(self.values, reverse=True):
                text = text.replace(var, "(%.6g)" % self.values[var])
            try:
                v = float(eval(text, {"__builtins__": {}}))
            except ZeroDivisionError:
                v = math.inf
            self.values[name] = min(100.0, max(0.0, v))

    def write(self, filtered):
        n = filtered.shape[1]
        first = min(n, self.rate - self.record_pos)
        digital = np.clip(-filtered * (32767.0 / 3200.0), -32768, 32767).astype(np.int16)
        self.record[:, self.record_pos:self.record_pos + first] = digital[:, :first]
        self.record_pos += first
        if self.record_pos == self.rate:
            self.edf.write(self.record.tobytes())
            self.edf.flush()
            os.fdatasync(self.edf.fileno())
            self.record_pos = n - first
            self.record[:, :self.record_pos] = digital[:, first:]
        if self.tmd is None:
            return
        cells = [str(int(time.time() * 1000))]
        for c in range(self.ch):
            cells += ["%g" % v for v in self.rhythms[c]] + ["%d" % self.quality[c]]
        cells.append("%g" % float(self.rhythms[:, 5].mean()))
        cells += ["%g" % v for v in (self.levels[0], self.norms[0].low, self.norms[0].top,
                                     self.levels[1], self.norms[1].low, self.norms[1].top)]
        cells += ["%g" % self.values.get(name, 0.0) for name, *_ in CUSTOM + FORMULAS]
        self.tmd.write(";".join(cells) + "\n")
        self.tmd.flush()


def main():
    tmd = "--no-tmd" not in sys.argv
    args = [a for a in sys.argv[1:] if a != "--no-tmd"]
    label = args[0]
    seconds = float(args[1]) if len(args) > 1 else 60.0
    base = args[2] if len(args) > 2 else None
    names, rate, block, reference = DEVICES[label]
    with tempfile.TemporaryDirectory(dir=base) as folder:
        peer = Peer(names, rate, block, reference, folder, tmd)
        data = blocks(names, rate, block, 1)
        for i in range(5 * rate // block):  # a full spectrum window first, as bench_engine does
            peer.process(data[i % len(data)])
        count = int(seconds * rate / block)
        t = time.perf_counter()
        c = time.process_time()
        for i in range(count):
            peer.process(data[i % len(data)])
        wall = time.perf_counter() - t
        cpu = time.process_time() - c
        simulated = count * block / rate
        print(json.dumps({"label": label, "seconds": simulated, "wall": wall, "cpu": cpu,
                          "x_realtime": simulated / wall, "x_realtime_cpu": simulated / cpu,
                          "tmd": tmd}))


if __name__ == "__main__":
    main()
