"""The editor's own command line: --help and --version answer without
touching the terminal, any other argument is a usage error, and without
arguments the editor starts as always."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_pane import HELP, Pane  # noqa: E402

PROGRAM = None
LEVELS = os.environ.get("GRAVLIN_LEVELS")
USAGE = b"usage: gravlin-editor [--help | --version]; the editor itself takes no arguments\n"


class EditorCommandLine(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-e2e-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))

    def run_editor(self, *args):
        # No terminal anywhere: a program that tried to draw would find none.
        return subprocess.run([PROGRAM, *args], stdin=subprocess.DEVNULL, capture_output=True, cwd=self.folder,
                              start_new_session=True, timeout=30)

    def test_help_and_version_print_and_exit_0(self):
        for args in (["--help"], ["-h"]):
            done = self.run_editor(*args)
            self.assertEqual(done.returncode, 0, args)
            self.assertTrue(done.stdout.startswith(b"Usage: gravlin-editor [--help | --version]\n"), done.stdout)
            self.assertIn(b"gravlin.bin", done.stdout)
            self.assertEqual(done.stderr, b"")
        for args in (["--version"], ["-V"]):
            done = self.run_editor(*args)
            self.assertEqual(done.returncode, 0, args)
            self.assertRegex(done.stdout.decode(), r"^gravlin-editor \d+\.\d+\.\d+\n$")
            self.assertEqual(done.stderr, b"")
        if LEVELS:
            levels = subprocess.run([LEVELS, "--version"], capture_output=True, timeout=30)
            self.assertEqual(levels.stdout.split()[1], done.stdout.split()[1], "one version for both programs")
        self.assertEqual(os.listdir(self.folder), [], "no data file was touched")

    def test_any_other_argument_is_a_usage_error(self):
        for args in (["x"], ["--bogus"], ["-x"], ["--help", "x"], ["--version", "--help"], ["-hV"], [""],
                     ["--help=1"], ["-"]):
            with self.subTest(args=args):
                done = self.run_editor(*args)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr, USAGE)
                self.assertEqual(done.stdout, b"")
        self.assertEqual(os.listdir(self.folder), [])

    def test_on_a_terminal_nothing_is_drawn_and_the_terminal_stays_as_it_was(self):
        for args, status, shown in ((["--bogus"], 2, USAGE.decode().strip()),
                                    (["--version"], 0, None),
                                    (["--help"], 0, "Usage: gravlin-editor [--help | --version]")):
            with self.subTest(args=args):
                folder = tempfile.mkdtemp(prefix="gravlin-e2e-", dir=self.folder)
                p = Pane(PROGRAM, folder=folder).start(args=args)
                self.addCleanup(p.close)
                self.assertEqual(p.wait_exit(), status)
                self.assertTrue(p.terminal_restored())
                self.assertTrue(p.cursor_visible())
                rows = [r for r in p.text() if r.strip()]
                if shown is None:
                    self.assertEqual(len(rows), 1, rows)
                    self.assertTrue(re.match(r"^gravlin-editor \d+\.\d+\.\d+$", rows[0]), rows)
                else:
                    self.assertEqual(rows[0], shown)
                self.assertNotIn(HELP, p.screen_text(), "the editor's screen was never drawn")
                self.assertIsNone(p.data_file())

    def test_without_arguments_the_editor_starts(self):
        p = Pane(PROGRAM, folder=self.folder).start()
        self.addCleanup(p.close)
        p.wait_row(24, HELP)
        p.keys("Escape")
        self.assertEqual(p.wait_exit(), 0)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
