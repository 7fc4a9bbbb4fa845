#!/usr/bin/env python3
"""Checks what the notes of the bundled catalogue say a system does.

Each system in systems/ may carry `claims`, a list of small dictionaries that
state in numbers what its notes state in words. Every claim is checked with
DOVEV's own solver through `dovev-cli solve` and `dovev-cli lyapunov`, on a
file written from the data (with the claim's changes, if any), so a note
that the numbers contradict fails here before it reaches a user. Usage:

    check_claims.py [--cli build/bin/dovev-cli] [--field KEY] [--system FILE]

One key of a claim names what is claimed:

    chaotic: True    the largest Lyapunov exponent is above `min` (default
                     0.005) and does not fall when it is measured over a
                     longer time (as it does for regular motion); with `lyap`
                     it also lies within `tol` (relative) of that value.
                     chaotic: False: it is below `max` (default 0.005), or
                     falls as that of regular motion does.
    period: P        the mean time between upward crossings of the middle
                     level of `var` after the transient is P within `tol`
                     (relative, default 0.01). With `damped`: True the
                     oscillations die down (a spiral into a point): the range
                     of `var` over the last quarter after the transient is
                     below DAMPED_RATIO times that over the first quarter.
    cycle: N         after the transient `var` oscillates for ever and its
                     maxima take N distinct values (N turns of a limit cycle;
                     True means 1), within `tol` of the range of `var`.
    settles: [v...]  the variables with a value v (None: any value) are at
                     rest at X1 and equal to v, within `tol` (absolute,
                     default 1e-3).
    final: [v...]    the state at X1 equals v within `tol` (relative,
                     default 1e-6) plus `atol` (default 0).
    agrees: [m, t]   at every output point the solution with the system's own
                     solver settings equals that of method m at tolerance t
                     (a reference), within `tol` (relative) plus `atol`.
    bistable: [a, b] from the starts a and b the system comes to rest in two
                     different states.
    switches: [m, M] `var` changes sign at least m and at most M times.
    grows: F         the largest |var| in the last tenth of the interval is
                     at least F times that of the first tenth.
    within: [lo, hi] `var` stays between lo and hi over the interval (after
                     `skip`, by default 0).

A system marked `chaos` claims {"chaotic": True} unless it says more about
its exponent itself. The other keys change the system or the check: `c`
{k: value} sets parameter Ck, `y0` the start, `x1` the end, `step` the
output step, `skip` the transient (by default half of the interval for
period and cycle, a tenth for the Lyapunov exponent, none for within),
`time` the time over which the exponent is measured, `var` the variable, Yk
or a difference Yi-Yj (default Y1).

The exit status is 1 when a claim fails or cannot be checked.
"""

import argparse
import dataclasses
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import generate  # noqa: E402

KINDS = ("chaotic", "period", "cycle", "settles", "final", "agrees", "bistable", "switches", "grows",
         "within")
LYAPUNOV_TIME = 1000.0


class ClaimError(Exception):
    """A claim that the numbers do not bear out, or a run that failed."""


MODIFIERS = ("c", "y0", "x1", "step", "skip", "time", "var", "tol", "atol", "min", "max", "lyap",
             "damped")
DAMPED_RATIO = 0.5


def kind_of(claim):
    kinds = [k for k in KINDS if k in claim]
    if len(kinds) != 1:
        raise ClaimError("a claim needs exactly one of %s: %r" % (", ".join(KINDS), claim))
    # A misspelt key would leave a claim weaker than it reads.
    unknown = [k for k in claim if k not in KINDS and k not in MODIFIERS]
    if unknown:
        raise ClaimError("unknown keys %s in %r" % (", ".join(unknown), claim))
    return kinds[0]


def changed(sys_, claim, y0=None):
    """The system as the claim wants it."""
    c = list(sys_.c)
    for index, value in claim.get("c", {}).items():
        c += [0.0] * (index - len(c))
        c[index - 1] = value
    x = (sys_.x[0], claim.get("x1", sys_.x[1]))
    start = y0 if y0 is not None else claim.get("y0", sys_.y0)
    return dataclasses.replace(sys_, c=c, x=x, y0=list(start))


class Runner:
    def __init__(self, cli, scratch):
        self.cli = cli
        self.scratch = scratch
        self.count = 0

    def write(self, sys_):
        self.count += 1
        path = os.path.join(self.scratch, "%s-%d.EQN" % (sys_.file, self.count))
        with open(path, "wb") as f:
            f.write(generate.plain_eqn(sys_, "en"))
        return path

    def solve(self, sys_, step, method=None, tol=None):
        """The rows X, Y1, ..., Yn that `dovev-cli solve` prints."""
        path = self.write(sys_)
        command = [self.cli, "solve", path, "--step", repr(step)]
        if method is not None:
            command += ["--method", str(method), "--tol", repr(tol)]
        run = subprocess.run(command, capture_output=True, text=True)
        if run.returncode != 0:
            raise ClaimError("dovev-cli solve failed: " + run.stderr.strip())
        lines = run.stdout.split("\n")[1:]
        return [[float(v) for v in line.split(",")] for line in lines if line]

    def lyapunov(self, sys_, skip, time):
        path = self.write(sys_)
        run = subprocess.run([self.cli, "lyapunov", path, "--skip", repr(skip), "--time", repr(time)],
                             capture_output=True, text=True)
        if run.returncode != 0:
            raise ClaimError("dovev-cli lyapunov failed: " + run.stderr.strip())
        return float(run.stdout.split("\t")[1])


def column(rows, var):
    """The values of var, a variable Yk or a difference Yi-Yj, at each row."""
    names = var.split("-")
    if len(names) > 2 or not all(n.startswith("Y") and n[1:].isdigit() for n in names):
        raise ClaimError("var must be Yk or Yi-Yj, not " + var)
    index = [int(n[1:]) for n in names]
    if len(index) == 1:
        return [row[index[0]] for row in rows]
    return [row[index[0]] - row[index[1]] for row in rows]


def after(rows, x):
    return [row for row in rows if row[0] >= x]


def maxima(rows, var):
    """The local maxima of var, each refined by the parabola through its three points."""
    ys = column(rows, var)
    found = []
    for i in range(1, len(ys) - 1):
        if ys[i - 1] < ys[i] >= ys[i + 1]:
            a, b, c = ys[i - 1], ys[i], ys[i + 1]
            bend = a - 2 * b + c
            found.append(b - (a - c) ** 2 / (8 * bend) if bend < 0 else b)
    return found


def up_crossings(rows, var, level):
    xs = [row[0] for row in rows]
    ys = column(rows, var)
    return [xs[i] + (xs[i + 1] - xs[i]) * (level - ys[i]) / (ys[i + 1] - ys[i])
            for i in range(len(ys) - 1) if ys[i] < level <= ys[i + 1]]


def clusters(values, width):
    """The number of groups of sorted values separated by more than width."""
    values = sorted(values)
    return 1 + sum(1 for a, b in zip(values, values[1:]) if b - a > width) if values else 0


def at_rest(rows, tol, which=None):
    """Whether the variables `which` (all by default) changed by at most tol
    over the last tenth of the run."""
    last = rows[-1]
    back = after(rows, rows[0][0] + 0.9 * (last[0] - rows[0][0]))[0]
    which = which if which is not None else range(1, len(last))
    return all(abs(back[i] - last[i]) <= tol for i in which)


def check(runner, sys_, claim):
    """Checks one claim; returns the measured figure as a text or raises ClaimError."""
    kind = kind_of(claim)
    s = changed(sys_, claim)
    x0, x1 = s.x
    var = claim.get("var", "Y1")
    step = claim.get("step", s.out)
    skip = claim.get("skip", (x1 - x0) / 2)

    if kind == "chaotic":
        time = claim.get("time", sys_.lyap_time or LYAPUNOV_TIME)
        start = claim.get("skip", (x1 - x0) / 10)
        value = runner.lyapunov(s, start, time)
        text = "largest Lyapunov exponent %.4f over %g" % (value, time)
        if claim["chaotic"]:
            if not value > claim.get("min", 0.005):
                raise ClaimError(text + ": not chaotic")
            # Nearby regular orbits part linearly, d ~ c*t, and then the
            # estimate is a positive ln(c*t)/t that falls about threefold
            # when the time measured grows fourfold; under chaos it stays.
            # A quarter of the time is tried first, as it costs little; a
            # weakly chaotic orbit that is sticky near regular islands may
            # need the fourfold time to tell.
            early = runner.lyapunov(s, start, time / 4)
            text += "; %.4f over %g" % (early, time / 4)
            if not value > 0.6 * early:
                late = runner.lyapunov(s, start, 4 * time)
                text += "; %.4f over %g" % (late, 4 * time)
                if not late > 0.6 * value:
                    raise ClaimError(text + ": falls with the time measured, the orbits part slower than exponentially")
            if "lyap" in claim and abs(value - claim["lyap"]) > claim.get("tol", 0.2) * claim["lyap"]:
                raise ClaimError(text + ": the notes give %g" % claim["lyap"])
        elif not value < claim.get("max", 0.005):
            late = runner.lyapunov(s, start, 4 * time)
            text += "; %.4f over %g" % (late, 4 * time)
            if not late < 0.6 * value:
                raise ClaimError(text + ": positive and kept over a longer time: chaos")
        return text

    if kind == "bistable":
        tol = claim.get("tol", 1e-3)
        ends = []
        for start in claim["bistable"]:
            rows = runner.solve(changed(sys_, claim, y0=start), step)
            if not at_rest(rows, tol):
                raise ClaimError("from %r the system is not at rest at X=%g" % (start, rows[-1][0]))
            ends.append(rows[-1][1:])
        gap = max(abs(a - b) for a, b in zip(*ends))
        text = "rests at %s and %s" % tuple(", ".join("%.6g" % v for v in e) for e in ends)
        if not gap > 100 * tol:
            raise ClaimError(text + ": the same state")
        return text

    rows = runner.solve(s, step)
    if kind == "agrees":
        method, soltol = claim["agrees"]
        reference = runner.solve(s, step, method, soltol)
        if [r[0] for r in reference] != [r[0] for r in rows]:
            raise ClaimError("the reference run has other points")
        tol, atol = claim.get("tol", 1e-6), claim.get("atol", 0.0)
        worst, where = 0.0, None
        for row, ref in zip(rows, reference):
            for i in range(1, len(row)):
                excess = abs(row[i] - ref[i]) / (tol * abs(ref[i]) + atol)
                if excess > worst:
                    worst, where = excess, (row[0], i)
        text = "worst difference %.3g times the allowed one (X=%g, Y%d) from method %d at %g" % (
            worst, where[0], where[1], method, soltol) if where else "no difference"
        if worst > 1:
            raise ClaimError(text)
        return text

    if kind == "period":
        tail = after(rows, x0 + skip)
        ys = column(tail, var)
        times = up_crossings(tail, var, (max(ys) + min(ys)) / 2)
        if len(times) < 3:
            raise ClaimError("%s crosses its middle level %d times: no period" % (var, len(times)))
        period = (times[-1] - times[0]) / (len(times) - 1)
        text = "period %.6g (%d crossings)" % (period, len(times))
        if abs(period - claim["period"]) > claim.get("tol", 0.01) * claim["period"]:
            raise ClaimError(text + ": the notes give %g" % claim["period"])
        if claim.get("damped"):
            start, end = tail[0][0], tail[-1][0]
            quarter = (end - start) / 4
            first = column([row for row in tail if row[0] <= start + quarter], var)
            last = column(after(tail, end - quarter), var)
            ratio = (max(last) - min(last)) / (max(first) - min(first))
            text += ", range of %s shrinks to %.3g of its first quarter's" % (var, ratio)
            if not ratio < DAMPED_RATIO:
                raise ClaimError(text + ": the notes say the oscillations die down")
        return text

    if kind == "cycle":
        turns = 1 if claim["cycle"] is True else claim["cycle"]
        tail = after(rows, x0 + skip)
        ys = column(tail, var)
        width = max(ys) - min(ys)
        tops = maxima(tail, var)
        if width <= 1e-6 * max(1.0, max(abs(v) for v in ys)):
            raise ClaimError("%s is at rest after X=%g: no cycle" % (var, x0 + skip))
        if len(tops) < 2 * turns + 1:
            raise ClaimError("%s has %d maxima after X=%g: too few to tell a cycle" % (var, len(tops), x0 + skip))
        found = clusters(tops, claim.get("tol", 0.01) * width)
        text = "%d maxima of %s take %d values, range %.4g" % (len(tops), var, found, width)
        if found != turns:
            raise ClaimError(text + ": the notes give %d" % turns)
        return text

    if kind == "switches":
        ys = column(rows, var)
        count = sum(1 for a, b in zip(ys, ys[1:]) if (a > 0) != (b > 0))
        low, high = claim["switches"]
        xs = [row[0] for row in rows]
        last = max((xs[i + 1] for i in range(len(ys) - 1) if (ys[i] > 0) != (ys[i + 1] > 0)), default=x0)
        text = "%s changes sign %d times, last near X=%g" % (var, count, last)
        if not low <= count <= high:
            raise ClaimError(text + ": the notes give %d to %d" % (low, high))
        return text

    if kind == "within":
        ys = column(after(rows, x0 + claim.get("skip", 0.0)), var)
        low, high = claim["within"]
        text = "%s between %.6g and %.6g" % (var, min(ys), max(ys))
        if not (low <= min(ys) and max(ys) <= high):
            raise ClaimError(text + ": the notes give %g to %g" % (low, high))
        return text

    if kind == "grows":
        xs = [row[0] for row in rows]
        ys = [abs(v) for v in column(rows, var)]
        tenth = (x1 - x0) / 10
        first = max(y for x, y in zip(xs, ys) if x <= x0 + tenth)
        last = max(y for x, y in zip(xs, ys) if x >= x1 - tenth)
        text = "max |%s| grows %.3g times" % (var, last / first)
        if not last >= claim["grows"] * first:
            raise ClaimError(text + ": the notes give at least %g" % claim["grows"])
        return text

    end = rows[-1]
    if abs(end[0] - x1) > 1e-9 * max(1.0, abs(x1)):
        raise ClaimError("the run ended at X=%g, not at X1=%g" % (end[0], x1))
    want = claim[kind]
    if kind == "settles":
        tol = claim.get("tol", 1e-3)
        text = "at X=%g: %s" % (x1, ", ".join("%.6g" % v for v in end[1:]))
        if not at_rest(rows, tol, [i + 1 for i, v in enumerate(want) if v is not None]):
            raise ClaimError(text + ": not at rest")
        bad = [i + 1 for i, v in enumerate(want) if v is not None and abs(end[i + 1] - v) > tol]
    else:
        tol, atol = claim.get("tol", 1e-6), claim.get("atol", 0.0)
        text = "at X=%g: %s" % (x1, ", ".join("%.10g" % v for v in end[1:]))
        bad = [i + 1 for i, v in enumerate(want)
               if v is not None and not abs(end[i + 1] - v) <= tol * abs(v) + atol]
    if bad:
        raise ClaimError(text + ": Y%s differ from %r" % (",".join(map(str, bad)), want))
    return text


def claims_of(sys_):
    """The claims of a system; the mark that its source reports chaos is one."""
    own = list(sys_.claims)
    if sys_.chaos and not any(claim.get("chaotic") is True and "c" not in claim and "y0" not in claim
                              for claim in own):
        own.insert(0, {"chaotic": True})
    return own


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cli", default=os.path.join(REPO, "build", "bin", "dovev-cli"))
    parser.add_argument("--field", help="check only the systems of this field (its key)")
    parser.add_argument("--system", help="check only this system (its file name)")
    args = parser.parse_args()

    failed = checked = 0
    with tempfile.TemporaryDirectory() as scratch:
        runner = Runner(args.cli, scratch)
        for fld in generate.load_fields():
            if args.field and fld.key != args.field:
                continue
            for sys_ in fld.systems:
                if args.system and sys_.file != args.system:
                    continue
                for claim in claims_of(sys_):
                    checked += 1
                    label = "%-9s %-9s" % (sys_.file, next((k for k in KINDS if k in claim), "?"))
                    try:
                        print("%s ok   %s" % (label, check(runner, sys_, claim)), flush=True)
                    except ClaimError as fault:
                        failed += 1
                        print("%s FAIL %s" % (label, fault), flush=True)
    if checked == 0:
        print("no claims to check")
        return 1
    print("%d claims checked, %d failed" % (checked, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
