#!/usr/bin/env python3
"""The claim checker must reject what is false: each claim below is wrong
about a bundled system (a known figure moved, a behaviour the system does not
show) and has to fail, while its true neighbour has to pass. Usage:

    test_check_claims.py [--cli build/bin/dovev-cli]
"""

import argparse
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import check_claims  # noqa: E402
import generate  # noqa: E402

# (system, a true claim, the same claim made false)
CASES = [
    ("VDPOL", {"period": 6.6633, "tol": 0.002}, {"period": 6.8, "tol": 0.002}),
    ("VDPOL", {"period": 6.6633, "tol": 0.002},
     {"period": 6.6633, "tol": 0.002, "damped": True}),
    ("SIRVITAL", {"period": 1342.8, "tol": 0.01, "damped": True},
     {"period": 1500.0, "tol": 0.01, "damped": True}),
    ("ROSSLER2", {"cycle": 2}, {"cycle": 1}),
    ("LVLOGIST", {"settles": [2.5, 1.5], "tol": 1e-2}, {"cycle": True}),
    ("SCHLOGL", {"bistable": [[2.4], [1.9]]}, {"bistable": [[2.4], [2.9]]}),
    ("HARMOSC", {"final": [0.408082061813392, None], "tol": 1e-5},
     {"final": [0.409, None], "tol": 1e-5}),
    ("LORENZ", {"chaotic": True}, {"chaotic": False}),
    ("VDPOL", {"chaotic": False}, {"chaotic": True}),
    # regular motion whose estimate is positive over 1000 units, yet falls
    ("ELASTPEN", {"chaotic": True}, {"chaotic": True, "y0": [1.5, 1.0, 0.0, 0.0]}),
    ("DBLWELL", {"switches": [2, 10]}, {"switches": [3, 10]}),
    ("MATHIEU", {"grows": 10.0}, {"grows": 10.0, "c": {1: 2.0}}),
    ("KAPITZA", {"within": [2.8, 3.5]}, {"within": [2.8, 3.5], "c": {4: 100.0}}),
    ("KURAMOTO", {"within": [-0.56, -0.54], "var": "Y1-Y5", "skip": 50.0},
     {"within": [-0.56, -0.54], "var": "Y1-Y4", "skip": 50.0}),
    # the file's own tolerance, 1e-8, cannot give agreement to 1e-9
    ("ROBERTSN", {"agrees": [0, 1e-10], "tol": 1e-4, "atol": 1e-12},
     {"agrees": [0, 1e-10], "tol": 1e-9, "atol": 1e-15}),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cli", default=os.path.join(REPO, "build", "bin", "dovev-cli"))
    args = parser.parse_args()
    systems = {s.file: s for fld in generate.load_fields() for s in fld.systems}
    wrong = 0
    with tempfile.TemporaryDirectory() as scratch:
        runner = check_claims.Runner(args.cli, scratch)
        for name, true_claim, false_claim in CASES:
            for claim, should_hold in ((true_claim, True), (false_claim, False)):
                try:
                    text, held = check_claims.check(runner, systems[name], claim), True
                except check_claims.ClaimError as fault:
                    text, held = str(fault), False
                verdict = "right" if held == should_hold else "WRONG"
                wrong += held != should_hold
                print("%s %-9s %-5s %r: %s" % (verdict, name, should_hold, claim, text), flush=True)
    print("%d cases, %d judged wrongly" % (2 * len(CASES), wrong))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
