"""What the checks of this folder share: the repository they look at, and their report.

scripts/test.sh runs every check here whose name does not start with "_".
"""
import os
import sys

CPP = (".cpp", ".h", ".hpp", ".cc")


def repository_root(script):
    """The folder named on the command line, else the repository the script lies in."""
    return os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(script), "..", ".."))


def report(found, summary):
    """Prints each finding on a line of its own, then `summary` with their count; the exit status."""
    for line in found:
        print(line)
    if not found:
        return 0
    print(f"{len(found)} {summary}", file=sys.stderr)
    return 1
