"""Reads an EDF/BDF file with MNE-Python and prints what it sees as one JSON object.

Used by the tests as an independent reader: channel names, rate, number of samples, the
samples in microvolts and the annotations.
"""
import json
import sys
import warnings

import mne

path = sys.argv[1]
max_samples = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
warnings.simplefilter("ignore")
if path.lower().endswith(".bdf"):
    raw = mne.io.read_raw_bdf(path, preload=True, verbose="error")
else:
    raw = mne.io.read_raw_edf(path, preload=True, verbose="error")
data = raw.get_data()[:, :max_samples] * 1e6
print(json.dumps({
    "channels": raw.ch_names,
    "rate": raw.info["sfreq"],
    "samples": int(raw.n_times),
    "data": data.tolist(),
    "annotations": [
        {"onset": float(a["onset"]), "duration": float(a["duration"]), "text": a["description"]}
        for a in raw.annotations
    ],
}))
