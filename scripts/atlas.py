#!/usr/bin/env python3
"""Makes the atlas of the bundled catalogue and its page docs/atlas.md.

    scripts/atlas.py [--cli build/bin/dovev-cli] [--threads 2]
                     [--catalogue resources/catalogue] [--markdown docs/atlas.md]

dovev-cli writes the atlas (".atlas.tsv" and the thumbnails in ".atlas/" inside the catalogue),
recomputing only the systems that changed; this script then turns it into a Markdown table.
A cell that was not computed stays empty.
"""

import argparse
import os
import subprocess
import sys

COLUMNS = [("title", "Title"), ("order", "Order"), ("kind", "Kind"), ("period", "Period"),
           ("lambda1", "λ1"), ("dimension", "Dimension"), ("equilibria", "Equilibria"),
           ("equilibrium_types", "Types")]


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"\\": "\\", "t": " ", "n": " ", "r": " "}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", default="build/bin/dovev-cli")
    parser.add_argument("--threads", default="2")
    parser.add_argument("--catalogue", default="resources/catalogue")
    parser.add_argument("--markdown", default="docs/atlas.md")
    args = parser.parse_args()

    run = subprocess.run([args.cli, "atlas", args.catalogue, "--threads", args.threads])
    if run.returncode != 0:
        sys.exit("dovev-cli atlas failed with status %d" % run.returncode)

    atlas = os.path.join(args.catalogue, ".atlas.tsv")
    with open(atlas, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines[0] != "# DOVEV atlas 1":
        sys.exit("%s: not an atlas file of version 1" % atlas)
    names = lines[1].split("\t")
    rows = [dict(zip(names, line.split("\t"))) for line in lines[2:] if line]

    thumbs = os.path.relpath(os.path.join(args.catalogue, ".atlas"),
                             os.path.dirname(os.path.abspath(args.markdown)) or ".")
    out = ["# Atlas of the bundled catalogue", "",
           "Made by `scripts/atlas.py` from `%s`; an empty cell was not computed." % atlas, ""]
    folder = None
    for row in sorted(rows, key=lambda r: r["path"]):
        here = row["path"].rpartition("/")[0]
        if here != folder:
            folder = here
            out += ["", "## " + (folder or "(root)"), "",
                    "| | File | " + " | ".join(title for _, title in COLUMNS) + " |",
                    "|---" * (len(COLUMNS) + 2) + "|"]
        picture = ("![](%s/%s)" % (thumbs, row["thumbnail"])) if row["thumbnail"] else ""
        cells = [unescape(row[key]).replace("|", "\\|").replace(";", ", ") for key, _ in COLUMNS]
        if row["kind"] == "failed" and row["note"]:
            cells[2] += ": " + unescape(row["note"]).replace("|", "\\|")
        out.append("| %s | %s | %s |" % (picture, row["path"].rpartition("/")[2], " | ".join(cells)))
    os.makedirs(os.path.dirname(os.path.abspath(args.markdown)), exist_ok=True)
    with open(args.markdown, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
