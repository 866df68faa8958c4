"""Every example of gravlin-levels in its manual page and in the README
runs as written and prints what the page shows. Each block of examples runs
in a fresh folder as a level designer has it: the data file after the
README's scripted save, a backup copy, a document of levels."""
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


def man_examples():
    """Blocks of (command, shown output or None) from the EXAMPLES
    section's literal blocks."""
    with open(os.path.join(ROOT, "man", "gravlin-levels.1"), encoding="utf-8") as f:
        text = f.read()
    section = text.split("\n.Sh EXAMPLES\n", 1)[1].split("\n.Sh ", 1)[0]
    blocks = re.findall(r"^\.Bd -literal[^\n]*\n(.*?)^\.Ed$", section, re.S | re.M)
    lines = [[line.replace("\\&", "").replace("\\e", "\\") for line in block.splitlines()] for block in blocks]
    return [commands_of(block) for block in lines]


def readme_examples():
    """The same from the README's gravlin-levels section: its table's
    example column, then its code blocks that hold commands."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        text = f.read()
    section = text.split("\n## gravlin-levels: ", 1)[1].split("\n## ", 1)[0]
    examples = [[(command, None) for command in re.findall(r"^\|.*\| `(gravlin-levels [^`]*)` \|$", section, re.M)]]
    for fence, block in re.findall(r"^```(\w*)\n(.*?)^```$", section, re.S | re.M):
        lines = block.splitlines()
        if fence == "sh" or any(line.startswith("$ ") for line in lines):
            examples.append(commands_of(lines))
    return examples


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
        env = dict(os.environ, PATH=os.path.dirname(LEVELS) + os.pathsep + os.environ["PATH"])
        for command, shown in examples:
            with self.subTest(command=command):
                done = subprocess.run(["sh", "-c", command], capture_output=True, cwd=folder, env=env, timeout=60)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                if shown is None:
                    continue
                printed = done.stdout.decode().splitlines()
                if "..." in shown:
                    shown = shown[:shown.index("...")]
                    printed = printed[:len(shown)]
                self.assertEqual(printed, shown)

    def test_the_manual_pages_examples(self):
        self.run_all(man_examples())

    def test_the_readmes_examples(self):
        self.run_all(readme_examples())


if __name__ == "__main__":
    EDITOR = os.path.abspath(sys.argv.pop(1))
    if not LEVELS:
        sys.exit("GRAVLIN_LEVELS names no gravlin-levels program")
    unittest.main()
