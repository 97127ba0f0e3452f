#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/<area>/seeds/).

Every seed is a small, valid input that the target accepts, so that the mutated inputs of the
smoke tests and of libFuzzer start past the parsers' first checks (version bytes, header sizes,
packet framing) instead of only exercising rejection. The files are written from the published
formats by this script alone, not by the code under test; rerun it after changing a seed:

    python3 fuzz/make_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(area, name, data):
    folder = os.path.join(HERE, area, "seeds")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- EDF, EDF+, BDF+

def field(text, width):
    data = text.encode("ascii")
    assert len(data) <= width, text
    return data + b" " * (width - len(data))


def edf_file(signals, records, duration="1", bdf=False, reserved=""):
    """signals: list of dicts (label, dim, pmin, pmax, dmin, dmax, n); records: list of lists of
    per-signal payload bytes (already encoded)."""
    ns = len(signals)
    head = b"\xffBIOSEMI" if bdf else field("0", 8)
    head += field("X M 01-JAN-1970 Seed", 80)
    head += field("Startdate 12-DEC-2026 X X X", 80)
    head += field("12.12.26", 8) + field("10.20.30", 8)
    head += field(str(256 * (ns + 1)), 8)
    head += field(reserved, 44)
    head += field(str(len(records)), 8) + field(duration, 8) + field(str(ns), 4)
    columns = [("label", 16), ("transducer", 80), ("dim", 8), ("pmin", 8), ("pmax", 8),
               ("dmin", 8), ("dmax", 8), ("prefilter", 80), ("n", 8), ("reserved", 32)]
    for key, width in columns:
        for s in signals:
            head += field(str(s.get(key, "")), width)
    assert len(head) == 256 * (ns + 1)
    body = b"".join(b"".join(parts) for parts in records)
    return head + body


def samples(values, bdf):
    if bdf:
        return b"".join(struct.pack("<i", v)[:3] for v in values)
    return b"".join(struct.pack("<h", v) for v in values)


def tal_area(tals, n, bdf):
    """Annotation signal of n samples: the TALs, then NUL padding."""
    size = n * (3 if bdf else 2)
    data = b"".join(tals)
    assert len(data) <= size, (len(data), size)
    return data + b"\0" * (size - len(data))


def eeg(label, n, bdf=False):
    top = 8388607 if bdf else 32767
    return {"label": label, "transducer": "AgAgCl electrode", "dim": "uV", "pmin": "-3200",
            "pmax": "3200", "dmin": str(-top - 1), "dmax": str(top), "prefilter": "HP:0.5Hz LP:70Hz",
            "n": n}


def annotations(n, bdf=False):
    top = 8388607 if bdf else 32767
    return {"label": "BDF Annotations" if bdf else "EDF Annotations", "pmin": "-1", "pmax": "1", "dmin": str(-top - 1),
            "dmax": str(top), "n": n}


def wave(k, r, n, scale):
    return [((i * 7 + r * 3 + k * 11) % 17 - 8) * scale for i in range(n)]


def plain_edf():
    sig = [eeg("EEG Fp1", 8), eeg("EEG Fp2", 8)]
    recs = [[samples(wave(k, r, 8, 900), False) for k in range(2)] for r in range(3)]
    return edf_file(sig, recs)


def edf_plus(onsets, events, reserved, bdf=False, duration="1", n=8):
    sig = [eeg("EEG O1", n, bdf), eeg("EEG O2", n, bdf), annotations(24, bdf)]
    recs = []
    for r, onset in enumerate(onsets):
        tals = [b"+" + onset.encode() + b"\x14\x14\x00"] + events.get(r, [])
        recs.append([samples(wave(k, r, n, 70000 if bdf else 900), bdf) for k in range(2)]
                    + [tal_area(tals, 24, bdf)])
    return edf_file(sig, recs, duration=duration, bdf=bdf, reserved=reserved)


def files():
    write("files", "plain.edf", plain_edf())
    write("files", "contiguous.bdf", edf_plus(["0", "1", "2"], {1: [b"+1.5\x150.25\x14Eyes closed\x14\x00"]},
                                              "BDF+C", bdf=True))
    write("files", "discontinuous.edf", edf_plus(["0.5", "1.5", "6.5"], {2: [b"+6.75\x14Gap\x14\x00"]},
                                                 "EDF+D"))
    # A time that does not fit the reader's 100 ns counter, once as the bare 14-byte TAL (the
    # target also decodes every input as one annotation record), once inside a record.
    write("files", "tal_overflow.tal", b"+999999999999\x14")
    write("files", "tal_overflow.edf", edf_plus(["0", "1"], {0: [b"+999999999999\x14far\x14\x00"]}, "EDF+C"))


# ---------------------------------------------------------------- Bluetooth notifications

def put24be(v):
    return struct.pack(">i", v)[1:]


def headset_packet(counter, values):
    return bytes([counter & 0xFF, 0x55]) + b"".join(put24be(v) for v in values)


def headset_stream(count):
    # The target cuts its input into packets: a length byte below 200 announces 20 bytes.
    out = b""
    for c in range(count):
        out += b"\x00" + headset_packet(c, [((6 * c + k) % 23 - 11) * 1000 for k in range(6)])
    return out


def belt_packet(channels, sets):
    out = b"".join(put24be(1000 * (c + 1) - 9000) for c in range(channels))
    for s in range(1, sets):
        codes = 0
        body = b""
        for c in range(channels):
            code = c % 3  # 0: 1-byte delta, 1: 2-byte delta, 2: full value
            codes |= code << (2 * c)
            if code == 0:
                body += struct.pack("<b", s - 2)
            elif code == 1:
                body += struct.pack("<h", 300 * s)
            else:
                body += put24be(-7 * s)
        out += struct.pack("<Q", codes) + body
    return out


def calibration(channels):
    d_at = 220 if channels == 21 else 168
    r = bytearray(d_at + 1 + channels)
    r[4:8] = struct.pack("<f", 0.0042)
    for i in range(channels):
        b = -120 + i if i % 2 else 200 + i
        r[8 + 2 * i:10 + 2 * i] = struct.pack("<h", b)
        at = 8 + 2 * channels + 3 * i
        r[at:at + 3] = put24be(4 * b + 200000 + 1000 * i)
        r[d_at + 1 + i] = 10 + i
    r[d_at] = 50
    return bytes(r)


def ble():
    # First byte: bits 0-2 choose the headset's channel count (4: 8 channels), bit 7 the 18-byte
    # frame format, bits 3-5 the belt's channel count (1: 16, 2: 21).
    write("ble", "headset_8ch.bin", bytes([0x04]) + headset_stream(8))
    write("ble", "headset_format18.bin", bytes([0x80 | 0x04]) + headset_stream(6))
    write("ble", "belt_16ch.bin", bytes([0x08]) + belt_packet(16, 4))
    write("ble", "belt_21ch.bin", bytes([0x10]) + belt_packet(21, 3))
    write("ble", "belt_calibration_16.bin", bytes([0x08]) + calibration(16))
    write("ble", "belt_calibration_21.bin", bytes([0x10]) + calibration(21))
    write("ble", "belt_impedance.bin", bytes([0x08]) + b"".join(struct.pack("<I", 1000 * i) for i in range(16)))


# ---------------------------------------------------------------- settings and formulas

def infra():
    write("infra", "settings.xml",
          b'<?xml version="1.0" encoding="UTF-8"?>\n<TalvimarkSettings>\n'
          b"    <HPF>3</HPF>\n    <MeditationChannels>O1,O2,Fp1</MeditationChannels>\n"
          b"    <MeditationSmoothing>20</MeditationSmoothing>\n"
          b"    <MeditationMinFrequency>7.5</MeditationMinFrequency>\n"
          b"    <MeditationLimitTo100>false</MeditationLimitTo100>\n</TalvimarkSettings>\n")
    write("infra", "components.xml",
          b'<?xml version="1.0" encoding="UTF-8"?>\n<Settings>\n    <TalvimarkSettings>\n'
          b"        <ConcentrationChannels>F3,F4</ConcentrationChannels>\n"
          b"    </TalvimarkSettings>\n    <VirtualDevicesSettings>\n"
          b"        <IsEnabled>true</IsEnabled>\n        <SignalType>Saw</SignalType>\n"
          b"        <GeneratorSamplingRate>250</GeneratorSamplingRate>\n"
          b"    </VirtualDevicesSettings>\n</Settings>\n")
    write("infra", "settings.json",
          b'{"HPF": 2, "MeditationChannels": "O1,O2", "IsEnabled": true, "SignalType": "Sine",'
          b' "GeneratorSamplingRate": 500}\n')


def analysis():
    # First byte odd: a formula; even: the JSON form of a band-share algorithm. The guard sees a
    # formula after its variables are replaced by numbers, so most seeds are in that form; the
    # last one has variables for the algorithm's own substitution.
    for i, formula in enumerate([b"100*20/(40 + 1) - 0.5", b"Math.max(1, 2, Math.abs(-7)) * 3e-2",
                                 b"3 >= 2 ? (1 + 1) % 3 : -Math.PI", b"beta1 / (theta1 + 1) * 100 - smr"]):
        write("analysis", "formula_%d.txt" % (i + 1), b"\x01" + formula)
    write("analysis", "rhythm.json",
          b'\x00{"type": "Rhythm", "name": "SMR", "channels": "C3,C4", "frequencyLow": 12,'
          b' "frequencyHigh": 15, "mode": "Max", "color": "#0A0"}')


if __name__ == "__main__":
    files()
    ble()
    infra()
    analysis()
