#!/usr/bin/env python3
"""Lists the functions of the C++ sources that are longer than a limit, longest first.

A report for the one who splits them, not a check: it always exits 0 (scripts/test.sh does not
run it). A function's length is counted from the line of its name to the line of its closing
brace; a lambda or a local class inside a function counts as part of it. Comments, strings and
preprocessor lines are set aside before the braces are read.

Usage: function_lengths.py [--limit N] [root [folder ...]]
       (default: limit 100, the repository this script lies in, its src/ and devserver/)
Prints "path:line: name (N lines)" for each function over the limit, then their count.
"""
import argparse
import os
import re
import sys

CPP = (".cpp", ".h", ".hpp", ".cc")
SCOPE_WORDS = re.compile(r"\b(?:namespace|class|struct|union|enum)\b")
NAME = re.compile(r"((?:[A-Za-z_]\w*\s*::\s*)*~?(?:operator\s*(?:\(\)|[^\s(]+)|[A-Za-z_]\w*))\s*(?:<[^()]*>)?\s*\($")


def blank_out(text):
    """The source with comments, string and character literals and preprocessor lines replaced by
    spaces (line breaks kept), so that only code's own braces and parentheses remain."""
    out = list(text)
    i, n = 0, len(text)

    def clear(a, b):
        for k in range(a, min(b, n)):
            if out[k] != "\n":
                out[k] = " "

    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            j = i
            while j < n and (text[j] != "\n" or text[j - 1] == "\\"):
                j += 1
            clear(i, j)
            i = j
            continue
        if c == "\n":
            at_line_start = True
            i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            clear(i, j)
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i)
            j = n if j < 0 else j + 2
            clear(i, j)
            i = j
        elif c == "R" and i + 1 < n and text[i + 1] == '"' and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_") or text[i - 1] in "uUL8"):
            paren = text.find("(", i)
            delim = text[i + 2:paren]
            j = text.find(")" + delim + '"', paren)
            j = n if j < 0 else j + len(delim) + 2
            clear(i, j)
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isdigit() and text[max(0, i - 2):i] != "u8" and i + 1 < n \
                    and text[i + 1] in "0123456789abcdefABCDEF":
                i += 1  # a digit separator (1'000)
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            clear(i, j + 1)
            i = j + 1
        else:
            i += 1
    return "".join(out)


def function_name(header):
    """The name of the function whose head is `header` (the code before its body's brace), or
    None when the brace opens no function body."""
    head = header.strip()
    if not head or head.endswith("="):
        return None
    # The parenthesis that closes the parameter list: the last one at depth 0 before any
    # initializer list (": member(...)") or trailing return type.
    depth, open_at, close_at = 0, None, None
    k = 0
    while k < len(head):
        ch = head[k]
        if ch == "(":
            if depth == 0 and close_at is None:
                open_at = k
            depth += 1
        elif ch == ")":
            depth -= 1
            if depth == 0 and close_at is None:
                close_at = k
        elif ch == ":" and depth == 0 and close_at is not None and head[k:k + 2] != "::" and head[k - 1] != ":":
            break  # the constructor's initializers follow
        k += 1
    if open_at is None or close_at is None:
        return None
    before = head[:open_at + 1]
    if re.search(r"=\s*[^=]*$", head[:open_at]) and not re.search(r"operator\s*[^\s(]*=\s*$", head[:open_at]):
        return None  # a variable's initializer
    m = NAME.search(before)
    if not m:
        return None
    name = re.sub(r"\s+", "", m.group(1))
    if name in ("if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof"):
        return None
    # A macro's test body keeps its arguments: TEST(Suite, Name).
    if re.fullmatch(r"(?:TYPED_)?TEST(?:_F|_P)?", name):
        args = re.sub(r"\s+", "", head[open_at + 1:close_at])
        return f"{name}({args})"
    return name


def functions(text):
    """(name, first line, last line) of every function body in the source."""
    code = blank_out(text)
    found = []
    line_of = lambda pos: code.count("\n", 0, pos) + 1  # noqa: E731

    def scope(pos, end_char):
        """Reads declarations from `pos` until the brace that closes this scope; returns the
        position after it."""
        start = pos
        n = len(code)
        while pos < n:
            c = code[pos]
            if c == "}":
                return pos + 1
            if c == ";":
                start = pos + 1
            elif c == "{":
                header = code[start:pos]
                if SCOPE_WORDS.search(header.split("(")[0]) and "(" not in header.split("{")[0].split("=")[0].rsplit(")", 1)[-1] \
                        and not re.search(r"\)\s*(?:const|noexcept|override|final|mutable|->[^{]*)?\s*$", header):
                    pos = scope(pos + 1, "}")
                    start = pos
                    continue
                name = function_name(header)
                # Braces inside a constructor's initializer list belong to the header.
                if name is None and re.search(r"\)\s*(?:noexcept\s*)?:\s*", header) and re.search(r"[\w>]\s*$", header):
                    pos = skip_braces(pos)
                    continue
                close = skip_braces(pos)
                if name:
                    first = start + len(header) - len(header.lstrip())
                    m = re.search(re.escape(name.split("(")[0].split("::")[-1].lstrip("~")), code[first:pos])
                    found.append((name, line_of(first + (m.start() if m else 0)), line_of(close - 1)))
                pos = close
                start = pos
                continue
            pos += 1
        return pos

    def skip_braces(pos):
        depth = 0
        while pos < len(code):
            if code[pos] == "{":
                depth += 1
            elif code[pos] == "}":
                depth -= 1
                if depth == 0:
                    return pos + 1
            pos += 1
        return pos

    pos = 0
    while pos < len(code):
        pos = scope(pos, "}")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--limit", type=int, default=100)
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("folders", nargs="*", default=["src", "devserver"])
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    long_ones = []
    for folder in args.folders:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for f in sorted(filenames):
                if not f.endswith(CPP):
                    continue
                path = os.path.join(dirpath, f)
                with open(path, encoding="utf-8", errors="replace") as fh:
                    text = fh.read()
                for name, first, last in functions(text):
                    length = last - first + 1
                    if length > args.limit:
                        long_ones.append((length, os.path.relpath(path, root), first, name))
    long_ones.sort(key=lambda x: (-x[0], x[1], x[2]))
    for length, rel, first, name in long_ones:
        print(f"{rel}:{first}: {name} ({length} lines)")
    print(f"{len(long_ones)} function(s) over {args.limit} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
