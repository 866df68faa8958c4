"""The test command's summary: counts from CTest's JUnit results, skip
reasons, and a failing status for a failed, empty or missing stage."""
import os
import subprocess
import sys
import tempfile
import unittest

SUMMARY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stage_summary.py")


def results(*cases):
    """A JUnit file as CTest writes it, from (name, status, output) cases."""
    rows, failed, skipped = [], 0, 0
    for name, status, output in cases:
        failed += status == "fail"
        skipped += status == "notrun"
        mark = "<skipped message=\"SKIP_REGULAR_EXPRESSION_MATCHED\"/>" if status == "notrun" else ""
        rows.append(f'<testcase name="{name}" classname="{name}" time="0" status="{status}">{mark}'
                    f"<system-out>{output}</system-out></testcase>")
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="x" tests="{len(cases)}" '
            f'failures="{failed}" disabled="0" skipped="{skipped}" hostname="" time="0">'
            + "".join(rows) + "</testsuite>\n")


class StageSummary(unittest.TestCase):
    def run_summary(self, *stages):
        folder = tempfile.mkdtemp(prefix="gravlin-summary-")
        self.addCleanup(subprocess.run, ["rm", "-rf", folder])
        arguments = []
        for index, (name, content) in enumerate(stages):
            path = os.path.join(folder, f"{index}.xml")
            if content is not None:
                with open(path, "w") as f:
                    f.write(content)
            arguments += [name, path]
        run = subprocess.run([sys.executable, SUMMARY, *arguments], capture_output=True, text=True)
        return run.returncode, run.stdout.splitlines()

    def test_counts_and_status(self):
        passing = results(("a", "run", ""), ("b", "run", ""))
        gtest_skip = results(("a", "run", ""), ("s", "notrun", "x.cpp:5: Skipped\nno private mount here\n[  SKIPPED ]"))
        unittest_skip = results(("u", "notrun", "test_u (m.C.test_u) ... skipped 'only root can'\nOK (skipped=1)"))
        failing = results(("a", "run", ""), ("f", "fail", ""))
        cases = [
            ("all pass", [("one", passing), ("two", passing)], 0,
             ["one: 2 passed; two: 2 passed", "tests: 4 passed, 0 failed, 0 skipped"]),
            ("a skip with GoogleTest's reason", [("one", gtest_skip)], 0,
             ["skipped in one: s: no private mount here", "one: 1 passed, 1 skipped",
              "tests: 1 passed, 0 failed, 1 skipped"]),
            ("a failure", [("one", passing), ("two", failing)], 1,
             ["one: 2 passed; two: 1 passed, 1 failed", "tests: 3 passed, 1 failed, 0 skipped"]),
            ("a stage that only skipped", [("one", passing), ("two", unittest_skip)], 1,
             ["skipped in two: u: only root can", "one: 2 passed; two: 0 passed, 1 skipped",
              "tests: 2 passed, 0 failed, 1 skipped"]),
            ("a stage that ran nothing", [("one", passing), ("two", results())], 1,
             ["one: 2 passed; two: 0 passed", "tests: 2 passed, 0 failed, 0 skipped"]),
            ("a stage without results", [("one", passing), ("two", None)], 1,
             ["one: 2 passed; two: no results", "tests: 2 passed, 0 failed, 0 skipped"]),
            ("no stage at all", [], 1, ["", "tests: 0 passed, 0 failed, 0 skipped"]),
        ]
        for name, stages, status, lines in cases:
            with self.subTest(name):
                self.assertEqual(self.run_summary(*stages), (status, lines))


if __name__ == "__main__":
    unittest.main()
