#!/usr/bin/env python3
"""Fails on an include that goes against the order of the folders of src/.

The folders stand in levels, from the bottom: platform; shared; workbook; the subsystems
generation, editor, export, passages, bank and options side by side; app on top (the README's
"Layout" says the same). A file includes its own folder and the folders of lower levels only:
never one above, and never another folder of its own level.

Usage: include_order.py [root]   (default: the repository this script lies in)
Prints one line per include that breaks the order, "path:line: #include ... (why)", and exits 1
when there is one.
"""
import os
import re
import sys

from _common import CPP, report, repository_root

LEVELS = [
    ["platform"],
    ["shared"],
    ["workbook"],
    ["generation", "editor", "export", "passages", "bank", "options"],
    ["app"],
]
LEVEL = {folder: n for n, folders in enumerate(LEVELS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z_]+)/')


def breaks(own, included):
    """Why including a file of `included` from `own` breaks the order; None when it does not."""
    if included == own or included not in LEVEL:
        return None
    if LEVEL[included] > LEVEL[own]:
        return f"{included}/ stands above {own}/"
    if LEVEL[included] == LEVEL[own]:
        return f"{included}/ and {own}/ stand side by side"
    return None


def main():
    root = repository_root(__file__)
    src = os.path.join(root, "src")
    found = []
    present = set()
    for folder in sorted(os.listdir(src)):
        if not os.path.isdir(os.path.join(src, folder)):
            continue
        present.add(folder)
        if folder not in LEVEL:
            found.append(f"src/{folder}/: a folder without a place in the order (add it to {os.path.relpath(__file__, root)} and the README)")
            continue
        for dirpath, dirnames, filenames in os.walk(os.path.join(src, folder)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(CPP):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, start=1):
                        m = INCLUDE.match(line)
                        why = m and breaks(folder, m.group(1))
                        if why:
                            found.append(f"{os.path.relpath(path, root)}:{number}: {line.strip()} ({why})")
    for folder in sorted(set(LEVEL) - present):
        found.append(f"src/{folder}/: in the order but not in src/ (take it out of {os.path.relpath(__file__, root)} and the README)")
    return report(found, "include(s) against the order of the folders")


if __name__ == "__main__":
    sys.exit(main())
