"""gravlin-levels diff and textconv: each block of a diff turns the one
level's text into the other's when patch(1) applies it; data files,
documents, folders and two levels of one file compare; the exit status is
diff's; and git shows a data file's change as levels and cells through the
text conversion."""
import os
import random
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from png_pixels import decode_png, row_filters  # noqa: E402

LEVELS = os.environ.get("GRAVLIN_LEVELS")
RECORD = 89
GREEN, BLACK, RED = (0, 170, 0), (0, 0, 0), (170, 0, 0)
YELLOW, MAGENTA, WHITE = (255, 255, 85), (255, 85, 255), (255, 255, 255)


def cells_of(text):
    """The flag and set cells (x, y) of a level's text as export writes it."""
    lines = text.decode().splitlines()
    return int(lines[0].split("&h")[1], 16), {(x, y) for y, row in enumerate(lines[1:23]) for x, c in enumerate(row)
                                                if c == "#"}


def offset(level):
    return 92 * level + 7083


def byte_lines(data):
    """The lines textconv ends with: the first 91 bytes in lines of 16, each
    gap of 3 bytes after a record that is not all zero, and the lines of 16
    past the last record's gap that are not all zero."""
    def line(at, length):
        chunk = data[at:at + length].ljust(length, b"\0")
        return "# bytes %d: %s\n" % (at, " ".join("%02x" % b for b in chunk))
    lines = [line(at, min(16, 91 - at)) for at in range(0, 91, 16)]
    for level in range(-76, 100000):
        gap = offset(level) + RECORD
        if gap >= len(data):
            break
        if any(data[gap:gap + 3]):
            lines.append(line(gap, 3))
    tail = offset(100000)
    for at in range(tail, len(data), 16):
        if any(data[at:at + 16]):
            lines.append(line(at, 16))
    return "".join(lines).encode()


def set_cell(data, level, x, y, on=True):
    n = 32 * y + x
    at = offset(level) + 1 + n // 8
    if on:
        data[at] |= 0x80 >> (n % 8)
    else:
        data[at] &= ~(0x80 >> (n % 8)) & 0xFF


class Diff(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-diff-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))

    def path(self, name):
        return os.path.join(self.folder, name)

    def levels(self, *args, **kw):
        return subprocess.run([LEVELS, *args], capture_output=True, cwd=self.folder, timeout=60, **kw)

    def ok(self, *args):
        done = self.levels(*args)
        self.assertEqual((done.returncode, done.stderr), (0, b""), args)
        return done.stdout

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def two_files(self):
        """old.bin, levels 1 to 10 present; new.bin with level 3's cells,
        level 5's flag and level -20 changed, and levels up to 12 held."""
        old = bytearray(random.Random(1).randbytes(offset(10) + RECORD))
        new = bytearray(old) + bytes(offset(12) + 40 - len(old))
        set_cell(new, 3, 0, 0, not new[offset(3) + 1] & 0x80)
        set_cell(new, 3, 31, 21, not new[offset(3) + 88] & 0x01)
        new[offset(5)] ^= 0x11
        new[offset(-20) + 40] ^= 0xFF
        self.write("old.bin", bytes(old))
        self.write("new.bin", bytes(new))
        return old, new

    def blocks(self, out):
        """The blocks of a diff, each its two header lines and its hunks."""
        blocks = []
        for line in out.decode().splitlines(keepends=True):
            if line.startswith("--- "):
                blocks.append([])
            blocks[-1].append(line)
        return ["".join(block) for block in blocks]

    def test_each_block_patches_one_levels_text_into_the_others(self):
        self.two_files()
        done = self.levels("diff", "old.bin", "new.bin")
        self.assertEqual((done.returncode, done.stderr), (1, b""))
        blocks = self.blocks(done.stdout)
        heads = [block.split("\n", 2)[:2] for block in blocks]
        self.assertEqual(heads, [["--- old.bin\tlevel -20", "+++ new.bin\tlevel -20"],
                                 ["--- old.bin\tlevel 3", "+++ new.bin\tlevel 3"],
                                 ["--- old.bin\tlevel 5", "+++ new.bin\tlevel 5"],
                                 ["--- old.bin\tlevel 11 (absent)", "+++ new.bin\tlevel 11"],
                                 ["--- old.bin\tlevel 12 (absent)", "+++ new.bin\tlevel 12 (partial)"]])
        # Level 3's first and last rows: two hunks, far apart.
        self.assertEqual(blocks[1].count("\n@@ "), 2)
        for block, level in zip(blocks, (-20, 3, 5, 11, 12)):
            with self.subTest(level=level):
                absent = "(absent)" in block.split("\n", 1)[0]
                before = b"" if absent else self.ok("-f", "old.bin", "export", "--", str(level))
                self.write("level.txt", before)
                self.write("block.diff", block.encode())
                patched = subprocess.run(["patch", "-s", "-o", "patched.txt", "level.txt", "block.diff"],
                                         capture_output=True, cwd=self.folder, timeout=30)
                self.assertEqual(patched.returncode, 0, patched.stdout + patched.stderr)
                with open(self.path("patched.txt"), "rb") as f:
                    self.assertEqual(f.read(), self.ok("-f", "new.bin", "export", "--allow-absent", "--", str(level)))

    def test_stat_gives_a_line_a_changed_level(self):
        self.two_files()
        done = self.levels("diff", "--stat", "old.bin", "new.bin")
        self.assertEqual((done.returncode, done.stderr), (1, b""))
        with open(self.path("old.bin"), "rb") as f:
            old = f.read()
        self.assertEqual(done.stdout.decode().splitlines(), [
            "level -20: %d cells differ" % bin(0xFF).count("1"),
            "level 3: 2 cells differ",
            "level 5: flag &h%X -> &h%X" % (old[offset(5)], old[offset(5)] ^ 0x11),
            "level 11: absent from old.bin",
            "level 12: absent from old.bin",
        ])

    def test_data_files_documents_folders_and_levels_compare(self):
        old, new = self.two_files()
        self.write("levels.txt", self.ok("-f", "new.bin", "export", "1..5"))
        os.mkdir(self.path("split"))
        for level in range(1, 6):
            name = f"level-{level:04d}.txt" if level % 2 else f"{level}.txt"
            self.write(f"split/{name}", self.ok("-f", "old.bin", "export", str(level)))
        self.write("split/notes", b"not a level\n")  # other files may stand beside them
        self.write("3", bytes(new))  # a data file called 3
        # Level 2 of new.bin as level 7 of it.
        self.ok("-q", "-f", "new.bin", "copy", "2", "7")
        cases = [
            # A document compares the levels it holds: only 3 and 5 differ.
            (["diff", "--stat", "old.bin", "levels.txt"], 1, ["level 3: 2 cells differ", "level 5: flag"]),
            (["diff", "--stat", "levels.txt", "new.bin"], 0, []),
            (["diff", "--stat", "split", "levels.txt"], 1, ["level 3: 2 cells differ", "level 5: flag"]),
            (["diff", "--stat", "split/", "old.bin"], 0, []),
            (["diff", "--stat", "split/level-0003.txt", "new.bin"], 1, ["level 3: 2 cells differ"]),
            (["-f", "new.bin", "diff", "2", "7"], 0, []),
            (["-f", "new.bin", "diff", "--stat", "3", "7"], 1, ["levels 3 and 7: "]),
            (["-f", "new.bin", "diff", "--stat", "3", "13"], 1, ["levels 3 and 13: level 13 absent from new.bin"]),
            (["diff", "--stat", "./3", "new.bin"], 1, ["level 7: "]),
        ]
        for args, status, starts in cases:
            with self.subTest(args=args):
                done = self.levels(*args)
                self.assertEqual((done.returncode, done.stderr), (status, b""))
                lines = done.stdout.decode().splitlines()
                self.assertEqual(len(lines), len(starts), lines)
                for line, start in zip(lines, starts):
                    self.assertTrue(line.startswith(start), (line, start))
        # Printable bytes that open no level's text are a data file still:
        # levels -76 to 9 of it against -76 to 12 of new.bin.
        self.write("letters.bin", b"y" * 8000)
        done = self.levels("diff", "--stat", "letters.bin", "new.bin")
        self.assertEqual((done.returncode, done.stderr), (1, b""))
        self.assertEqual(len(done.stdout.splitlines()), 76 + 12 + 1 + 1)  # and the bytes outside the records
        # Two levels' block names both.
        out = self.levels("-f", "new.bin", "diff", "3", "13").stdout.decode()
        self.assertTrue(out.startswith("--- new.bin\tlevel 3\n+++ new.bin\tlevel 13 (absent)\n@@ -1,23 +0,0 @@\n"), out)

    def test_bytes_outside_the_records_are_a_block_of_their_own(self):
        old = bytearray(random.Random(4).randbytes(offset(3) + RECORD))
        new = bytearray(old)
        new[5] ^= 0x10  # before level -76
        new[offset(1) + RECORD + 1] ^= 0x01  # between levels 1 and 2
        self.write("old.bin", bytes(old))
        self.write("new.bin", bytes(new))
        done = self.levels("diff", "old.bin", "new.bin")
        self.assertEqual((done.returncode, done.stderr), (1, b""))
        out = done.stdout.decode()
        self.assertTrue(out.startswith("--- old.bin\tbytes outside the records\n+++ new.bin\tbytes outside the records\n"
                                       "@@ -1,4 +1,4 @@\n-# bytes 0: "), out)
        gap = offset(1) + RECORD
        self.assertIn("\n-# bytes %d: %02x %02x %02x\n+# bytes %d: %02x %02x %02x\n"
                      % (gap, *old[gap:gap + 3], gap, *new[gap:gap + 3]), out)
        # The same from textconv's texts, and from a text against a file.
        self.write("old.txt", self.ok("textconv", "old.bin"))
        self.write("new.txt", self.ok("textconv", "new.bin"))
        for pair in (["old.bin", "new.bin"], ["old.txt", "new.txt"], ["old.txt", "new.bin"]):
            with self.subTest(pair=pair):
                done = self.levels("diff", "--stat", *pair)
                self.assertEqual((done.returncode, done.stdout, done.stderr),
                                 (1, b"bytes outside the records: 2 differ\n", b""))
        # A file too short for any level: its text is its bytes alone,
        # which diff compares and import refuses as holding no level.
        self.write("short-old.bin", bytes(old[:50]))
        self.write("short-new.bin", bytes(new[:60]))
        self.write("short-old.txt", self.ok("textconv", "short-old.bin"))
        self.write("short-new.txt", self.ok("textconv", "short-new.bin"))
        for pair in (["short-old.bin", "short-new.bin"], ["short-old.txt", "short-new.txt"], ["short-old.txt", "short-new.bin"]):
            with self.subTest(pair=pair):
                done = self.levels("diff", "--stat", *pair)
                self.assertEqual((done.returncode, done.stdout, done.stderr),
                                 (1, b"bytes outside the records: 11 differ\n", b""))
        self.assertEqual(self.levels("diff", "short-new.txt", "short-new.bin").returncode, 0)
        done = self.levels("-f", "new.bin", "import", "short-old.txt")
        self.assertEqual((done.returncode, done.stderr), (1, b"short-old.txt:1:1: the document holds no level\n"))
        # export's document tells no bytes outside the records: not compared.
        self.write("levels.txt", self.ok("-f", "new.bin", "export", "--", "-76..3"))
        self.assertEqual(self.levels("diff", "old.bin", "levels.txt").returncode, 0)
        # A faulty byte line is trouble, told at its place.
        self.write("bad.txt", self.ok("textconv", "new.bin").replace(b"# bytes 16: ", b"# bytes 16: zz "))
        done = self.levels("diff", "old.bin", "bad.txt")
        self.assertEqual((done.returncode, done.stdout), (2, b""))
        self.assertRegex(done.stderr.decode(), r"^bad.txt:\d+:13: 'zz' is not a byte \(two hexadecimal digits\)\n$")

    def test_the_picture_shows_each_changed_level_before_and_after(self):
        old = bytearray(random.Random(5).randbytes(offset(10) + RECORD))
        new = bytearray(old) + bytes(offset(12) + RECORD - len(old))
        new[offset(3) + 1:offset(3) + 12] = random.Random(6).randbytes(11)  # level 3: cells set and cleared
        new[offset(5)] ^= 0x21  # level 5: only its flag
        new[offset(12) + 1:offset(12) + 9] = b"\xff" * 8  # level 12: new, two rows set
        self.write("old.bin", bytes(old))
        self.write("new.bin", bytes(new))
        scale = 4
        done = self.levels("diff", "--png", "change.png", "--scale", str(scale), "old.bin", "new.bin")
        self.assertEqual((done.returncode, done.stdout, done.stderr), (1, b"", b""))
        with open(self.path("change.png"), "rb") as f:
            picture = f.read()
        width, height, rows = decode_png(picture)
        # A row that repeats the one above goes as its difference from it,
        # all zeros, which zlib passes over fast; the others as they are.
        self.assertEqual(row_filters(picture), [2 if y > 0 and rows[y] == rows[y - 1] else 0 for y in range(height)])
        # A pair a row: the tiles and their label bands, scale pixels apart,
        # under the legend's band and a gap. Level 11 is new too: empty.
        tile_w, tile_h, band = 32 * scale, 22 * scale, 9
        pitch = tile_h + band + scale
        self.assertEqual((width, height), (2 * tile_w + scale, band + scale + 4 * pitch - scale))
        for k, level in enumerate((3, 5, 11, 12)):
            top = band + scale + k * pitch
            before = self.levels("-f", "old.bin", "export", str(level))
            after = cells_of(self.ok("-f", "new.bin", "export", str(level)))
            before = cells_of(before.stdout) if before.returncode == 0 else None
            for side, left in (("before", 0), ("after", tile_w + scale)):
                wrong = []
                for y in range(22):
                    for x in range(32):
                        px, py = left + x * scale + 1, top + y * scale + 1
                        if side == "before" and before is None:
                            expected = RED if ((x * scale + 1) + (y * scale + 1)) % 4 == 0 else BLACK
                        elif side == "before":
                            expected = (BLACK if (x, y) not in before[1] else
                                        MAGENTA if (x, y) not in after[1] else GREEN)
                        else:
                            was = before[1] if before else set()
                            expected = (BLACK if (x, y) not in after[1] else
                                        GREEN if (x, y) in was else YELLOW)
                        if rows[py][px] != expected:
                            wrong.append((x, y, rows[py][px], expected))
                with self.subTest(level=level, side=side):
                    self.assertEqual(wrong[:3], [])
        # The legend: the cleared cells' swatch over the tiles before, the
        # set cells' over those after, in white letters.
        legend = [set(row[:tile_w]) for row in rows[:band]], [set(row[tile_w + scale:]) for row in rows[:band]]
        self.assertIn(MAGENTA, set().union(*legend[0]))
        self.assertNotIn(YELLOW, set().union(*legend[0]))
        self.assertIn(YELLOW, set().union(*legend[1]))
        self.assertIn(WHITE, set().union(*legend[1]))
        # git's text conversion of both, and --stat beside the picture.
        self.write("old.txt", self.ok("textconv", "old.bin"))
        self.write("new.txt", self.ok("textconv", "new.bin"))
        done = self.levels("diff", "--stat", "--png", "texts.png", "--scale", str(scale), "old.txt", "new.txt")
        self.assertEqual(done.returncode, 1)
        self.assertEqual([line.split(":")[0] for line in done.stdout.decode().splitlines()],
                         ["level 3", "level 5", "level 11", "level 12"])
        with open(self.path("texts.png"), "rb") as f:
            self.assertEqual(f.read(), picture)
        # Named as a file compared, the picture is refused.
        os.symlink("new.bin", self.path("new.png"))
        done = self.levels("diff", "--png", "new.png", "old.bin", "new.bin")
        self.assertEqual(done.returncode, 2)
        self.assertIn(b"the picture would overwrite it", done.stderr)

    def test_trouble_exits_2_and_says_why(self):
        self.two_files()
        self.write("bad.txt", b"level 1\nflag &h0\n" + b"." * 31 + b"x\n")
        os.mkdir(self.path("odd"))
        self.write("odd/7.txt", self.ok("-f", "old.bin", "export", "7"))
        self.write("odd/level-0007.txt", self.ok("-f", "old.bin", "export", "7"))
        os.mkdir(self.path("named"))
        self.write("named/seven.txt", self.ok("-f", "old.bin", "export", "7"))
        cases = [
            (["diff", "old.bin", "missing.bin"], 2, "gravlin-levels: missing.bin: no such file"),
            (["diff", "old.bin", "bad.txt"], 2, "bad.txt:3:32: 'x' is not a cell ('.' or '#')"),
            (["diff", "odd", "old.bin"], 2, "gravlin-levels: diff: odd/7.txt and odd/level-0007.txt are both level 7"),
            (["diff", "named", "old.bin"], 2,
             "named/seven.txt:1:1: neither a document of levels (a block starts with a line 'level N') nor a text of "
             "one level named for its level (level-00007.txt or 7.txt)"),
            (["diff", "3", "old.bin"], 2,
             "gravlin-levels: diff: '3' is a level and 'old.bin' a file; a level is compared with a level "
             "(name a file called 3 as ./3); try 'gravlin-levels diff --help'"),
            (["diff", "old.bin"], 2,
             "gravlin-levels: diff: two data files, documents, folders or levels needed; "
             "try 'gravlin-levels diff --help'"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                done = self.levels(*args)
                self.assertEqual((done.returncode, done.stderr.decode(), done.stdout), (status, message + "\n", b""))


class Textconv(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-git-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))
        self.env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(LEVELS)) + os.pathsep + os.environ["PATH"],
                        GIT_CONFIG_NOSYSTEM="1", HOME=self.folder, GIT_PAGER="cat")

    def git(self, *args):
        done = subprocess.run(["git", *args], capture_output=True, cwd=self.folder, env=self.env, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout.decode()

    def repository(self, *config):
        """A repository whose gravlin.bin git reads through textconv, with
        more settings as (key, value) pairs."""
        self.git("init", "-q")
        self.git("config", "user.name", "Level Designer")
        self.git("config", "user.email", "designer@example.org")
        with open(os.path.join(self.folder, ".gitattributes"), "w") as f:
            f.write("gravlin.bin diff=gravlin\n")
        self.git("config", "diff.gravlin.textconv", "gravlin-levels textconv")
        for key, value in config:
            self.git("config", key, value)

    def levels(self, *args, input=None):
        done = subprocess.run(["gravlin-levels", *args], input=input, capture_output=True, cwd=self.folder,
                              env=self.env, timeout=60)
        self.assertEqual((done.returncode, done.stderr), (0, b""), args)
        return done.stdout

    def test_textconv_prints_every_level_the_file_holds_as_export_does(self):
        data = random.Random(2).randbytes(offset(12) + 30)  # level 12 in part
        with open(os.path.join(self.folder, "gravlin.bin"), "wb") as f:
            f.write(data)
        out = self.levels("textconv", "gravlin.bin")
        # The document, then the bytes outside the records.
        self.assertEqual(out, self.levels("export", "--allow-absent", "--", "-76..12") + b"\n" + byte_lines(data))
        cases = [
            (data[:91], byte_lines(data[:91])),  # not even level -76's first byte: only the first 91
            (data[:40], byte_lines(data[:40])),  # and the rest of them as 0
            (b"", b""),
        ]
        for short, expected in cases:
            with self.subTest(length=len(short)):
                with open(os.path.join(self.folder, "short.bin"), "wb") as f:
                    f.write(short)
                self.assertEqual(self.levels("textconv", "short.bin"), expected)
        # Past the last record's gap, the lines that are not all zero.
        with open(os.path.join(self.folder, "long.bin"), "wb") as f:
            f.truncate(offset(100000) + 100)
            f.seek(offset(100000) + 33)
            f.write(b"\x07")
        out = self.levels("textconv", "long.bin")
        self.assertTrue(out.endswith(b"\n\n" + byte_lines(bytes(91)) + b"# bytes %d: 00 07%s\n"
                                     % (offset(100000) + 32, b" 00" * 14)), out[-300:])

    def test_git_diff_and_log_show_the_levels_and_cells_that_changed(self):
        self.repository(("diff.gravlin.xfuncname", "^level -?[0-9]+$"))
        self.levels("-q", "clear", "1..9")
        self.git("add", ".gitattributes", "gravlin.bin")
        self.git("commit", "-q", "-m", "nine empty levels")

        level = self.levels("export", "5").decode().splitlines(keepends=True)
        level[0] = "flag &h3\n"
        level[11] = "#" + level[11][1:]  # row 10, the first cell
        self.levels("-q", "import", "5", input="".join(level).encode())
        diff = self.git("diff", "gravlin.bin")
        # The flag line under level 5's own line, and the set cell in a hunk
        # that git heads with the level it lies in.
        self.assertIn("\n level 5\n-flag &h0\n", diff)
        self.assertIn("+flag &h3\n", diff)
        hunks = re.findall(r"^@@ [^@]* @@ (.*)\n((?:[ +-].*\n)*)", diff, re.M)
        self.assertIn("level 5", [head for head, lines in hunks if "+#" + "." * 31 + "\n" in lines])
        self.assertEqual(sum(line.startswith("+") for line in diff.splitlines()[4:]), 2, diff)

        self.git("commit", "-q", "-am", "level 5: flag 3, a cell")
        log = self.git("log", "-p", "--format=%s")
        latest = log[:log.index("nine empty levels\n")]
        self.assertTrue(latest.startswith("level 5: flag 3, a cell\n"), latest)
        self.assertIn("\n level 5\n-flag &h0\n", latest)
        self.assertIn("\n+flag &h3\n", latest)
        self.assertIn("\n+#" + "." * 31 + "\n", latest)
        # The first commit shows the whole document added, not a binary file.
        self.assertIn("\n+level -76\n+flag &h0\n", log[len(latest):])
        self.assertNotIn("Binary files", log)

    def test_the_external_diff_heads_every_hunk_with_its_own_level(self):
        self.repository(("diff.gravlin.command", "gravlin-levels diff"))
        path = os.path.join(self.folder, "gravlin.bin")
        old = bytearray(random.Random(7).randbytes(offset(9) + RECORD))
        with open(path, "wb") as f:
            f.write(old)
        self.git("add", ".gitattributes", "gravlin.bin")
        self.git("commit", "-q", "-m", "nine levels")
        new = bytearray(old) + bytes(offset(11) + RECORD - len(old))
        new[offset(1)] ^= 0x01  # level 1's flag: xfuncname names level 0 for it
        new[offset(2) + 1] ^= 0x80  # level 2's first row
        new[offset(4) + 88] ^= 0x01  # level 4's last row
        new[offset(6) + 40] ^= 0x10  # level 6's middle
        new[offset(7) + RECORD + 2] ^= 0x04  # between levels 7 and 8
        new[offset(11) + 1] = 0x80  # level 11, new
        with open(path, "wb") as f:
            f.write(new)
        diff = self.git("diff")
        self.assertTrue(diff.startswith("diff --git a/gravlin.bin b/gravlin.bin\nindex "), diff[:200])
        self.assertIn("\n--- a/gravlin.bin\n+++ b/gravlin.bin\n@@ ", diff)
        # Each hunk's level is the one its lines lie in: the last level line
        # at or before its first line in the new document.
        document = self.levels("textconv", "gravlin.bin").decode().splitlines()
        heads = re.findall(r"^@@ -\d+(?:,\d+)? \+(\d+)(?:,(\d+))? @@ (.*)$", diff, re.M)
        named = []
        for start, count, heading in heads:
            first = int(start) - (0 if count == "0" else 1)
            above = [line for line in document[:first + 1] if line.startswith("level ")]
            lies_in = "bytes outside the records" if document[first].startswith("# bytes") else above[-1]
            self.assertEqual(heading, lies_in, (start, heading))
            named.append(heading)
        self.assertEqual(named, ["level 1", "level 2", "level 4", "level 6", "level 10", "level 11",
                                 "bytes outside the records"])
        # The hunks turn textconv's old document into the new one.
        with open(os.path.join(self.folder, "old.txt"), "wb") as f:
            f.write(self.git("show", "HEAD:gravlin.bin", "--textconv").encode())
        hunks = diff[diff.index("\n--- a/"):]
        patched = subprocess.run(["patch", "-s", "-o", "new.txt", "old.txt"], input=hunks.encode(), capture_output=True,
                                 cwd=self.folder, timeout=30)
        self.assertEqual(patched.returncode, 0, patched.stdout + patched.stderr)
        with open(os.path.join(self.folder, "new.txt"), "rb") as f:
            self.assertEqual(f.read(), self.levels("textconv", "gravlin.bin"))
        # git log -p keeps the text conversion, and the command with --ext-diff.
        self.git("commit", "-q", "-am", "six changes")
        self.assertIn("@@ level 1\n", self.git("log", "-p", "--ext-diff", "-1"))
        self.assertNotIn("@@ level 1\n", self.git("log", "-p", "-1"))
        self.assertIn("\n+# bytes %d: " % (offset(7) + RECORD), self.git("log", "-p", "-1"))

    def test_git_diff_shows_a_changed_byte_before_level_1_and_between_two_records(self):
        self.repository()
        path = os.path.join(self.folder, "gravlin.bin")
        data = bytearray(offset(9) + RECORD)
        with open(path, "wb") as f:
            f.write(data)
        self.git("add", ".gitattributes", "gravlin.bin")
        data[20] = 0x41  # in the first 91 bytes
        data[offset(1) + RECORD + 2] = 0x01  # between levels 1 and 2
        with open(path, "wb") as f:
            f.write(data)
        diff = self.git("diff", "gravlin.bin")
        changed = [line for line in diff.splitlines() if line[:1] in "+-" and line[:3] not in ("+++", "---")]
        self.assertEqual(changed, [
            "-# bytes 16: " + " ".join(["00"] * 16),
            "+# bytes 16: 00 00 00 00 41 " + " ".join(["00"] * 11),
            "+# bytes 7264: 00 00 01",
        ], diff)
        # The text still imports: the byte lines are comments to it.
        with open(os.path.join(self.folder, "levels.txt"), "wb") as f:
            f.write(self.levels("textconv", "gravlin.bin"))
        self.levels("-q", "-f", "copy.bin", "import", "levels.txt")

if __name__ == "__main__":
    sys.argv.pop(1)  # the editor's path: not needed here
    if not LEVELS:
        sys.exit("GRAVLIN_LEVELS names no gravlin-levels program")
    unittest.main()
