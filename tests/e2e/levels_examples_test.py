"""Every example in the manual pages, and every example of scripting the
editor and of gravlin-levels in the README, runs as written and prints what
the page shows. Each block of examples runs in a fresh folder as a level
designer has it: the data file after the scripted save of level 1, a backup
copy, a document of levels, the editor as build/gravlin-editor."""
import os
import random
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
EDITOR = None
LEVELS = os.environ.get("GRAVLIN_LEVELS")


# The README's sections whose code blocks are examples to run.
README_SECTIONS = ("Scripting the editor", "gravlin-levels in five lines")


def man_examples(page):
    """Blocks of (command, shown output or None) from the EXAMPLES
    section's literal blocks."""
    with open(os.path.join(ROOT, "man", page), encoding="utf-8") as f:
        text = f.read()
    section = text.split("\n.Sh EXAMPLES\n", 1)[1].split("\n.Sh ", 1)[0]
    blocks = re.findall(r"^\.Bd -literal[^\n]*\n(.*?)^\.Ed$", section, re.S | re.M)
    lines = [[line.replace("\\&", "").replace("\\e", "\\") for line in block.splitlines()] for block in blocks]
    return [commands_of(block) for block in lines]


def readme_examples():
    """The same from the README's sections of examples: their code blocks
    that hold commands."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        text = f.read()
    examples = []
    for heading in README_SECTIONS:
        parts = text.split("\n## " + heading + "\n", 1)
        if len(parts) != 2:
            raise AssertionError("the README has no section '%s'" % heading)
        section = parts[1].split("\n## ", 1)[0]
        for fence, block in re.findall(r"^```(\w*)\n(.*?)^```$", section, re.S | re.M):
            lines = block.splitlines()
            if fence == "sh" or any(line.startswith("$ ") for line in lines):
                examples.append(commands_of(lines))
    return examples


# "imported 9 levels into gravlin.bin (1 changed, 8 new; the file grew from
# 7.1 KiB to 7.8 KiB)", "copied level 1 to level 9 in gravlin.bin (1 new)",
# "moved level 1 to level 4 in gravlin.bin (2 changed)", "imported 9 levels
# into rebuilt.bin (9 new; the file was created, 7.8 KiB)".
WRITE_SUMMARY = r"^(imported|copied|cleared|moved|swapped|inserted|deleted) .* (in|into) \S+ \((nothing changed|\d+ changed|\d+ new|\d+ changed, \d+ new)" \
                r"(; the file grew from [\d.]+ (bytes|KiB|MiB) to [\d.]+ (bytes|KiB|MiB)" \
                r"|; the file was created, [\d.]+ (bytes|KiB|MiB))?\)$"


def commands_of(lines):
    """Lines after '$ ' are commands followed by what they print; without
    '$ ' every line is a command."""
    if not any(line.startswith("$ ") for line in lines):
        return [(line, None) for line in lines if line.strip()]
    examples = []
    for line in lines:
        if line.startswith("$ "):
            examples.append((line[2:], []))
        else:
            examples[-1][1].append(line)
    return examples


class Examples(unittest.TestCase):
    def fixture(self):
        folder = tempfile.mkdtemp(prefix="gravlin-examples-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", folder]))
        saved = subprocess.run([EDITOR], input=b" S1\r3\r\x1b", capture_output=True, cwd=folder,
                               start_new_session=True, timeout=30)
        self.assertEqual(saved.returncode, 0)
        # As a clone has it after `make`, for the README's build/gravlin-editor.
        os.symlink(os.path.dirname(EDITOR), os.path.join(folder, "build"))
        os.mkdir(os.path.join(folder, "backup"))
        with open(os.path.join(folder, "backup", "gravlin.bin"), "wb") as f:
            f.write(bytes(random.Random(3).randrange(256) for _ in range(8000)))
        with open(os.path.join(folder, "levels.txt"), "wb") as f:
            f.write(subprocess.run([LEVELS, "-f", "backup/gravlin.bin", "export", "1..9"], check=True, cwd=folder,
                                   capture_output=True).stdout)
        return folder

    def run_all(self, blocks):
        self.assertGreater(sum(map(len, blocks)), 5)
        for block in blocks:
            self.run_block(block)

    def run_block(self, examples):
        folder = self.fixture()
        path = [os.path.dirname(LEVELS), os.path.dirname(EDITOR), os.environ["PATH"]]
        env = dict(os.environ, PATH=os.pathsep.join(path))
        for command, shown in examples:
            with self.subTest(command=command):
                # A session of its own: no terminal for the editor to draw on.
                done = subprocess.run(["sh", "-c", command], capture_output=True, cwd=folder, env=env, timeout=60,
                                      start_new_session=True)
                self.assertEqual(done.returncode, 0, done.stderr)
                # Nothing on standard error but the line each write ends with.
                for line in done.stderr.decode().splitlines():
                    self.assertRegex(line, WRITE_SUMMARY)
                if shown is None:
                    continue
                printed = done.stdout.decode().splitlines()
                if "..." in shown:
                    shown = shown[:shown.index("...")]
                    printed = printed[:len(shown)]
                self.assertEqual(printed, shown)

    def test_the_manual_pages_examples(self):
        self.run_all(man_examples("gravlin-levels.1") + man_examples("gravlin-editor.1"))

    def test_the_readmes_examples(self):
        self.run_all(readme_examples())


class ManualPage(unittest.TestCase):
    def test_quotes_open_and_close_in_turn(self):
        """An enclosing macro that swallows the next one renders nested
        quotes ('1..99, '-76..0'')."""
        for page in ("gravlin-levels.1", "gravlin-editor.1"):
            rendered = subprocess.run(["mandoc", "-T", "utf8", os.path.join(ROOT, "man", page)], check=True,
                                      capture_output=True).stdout.decode()
            with self.subTest(page=page):
                depth = 0
                for at, character in enumerate(rendered):
                    if character in "\u2018\u2019":
                        depth += 1 if character == "\u2018" else -1
                        self.assertIn(depth, (0, 1), rendered[max(0, at - 40):at + 10])
                self.assertEqual(depth, 0)


if __name__ == "__main__":
    EDITOR = os.path.abspath(sys.argv.pop(1))
    if not LEVELS:
        sys.exit("GRAVLIN_LEVELS names no gravlin-levels program")
    unittest.main()
