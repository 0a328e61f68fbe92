#!/usr/bin/env python3
"""Fails when the sources name the design documents the program was written from.

The program speaks for itself: its comments, tests, texts and file names say what the code does
and why, never "see <document>, <chapter> n.m". Looked at: every file under src/, tests/,
devserver/, bench/ and scripts/ (C++ files: their comments, string literals and test names; other
text files: all of their text; every file: its name). The .xlsx and .docx package "parts" and
the plain word stay allowed: only the capitalised word as a title, a numbered one, and the names
of the documents and their folder are references.

Usage: document_references.py [root]   (default: the repository this script lies in)
Prints one line per finding, "path:line: text (why)", and exits 1 when there is one.
"""
import os
import re
import sys

from _common import CPP, report, repository_root

FOLDERS = ("src", "tests", "devserver", "bench", "scripts")

# (pattern, why). Case matters where the ordinary word differs from the title only by it.
TEXT_PATTERNS = [
    (re.compile(r"\bParts?\s+\d"), "a numbered chapter"),
    # The title in the middle of a sentence: after a lower-case word or an opening bracket.
    (re.compile(r"(?:\b[a-z]+[,;:]?[ \t]+|\()Part(?:s|'s)?\b(?!::)"), "the chapter as a title"),
    (re.compile(r"(?i)\bpiece-?\d"), "a document's file name"),
    (re.compile(r"(?i)\bspec(?:ification)s?\b"), "the name of the document"),
    (re.compile(r"(?i)(?<![\w%])spec(?:s|'s)?\b(?![-_(])"), "the name of the document"),
    (re.compile(r"(?i)\boverview\.md\b|\bshared/(?:spec|design)\b"), "a document's path"),
    (re.compile(r"(?i)\bdesign (?:notes|documents?)\b"), "the name of the documents"),
]
# Test names (TEST(Suite, Name) and its kind), read as identifiers.
TEST_MACRO = re.compile(r"\b(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\s*\(\s*(\w+)\s*,\s*(\w+)")
TEST_NAME = re.compile(r"Spec(?:ification|(?=[A-Z0-9_]|$))|Part_?\d|Piece_?\d")
FILE_NAME = re.compile(r"(?i)(?:^|[-_.])spec(?:s|ification)?(?:[-_.]|$)|piece-?\d|(?:^|[-_.])part[-_]?\d")


NEXT = re.compile(r'//|/\*|(?<![\w])(?:u8|[uUL])?R"|"|\'')


def cpp_texts(text):
    """The comments and string literals of C++ source, as (line, text) pieces."""
    pieces = []
    i, n = 0, len(text)

    def add(start, end):
        line = text.count("\n", 0, start) + 1
        for k, part in enumerate(text[start:end].split("\n")):
            pieces.append((line + k, part))

    while True:
        m = NEXT.search(text, i)
        if not m:
            return pieces
        token, i = m.group(0), m.end()
        if token == "//":
            end = text.find("\n", i)
            end = n if end < 0 else end
            add(i, end)
            i = end
        elif token == "/*":
            end = text.find("*/", i)
            end = n if end < 0 else end
            add(i, end)
            i = end + 2
        elif token.endswith('R"'):
            paren = text.find("(", i)
            delim = text[i:paren] if paren >= 0 else ""
            close = text.find(")" + delim + '"', paren)
            close = n if paren < 0 or close < 0 else close
            add(paren + 1, close)
            i = close + len(delim) + 2
        else:  # a string or character literal, never beyond its line
            j = i
            while j < n and text[j] != token and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            if token == '"':
                add(i, j)
            i = j + 1


def read_text(path):
    with open(path, "rb") as f:
        data = f.read()
    if b"\0" in data:
        return None
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return None


def findings_in(rel, path):
    found = []
    name = os.path.basename(rel)
    if FILE_NAME.search(name):
        found.append(f"{rel}: the file's name names a document")
    text = read_text(path)
    if text is None:
        return found
    if rel.endswith(CPP):
        pieces = cpp_texts(text)
        for m in TEST_MACRO.finditer(text):
            for ident in m.groups():
                if TEST_NAME.search(ident):
                    found.append(f"{rel}:{text.count(chr(10), 0, m.start()) + 1}: test name {ident} (names a document)")
    else:
        pieces = list(enumerate(text.split("\n"), start=1))
    for line, piece in pieces:
        for pattern, why in TEXT_PATTERNS:
            m = pattern.search(piece)
            if m:
                found.append(f"{rel}:{line}: {piece.strip()[:120]} ({why}: \"{m.group(0).strip()}\")")
                break
    return found


def main():
    root = repository_root(__file__)
    me = os.path.join("scripts", "checks", os.path.basename(__file__))  # it names what it looks for
    found = []
    for folder in FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith(".") and d != "__pycache__")
            for d in dirnames:
                if FILE_NAME.search(d):
                    found.append(f"{os.path.relpath(os.path.join(dirpath, d), root)}: the folder's name names a document")
            for f in sorted(filenames):
                path = os.path.join(dirpath, f)
                rel = os.path.relpath(path, root)
                if rel == me:
                    continue
                found += findings_in(rel, path)
    return report(found, "reference(s) to the design documents: say what the code does instead")


if __name__ == "__main__":
    sys.exit(main())
