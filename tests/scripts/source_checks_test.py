#!/usr/bin/env python3
"""The checks of scripts/checks/ on repositories of their own: each planted breach is reported,
ordinary code passes, and a clean tree passes as a whole.

Run by ctest (tests/CMakeLists.txt); alone: /usr/bin/python3 tests/scripts/source_checks_test.py
"""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECKS = os.path.join(ROOT, "scripts", "checks")
sys.path.insert(0, CHECKS)

import document_references  # noqa: E402
import include_order  # noqa: E402

LEVELS = open(os.path.join(ROOT, include_order.LEVELS_FILE), encoding="utf-8").read()
LEVEL_FOLDERS = sorted(include_order.read_levels(ROOT))


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text + "\n")


def run_check(name, root):
    """The check's exit status and the paths of the lines it printed (before the first ':')."""
    r = subprocess.run([sys.executable, os.path.join(CHECKS, name), root], capture_output=True, text=True)
    lines = [line for line in r.stdout.split("\n") if line]
    return r.returncode, lines


def a_tree():
    """A repository with every folder of the order, and an ordinary file in each."""
    root = tempfile.mkdtemp(prefix="sorvik-checks-")
    write(root, include_order.LEVELS_FILE, LEVELS)
    for folder in LEVEL_FOLDERS:
        write(root, f"src/{folder}/plain.cpp", f'#include "{folder}/plain.h"\n#include <QString>')
    write(root, "devserver/main.cpp", '#include "devserver/endpoints.h"')
    return root


class DocumentReferences(unittest.TestCase):
    def test_every_case_of_the_data_file(self):
        _, cases, _ = document_references.load_patterns()
        self.assertGreaterEqual(sum(1 for must, _, _ in cases if must), 10)
        self.assertGreaterEqual(sum(1 for must, _, _ in cases if not must), 5)
        root = a_tree()
        for k, (_, name, line) in enumerate(cases):
            write(root, f"src/case{k:02d}/{name}", line)
        status, lines = run_check("document_references.py", root)
        self.assertEqual(status, 1)
        for k, (must, name, line) in enumerate(cases):
            rel = f"src/case{k:02d}/{name}"
            hits = [found for found in lines if found.startswith(rel + ":")]
            if must:
                self.assertTrue(hits, f"not found: {line!r} in {name}")
            else:
                self.assertFalse(hits, f"found in ordinary text: {hits}")

    # Where a text of the data file's "anywhere" lines is planted: a C++ comment and string, a
    # Python comment, prose, the build file.
    PLACES = [("notes.cpp", "// {}"), ("texts.cpp", 'const char* kText = "{}";'), ("notes.py", "# {}"),
              ("notes.md", "The order, {}."), ("CMakeLists.txt", "# {}")]

    def test_each_form_wherever_it_stands(self):
        _, _, anywhere = document_references.load_patterns()
        self.assertGreaterEqual(len(anywhere), 6)
        root = a_tree()
        planted = []
        for f, text in enumerate(anywhere):
            for p, (name, line) in enumerate(self.PLACES):
                planted.append((f"src/form{f:02d}_{p}/{name}", line.format(text)))
        for rel, line in planted:
            write(root, rel, line)
        status, lines = run_check("document_references.py", root)
        self.assertEqual(status, 1)
        for rel, line in planted:
            self.assertTrue([found for found in lines if found.startswith(rel + ":")], f"not found: {line!r} in {rel}")

    def test_a_clean_tree_passes(self):
        root = a_tree()
        write(root, "README.md", "The program reads the parts of a package, part by part.")
        status, lines = run_check("document_references.py", root)
        self.assertEqual((status, lines), (0, []))

    def test_the_check_looks_at_its_own_folder_and_the_top_files(self):
        _, cases, _ = document_references.load_patterns()
        hash_line = next(line for must, name, line in cases if must and name.endswith(".py"))
        prose = next(line for must, name, line in cases if must and name.endswith(".md"))
        root = a_tree()
        write(root, "scripts/checks/document_references.py", hash_line)
        write(root, "README.md", prose)
        write(root, "CMakeLists.txt", hash_line)
        write(root, ".ci/run", hash_line)
        status, lines = run_check("document_references.py", root)
        self.assertEqual(status, 1)
        for rel in ("scripts/checks/document_references.py", "README.md", "CMakeLists.txt", ".ci/run"):
            self.assertTrue([found for found in lines if found.startswith(rel + ":")], rel)


class IncludeOrder(unittest.TestCase):
    # (file, include, why it breaks the order; None when it does not)
    CASES = [
        ("src/export/relative.cpp", '#include "../generation/server_client.h"', "a relative include"),
        ("src/export/dot.cpp", '#include "./shaping_table.h"', "a relative include"),
        ("src/bank/prompts.h", "#include <QWidget>", "a widget header outside a ui/ folder"),
        ("src/workbook/host.h", "#include <QtWidgets/QDialog>", "a widget header outside a ui/ folder"),
        ("src/workbook/module.h", "#include <QtWidgets>", "a widget header outside a ui/ folder"),
        ("src/bank/dialogs.h", '#include "shared/ui/dialogs.h"', "a widget header outside a ui/ folder"),
        ("devserver/items.cpp", "#include <QPushButton>", "a widget header outside a ui/ folder"),
        ("devserver/store.cpp", '#include "workbook/workbook_store.h"', "devserver/ takes only platform/ and shared/"),
        ("devserver/client.cpp", '#include "generation/server_client.h"', "devserver/ takes only platform/ and shared/"),
        ("devserver/engine.cpp", '#include "src/generation/run_engine.h"', "devserver/ takes only platform/ and shared/"),
        ("devserver/grid.cpp", '#include <src/workbook/workbook_grid.h>', "devserver/ takes only platform/ and shared/"),
        ("src/workbook/top.cpp", '#include "src/app/notices.h"', "app/ stands above workbook/"),
        ("src/export/computed.cpp", "#include SORVIK_ENGINE_HEADER", "a computed include"),
        ("devserver/computed.cpp", '#define HEADER "generation/run_engine.h"\n#include HEADER', "a computed include"),
        ("src/bank/spaced.cpp", "  #  include  BANK_HEADER(prompts)", "a computed include"),
        ("src/workbook/up.cpp", '#include "app/notices.h"', "app/ stands above workbook/"),
        ("src/export/side.cpp", '#include "generation/run_engine.h"', "generation/ and export/ stand side by side"),
        ("src/bank/ui/window.h", "#include <QDialog>", None),
        ("src/bank/ui/window2.h", '#include "shared/ui/dialogs.h"', None),
        ("src/app/main.cpp", '#include "app/ui/startup.h"', None),
        ("src/export/plain2.cpp", "#include <QStringView>", None),
        ("src/export/plain3.cpp", "#include <QGuiApplication>", None),
        ("devserver/ok.cpp", '#include "platform/xlsx.h"\n#include "shared/settings.h"\n#include "devserver/items.h"', None),
        ("devserver/ok2.cpp", '#include "src/platform/nlp.h"\n#include "src/shared/logging.h"', None),
        ("src/export/ok3.cpp", '#include_next <limits.h>\n// #include is spelled in this comment', None),
    ]

    def test_each_breach_and_each_allowed_include(self):
        root = a_tree()
        for rel, include, _ in self.CASES:
            write(root, rel, include)
        status, lines = run_check("include_order.py", root)
        self.assertEqual(status, 1)
        for rel, include, why in self.CASES:
            hits = [found for found in lines if found.startswith(rel + ":")]
            if why:
                self.assertTrue([h for h in hits if f"({why}" in h], f"{rel}: {include} not reported as {why}: {hits}")
            else:
                self.assertFalse(hits, f"{rel}: {include} reported: {hits}")

    def test_a_clean_tree_passes(self):
        status, lines = run_check("include_order.py", a_tree())
        self.assertEqual((status, lines), (0, []))

    def test_the_order_is_the_one_of_the_levels_file(self):
        root = a_tree()
        write(root, "src/export/side.cpp", '#include "generation/run_engine.h"')
        write(root, "src/generation/up.cpp", '#include "export/shaping_table.h"')
        status, lines = run_check("include_order.py", root)
        self.assertEqual(status, 1)
        self.assertTrue([h for h in lines if h.startswith("src/export/side.cpp:")], lines)
        # The same tree with generation/ a level of its own below the other subsystems.
        write(root, include_order.LEVELS_FILE, LEVELS.replace("generation ", "") .replace("workbook\n", "workbook\ngeneration\n"))
        status, lines = run_check("include_order.py", root)
        self.assertEqual(status, 1)
        self.assertFalse([h for h in lines if h.startswith("src/export/side.cpp:")], lines)
        self.assertTrue([h for h in lines if h.startswith("src/generation/up.cpp:") and "export/ stands above generation/" in h], lines)

    def test_a_tree_without_the_levels_file_fails(self):
        root = a_tree()
        os.remove(os.path.join(root, include_order.LEVELS_FILE))
        r = subprocess.run([sys.executable, os.path.join(CHECKS, "include_order.py"), root], capture_output=True, text=True)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn(include_order.LEVELS_FILE, r.stderr)


if __name__ == "__main__":
    unittest.main()
