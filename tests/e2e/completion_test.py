"""The shell completions of gravlin-levels. bash's is driven as bash drives
it: the script sourced, COMP_WORDS and COMP_CWORD set, the function called,
and COMPREPLY read back. zsh's is typed at an interactive zsh in tmux, Tab
and all, and the line or the list it offers read off the screen. Both offer
every command and each command's options as the program's help gives them,
and both ask the program for them: its hidden answers are checked here too."""
import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from level_records import start  # noqa: E402
from memory_limits import KIB, MIB, PRLIMIT, lowest_start, run_marked  # noqa: E402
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


def run_levels(*arguments, cwd=None):
    return subprocess.run([os.path.abspath(LEVELS), *arguments], capture_output=True, text=True, cwd=cwd, timeout=30)


def helped_commands():
    """The commands the program's help lists."""
    help_text = run_levels("--help").stdout
    listed = help_text[help_text.index("Commands:\n"):help_text.index("\nOptions:")]
    return sorted(set(re.findall(r"^  ([a-z]+) ", listed, re.M)) | set(re.findall(r"^  ([a-z]+)$", listed, re.M)))


def helped_options(command):
    """The long options a command's help describes, with those every
    command takes after one."""
    help_text = run_levels(command, "--help").stdout
    return sorted({"--file", "--help"} | set(re.findall(r"^  (?:-[A-Za-z], |    )?(--[a-z][a-z-]*)", help_text, re.M)))


def on_path(test):
    """A PATH whose first folder holds gravlin-levels under its own name."""
    folder = tempfile.mkdtemp(prefix="gravlin-path-")
    test.addCleanup(lambda: subprocess.run(["rm", "-rf", folder]))
    os.symlink(os.path.abspath(LEVELS), os.path.join(folder, "gravlin-levels"))
    return f"{folder}:/usr/bin:/bin"


class BashCompletion(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-completion-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))
        os.mkdir(os.path.join(self.folder, "levels"))
        for name, size in (("gravlin.bin", start(40) + 1), ("other.bin", 8000), ("a.png", 0), ("b.txt", 0)):
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(bytes(size))
        # The completion asks the program, found by its name on the PATH.
        self.path = on_path(self)

    def complete(self, line):
        """The words bash offers for the last word of `line` (split on
        blanks and around '=', as COMP_WORDBREAKS has it)."""
        words = line.replace("=", " = ").split(" ")
        done = subprocess.run(["bash", "--norc", "-c", DRIVER, "bash", SCRIPT, *words],
                              capture_output=True, text=True, cwd=self.folder, timeout=30,
                              env={**os.environ, "PATH": self.path})
        self.assertEqual(done.returncode, 0, done.stderr)
        return sorted(filter(None, done.stdout.split("\n")))

    def test_commands_options_values_and_levels(self):
        cases = [
            ("gravlin-levels ", ["clear", "copy", "delete", "diff", "export", "help", "import", "insert", "list",
                                 "merge", "move", "recover", "render", "show", "swap", "textconv"]),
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
            # merge's operands are files, before and after its options.
            ("gravlin-levels merge --c", ["--cells"]),
            ("gravlin-levels merge -q ", ["a.png", "b.txt", "gravlin.bin", "levels", "other.bin"]),
            ("gravlin-levels merge --cells gravlin.bin other.bin b", ["b.txt"]),
            ("gravlin-levels merge gravlin.bin --h", ["--help"]),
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

    def test_every_command_and_each_of_its_options_as_the_help_gives_them(self):
        commands = helped_commands()
        self.assertIn("list", commands)
        self.assertEqual(self.complete("gravlin-levels "), commands)
        self.assertEqual(self.complete("gravlin-levels help "), commands)
        for command in commands:
            with self.subTest(command=command):
                offered = [name.rstrip("=") for name in self.complete(f"gravlin-levels {command} --")]
                self.assertEqual(offered, helped_options(command))


class ProgramAnswers(unittest.TestCase):
    """What the completions ask: answered on standard output alone, with
    status 0, from the data file's size without its lock; hidden from the
    help and from the hints at a near miss."""

    def test_answers_without_a_word_on_standard_error(self):
        folder = tempfile.mkdtemp(prefix="gravlin-answers-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", folder]))
        data = os.path.join(folder, "gravlin.bin")
        with open(data, "wb") as f:
            f.write(bytes(start(30) + 1))
        with open(data + "-journal", "wb") as f:
            f.write(b"a change cut short")
        # Another process holds the whole file under a write lock.
        held = open(data, "r+b")
        self.addCleanup(held.close)
        fcntl.lockf(held, fcntl.LOCK_EX)
        cases = [
            (["levels"], [str(n) for n in range(1, 10)] + ["1..30"]),
            (["levels", "gravlin.bin"], [str(n) for n in range(1, 10)] + ["1..30"]),
            (["levels", "missing.bin"], [str(n) for n in range(1, 10)]),
            (["commands"], None),
            (["options", "render"], None),
            (["options", "no-such-command"], []),
            (["no-such-question"], []),
            ([], []),
        ]
        for question, lines in cases:
            with self.subTest(question=question):
                done = run_levels("--complete", *question, cwd=folder)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                if lines is None:
                    self.assertNotEqual(done.stdout, "")
                else:
                    self.assertEqual(done.stdout.splitlines(), lines)
        with open(data + "-journal", "rb") as f:
            self.assertEqual(f.read(), b"a change cut short")
        self.assertFalse(os.path.exists(os.path.join(folder, "missing.bin")))

    @unittest.skipIf(PRLIMIT is None, "prlimit (util-linux) is not installed")
    def test_silent_also_when_memory_runs_short(self):
        question = [os.path.abspath(LEVELS), "--complete", "options", "render"]
        whole = run_levels(*question[1:]).stdout.encode()
        lowest = lowest_start(question, timeout=30)
        seen = set()
        for limit in range(lowest, lowest + 8 * MIB, 128 * KIB):
            with self.subTest(limit=limit):
                done, started = run_marked(limit, question, timeout=30)
                if not started:
                    continue
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertIn(done.stdout, (b"", whole))
                seen.add(done.stdout)
        # The sweep reaches both ends: no answer, and the whole one.
        self.assertEqual(seen, {b"", whole})

    def test_hidden_from_the_help_and_the_hints(self):
        self.assertNotIn("complete", run_levels("--help").stdout)
        self.assertNotIn("complete", run_levels("help").stdout)
        for near_miss in (["--complet"], ["list", "--complet", "x"], ["complete"], ["help", "complet"]):
            with self.subTest(near_miss=near_miss):
                done = run_levels(*near_miss)
                self.assertEqual(done.returncode, 2)
                self.assertIn("unknown", done.stderr)
                self.assertNotIn("did you mean", done.stderr)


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
        # The completion asks the program, found by its name on the PATH.
        pane = Pane(zsh, folder=folder, width=100, height=20,
                    env={"PATH": on_path(self), "HOME": folder}).start(args=("-f", "-i"))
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
            # Option values: optional after '=', required after a blank.
            ("gravlin-levels show 3 --color=", ["always  auto    never"]),
            ("gravlin-levels render 1 --columns ", ["> gravlin-levels render 1 --columns auto"]),
            ("gravlin-levels render 1 --no", ["> gravlin-levels render 1 --no-labels"]),
            # merge's options, short names too, and files for its operands,
            # no levels.
            ("gravlin-levels merge -", ["--cells ", "--quiet  -q", "--help   -h"]),
            ("gravlin-levels merge -q ", ["gravlin.bin  notes.txt    other.bin"], "1..40"),
            ("gravlin-levels merge --cells gravlin.bin other.bin n",
             ["> gravlin-levels merge --cells gravlin.bin other.bin notes.txt"]),
        ]

        def tab(typed):
            # A clean screen first, so that nothing offered before is read.
            pane.keys("C-u", "C-l")
            pane.wait_for(lambda: pane.text()[0].rstrip() == ">" and not any(pane.text()[1:]), "the prompt alone")
            pane.type(typed)
            pane.keys("Tab")

        for typed, shown, *unoffered in cases:
            with self.subTest(typed=typed):
                tab(typed)
                pane.wait_for(lambda: all(any(part in line for line in pane.text()) for part in shown),
                              f"zsh to offer {shown!r}")
                for part in unoffered:
                    self.assertFalse(any(part in line for line in pane.text()), f"zsh offers {part!r}")
        # Every command, and each command's options as its help gives them.
        commands = helped_commands()
        self.assertIn("list", commands)
        offers = [("gravlin-levels ", commands)]
        offers += [(f"gravlin-levels {command} --", helped_options(command)) for command in commands]
        for typed, names in offers:
            with self.subTest(typed=typed):
                tab(typed)
                pane.wait_for(lambda: offered_words(pane.text(), typed) == set(names),
                              f"zsh to offer exactly {names!r}")


def offered_words(screen, typed):
    """The commands or long options zsh lists under the typed line, or the
    one it completed the line with."""
    first = screen[0].rstrip()
    if len(first) > len("> " + typed) and first.startswith("> " + typed):
        return {first[2:].split(" ")[-1]}
    words = set()
    for row in screen[1:]:
        # "--output  -o  -- the picture to write" or "list      -- levels ..."
        for word in re.findall(r"(?:^|\s)(--[a-z][a-z-]*|[a-z]+)(?==?(?:\s|$))", row.split(" -- ")[0]):
            words.add(word)
    return words


if __name__ == "__main__":
    sys.argv.pop(1)  # the editor's path: not needed here
    unittest.main()
