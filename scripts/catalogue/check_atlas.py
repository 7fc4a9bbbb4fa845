#!/usr/bin/env python3
"""Checks the committed atlas of the bundled catalogue against what the notes say.

    check_atlas.py [--cli build/bin/dovev-cli] [--edition ru|en]

The atlas (".atlas.tsv" in each edition's root, made by dovev-cli atlas) is read, not
recomputed: first dovev-cli brings a copy of the edition with its atlas up to date, and any row
it has to compute is stale (its file, the settings or the program's version changed since the
atlas was committed: run scripts/atlas.py). Then each system's row is compared with the claims
of its data in systems/ that are made at the file's own values (a claim that changes a
parameter, the start or the interval speaks of another run):

    chaos, or chaotic: True    the kind is "chaotic" and lambda1 is above its error estimate
    period: P                  the kind is periodic ("limit-cycle", or "closed-orbit" for a
                               conservative system's) with a period within PERIOD_TOL of P,
                               or of a whole multiple of it (a cycle of several loops
                               returns to the section after as many of P); with "damped"
                               (oscillations that die down) the kind is "fixed-point"
    cycle: N                   the kind is periodic
    settles: [...]             the kind is "fixed-point"; where the claim leaves some
                               variables free (None), also "unbounded" when only those grow
                               (the distance of a body falling at its terminal velocity):
                               the row names the growing ones in its method, "grows=Y1,..."

The exit status is 1 on a stale row, a missing row or a disagreement.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import generate  # noqa: E402

PERIOD_TOL = 0.03  # relative: the claims' periods are means of crossings, to a few per cent
OTHER_RUN = ("c", "y0", "x1")  # a claim with one of these is about another run
# A claim of a cycle or a period says the motion repeats; whether nearby orbits wind onto it
# (a limit cycle) or are closed too (a closed orbit) is the atlas's finding.
PERIODIC = ("limit-cycle", "closed-orbit")

def unescape(text):
    return (text.replace("\\\\", "\0").replace("\\t", "\t").replace("\\n", "\n")
            .replace("\\r", "\r").replace("\0", "\\"))


def read_atlas(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if not lines or not lines[0].startswith("# DOVEV atlas"):
        raise SystemExit("%s: not an atlas file" % path)
    names = lines[1].split("\t")
    rows = {}
    for line in lines[2:]:
        if line:
            row = dict(zip(names, (unescape(cell) for cell in line.split("\t"))))
            rows[row["path"]] = row
    return rows


def stale_rows(cli, root):
    """The number of rows dovev-cli has to compute again in a copy of the edition."""
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "catalogue")
        shutil.copytree(root, copy, symlinks=True)
        done = subprocess.run([cli, "atlas", copy, "--threads", "2"], capture_output=True,
                              text=True)
        if done.returncode != 0:
            raise SystemExit("dovev-cli atlas failed: %s" % done.stderr.strip()[-500:])
        found = re.search(r"(\d+) computed", done.stdout + done.stderr)
        if not found:
            raise SystemExit("dovev-cli atlas printed no count: %s" % done.stdout)
        return int(found.group(1)), (done.stdout + done.stderr).strip().splitlines()


def growing_variables(row):
    """The variables an unbounded row found growing, as a set of "Yk"."""
    found = re.search(r"\bgrows=(\S+)", row["kind_method"])
    return set(found.group(1).split(",")) if found else set()


def lambda1_error(row):
    found = re.search(r"\berror=(\S+)", row["lambda1_method"])
    return float(found.group(1)) if found else None


def disagreements(row, sys_):
    """What the row says against the system's claims at its own values."""
    claims = [c for c in sys_.claims if not any(k in c for k in OTHER_RUN)]
    if sys_.chaos and not any(c.get("chaotic") is True for c in claims):
        claims.insert(0, {"chaotic": True})
    kind = row["kind"]
    said = "the atlas has %s (%s)" % (kind or "no kind", row["kind_method"] or row["note"])
    faults = []
    for claim in claims:
        if claim.get("chaotic") is True:
            error = lambda1_error(row)
            lambda1 = float(row["lambda1"]) if row["lambda1"] else None
            if kind != "chaotic":
                faults.append("chaotic: " + said)
            elif lambda1 is None or error is None or not lambda1 > error:
                faults.append("chaotic: lambda1 %s is not above its error %s"
                              % (row["lambda1"] or "none", error))
        elif "period" in claim and claim.get("damped"):
            if kind != "fixed-point":
                faults.append("period %g, damped: %s" % (claim["period"], said))
        elif "period" in claim:
            want = claim["period"]
            if kind not in PERIODIC or not row["period"]:
                faults.append("period %g: %s" % (want, said))
                continue
            got = float(row["period"])
            loops = max(1, round(got / want))
            if abs(got - loops * want) > PERIOD_TOL * loops * want:
                faults.append("period %g: the atlas has %g" % (want, got))
        elif "cycle" in claim:
            if kind not in PERIODIC:
                faults.append("cycle: " + said)
        elif "settles" in claim:
            free = {"Y%d" % (k + 1) for k, v in enumerate(claim["settles"]) if v is None}
            grows = growing_variables(row)
            if kind == "unbounded" and grows and grows <= free:
                continue
            if kind != "fixed-point":
                faults.append("settles: " + said)
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cli", default=os.path.join(REPO, "build", "bin", "dovev-cli"))
    parser.add_argument("--edition", default="ru", choices=sorted(generate.TARGETS))
    args = parser.parse_args()
    root = os.path.join(REPO, generate.TARGETS[args.edition])
    atlas = os.path.join(root, ".atlas.tsv")
    if not os.path.isfile(atlas):
        print("%s: no atlas: run scripts/atlas.py" % atlas)
        return 1
    bad = 0
    stale, lines = stale_rows(args.cli, root)
    if stale:
        print("%d rows are stale: run scripts/atlas.py" % stale)
        print("\n".join(line for line in lines if line.startswith("[")))
        bad += stale
    rows = read_atlas(atlas)
    checked = 0
    for fld in generate.load_fields():
        for sys_ in fld.systems:
            path = "%s/%s.EQN" % (fld.name(args.edition), sys_.file)
            row = rows.get(path)
            if row is None:
                print("%s: no row" % path)
                bad += 1
                continue
            for fault in disagreements(row, sys_):
                print("%s: %s" % (path, fault))
                bad += 1
            checked += 1
    print("%d systems checked, %d disagreements" % (checked, bad))
    return 1 if bad or not checked else 0


if __name__ == "__main__":
    sys.exit(main())
