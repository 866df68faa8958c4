"""gravlin-levels with a file per level: export --split into a folder,
import of many documents, single-level texts and folders at once, all or
none, import --check's plan, and the summary line a write leaves."""
import os
import random
import select
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from levels_tool_test import grid_text, random_cells, start  # noqa: E402
from levels_work_test import plan_line, size_text  # noqa: E402
from record_safety_test import DEADLINE, PAUSED_WRITE  # noqa: E402

LEVELS = os.environ.get("GRAVLIN_LEVELS")


def name_of(level):
    return f"level--{-level:02d}.txt" if level < 0 else f"level-{level:05d}.txt"


class LevelFiles(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-files-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))
        self.data = self.path("gravlin.bin")

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def levels(self, *args, input=None, env=None):
        return subprocess.run([LEVELS, *args], input=input, capture_output=True, cwd=self.folder, timeout=60, env=env)

    def run_ok(self, *args, input=None, stderr=""):
        done = self.levels(*args, input=input)
        self.assertEqual((done.returncode, done.stderr.decode()), (0, stderr), args)
        return done.stdout

    def refused(self, args, stderr, out=b"", status=1):
        done = self.levels(*args)
        self.assertEqual((done.returncode, done.stderr.decode(), done.stdout), (status, stderr, out), args)

    def write(self, name, data):
        with open(self.path(name), "wb" if isinstance(data, bytes) else "w") as f:
            f.write(data)

    def read(self, name="gravlin.bin"):
        with open(self.path(name), "rb") as f:
            return f.read()

    def full_file(self, last, seed):
        """A file that holds every level from -76 to `last` whole, every
        byte random."""
        r = random.Random(seed)
        data = bytes(r.randrange(256) for _ in range(start(last) + 89))
        self.write("gravlin.bin", data)
        return data

    def scrambled(self, data, seed):
        """The same file with every record's bytes changed, the bytes
        between and before the records left."""
        r = random.Random(seed)
        out = bytearray(data)
        for level in range(-76, (len(data) - 7083) // 92 + 1):
            if start(level) + 89 <= len(data):
                out[start(level):start(level) + 89] = bytes(r.randrange(256) for _ in range(89))
        return bytes(out)

    # -- export --split ---------------------------------------------------------------
    def test_split_export_and_folder_import_round_trip_a_whole_file(self):
        data = self.full_file(150, seed=1)
        self.run_ok("export", "--split", "levels", "--", "-76..150")
        names = sorted(os.listdir(self.path("levels")))
        self.assertEqual(set(names), {name_of(n) for n in range(-76, 151)})
        # Byte order: the levels below 0 first, then 0, 1, 2, ... in order.
        self.assertEqual(names[76:], [name_of(n) for n in range(0, 151)])
        self.assertTrue(all(name.startswith("level--") for name in names[:76]))
        for level in (-76, -1, 0, 7, 150):
            self.assertEqual(self.read(os.path.join("levels", name_of(level))),
                             self.run_ok("export", str(level)), level)

        # Back into the same file, every record scrambled first: byte for byte.
        self.write("gravlin.bin", self.scrambled(data, seed=2))
        self.run_ok("import", "levels", stderr="imported 227 levels into gravlin.bin (227 changed)\n")
        self.assertEqual(self.read(), data)

    def test_split_export_makes_the_folder_replaces_files_whole_and_exports_a_level_once(self):
        self.full_file(20, seed=3)
        os.makedirs(self.path("levels"))
        self.write(os.path.join("levels", name_of(2)), "old text\n")
        os.link(self.path("levels", name_of(2)), self.path("old-link"))
        self.run_ok("export", "2..3", "3", "2", "--split", self.path("levels", "more"))
        self.assertEqual(sorted(os.listdir(self.path("levels", "more"))), [name_of(2), name_of(3)])
        self.run_ok("export", "2..3", "3", "--split", "levels")
        self.assertEqual(sorted(os.listdir(self.path("levels"))), sorted([name_of(2), name_of(3), "more"]))
        self.assertEqual(self.read(os.path.join("levels", name_of(2))), self.run_ok("export", "2"))
        # Replaced by a new file renamed over it, not written in place.
        self.assertEqual(self.read("old-link"), b"old text\n")
        # A level given twice goes once into a document as well.
        document = self.run_ok("export", "2..3", "3")
        self.assertEqual(document.count(b"level 3\n"), 1)
        self.refused(["export", "1", "--split", "gravlin.bin"],
                     "gravlin-levels: export: gravlin.bin: is a regular file, not a folder\n")
        self.refused(["export", "30", "--split", "far"],
                     "gravlin-levels: export: level 30 is not in the file (it starts past its end)\n")
        self.assertFalse(os.path.exists(self.path("far")))

    def test_split_export_leaves_unchanged_files_alone_and_prunes_its_own_names_only(self):
        data = bytearray(self.full_file(9, seed=13))
        self.run_ok("export", "1..9", "--split", "levels")
        old = 946684800  # 2000-01-01
        for level in range(1, 10):
            os.utime(self.path("levels", name_of(level)), (old, old))
        before = {level: os.stat(self.path("levels", name_of(level))) for level in range(1, 10)}
        data[start(3) + 5] ^= 0x10
        self.write("gravlin.bin", bytes(data))
        others = ["7.txt", "level-7.txt", "notes.txt", "level-0008.txt", ".level-00008.txt.Ab12Cd"]
        for name in others:
            self.write(os.path.join("levels", name), "kept\n")
        os.mkdir(self.path("levels", name_of(10)))

        self.run_ok("export", "2..5", "--split", "levels", "--prune")
        names = set(os.listdir(self.path("levels")))
        self.assertEqual(names, {name_of(n) for n in range(2, 6)} | set(others) | {name_of(10)})
        for level in range(2, 6):
            now = os.stat(self.path("levels", name_of(level)))
            self.assertEqual(self.read(os.path.join("levels", name_of(level))), self.run_ok("export", str(level)))
            # Only level 3's text changed: the others are the same files, untouched.
            untouched = (now.st_ino, now.st_mtime) == (before[level].st_ino, before[level].st_mtime)
            self.assertEqual(untouched, level != 3, level)
        self.refused(["export", "1", "--prune"], "gravlin-levels: export: --prune needs --split DIR, the folder it "
                                                 "prunes; try 'gravlin-levels export --help'\n", status=2)

    def test_a_folder_import_names_the_levels_no_file_holds(self):
        self.full_file(12, seed=14)
        self.run_ok("export", "2..4", "6..9", "--split", "levels")
        note = "levels 1, 5 and 10..12 of gravlin.bin are in no file of levels (left as they are)\n"
        self.run_ok("import", "levels", stderr=note + "imported 7 levels into gravlin.bin (nothing changed)\n")
        done = self.levels("import", "--check", "levels")
        self.assertEqual((done.returncode, done.stderr.decode()), (0, note))
        self.assertEqual(len(done.stdout.splitlines()), 7)
        self.run_ok("import", "-q", "levels")
        # With other texts beside the folder; levels below 1 count where a text holds one.
        self.write("low.txt", self.run_ok("export", "--", "-76..-1"))
        self.write("1.txt", self.run_ok("export", "1"))
        self.run_ok("import", "low.txt", "levels", "1.txt",
                    stderr="levels 0, 5 and 10..12 of gravlin.bin are in none of the texts (left as they are)\n"
                           "imported 84 levels into gravlin.bin (nothing changed)\n")
        # Texts without a folder say nothing of the rest.
        self.run_ok("import", "1.txt", stderr="imported 1 level into gravlin.bin (nothing changed)\n")

    def test_a_replaced_level_file_takes_only_read_and_write_bits_less_the_umask(self):
        self.full_file(5, seed=4)
        os.makedirs(self.path("levels"))
        for level, mode in ((1, 0o6777), (2, 0o640), (3, 0o4755)):
            self.write(os.path.join("levels", name_of(level)), "old text\n")
            os.chmod(self.path("levels", name_of(level)), mode)
        previous = os.umask(0o022)
        try:
            self.run_ok("export", "1..4", "--split", "levels")
        finally:
            os.umask(previous)
        modes = {level: os.stat(self.path("levels", name_of(level))).st_mode & 0o7777 for level in (1, 2, 3, 4)}
        self.assertEqual(modes, {1: 0o644, 2: 0o640, 3: 0o644, 4: 0o644})

    def test_an_ending_signal_ends_a_split_export_between_two_files(self):
        self.assertTrue(PAUSED_WRITE, "GRAVLIN_PAUSED_WRITE names no library")
        self.full_file(5, seed=4)
        os.makedirs(self.path("levels"))
        for level in range(1, 6):
            self.write(os.path.join("levels", name_of(level)), "old\n")
        for name in ("paused", "go"):
            os.mkfifo(self.path(name))
        paused = os.open(self.path("paused"), os.O_RDONLY | os.O_NONBLOCK)
        keep = os.open(self.path("paused"), os.O_WRONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, paused)
        self.addCleanup(os.close, keep)
        env = dict(os.environ, LD_PRELOAD=PAUSED_WRITE, GRAVLIN_PAUSE_AT="3", GRAVLIN_PAUSE_DIR=self.folder)
        # Halted in the third file's write.
        p = subprocess.Popen([LEVELS, "export", "1..5", "--split", "levels"], cwd=self.folder, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        ready, _, _ = select.select([paused], [], [], DEADLINE)
        self.assertTrue(ready, "the export never reached its halted write")
        p.send_signal(signal.SIGTERM)
        with open(self.path("go"), "wb") as go:
            go.write(b"g")
        _, err = p.communicate(timeout=DEADLINE)
        self.assertEqual((p.returncode, err), (-signal.SIGTERM, b""))
        for level in range(1, 6):
            expected = self.run_ok("export", str(level)) if level <= 3 else b"old\n"
            self.assertEqual(self.read(os.path.join("levels", name_of(level))), expected, level)
        self.assertEqual(sorted(os.listdir(self.path("levels"))), [name_of(n) for n in range(1, 6)])

    # -- import of many texts -----------------------------------------------------------
    def test_documents_single_level_texts_and_folders_import_in_one_call(self):
        data = self.full_file(60, seed=5)
        self.write("low.txt", self.run_ok("export", "--", "-76..0"))
        self.run_ok("export", "1..50", "--split", "levels")
        self.write("51.txt", self.run_ok("export", "51"))
        self.write("level-52.txt", self.run_ok("export", "52"))
        self.write("level-0053.txt", self.run_ok("export", "53"))
        self.write("high.txt", self.run_ok("export", "54..60"))
        self.write("gravlin.bin", self.scrambled(data, seed=6))
        self.run_ok("import", "low.txt", "levels/", "51.txt", "level-52.txt", "level-0053.txt", "high.txt",
                    stderr="imported 137 levels into gravlin.bin (137 changed)\n")
        self.assertEqual(self.read(), data)
        # Into a file that is not there yet: every record, nothing else.
        self.run_ok("-f", "new.bin", "import", "-q", "low.txt", "levels", "51.txt", "level-52.txt", "level-0053.txt",
                    "high.txt")
        new = self.read("new.bin")
        self.assertEqual(len(new), len(data))
        for level in range(-76, 61):
            self.assertEqual(new[start(level):start(level) + 89], data[start(level):start(level) + 89], level)

    def test_a_refused_text_among_many_writes_nothing(self):
        data = self.full_file(30, seed=7)
        self.run_ok("export", "1..30", "--split", "levels")
        self.write("doc.txt", self.run_ok("export", "--", "-5..-1"))
        bad = self.run_ok("export", "9").decode().split("\n")
        bad[4] = "x" + bad[4][1:]
        self.write(os.path.join("levels", name_of(9)), "\n".join(bad))
        self.write("gravlin.bin", self.scrambled(data, seed=8))
        before = self.read()
        stamp = os.stat(self.data).st_mtime_ns
        cases = [
            (["doc.txt", "levels"], f"levels/{name_of(9)}:5:1: 'x' is not a cell ('.' or '#')\n"),
            (["levels", "notes.txt"], f"levels/{name_of(9)}:5:1: 'x' is not a cell ('.' or '#')\n"
                                      "notes.txt:1:1: neither a document of levels (a block starts with a line "
                                      "'level N') nor a text of one level named for its level (level-00007.txt or "
                                      "7.txt)\n"),
            (["doc.txt", "-3.txt", "absent.txt"], "gravlin-levels: import: absent.txt: cannot open: "
                                                  "No such file or directory\n"),
            (["doc.txt", "-3.txt"], "-3.txt:1:1: level -3 is also in doc.txt:51\n"),
            (["empty"], "gravlin-levels: import: empty: the folder holds no level text (*.txt)\n"),
        ]
        self.write("notes.txt", self.run_ok("export", "4"))
        self.write("-3.txt", self.run_ok("export", "4"))
        os.makedirs(self.path("empty"))
        for texts, message in cases:
            with self.subTest(texts=texts):
                self.refused(["import", *texts], message)
                self.assertEqual(self.read(), before)
                self.assertEqual(os.stat(self.data).st_mtime_ns, stamp)
        # Standard input has no name: a text of one level there is refused
        # as a document, as ever.
        done = self.levels("import", "doc.txt", "-", input=self.run_ok("export", "4"))
        self.assertEqual((done.returncode, done.stderr.decode()),
                         (1, "<stdin>:1:1: a block of the document starts with a line 'level N'\n"))
        self.assertEqual(self.read(), before)

    def test_import_reads_a_file_once_however_named_and_refuses_what_is_no_text(self):
        data = self.full_file(9, seed=11)
        self.run_ok("export", "1..3", "--split", "levels")
        os.symlink(os.path.join("levels", name_of(2)), self.path("2.txt"))
        self.write("gravlin.bin", self.scrambled(data, seed=12))
        # The folder, a file in it by another path, and a link to another:
        # three levels, no clash of a file with itself.
        self.run_ok("import", "levels", "./levels/" + name_of(1), "2.txt", "levels/",
                    stderr="levels 4..9 of gravlin.bin are in none of the texts (left as they are)\n"
                           "imported 3 levels into gravlin.bin (3 changed)\n")
        self.assertEqual(self.read()[start(1):start(4)], data[start(1):start(4)])
        # A document on standard input named twice is read once.
        document = self.run_ok("export", "4..5")
        done = self.levels("import", "-q", "-", "-", input=document)
        self.assertEqual((done.returncode, done.stderr), (0, b""))

        # Piped in without '-': told to add it, nothing read or written.
        before = self.read()
        done = self.levels("import", input=document)
        self.assertEqual((done.returncode, done.stderr.decode()),
                         (2, "gravlin-levels: import: no level or text given; to read standard input, give '-'; "
                             "try 'gravlin-levels import --help'\n"))
        # A data file where a text belongs, named, as a level's text or on
        # standard input.
        self.write("old.bin", data)
        hint = ": a data file, not a text\n"
        for args, name in ((["old.bin"], "old.bin"), (["levels", "old.bin"], "old.bin"), (["3", "old.bin"], "old.bin"),
                           (["-"], "<stdin>"), (["3"], "<stdin>")):
            with self.subTest(args=args):
                done = self.levels("import", *args, input=data)
                self.assertEqual((done.returncode, done.stderr.decode()), (1, "gravlin-levels: import: " + name + hint))
        self.assertEqual(self.read(), before)

    # -- import --check -----------------------------------------------------------------
    def test_check_tells_what_each_level_would_get_and_writes_nothing(self):
        data = bytearray(self.full_file(8, seed=9))
        record = lambda n: bytes(data[start(n):start(n) + 89])  # noqa: E731
        text = lambda n: self.run_ok("export", str(n)).decode()  # noqa: E731
        changed = grid_text(3, random_cells(3))
        flag_only = text(5).replace(f"flag &h{data[start(5)]:X}\n", f"flag &h{(data[start(5)] + 1) % 256:X}\n")
        document = (f"level 3\n{changed}\nlevel 4\n{text(4)}\nlevel 5\n{flag_only}\nlevel 9\n{grid_text(0, set())}\n"
                    f"level 20\n{grid_text(1, {(0, 0)})}")
        self.write("doc.txt", document)
        self.write("level-00006.txt", text(6))
        before = self.read()
        out = self.run_ok("import", "--check", "doc.txt", "level-00006.txt")
        self.assertEqual(out.decode().splitlines(), [
            plan_line(3, record(3), self.bytes_of("doc.txt", 3), len(data)),
            "level 4: unchanged",
            f"level 5: flag &h{data[start(5)]:X} -> &h{(data[start(5)] + 1) % 256:X}",
            f"level 9: new (the file grows to {size_text(start(9) + 89)})",
            f"level 20: new (the file grows to {size_text(start(20) + 89)})",
            "level 6: unchanged",
        ])
        self.assertRegex(out.decode().splitlines()[0], r"^level 3: \d+ cells change, flag &h[0-9A-F]+ -> &h3$")
        self.assertEqual(self.read(), before)
        # A refused text, after the good one or before it: no plan is told,
        # as the import it plans would not be made, and the status is 1.
        self.write("bad.txt", "level 7\nflag 300\n")
        for texts in (["doc.txt", "bad.txt"], ["bad.txt", "doc.txt"]):
            done = self.levels("import", "--check", *texts)
            self.assertEqual((done.returncode, done.stderr.decode(), done.stdout),
                             (1, "bad.txt:2:6: the flag is more than 255 (&hFF)\n", b""), texts)
        # Without a data file every level is new, and none is made.
        done = self.levels("-f", "none.bin", "import", "--check", "level-00006.txt")
        self.assertEqual((done.returncode, done.stdout.decode()),
                         (0, f"level 6: new (the file grows to {size_text(start(6) + 89)})\n"))
        self.assertFalse(os.path.exists(self.path("none.bin")))

    def test_a_folders_file_that_is_not_regular_is_refused_without_waiting(self):
        data = self.full_file(8, seed=4)
        os.mkdir(self.path("texts"))
        self.write("texts/level-00001.txt", self.run_ok("export", "3"))
        os.mkfifo(self.path("texts", "x.txt"))
        fifo = "gravlin-levels: import: texts/x.txt: is a FIFO, not a regular file\n"
        # A dangling link is named itself, not taken for the folder's fault.
        dangling = "gravlin-levels: import: texts/level-00002.txt: cannot open: No such file or directory\n"
        for odd, message in (("x.txt", fifo), ("level-00002.txt", dangling)):
            if odd == "level-00002.txt":
                os.remove(self.path("texts", "x.txt"))
                os.symlink("nowhere.txt", self.path("texts", odd))
            for args, status, told in ((["import", "texts"], 1, message), (["import", "--check", "texts"], 1, message),
                                       (["diff", "texts", "gravlin.bin"], 2, message.replace("import", "diff"))):
                with self.subTest(odd=odd, args=args):
                    done = subprocess.run([LEVELS, *args], capture_output=True, cwd=self.folder, timeout=DEADLINE)
                    self.assertEqual((done.returncode, done.stderr.decode(), done.stdout), (status, told, b""))
                    self.assertEqual(self.read(), data)
        # A FIFO named on the command line is read as it always was: as the
        # writer at its other end gives it.
        os.mkfifo(self.path("pipe.txt"))
        reader = subprocess.Popen([LEVELS, "import", "-q", "pipe.txt"], cwd=self.folder, stderr=subprocess.PIPE)
        with open(self.path("pipe.txt"), "wb") as pipe:
            pipe.write(b"level 2\n" + self.run_ok("export", "5"))
        self.assertEqual((reader.wait(timeout=DEADLINE), reader.stderr.read()), (0, b""))
        self.assertEqual(self.read()[start(2):start(2) + 89], data[start(5):start(5) + 89])

    def test_the_first_line_that_is_neither_comment_nor_empty_decides_however_far_down(self):
        data = self.full_file(8, seed=6)
        leading = "# made by hand, with a long preface\n\n" * 20000  # 760 KiB
        self.write("x.txt", leading + "level 2\n" + self.run_ok("export", "7").decode())
        self.write("level-00003.txt", leading + self.run_ok("export", "6").decode())
        out = self.run_ok("import", "--check", "x.txt")
        self.assertEqual(out.decode(), plan_line(2, data[start(2):start(2) + 89], data[start(7):start(7) + 89],
                                                 len(data)) + "\n")
        # A single level's text is no longer than any level's text may be,
        # its comments and all; diff reads both as import does.
        self.refused(["import", "level-00003.txt"],
                     "gravlin-levels: import: level-00003.txt: longer than any level's text (more than 65536 bytes)\n")
        done = self.levels("diff", "--stat", "gravlin.bin", "x.txt")
        self.assertEqual((done.returncode, done.stdout), (1, b"level 2: " + self.levels(
            "diff", "--stat", "2", "7").stdout.split(b": ", 1)[1]))

    def bytes_of(self, name, level):
        """The record a level's block in a document gives, by the tool's
        own import into a scratch file."""
        scratch = self.path("scratch.bin")
        if os.path.exists(scratch):
            os.remove(scratch)
        with open(self.path(name)) as f:
            blocks = f.read().split("\n\n")
        block = next(b for b in blocks if b.startswith(f"level {level}\n"))
        done = self.levels("-f", scratch, "import", "-q", str(level), input=block.split("\n", 1)[1].encode())
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(scratch, "rb") as f:
            return f.read()[start(level):start(level) + 89]

    # -- the summary line -----------------------------------------------------------------
    def test_every_write_ends_with_a_summary_line_unless_quiet(self):
        data = self.full_file(9, seed=10)
        size = len(data)
        self.write("one.txt", grid_text(2, {(1, 1)}))
        cases = [
            (["import", "3", "one.txt"], "imported level 3 into gravlin.bin (1 changed)"),
            (["import", "3", "one.txt"], "imported level 3 into gravlin.bin (nothing changed)"),
            (["copy", "3", "4"], "copied level 3 to level 4 in gravlin.bin (1 changed)"),
            (["clear", "3..4", "3"], "cleared 2 levels in gravlin.bin (2 changed)"),
            (["clear", "10"], f"cleared 1 level in gravlin.bin (1 new; the file grew from {size_text(size)} to "
                              f"{size_text(size + 92)})"),

            (["clear", "99999"], f"cleared 1 level in gravlin.bin (1 new; the file grew from {size_text(size + 92)} "
                                 f"to {size_text(start(99999) + 89)})"),
        ]
        for args, summary in cases:
            with self.subTest(args=args):
                self.run_ok(*args, stderr=summary + "\n")
        self.assertEqual(len(self.read()), start(99999) + 89)
        # A growth too small to show in KiB is told in bytes.
        level = next(n for n in range(10, 100) if size_text(start(n) + 89) == size_text(start(n + 1) + 89))
        self.write("small.bin", bytes(start(level) + 89))
        self.run_ok("-f", "small.bin", "clear", str(level + 1),
                    stderr=f"cleared 1 level in small.bin (1 new; the file grew from {start(level) + 89} bytes to "
                           f"{start(level + 1) + 89} bytes)\n")
        # A file the write makes is created; an empty one that was there grows.
        self.run_ok("-f", "new.bin", "clear", "1", stderr=f"cleared 1 level in new.bin (1 new; the file was created, "
                                                          f"{size_text(start(1) + 89)})\n")
        self.write("empty.bin", b"")
        self.run_ok("-f", "empty.bin", "copy", "--allow-absent", "1..2", "1",
                    stderr=f"copied levels 1..2 to levels 1..2 in empty.bin (2 new; the file grew from 0 bytes to "
                           f"{size_text(start(2) + 89)})\n")
        for quiet in ("-q", "--quiet"):
            before = self.read()
            self.run_ok("copy", quiet, "2", "5")
            self.assertEqual(self.read()[start(5):start(5) + 89], before[start(2):start(2) + 89])
        # Reading commands tell nothing.
        self.write("level-00002.txt", grid_text(2, {(1, 1)}))
        for args in (["list", "1..3"], ["export", "1"], ["show", "1"], ["import", "--check", "level-00002.txt"],
                     ["render", "1", "-o", "one.png"]):
            with self.subTest(args=args):
                done = self.levels(*args)
                self.assertEqual((done.returncode, done.stderr), (0, b""), args)
        self.refused(["list", "-q"], "gravlin-levels: list: option '-q' belongs to clear, copy, delete, export, import, "
                                     "insert, merge, move, recover, render and swap; try 'gravlin-levels list --help'\n",
                     status=2)


if __name__ == "__main__":
    sys.argv.pop(1)  # the editor's path: not needed here
    if not LEVELS:
        sys.exit("GRAVLIN_LEVELS names no gravlin-levels program")
    unittest.main()
