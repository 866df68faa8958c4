"""The shell completions of gravlin-levels. bash's is driven as bash drives
it: the script sourced, COMP_WORDS and COMP_CWORD set, the function called,
and COMPREPLY read back. zsh's is typed at an interactive zsh in tmux, Tab
and all, and the line or the list it offers read off the screen."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from level_records import start  # noqa: E402
from tmux_pane import Pane  # noqa: E402

COMPLETIONS = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "completion"))
SCRIPT = os.path.join(COMPLETIONS, "gravlin-levels.bash")
LEVELS = os.environ.get("GRAVLIN_LEVELS")
DRIVER = r'''
source "$1"; shift
COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_gravlin_levels
printf '%s\n' "${COMPREPLY[@]}"
'''


class BashCompletion(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-completion-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))
        os.mkdir(os.path.join(self.folder, "levels"))
        for name, size in (("gravlin.bin", start(40) + 1), ("other.bin", 8000), ("a.png", 0), ("b.txt", 0)):
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(bytes(size))

    def complete(self, line):
        """The words bash offers for the last word of `line` (split on
        blanks and around '=', as COMP_WORDBREAKS has it)."""
        words = line.replace("=", " = ").split(" ")
        done = subprocess.run(["bash", "--norc", "-c", DRIVER, "bash", SCRIPT, *words],
                              capture_output=True, text=True, cwd=self.folder, timeout=30)
        self.assertEqual(done.returncode, 0, done.stderr)
        return sorted(filter(None, done.stdout.split("\n")))

    def test_commands_options_values_and_levels(self):
        cases = [
            ("gravlin-levels ", ["clear", "copy", "delete", "diff", "export", "help", "import", "insert", "list",
                                 "move", "recover", "render", "show", "swap", "textconv"]),
            ("gravlin-levels l", ["list"]),
            ("gravlin-levels --", ["--file", "--help", "--version"]),
            ("gravlin-levels help re", ["recover", "render"]),
            ("gravlin-levels show --c", ["--color="]),
            ("gravlin-levels show --color=a", ["always", "auto"]),
            ("gravlin-levels list --format=", ["json", "table", "tsv"]),
            ("gravlin-levels render 1 --n", ["--no-labels"]),
            ("gravlin-levels render 1 -o ", ["a.png", "levels/"]),
            ("gravlin-levels --file ot", ["other.bin"]),
            # Levels 1 to 9, and 1..40 for a file whose last record start is level 40's.
            ("gravlin-levels export ", ["1", "1..40", "2", "3", "4", "5", "6", "7", "8", "9"]),
            ("gravlin-levels export 1", ["1", "1..40"]),
            ("gravlin-levels --file other.bin list ", [str(n) for n in range(1, 10)]),
            ("gravlin-levels --file=other.bin copy 3 ", [str(n) for n in range(1, 10)]),
            ("gravlin-levels import b", ["b.txt"]),
            ("gravlin-levels diff --st", ["--stat"]),
            ("gravlin-levels move 3 --a", ["--allow-absent"]),
            ("gravlin-levels swap --", ["--allow-absent", "--file", "--help", "--quiet"]),
            ("gravlin-levels diff o", ["other.bin"]),
            ("gravlin-levels textconv ", ["a.png", "b.txt", "gravlin.bin", "levels", "other.bin"]),
            # The data file named after the command, or glued to -f.
            ("gravlin-levels insert -f other.bin ", [str(n) for n in range(1, 10)]),
            ("gravlin-levels -fother.bin delete ", [str(n) for n in range(1, 10)]),
            ("gravlin-levels --file=other.bin list 1", ["1"]),
            ("gravlin-levels import a.txt --", ["--check", "--file", "--help", "--quiet"]),
            ("gravlin-levels clear 3 --q", ["--quiet"]),
            ("gravlin-levels export 1..9 --s", ["--split"]),
            ("gravlin-levels export 1..9 --split ", ["levels/"]),
        ]
        for line, offered in cases:
            with self.subTest(line=line):
                self.assertEqual(self.complete(line), offered)


class ZshCompletion(unittest.TestCase):
    def test_commands_levels_and_option_values(self):
        zsh = shutil.which("zsh")
        if zsh is None:
            self.skipTest("zsh is not installed")
        folder = tempfile.mkdtemp(prefix="gravlin-zsh-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", folder]))
        for name, size in (("gravlin.bin", start(40) + 1), ("other.bin", start(20) + 1), ("notes.txt", 0)):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(bytes(size))
        # The completion finds the program by its name on the PATH.
        os.symlink(os.path.abspath(LEVELS), os.path.join(folder, "gravlin-levels"))
        pane = Pane(zsh, folder=folder, width=100, height=20,
                    env={"PATH": f"{folder}:/usr/bin:/bin", "HOME": folder}).start(args=("-f", "-i"))
        self.addCleanup(pane.close)
        pane.type(f"fpath=({COMPLETIONS} $fpath); autoload -U compinit; compinit -u; PS1='> '")
        pane.keys("Enter")
        pane.keys("C-l")
        pane.wait_for(lambda: pane.text()[0].rstrip() == ">" and not any(pane.text()[1:]), "the prompt alone")
        cases = [
            ("gravlin-levels l", ["> gravlin-levels list"]),
            ("gravlin-levels export ", ["1      1..40  2"]),
            ("gravlin-levels list --format=", ["json   table  tsv"]),
            # The levels of the file that -f or --file names, before the
            # command or after it.
            ("gravlin-levels -f other.bin export ", ["1      1..20  2"]),
            ("gravlin-levels --file=other.bin list ", ["1      1..20  2"]),
            ("gravlin-levels list -f other.bin ", ["1      1..20  2"]),
            ("gravlin-levels move --file other.bin 3 ", ["1      1..20  2"]),
            # Options after a command, the command's and the common ones.
            ("gravlin-levels diff --", ["--file", "--help", "--stat"]),
            ("gravlin-levels -f other.bin list -", ["--file", "--format", "--help"]),
            # Levels and files after import and diff.
            ("gravlin-levels import ", ["1 ", "1..40", "notes.txt"]),
            ("gravlin-levels diff 3 ", ["1 ", "1..40", "other.bin"]),
        ]
        for typed, shown in cases:
            with self.subTest(typed=typed):
                # A clean screen first, so that nothing offered before is read.
                pane.keys("C-u", "C-l")
                pane.wait_for(lambda: pane.text()[0].rstrip() == ">" and not any(pane.text()[1:]), "the prompt alone")
                pane.type(typed)
                pane.keys("Tab")
                pane.wait_for(lambda: all(any(part in line for line in pane.text()) for part in shown),
                              f"zsh to offer {shown!r}")

if __name__ == "__main__":
    sys.argv.pop(1)  # the editor's path: not needed here
    unittest.main()
