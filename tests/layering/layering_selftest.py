#!/usr/bin/env python3
"""The layering check itself: it must catch an include that runs up, two
files with one base name, and two object files that need each other."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import layering_test  # noqa: E402


class CatchesFaults(unittest.TestCase):
    def test_include_running_up_and_shared_base_name(self):
        out = subprocess.run([sys.executable, os.path.join(HERE, "layering_test.py"), os.path.join(HERE, "fixture")],
                             capture_output=True, text=True)
        self.assertEqual(out.returncode, 1, out.stdout)
        self.assertIn("console/text/up.h: includes grid/grid_twin.h, but console/text may not stand on grid", out.stdout)
        self.assertIn("base name grid_twin.h used by", out.stdout)
        self.assertIn("tools/levels/form/stored.h: includes tools/levels/store/level_file.h, "
                      "but tools/levels/form may not stand on tools/levels/store", out.stdout)
        self.assertIn("tools/levels/store/commanded.h: includes tools/levels/copy_command.h, "
                      "but tools/levels/store may not stand on tools/levels", out.stdout)
        self.assertIn("tools/levels/tabled.cpp: includes tools/levels/command_table.h, "
                      "which is kept for tools/levels/completion_answers.cpp, tools/levels/levels_command_line.cpp",
                      out.stdout)

    def test_files_needing_each_other(self):
        with tempfile.TemporaryDirectory() as folder:
            sources = {
                "first.cpp": "int second(); int first() { return second(); }",
                "second.cpp": "int first(); int second() { return 1; } int third() { return first(); }",
                "alone.cpp": "int first(); int alone() { return first(); }",
            }
            for name, text in sources.items():
                with open(os.path.join(folder, name), "w") as source:
                    source.write(text)
                subprocess.run(["c++", "-c", name, "-o", name + ".o"], cwd=folder, check=True)
            library = os.path.join(folder, "libfixture.a")
            subprocess.run(["ar", "rcs", library] + [os.path.join(folder, n + ".o") for n in sources], check=True)
            found = layering_test.circles(layering_test.symbol_graph([library]))
            self.assertEqual(found, [["first.cpp.o", "second.cpp.o"]])


if __name__ == "__main__":
    unittest.main()
