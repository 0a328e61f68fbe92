#!/usr/bin/env python3
"""Fails when the sources point the reader to a chapter, piece or section of an outside document.

The program speaks for itself: its comments, tests, texts, names and file names say what the code
does and why, never "see <document>, <chapter> n.m". What counts as such a pointer is listed in
document_references.patterns beside this script, the one file it does not look at. Looked at:
every file under src/, tests/, devserver/, bench/, scripts/ and .ci/, and README.md and
CMakeLists.txt (C++ files: their comments and string literals, their identifiers and the names
of their tests; other text files: every line and every word; every file and folder: its name).
The .xlsx and .docx package "parts" and the plain word stay allowed.

Usage: document_references.py [root]   (default: the repository this script lies in)
Prints one line per finding, "path:line: text (why)", and exits 1 when there is one.
"""
import os
import re
import sys

from _common import CPP, report, repository_root

FOLDERS = ("src", "tests", "devserver", "bench", "scripts", ".ci")
FILES = ("README.md", "CMakeLists.txt")
PATTERNS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "document_references.patterns")
KINDS = ("text", "identifier", "test", "file")


def load_patterns(path=PATTERNS):
    """The patterns of the data file by kind, as [(compiled pattern, why)]; its tried cases as
    [(True when it must be found, file name, line)]; and the texts it must find wherever they
    stand, as [text]."""
    patterns = {kind: [] for kind in KINDS}
    cases = []
    anywhere = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, start=1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = [field.strip() for field in line.split(" | ", 2)]
            if len(fields) == 3 and fields[0] in ("finds", "passes"):
                cases.append((fields[0] == "finds", fields[1], fields[2]))
                continue
            if len(fields) == 2 and fields[0] == "anywhere":
                anywhere.append(fields[1])
                continue
            if len(fields) != 3 or fields[0] not in patterns:
                raise SystemExit(f"{path}:{number}: not \"kind | why | expression\" with a kind of {', '.join(KINDS)}")
            kind, why, expression = fields
            patterns[kind].append((re.compile(expression), why))
    if not all(patterns.values()):
        raise SystemExit(f"{path}: a kind without patterns")
    return patterns, cases, anywhere


# Test names (TEST(Suite, Name) and its kind).
TEST_MACRO = re.compile(r"\b(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\s*\(\s*(\w+)\s*,\s*(\w+)")
# Letters of any script: the code names some things in Korean.
IDENTIFIER = re.compile(r"(?!\d)\w+")
# Where an identifier's words meet: camel case, letters and digits.
WORD_BREAK = re.compile(r"(?<=[a-z0-9])(?=[A-Z])|(?<=[A-Z])(?=[A-Z][a-z])|(?<=[A-Za-z])(?=[0-9])|(?<=[0-9])(?=[A-Za-z])")


def words_of(identifier):
    """An identifier as lower-case words joined by "_": LastRowsOrder2 -> last_rows_order_2."""
    words = [w for w in WORD_BREAK.sub("_", identifier).lower().split("_") if w]
    return "_".join(words)


NEXT = re.compile(r'//|/\*|(?<![\w])(?:u8|[uUL])?R"|"|\'')


def cpp_pieces(text):
    """C++ source cut into its comments and string literals (texts) and the code between them,
    as two lists of (line, text) pieces."""
    texts, code = [], []
    i, n = 0, len(text)

    def add(into, start, end):
        line = text.count("\n", 0, start) + 1
        for k, piece in enumerate(text[start:end].split("\n")):
            into.append((line + k, piece))

    while True:
        m = NEXT.search(text, i)
        if not m:
            add(code, i, n)
            return texts, code
        add(code, i, m.start())
        token, i = m.group(0), m.end()
        if token == "//":
            end = text.find("\n", i)
            end = n if end < 0 else end
            add(texts, i, end)
            i = end
        elif token == "/*":
            end = text.find("*/", i)
            end = n if end < 0 else end
            add(texts, i, end)
            i = end + 2
        elif token.endswith('R"'):
            paren = text.find("(", i)
            delim = text[i:paren] if paren >= 0 else ""
            close = text.find(")" + delim + '"', paren)
            close = n if paren < 0 or close < 0 else close
            add(texts, paren + 1, close)
            i = close + len(delim) + 2
        else:  # a string or character literal, never beyond its line
            j = i
            while j < n and text[j] != token and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            if token == '"':
                add(texts, i, j)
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


def first_match(patterns, text):
    for pattern, why in patterns:
        m = pattern.search(text)
        if m:
            return why, m.group(0).strip()
    return None


def findings_in(rel, path, patterns):
    found = []
    hit = first_match(patterns["file"], os.path.basename(rel))
    if hit:
        found.append(f"{rel}: the file's name ({hit[0]}: \"{hit[1]}\")")
    text = read_text(path)
    if text is None:
        return found
    if rel.endswith(CPP):
        texts, code = cpp_pieces(text)
        for m in TEST_MACRO.finditer(text):
            for name in m.groups():
                hit = first_match(patterns["test"], words_of(name))
                if hit:
                    found.append(f"{rel}:{text.count(chr(10), 0, m.start()) + 1}: test name {name} ({hit[0]})")
    else:
        texts = code = list(enumerate(text.split("\n"), start=1))
    for line, piece in texts:
        hit = first_match(patterns["text"], piece)
        if hit:
            found.append(f"{rel}:{line}: {piece.strip()[:120]} ({hit[0]}: \"{hit[1]}\")")
    for line, piece in code:
        for m in IDENTIFIER.finditer(piece):
            hit = first_match(patterns["identifier"], words_of(m.group(0)))
            if hit:
                found.append(f"{rel}:{line}: identifier {m.group(0)} ({hit[0]})")
                break
    return found


def main():
    root = repository_root(__file__)
    patterns, _, _ = load_patterns()
    found = []
    files = [os.path.join(root, f) for f in FILES if os.path.isfile(os.path.join(root, f))]
    for folder in FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith(".") and d != "__pycache__")
            for d in dirnames:
                hit = first_match(patterns["file"], d)
                if hit:
                    found.append(f"{os.path.relpath(os.path.join(dirpath, d), root)}: the folder's name ({hit[0]}: \"{hit[1]}\")")
            files += [os.path.join(dirpath, f) for f in sorted(filenames)]
    for path in files:
        if os.path.exists(PATTERNS) and os.path.samefile(path, PATTERNS):
            continue
        found += findings_in(os.path.relpath(path, root), path, patterns)
    return report(found, "pointer(s) to an outside document: say what the code does instead")


if __name__ == "__main__":
    sys.exit(main())
