#!/usr/bin/env python3
"""Fails on an include that goes against the order of the folders of src/.

The folders stand in the levels of src/levels.txt, from the bottom: platform; shared; workbook;
the subsystems generation, editor, export, passages, bank and options side by side; app on top
(the README's "Layout" says the same). A file of src/ includes its own folder and the folders of
lower levels only: never one above, and never another folder of its own level. The development
server (devserver/) stands beside the program and takes of src/ only platform/ and shared/.

The build links each folder's library over the levels below it alone, so a call upward fails to
link; what it cannot see is left to this check: a header of a folder it may not include (whose
inline code and types link anywhere), since one include path, src/, holds every folder, and the
repository's top, on the development server's path, holds src/ itself ("src/generation/...").
An include names its file from the top of src/ (or the file's own folder, or the repository's
top for devserver/), never with "./" or "../", which would pass by the order unseen, and never
through a macro, whose file no reader of the source can tell.

Widgets live in ui/ folders: a file outside one includes no Qt Widgets header (<QWidget>,
<QtWidgets/...>, the names of qt_widgets_headers.txt beside this script) and no header of a ui/
folder; only the program's entry, src/app/main.cpp, which builds the windows, does.

Usage: include_order.py [root]   (default: the repository this script lies in)
Prints one line per include that breaks the order, "path:line: #include ... (why)", and exits 1
when there is one.
"""
import os
import re
import sys

from _common import CPP, report, repository_root

# src/levels.txt: one level a line, from the bottom, its folders side by side; "#" starts a note.
LEVELS_FILE = "src/levels.txt"
# What devserver/ may include of src/.
DEVSERVER_MAY_INCLUDE = ("platform", "shared")
# The one file outside a ui/ folder that is built with the widgets.
PROGRAM_ENTRY = "src/app/main.cpp"
DIRECTIVE = re.compile(r'^\s*#\s*include\b\s*(.*)')
NAMED = re.compile(r'([<"])([^>"]*)[>"]')
WIDGET_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "qt_widgets_headers.txt")


def read_levels(root):
    """The levels of the repository at `root`, from the bottom: {folder: level number}."""
    path = os.path.join(root, LEVELS_FILE)
    try:
        with open(path, encoding="utf-8") as f:
            levels = [line.split() for line in f if line.strip() and not line.lstrip().startswith("#")]
    except OSError as e:
        raise SystemExit(f"{path}: {e.strerror}")
    if not levels:
        raise SystemExit(f"{path}: no levels")
    return {folder: n for n, folders in enumerate(levels) for folder in folders}


def widget_headers(path=WIDGET_LIST):
    with open(path, encoding="utf-8") as f:
        names = {line.strip() for line in f if line.strip() and not line.startswith("#")}
    if not names:
        raise SystemExit(f"{path}: no header names")
    return names


def level_breach(levels, own, included):
    """Why including a file of `included` from `own` breaks the order; None when it does not."""
    if included == own or included not in levels or own not in levels:
        return None
    if levels[included] > levels[own]:
        return f"{included}/ stands above {own}/"
    if levels[included] == levels[own]:
        return f"{included}/ and {own}/ stand side by side"
    return None


def include_breaches(rel, directive, widgets, levels):
    """Why the include of `directive` (what follows "#include") in the file `rel` breaks the order."""
    named = NAMED.match(directive)
    if not named:
        return ["a computed include: name the file itself"]
    bracket, name = named.groups()
    parts = rel.split("/")
    name_parts = name.split("/")
    found = []
    if bracket == '"' and (name.startswith("./") or name.startswith("../") or "/../" in name or "/./" in name):
        found.append("a relative include: name the file from the top of src/")
    in_ui = "ui" in parts[:-1]
    if not in_ui and rel != PROGRAM_ENTRY:
        widget = (bracket == "<" and (name_parts[0] == "QtWidgets" or name in widgets)) or \
                 (bracket == '"' and "ui" in name_parts[:-1])
        if widget:
            found.append("a widget header outside a ui/ folder")
    # A file of src/ named from the repository's top stands in the same folder as without "src/".
    if name_parts[0] == "src" and len(name_parts) > 2:
        name_parts = name_parts[1:]
    folder = name_parts[0] if len(name_parts) > 1 else None
    if parts[0] == "src" and folder:
        why = level_breach(levels, parts[1], folder)
        if why:
            found.append(why)
    elif parts[0] == "devserver" and folder in levels and folder not in DEVSERVER_MAY_INCLUDE:
        found.append(f"devserver/ takes only {' and '.join(f + '/' for f in DEVSERVER_MAY_INCLUDE)} of src/")
    return found


def sources(root, folder):
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(CPP):
                yield os.path.join(dirpath, name)


def main():
    root = repository_root(__file__)
    levels = read_levels(root)
    widgets = widget_headers()
    src = os.path.join(root, "src")
    found = []
    present = set()
    for folder in sorted(os.listdir(src)):
        if not os.path.isdir(os.path.join(src, folder)):
            continue
        present.add(folder)
        if folder not in levels:
            found.append(f"src/{folder}/: a folder without a place in the order (add it to {LEVELS_FILE} and the README)")
    for folder in sorted(set(levels) - present):
        found.append(f"src/{folder}/: in the order but not in src/ (take it out of {LEVELS_FILE} and the README)")
    for top in ("src", "devserver"):
        for path in sources(root, top):
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, start=1):
                    m = DIRECTIVE.match(line)
                    if not m:
                        continue
                    for why in include_breaches(rel, m.group(1), widgets, levels):
                        found.append(f"{rel}:{number}: {line.strip()} ({why})")
    return report(found, "include(s) against the order of the folders")


if __name__ == "__main__":
    sys.exit(main())
