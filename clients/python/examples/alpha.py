#!/usr/bin/env python3
"""Prints the alpha share of each spectrum frame: alpha power over the power of all five
rhythms, averaged over the channels, in percent.

usage: alpha.py [--host H] [--ws-port P] [--node N] [--count N]
"""
import argparse
import asyncio
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import talvimark  # noqa: E402

RHYTHMS = ("delta", "theta", "alpha", "beta", "gamma")


def alpha_share(rhythms):
    """Percent of alpha in the summed rhythm powers of each channel, averaged; None if unknown."""
    shares = []
    for channel in rhythms:
        powers = [channel.get(name, -1) for name in RHYTHMS]
        total = sum(powers)
        if min(powers) >= 0 and total > 0:
            shares.append(100.0 * channel["alpha"] / total)
    return sum(shares) / len(shares) if shares else None


async def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--ws-port", type=int, default=talvimark.WS_PORT)
    parser.add_argument("--node", type=int, default=0)
    parser.add_argument("--count", type=int, default=0, help="stop after this many frames (0: never)")
    options = parser.parse_args()

    async with talvimark.connect(options.host, options.ws_port) as tm:
        frames = 0
        async for push in await tm.subscribe("rhythms", node=options.node):
            share = alpha_share(push.data["rhythms"])
            if share is not None:
                print("%d\t%d\talpha %.1f %%" % (push.t, push.index, share), flush=True)
                frames += 1
            if options.count and frames >= options.count:
                break


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
