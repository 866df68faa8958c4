"""gravlin-levels merge as git's merge driver in a real repository: levels
changed on two branches merge to the exact bytes; the same level changed on
both leaves a conflict git reports, resolved through the document and
import; a header byte merges; a level inserted on one branch with an edit on
the other lands where the insert moved it, or is a conflict, never silently
wrong; in a criss-cross history a level each branch kept its own way is a
conflict of the last merge, and the inner merge runs no driver. And the
driver's own rules: exit statuses, ours untouched on trouble, its mode kept,
the document replaced and removed."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

LEVELS = os.environ.get("GRAVLIN_LEVELS")
RECORD = 89


def offset(level):
    return 92 * level + 7083


def record(seed, flag=0):
    return bytes([flag & 0xFF] + [(seed * 31 + i * 7) % 251 + 1 for i in range(RECORD - 1)])


def data_file(last=30):
    data = bytearray(offset(last) + RECORD)
    for level in range(1, last + 1):
        data[offset(level):offset(level) + RECORD] = record(level, level)
    return data


def put(data, level, rec):
    data[offset(level):offset(level) + RECORD] = rec


class Merge(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-merge-")
        self.addCleanup(lambda: shutil.rmtree(self.folder, ignore_errors=True))

    def path(self, name):
        return os.path.join(self.folder, name)

    def run_in(self, *args, check=True, **kw):
        done = subprocess.run(list(args), capture_output=True, cwd=self.folder, timeout=120, **kw)
        if check:
            self.assertEqual(done.returncode, 0, (args, done.stdout, done.stderr))
        return done

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(bytes(data))

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def git(self, *args, check=True, **kw):
        return self.run_in("git", "-c", "user.name=Designer", "-c", "user.email=designer@example.org",
                           "-c", "init.defaultBranch=main", *args, check=check, **kw)

    def repository(self, base):
        self.git("init", "-q")
        self.git("config", "merge.gravlin.driver", LEVELS + " merge %O %A %B %P")
        self.git("config", "merge.gravlin.name", "gravlin-levels level by level")
        self.git("config", "merge.gravlin.recursive", "gravlin-inner")
        self.git("config", "merge.gravlin-inner.name", "gravlin-levels, inner merges")
        self.git("config", "merge.gravlin-inner.driver", LEVELS + " merge --inner -q %O %A %B")
        with open(self.path(".gitattributes"), "w") as f:
            f.write("gravlin.bin diff=gravlin merge=gravlin\n")
        self.write("gravlin.bin", base)
        self.git("add", ".")
        self.git("commit", "-qm", "base")

    def branch_change(self, name, data, start="main"):
        self.git("checkout", "-q", "-b", name, start)
        self.write("gravlin.bin", data)
        self.git("commit", "-qam", name)
        self.git("checkout", "-q", "main")

    def test_branches_changing_different_levels_and_a_header_byte_merge_exactly(self):
        base = data_file()
        self.repository(base)
        ours, theirs = bytearray(base), bytearray(base)
        put(ours, 20, record(900, 3))
        put(theirs, 31, record(901, 5))  # the file grows by level 31
        theirs[7] = 0x42                 # a byte before level -76's record
        self.branch_change("theirs", theirs)
        self.write("gravlin.bin", ours)
        self.git("commit", "-qam", "ours")
        done = self.git("merge", "-q", "--no-edit", "theirs")
        expected = bytearray(theirs)
        put(expected, 20, record(900, 3))
        self.assertEqual(self.read("gravlin.bin"), bytes(expected))
        self.assertFalse(os.path.exists(self.path("gravlin.bin.conflict")))
        self.assertIn(b"merged gravlin.bin", done.stderr)

    def test_the_same_level_changed_on_both_sides_is_resolved_through_the_document(self):
        base = data_file()
        self.repository(base)
        ours, theirs = bytearray(base), bytearray(base)
        put(ours, 12, record(500, 1))
        put(ours, 3, record(503, 3))
        put(theirs, 12, record(600, 2))
        self.branch_change("theirs", theirs)
        self.write("gravlin.bin", ours)
        self.git("commit", "-qam", "ours")
        done = self.git("merge", "--no-edit", "theirs", check=False)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn(b"conflicts in gravlin.bin: level 12", done.stderr)
        status = self.git("status", "--porcelain").stdout.decode()
        self.assertIn("UU gravlin.bin", status)
        # The merged file holds ours's level 12; the document all three.
        self.assertEqual(self.read("gravlin.bin"), bytes(ours))
        lines = self.read("gravlin.bin.conflict").decode().split("\n")
        self.assertIn("level 12", lines)
        for marker in ("<<<<<<< ours", "||||||| base", "=======", ">>>>>>> theirs"):
            self.assertEqual(lines.count(marker), 1, marker)
        # The document as it is is refused at its first marker.
        refused = self.run_in(LEVELS, "import", "gravlin.bin.conflict", check=False)
        self.assertEqual(refused.returncode, 1)
        first = lines.index("<<<<<<< ours") + 1
        self.assertIn(f"gravlin.bin.conflict:{first}:1: a conflict marker ('<<<<<<<')".encode(), refused.stderr)
        # Theirs kept: ours's version, base's and the markers deleted.
        start, theirs_at, end = lines.index("<<<<<<< ours"), lines.index("======="), lines.index(">>>>>>> theirs")
        resolved = lines[:start] + lines[theirs_at + 1:end] + lines[end + 1:]
        with open(self.path("gravlin.bin.conflict"), "w") as f:
            f.write("\n".join(resolved))
        self.run_in(LEVELS, "-f", "gravlin.bin", "import", "gravlin.bin.conflict")
        os.remove(self.path("gravlin.bin.conflict"))
        self.git("add", "gravlin.bin")
        self.git("commit", "-qm", "merged")
        expected = bytearray(ours)
        put(expected, 12, record(600, 2))
        self.assertEqual(self.read("gravlin.bin"), bytes(expected))

    def test_a_level_inserted_on_one_side_with_an_edit_on_the_other_is_never_mixed_wrong(self):
        base = data_file(20)
        base += bytes(92 * 3)  # room for the levels insert moves up
        self.repository(base)
        theirs = bytearray(base)
        put(theirs, 15, record(700, 7))
        self.branch_change("theirs", theirs)
        self.run_in(LEVELS, "-q", "insert", "10..23")
        ours = self.read("gravlin.bin")
        self.git("commit", "-qam", "insert")
        self.git("merge", "-q", "--no-edit", "theirs")
        # Base level 15 is ours's level 16 now: theirs's edit went there.
        expected = bytearray(ours)
        put(expected, 16, record(700, 7))
        self.assertEqual(self.read("gravlin.bin"), bytes(expected))

        # Empty levels prove no move: theirs filling base level 11, empty
        # like level 10 where the insert made room, could belong at 11 or 12.
        base2 = bytearray(base)
        put(base2, 10, bytes(RECORD))
        put(base2, 11, bytes(RECORD))
        self.git("checkout", "-q", "-b", "empty", "main~2")
        self.write("gravlin.bin", base2)
        self.git("commit", "-qam", "base2")
        theirs2 = bytearray(base2)
        put(theirs2, 11, record(800, 8))
        self.branch_change("theirs2", theirs2, start="empty")
        self.git("checkout", "-q", "empty")
        self.run_in(LEVELS, "-q", "insert", "10..23")
        ours2 = self.read("gravlin.bin")
        self.git("commit", "-qam", "insert")
        done = self.git("merge", "--no-edit", "theirs2", check=False)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn(b"conflicts in gravlin.bin: level 11;", done.stderr)
        self.assertEqual(self.read("gravlin.bin"), ours2)

    def test_a_criss_cross_history_merges_through_its_merge_bases_merged(self):
        # Both branches change level 3, each its own way, and each merges
        # the other keeping its own: two merge bases, which git merges first,
        # through merge.gravlin.recursive, into the base of the last merge.
        base = data_file()
        self.repository(base)
        a, b = bytearray(base), bytearray(base)
        put(a, 3, record(301, 1))
        put(a, 5, record(305, 1))
        put(b, 3, record(302, 2))
        put(b, 7, record(307, 2))
        self.branch_change("a", a)
        self.branch_change("b", b)
        for branch, other in (("a", "b"), ("b", "a^")):
            self.git("checkout", "-q", branch)
            done = self.git("merge", "--no-edit", other, check=False)
            self.assertIn(b"conflicts in gravlin.bin: level 3;", done.stderr)
            os.remove(self.path("gravlin.bin.conflict"))
            self.git("commit", "-qam", f"{branch}: own level 3 kept")
        # Then a changes level 10, and b level 12 and undoes a's level 5,
        # which both merge bases hold.
        tips = {}
        for branch, changes in (("a", [(10, record(10, 110))]),
                                ("b", [(12, record(12, 112)), (5, base[offset(5):offset(5) + RECORD])])):
            self.git("checkout", "-q", branch)
            tips[branch] = bytearray(self.read("gravlin.bin"))
            for level, rec in changes:
                put(tips[branch], level, rec)
            self.write("gravlin.bin", tips[branch])
            self.git("commit", "-qam", f"{branch}: levels {[level for level, _ in changes]}")
        self.assertEqual(len(self.git("merge-base", "--all", "a", "b").stdout.split()), 2)
        self.git("checkout", "-q", "a")
        trace = self.path(".git/trace")
        done = self.git("merge", "--no-edit", "b", check=False, env=dict(os.environ, GIT_TRACE=trace))
        # Level 7 came through both merge bases, 10 and 12 one side each,
        # and level 5 is undone as b undid it; level 3, which the branches
        # kept each their own way, is a conflict, ours's in the file.
        self.assertNotEqual(done.returncode, 0)
        self.assertIn(b"conflicts in gravlin.bin: level 3;", done.stderr)
        self.assertIn("UU gravlin.bin", self.git("status", "--porcelain").stdout.decode())
        expected = bytearray(tips["a"])
        put(expected, 12, record(12, 112))
        put(expected, 5, base[offset(5):offset(5) + RECORD])
        self.assertEqual(self.read("gravlin.bin"), bytes(expected))
        blocks = [line for line in self.read("gravlin.bin.conflict").decode().split("\n") if line.startswith("level ")]
        self.assertEqual(blocks, ["level 3"])
        # The inner merge ran the driver with --inner and wrote no document:
        # the one document is the last merge's.
        with open(trace) as f:
            runs = [line for line in f if "run_command:" in line and f"{LEVELS} merge " in line]
        self.assertEqual(len(runs), 2, runs)
        self.assertIn(" merge --inner -q ", runs[0])
        self.assertNotIn("--inner", runs[1])
        documents = [name for name in os.listdir(self.folder) if name.endswith(".conflict")]
        self.assertEqual(documents, ["gravlin.bin.conflict"])

    def test_the_driver_by_hand(self):
        base = data_file(10)
        self.write("base.bin", base)
        ours, theirs = bytearray(base), bytearray(base)
        put(ours, 4, record(40, 1))
        put(theirs, 4, record(41, 2))
        self.write("ours.bin", ours)
        self.write("theirs.bin", theirs)
        os.chmod(self.path("ours.bin"), 0o604)
        # A usage error and an unreadable file leave ours as it was: status 2.
        self.assertEqual(self.run_in(LEVELS, "merge", "base.bin", "ours.bin", check=False).returncode, 2)
        missing = self.run_in(LEVELS, "merge", "base.bin", "ours.bin", "gone.bin", check=False)
        self.assertEqual((missing.returncode, self.read("ours.bin")), (2, bytes(ours)))
        # Conflicts: status 1, OURS.conflict without a path, written by
        # replacement, not through a link.
        os.symlink("elsewhere.txt", self.path("ours.bin.conflict"))
        self.write("elsewhere.txt", b"kept\n")
        done = self.run_in(LEVELS, "merge", "base.bin", "ours.bin", "theirs.bin", check=False)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertFalse(os.path.islink(self.path("ours.bin.conflict")))
        self.assertEqual(self.read("elsewhere.txt"), b"kept\n")
        self.assertEqual(stat.S_IMODE(os.stat(self.path("ours.bin")).st_mode), 0o604)
        # --cells: the cells of both merged, the flag still a conflict, ours's.
        self.assertEqual(self.run_in(LEVELS, "merge", "--cells", "base.bin", "ours.bin", "theirs.bin",
                                     check=False).returncode, 1)
        cells = self.read("ours.bin")
        mine, other, old = ours[offset(4):offset(4) + RECORD], theirs[offset(4):offset(4) + RECORD], base[offset(4):offset(4) + RECORD]
        self.assertEqual(cells[offset(4)], mine[0])
        self.assertEqual(cells[offset(4) + 1:offset(4) + RECORD],
                         bytes(b ^ ((o ^ b) | (t ^ b)) for b, o, t in zip(old[1:], mine[1:], other[1:])))
        ours = bytearray(cells)
        # Once merged cleanly, the document a merge wrote goes.
        self.write("theirs.bin", base)
        self.run_in(LEVELS, "merge", "base.bin", "ours.bin", "theirs.bin")
        self.assertFalse(os.path.exists(self.path("ours.bin.conflict")))
        self.assertEqual(self.read("ours.bin"), bytes(ours))
        # Lengths: one side cut the file, the other left the cut part alone.
        short = bytes(base[:offset(8)])
        self.write("ours.bin", short)
        self.write("theirs.bin", base)
        self.run_in(LEVELS, "merge", "-q", "base.bin", "ours.bin", "theirs.bin")
        self.assertEqual(self.read("ours.bin"), short)
        changed = bytearray(base)
        put(changed, 9, record(90, 9))
        self.write("theirs.bin", changed)
        done = self.run_in(LEVELS, "merge", "-q", "base.bin", "ours.bin", "theirs.bin", check=False)
        self.assertEqual(done.returncode, 1)
        self.assertIn(b"conflicts in ours.bin: level 9;", done.stderr)
        self.assertEqual(self.read("ours.bin"), short)
        # One side cut, the other made longer: the length is a conflict.
        longer = bytearray(base) + bytearray(92 * 2)
        put(longer, 12, record(120, 1))
        self.write("theirs.bin", longer)
        done = self.run_in(LEVELS, "merge", "-q", "base.bin", "ours.bin", "theirs.bin", check=False)
        self.assertEqual(done.returncode, 1)
        self.assertIn(b"the file's length", done.stderr)
        self.assertIn(b"level 12", done.stderr)
        self.assertEqual(self.read("ours.bin"), short)

    def test_an_inner_merge_takes_the_base_where_both_changed_and_writes_no_document(self):
        base = data_file(10)
        ours, theirs = bytearray(base), bytearray(base)
        put(ours, 4, record(40, 1))
        put(theirs, 4, record(41, 2))
        put(theirs, 6, record(60, 6))
        ours[20], theirs[20] = 1, 2            # a header byte both changed
        gap = offset(2) + RECORD
        ours[gap], theirs[gap + 2] = 3, 4      # a gap's bytes, each side one
        for name, data in (("base.bin", base), ("ours.bin", ours), ("theirs.bin", theirs)):
            self.write(name, data)
        self.write("ours.bin.conflict", b"someone's notes\n")
        done = self.run_in(LEVELS, "merge", "--inner", "base.bin", "ours.bin", "theirs.bin")
        self.assertEqual(done.stderr, b"merged ours.bin (2 changed)\n")
        expected = bytearray(ours)
        put(expected, 4, base[offset(4):offset(4) + RECORD])
        put(expected, 6, record(60, 6))
        expected[20] = base[20]
        expected[gap + 2] = 4
        self.assertEqual(self.read("ours.bin"), bytes(expected))
        self.assertEqual(self.read("ours.bin.conflict"), b"someone's notes\n")

    def test_lengths_and_far_moves_merge_to_the_exact_bytes(self):
        """Each case: base, ours and theirs made from it, and the merged
        file expected; the merged file is mostly ours, so these are the
        places it must differ from ours: a length cut or grown by theirs,
        levels past ours's end, and levels moved across a large file."""
        base = data_file(12)

        def cut(data, level):
            return bytearray(data[:offset(level)])

        def edited(data, *changes):
            data = bytearray(data)
            for level, rec in changes:
                put(data, level, rec)
            return data

        grown = bytearray(base) + bytearray(92 * 3)
        put(grown, 14, record(140, 4))
        ours_edit = edited(base, (3, record(30, 3)))
        header = bytearray(base)
        header[10] ^= 0x5A
        header[offset(5) + RECORD + 1] = 7  # a gap byte
        cases = [
            # name, ours, theirs, expected
            ("theirs cut the file", ours_edit, cut(base, 8), cut(ours_edit, 8)),
            ("theirs grew it", ours_edit, grown, bytes(ours_edit) + bytes(grown[len(base):])),
            ("ours grew it", grown, edited(base, (5, record(50, 5))), edited(grown, (5, record(50, 5)))),
            ("theirs cut it and changed a header and a gap byte", ours_edit, cut(header, 9),
             bytes(cut(ours_edit, 9))[:10] + bytes([header[10]]) + bytes(cut(ours_edit, 9))[11:offset(5) + RECORD + 1]
             + bytes([7]) + bytes(cut(ours_edit, 9))[offset(5) + RECORD + 2:]),
        ]
        for name, ours, theirs, expected in cases:
            with self.subTest(name):
                self.write("base.bin", base)
                self.write("ours.bin", ours)
                self.write("theirs.bin", theirs)
                self.run_in(LEVELS, "merge", "-q", "base.bin", "ours.bin", "theirs.bin")
                self.assertEqual(self.read("ours.bin"), bytes(expected))

        # A file of 9,000 levels: ours inserted a level at 4090, moving
        # 4090..9000 up one; theirs's edits of base levels 4095 and 8500
        # follow to 4096 and 8501, and one before the insert stays.
        big = data_file(9000) + bytes(92)  # room for the level moved up
        self.write("ours.bin", big)
        self.run_in(LEVELS, "-q", "-f", "ours.bin", "insert", "4090..9001")
        ours = self.read("ours.bin")
        theirs = edited(big, (100, record(1000, 1)), (4095, record(4095 * 3, 2)), (8500, record(8500 * 3, 3)))
        self.write("base.bin", big)
        self.write("theirs.bin", theirs)
        self.run_in(LEVELS, "merge", "-q", "base.bin", "ours.bin", "theirs.bin")
        expected = edited(ours, (100, record(1000, 1)), (4096, record(4095 * 3, 2)), (8501, record(8500 * 3, 3)))
        self.assertEqual(self.read("ours.bin"), bytes(expected))


if __name__ == "__main__":
    sys.argv.pop(1)  # the editor's path: not needed here
    if not LEVELS:
        sys.exit("GRAVLIN_LEVELS names no gravlin-levels program")
    unittest.main()
