#!/usr/bin/env python3
"""Writes both editions of the bundled catalogue from the data in systems/.

Every file is first written plainly and then normalised by the program's own
writer (`dovev-cli format`), so the files are byte for byte what DOVEV itself
would save. Usage:

    generate.py [--cli build/bin/dovev-cli] [--check]

--check writes into a temporary directory and compares with the committed
trees instead of replacing them; the exit status is 1 when they differ.
"""

import argparse
import filecmp
import importlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

from catalogue import EDITIONS  # noqa: E402

FIELD_MODULES = ("chaos", "mechanics", "electronics", "chemistry", "biology",
                 "climate", "economics", "higher")
TARGETS = {"ru": os.path.join("resources", "catalogue"),
           "en": os.path.join("resources", "catalogue-en")}
TITLE_BYTES = 80
NOTE_BYTES = 254
MAX_NOTES = 10
LINK_ENDS = (";", ",", " ")  # the details window cuts a link at the first of these
# A source line the Russian edition keeps in Latin letters is a bibliographic reference: it
# names a year and joins no English words of its own to it ("any textbook", "chapter 3").
CYRILLIC = re.compile("[\u0400-\u04ff]")
YEAR = re.compile(r"\b(1[5-9]|20)\d\d\b")
ENGLISH_PROSE = re.compile(r"\b(any|Link|e\.g\.|see|after|chapter|section|Test problem)\b")


def russian_problems(sys_):
    """English words in the Russian edition's source line."""
    source = sys_.source("ru")
    if not CYRILLIC.search(source) and (not YEAR.search(source) or ENGLISH_PROSE.search(source)):
        return ["the Russian edition's source line is English prose (give cite_ru): " + source[:40]]
    return []


def load_fields():
    fields = []
    for name in FIELD_MODULES:
        module = importlib.import_module("systems." + name)
        module.FIELD.systems = module.SYSTEMS
        fields.append(module.FIELD)
    return fields


def number(value):
    return repr(float(value))


def problems_of(sys_):
    """Texts that would not survive the file format, or a record that is incomplete."""
    found = []
    if not re.fullmatch(r"[A-Z0-9_]{1,8}", sys_.file):
        found.append("file name must be 1-8 capitals or digits")
    if len(sys_.y0) != len(sys_.eqs):
        found.append("%d initial values for %d equations" % (len(sys_.y0), len(sys_.eqs)))
    if len(sys_.c) > 30 or len(sys_.eqs) > 25:
        found.append("too many parameters or equations")
    if not sys_.url.startswith("https://"):
        found.append("link is not https")
    if any(ch in sys_.url for ch in LINK_ENDS):
        found.append("link holds one of %r, where the details window ends a link: write it as %%XX"
                     % (LINK_ENDS,))
    if not sys_.x[1] > sys_.x[0]:
        found.append("empty interval")
    for lang in EDITIONS:
        if len(sys_.title(lang).encode("cp866")) > TITLE_BYTES:
            found.append("%s title longer than %d bytes" % (lang, TITLE_BYTES))
        notes = sys_.notes(lang)
        if len(notes) > MAX_NOTES:
            found.append("%s: %d notes" % (lang, len(notes)))
        for note in notes:
            if len(note.encode("cp866")) > NOTE_BYTES:
                found.append("%s note longer than %d bytes: %s" % (lang, NOTE_BYTES, note[:40]))
    for eq in sys_.eqs + list(sys_.axes):
        if len(eq) > 255:
            found.append("expression longer than 255 bytes")
    return found + russian_problems(sys_)


def plain_eqn(sys_, lang):
    lines = [sys_.title(lang), str(len(sys_.eqs))] + list(sys_.eqs)
    lines += [number(sys_.x[0]), number(sys_.x[1])]
    lines += [number(v) for v in sys_.y0]
    lines.append(str(len(sys_.c)))
    lines += [number(v) for v in sys_.c]
    lines += ["#" + note for note in sys_.notes(lang)]
    lines += ["$DFLT1 " + number(sys_.initial_step()),
              "$DFLT2 " + number(sys_.tol),
              "$DFLT3 " + number(sys_.out),
              "$DFLT4 " + sys_.axes[0],
              "$DFLT5 " + sys_.axes[1],
              "$DFLT6 " + str(sys_.stiff)]
    return ("\r\n".join(lines) + "\r\n").encode("cp866")


def write_edition(fields, lang, root, cli, scratch):
    for fld in fields:
        folder = os.path.join(root, fld.name(lang))
        os.makedirs(folder, exist_ok=True)
        for sys_ in fld.systems:
            plain = os.path.join(scratch, "%s-%s.EQN" % (lang, sys_.file))
            with open(plain, "wb") as f:
                f.write(plain_eqn(sys_, lang))
            target = os.path.join(folder, sys_.file + ".EQN")
            run = subprocess.run([cli, "format", plain, target], capture_output=True, text=True)
            if run.returncode != 0:
                raise SystemExit("%s (%s): dovev-cli format says %s"
                                 % (sys_.file, lang, run.stdout.replace("\n", " ")))


# The atlas beside the catalogue (dovev-cli atlas) is derived from the files, not from the data:
# it is neither compared nor removed when the catalogue is written again.
ATLAS = (".atlas.tsv", ".atlas")


def trees_equal(a, b):
    cmp = filecmp.dircmp(a, b, ignore=list(filecmp.DEFAULT_IGNORES) + list(ATLAS))
    if cmp.left_only or cmp.right_only or cmp.funny_files:
        return False
    _, mismatch, errors = filecmp.cmpfiles(a, b, cmp.common_files, shallow=False)
    if mismatch or errors:
        return False
    return all(trees_equal(os.path.join(a, d), os.path.join(b, d)) for d in cmp.common_dirs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cli", default=os.path.join(REPO, "build", "bin", "dovev-cli"))
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    fields = load_fields()
    names = {}
    bad = False
    for fld in fields:
        for sys_ in fld.systems:
            if sys_.file in names:
                print("%s: file name used twice (%s, %s)" % (sys_.file, names[sys_.file], fld.key))
                bad = True
            names[sys_.file] = fld.key
            for problem in problems_of(sys_):
                print("%s: %s" % (sys_.file, problem))
                bad = True
    if bad:
        return 1

    with tempfile.TemporaryDirectory() as scratch:
        differ = False
        for lang in EDITIONS:
            fresh = os.path.join(scratch, "out-" + lang)
            write_edition(fields, lang, fresh, args.cli, scratch)
            target = os.path.join(REPO, TARGETS[lang])
            if args.check:
                if not os.path.isdir(target) or not trees_equal(fresh, target):
                    print("%s differs from what the data gives" % TARGETS[lang])
                    differ = True
            else:
                for name in ATLAS:
                    if os.path.lexists(os.path.join(target, name)):
                        shutil.move(os.path.join(target, name), os.path.join(fresh, name))
                shutil.rmtree(target, ignore_errors=True)
                shutil.copytree(fresh, target)
        for fld in fields:
            print("%-10s %3d" % (fld.key, len(fld.systems)))
        print("%-10s %3d" % ("total", len(names)))
        return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
