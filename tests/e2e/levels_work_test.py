"""gravlin-levels for level work on many levels: ranges and list forms,
documents of levels written all or nothing, absent sources refused, clear,
labelled sheets and safe pictures, show's colour conventions, messages
that name their place and escape what they quote."""
import fcntl
import hashlib
import json
import os
import pty
import random
import resource
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from record_safety_test import wait_until, waiting_on  # noqa: E402
from levels_tool_test import BLACK, GREEN, GREY, LIGHT_GREY, RED, WHITE, decode_png, grid_text, random_cells, start  # noqa: E402

LEVELS = os.environ.get("GRAVLIN_LEVELS")


def limit_file_size(size):
    """A child that may not write past `size` bytes: the write fails with
    EFBIG instead of the signal ending it."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return limit


def size_text(n):
    """A length as the tool's messages give it."""
    for unit, name in ((1024 * 1024, "MiB"), (1024, "KiB")):
        if n >= unit:
            tenths = (n * 10 + unit // 2) // unit
            return f"{tenths // 10} {name}" if tenths % 10 == 0 else f"{tenths // 10}.{tenths % 10} {name}"
    return f"{n} byte" if n == 1 else f"{n} bytes"


def plan_line(level, before, after, size):
    """What import --check tells of a level: `before` the record's bytes the
    data file of `size` bytes holds (fewer when it ends inside it), `after`
    the text's."""
    if len(before) < 89:
        return f"level {level}: new (the file grows to {size_text(max(start(level) + 89, size))})"
    cells = sum(bin(a ^ b).count("1") for a, b in zip(before[1:], after[1:]))
    what = []
    if cells:
        what.append(f"{cells} cell changes" if cells == 1 else f"{cells} cells change")
    if before[0] != after[0]:
        what.append(f"flag &h{before[0]:X} -> &h{after[0]:X}")
    return f"level {level}: " + (", ".join(what) or "unchanged")


class LevelWork(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-work-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))
        self.data = os.path.join(self.folder, "gravlin.bin")

    def path(self, name):
        return os.path.join(self.folder, name)

    def levels(self, *args, input=None, env=None, **kw):
        return subprocess.run([LEVELS, *args], input=input, capture_output=True, cwd=self.folder, timeout=60,
                              env=env, **kw)

    def ok(self, *args, input=None, **kw):
        done = self.levels(*args, input=input, **kw)
        self.assertEqual((done.returncode, done.stderr), (0, b""), args)
        return done.stdout

    def wrote(self, *args, summary, input=None, **kw):
        """A write that ends with its one summary line on standard error."""
        done = self.levels(*args, input=input, **kw)
        self.assertEqual((done.returncode, done.stderr.decode()), (0, summary + "\n"), args)
        return done.stdout

    def failed(self, args, message, status=1, input=None, out=b"", **kw):
        done = self.levels(*args, input=input, **kw)
        self.assertEqual((done.returncode, done.stderr.decode(), done.stdout), (status, message + "\n", out), args)

    def write_data(self, data, name="gravlin.bin"):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name="gravlin.bin"):
        with open(self.path(name), "rb") as f:
            return f.read()

    def digest(self, name="gravlin.bin"):
        return hashlib.sha256(self.read(name)).hexdigest()

    def on_a_terminal(self, *args, env):
        """The tool's output with standard output on a pseudo-terminal."""
        master, slave = pty.openpty()
        try:
            done = subprocess.run([LEVELS, *args], stdout=slave, stderr=subprocess.PIPE, cwd=self.folder,
                                  env=env, timeout=30)
            os.close(slave)
            slave = -1
            out = b""
            while True:
                try:
                    chunk = os.read(master, 65536)
                except OSError:  # the other side is closed and drained
                    break
                if not chunk:
                    break
                out += chunk
            return done.returncode, out.replace(b"\r\n", b"\n"), done.stderr
        finally:
            os.close(master)
            if slave >= 0:
                os.close(slave)

    # -- lists ------------------------------------------------------------------
    def test_list_shows_one_to_nine_and_the_rest_of_the_file_in_three_forms(self):
        size = start(15) + 40  # level 15 in part, 16 absent
        data = bytearray(random.Random(5).randrange(256) for _ in range(size))
        self.write_data(bytes(data))
        table = self.ok("list").decode().splitlines()
        self.assertEqual(table[0], "level offset state   flag cells")
        self.assertEqual([line.split()[0] for line in table[1:]], [str(n) for n in range(1, 16)])
        self.assertEqual(table[-1].split()[:3], ["15", str(start(15)), "partial"])
        self.assertEqual(table[3].split()[3], "&h%X" % data[start(3)])

        rows = [line.split("\t") for line in self.ok("list", "--format=tsv", "--", "-76..-75", "14..16").decode().splitlines()]
        self.assertEqual([r[:3] for r in rows], [["-76", "91", "present"], ["-75", "183", "present"],
                                                 ["14", str(start(14)), "present"], ["15", str(start(15)), "partial"],
                                                 ["16", str(start(16)), "absent"]])
        self.assertEqual(rows[0][3], str(data[91]))
        cells = sum(bin(b).count("1") for b in data[start(14) + 1:start(14) + 89])
        self.assertEqual(rows[2][4], str(cells))

        listed = json.loads(self.ok("list", "--format=json", "14", "16"))
        self.assertEqual(listed, [{"level": 14, "offset": start(14), "state": "present", "flag": data[start(14)],
                                   "cells": cells},
                                  {"level": 16, "offset": start(16), "state": "absent", "flag": 0, "cells": 0}])
        self.assertEqual(self.read(), bytes(data), "list changes nothing")
        # Seven-digit offsets from level 10793 on widen their column; the
        # lines are written as the levels are read.
        self.assertEqual(self.ok("list", "10793", "10792", "1").decode(),
                         "level offset  state   flag cells\n"
                         "10793 1000039 absent  &h0  0\n"
                         "10792 999947  absent  &h0  0\n"
                         "1     7175    present &h%X %d\n" % (data[start(1)], sum(bin(b).count("1") for b in
                                                                                data[start(1) + 1:start(1) + 89])))

    # -- documents of levels --------------------------------------------------------
    def test_a_whole_file_document_round_trips_and_a_bad_block_writes_nothing(self):
        data = bytes(random.Random(9).randrange(256) for _ in range(start(30) + 89))
        self.write_data(data)
        document = self.ok("export", "--", "-76..30")
        blocks = document.decode().split("\n\n")
        self.assertEqual(len(blocks), 107)
        self.assertTrue(blocks[0].startswith("level -76\nflag &h%X\n" % data[91]))
        self.assertTrue(blocks[-1].startswith("level 30\n"))
        with open(self.path("all.txt"), "wb") as f:
            f.write(document)

        # Into a new file, and back out: byte for byte.
        self.ok("-q", "--file", "copy.bin", "import", "all.txt")
        self.assertEqual(self.ok("--file", "copy.bin", "export", "--", "-76..30"), document)
        copied = self.read("copy.bin")
        for level in range(-76, 31):
            self.assertEqual(copied[start(level):start(level) + 89], data[start(level):start(level) + 89], level)
        # Into the same file: nothing changes.
        self.ok("-q", "import", "all.txt")
        self.assertEqual(self.read(), data)
        # Through standard input, checked only.
        self.ok("import", "--check", "-", input=document)

        # A document with two bad blocks: each told at its place, nothing written.
        before = self.digest("copy.bin")
        lines = document.decode().split("\n")
        lines[25 * 10 + 5] = "..x" + lines[25 * 10 + 5][3:]   # level -66, its fourth row
        lines[25 * 50 + 1] = "flag 300"                        # level -26's flag
        bad = "\n".join(lines).replace("level 29\n", "level 30\n")
        with open(self.path("bad.txt"), "w") as f:
            f.write(bad)
        # Checked, the faults are told alike and no plan at all.
        for check in ([], ["--check"]):
            with self.subTest(check=check):
                self.failed(["--file", "copy.bin", "import", *check, "bad.txt"],
                            "bad.txt:256:3: 'x' is not a cell ('.' or '#')\n"
                            "bad.txt:1252:6: the flag is more than 255 (&hFF)\n"
                            "bad.txt:2651:1: level 30 is already at line 2626", out=b"")
                self.assertEqual(self.digest("copy.bin"), before)

    def test_import_takes_what_editors_and_people_write_and_export_stays_exact(self):
        cells = random_cells(21)
        exact = grid_text(0x2A, cells)
        lines = exact.splitlines()
        people = ("\ufeff# level one, by hand\n" + "flag\t42 \r\n" + "\r\n".join(line + " \t" for line in lines[1:11]) +
                  "\r\n# the lower half\n" + "\n".join(lines[11:]))  # no line feed at the end
        self.ok("-q", "import", "6", input=people.encode())
        self.assertEqual(self.ok("export", "6").decode(), exact)
        self.ok("import", "--check", "-", input=("\ufefflevel 6\n" + people[1:]).encode())

    def test_a_failed_write_puts_every_level_of_the_document_back(self):
        data = bytes(random.Random(4).randrange(256) for _ in range(8000))
        self.write_data(data)
        document = "level 1\n" + grid_text(1, {(0, 0)}) + "\nlevel 2\n" + grid_text(2, set()) + \
                   "\nlevel 200\n" + grid_text(3, {(5, 5)})
        done = self.levels("import", "-", input=document.encode(), preexec_fn=limit_file_size(8000))
        self.assertEqual(done.returncode, 1)
        self.assertIn(b"gravlin.bin: cannot write level 200: File too large", done.stderr)
        self.assertTrue(done.stderr.endswith(b"; every level is put back as it was\n"), done.stderr)
        self.assertEqual(self.read(), data)

    def test_a_failed_document_leaves_no_data_file_it_created(self):
        os.remove(self.data) if os.path.exists(self.data) else None
        document = "level 1\n" + grid_text(1, {(0, 0)}) + "\nlevel 200\n" + grid_text(3, {(5, 5)})
        done = self.levels("import", "-", input=document.encode(), preexec_fn=limit_file_size(8000))
        self.assertEqual(done.returncode, 1)
        self.assertIn(b"gravlin.bin: cannot write level 200: File too large", done.stderr)
        self.assertFalse(os.path.exists(self.data))

    def test_a_signal_during_a_documents_write_puts_every_level_back(self):
        data = bytes(random.Random(8).randrange(256) for _ in range(8000))
        self.write_data(data)
        document = "".join(f"level {n}\n" + grid_text(n, {(n, n)}) + "\n" for n in (1, 2, 3))
        with open(self.data, "r+b") as held:
            # Another program reads level 2: the tool takes the three
            # records' locks before it writes any, and waits there.
            fcntl.lockf(held, fcntl.LOCK_SH, 1, start(2))
            p = subprocess.Popen([LEVELS, "import", "-"], stdin=subprocess.PIPE, stderr=subprocess.PIPE,
                                 cwd=self.folder)
            p.stdin.write(document.encode())
            p.stdin.close()
            wait_until(lambda: waiting_on(self.data), "the wait for the lock")
            p.send_signal(signal.SIGTERM)
            # Nothing is written yet: the signal ends the wait and the tool.
            self.assertEqual(p.wait(timeout=30), -signal.SIGTERM)
        self.assertEqual(p.stderr.read(), b"")
        p.stderr.close()
        self.assertEqual(self.read(), data)

    # -- absent sources and clear ---------------------------------------------------
    def test_absent_and_partial_sources_are_refused_unless_allowed(self):
        data = bytes(random.Random(6).randrange(256) for _ in range(start(3) + 10))
        self.write_data(data)
        refusals = [
            (["copy", "20", "1"], "copy: level 20 is not in the file (it starts past its end)"),
            (["copy", "3", "1"], "copy: level 3 is only in part in the file (the file ends inside its record)"),
            (["export", "20"], "export: level 20 is not in the file (it starts past its end)"),
            (["export", "1..4"], "export: level 3 is only in part in the file (the file ends inside its record); "
                                 "level 4 is not in the file (it starts past its end)"),
            (["export", "21..30"], "export: levels 21..30 are not in the file (they start past its end)"),
            (["export", "2", "9", "5..7", "20", "8", "1"],
             "export: levels 5..9 and 20 are not in the file (they start past its end)"),
            (["show", "4"], "show: level 4 is not in the file (it starts past its end)"),
        ]
        for args, message in refusals:
            with self.subTest(args=args):
                self.failed(args, "gravlin-levels: " + message)
                self.assertEqual(self.read(), data)
        # A refused copy into a data file that is not there yet leaves none.
        self.failed(["-f", "new.bin", "copy", "20", "1"],
                    "gravlin-levels: copy: level 20 is not in the file (it starts past its end)")
        self.assertFalse(os.path.exists(self.path("new.bin")))
        self.assertEqual(self.ok("export", "20", "--allow-absent").decode(), grid_text(0, set()))
        self.ok("-q", "copy", "--allow-absent", "20", "1")
        self.assertEqual(self.read()[start(1):start(1) + 89], bytes(89))
        self.assertEqual(self.read()[:start(1)], data[:start(1)])

    def test_clear_writes_empty_records_and_nothing_else(self):
        data = bytes(random.Random(7).randrange(256) for _ in range(8000))
        self.write_data(data)
        self.wrote("clear", "2..4", "9", summary="cleared 4 levels in gravlin.bin (4 changed)")
        after = self.read()
        for level in (2, 3, 4, 9):
            self.assertEqual(after[start(level):start(level) + 89], bytes(89), level)
        outside = [i for i in range(8000) if not any(start(n) <= i < start(n) + 89 for n in (2, 3, 4, 9))]
        self.assertEqual(bytes(after[i] for i in outside), bytes(data[i] for i in outside))
        self.assertEqual(self.ok("list", "--format=tsv", "3").decode(), f"3\t{start(3)}\tpresent\t0\t0\n")

    # -- pictures ---------------------------------------------------------------------
    def test_a_sheet_labels_its_tiles_and_shows_absent_levels_hatched(self):
        self.ok("-q", "import", "1", input=grid_text(0, random_cells(1)).encode())
        self.ok("-q", "import", "2", input=grid_text(0xA5, random_cells(2)).encode())
        self.ok("render", "1..3", "-o", "sheet.png")
        # Taken, as the other commands take it: the same picture.
        self.ok("render", "1..3", "--allow-absent", "-o", "allowed.png")
        self.assertEqual(self.read("allowed.png"), self.read("sheet.png"))
        width, height, rows = decode_png(self.read("sheet.png"))
        self.assertEqual((width, height), (784, 176 + 18))
        band = [row[:256] for row in rows[176:194]]
        self.assertEqual({p for row in band for p in row}, {GREY, WHITE}, "white letters on dark grey")
        # The label of level 1 is one glyph; level 2's "2 &hA5" and level 3's
        # "3 ABSENT" are wider.
        ink = [max((x for x in range(256) if any(rows[y][left + x] == WHITE for y in range(176, 194))), default=-1)
               for left in (0, 264, 528)]
        self.assertLess(ink[0], 14)
        self.assertGreater(ink[1], 6 * 5 * 2)
        self.assertGreater(ink[2], 6 * 7 * 2)
        tile = [row[528:784] for row in rows[:176]]
        self.assertEqual({p for row in tile for p in row}, {RED, BLACK})
        self.assertEqual([tile[0][x] for x in range(8)], [RED, BLACK, BLACK, BLACK] * 2)

        # One level keeps its size; a border or a grid adds to it.
        for args, size in ((["1"], (256, 176)), (["1", "--border"], (272, 192)), (["1", "--grid"], (257, 177))):
            with self.subTest(args=args):
                self.ok("render", *args, "-o", "one.png")
                width, height, rows = decode_png(self.read("one.png"))
                self.assertEqual((width, height), size)
        self.assertEqual(rows[0][:9], [GREY] * 9, "the grid's first line")
        self.ok("render", "1", "--border", "-o", "one.png")
        _, _, rows = decode_png(self.read("one.png"))
        self.assertEqual({rows[y][x] for y in range(8) for x in range(272)}, {LIGHT_GREY})

    def test_render_lays_out_sheets_viewers_open_and_writes_pages_named_from_the_picture(self):
        for level in (1, 5, 40):
            self.ok("-q", "import", str(level), input=grid_text(level, random_cells(level)).encode())
        # Six columns make 40 labelled tiles nearest square.
        self.ok("render", "1..40", "--columns", "auto", "-o", "auto.png")
        self.assertEqual(decode_png(self.read("auto.png"))[:2], (1576, 1406))
        self.ok("render", "1..40", "--columns", "6", "-o", "six.png")
        self.assertEqual(self.read("auto.png"), self.read("six.png"))

        # Seven levels on three pages: 3, 2 and 2, each the sheet of its levels.
        self.ok("render", "1..7", "-o", "sheet.png", "--pages", "3")
        self.assertEqual(sorted(n for n in os.listdir(self.folder) if n.startswith("sheet")),
                         ["sheet-1.png", "sheet-2.png", "sheet-3.png"])
        for page, levels in ((1, ["1..3"]), (2, ["4", "5"]), (3, ["6..7"])):
            with self.subTest(page=page):
                self.ok("render", *levels, "-o", "alone.png")
                self.assertEqual(self.read(f"sheet-{page}.png"), self.read("alone.png"))
        self.ok("render", "1..12", "-o", "p.PNG", "--pages", "12", "--columns", "auto")
        self.assertEqual(sorted(n for n in os.listdir(self.folder) if n.startswith("p-")),
                         [f"p-{n:02d}.PNG" for n in range(1, 13)])

        # Refused before any file is opened.
        os.remove(self.data)
        for args, message in (
                (["1..6000", "--columns", "auto", "-o", "big.png"],
                 "render: --columns auto finds no sheet of 6000 levels within 16384 pixels either way; --pages 2 "
                 "makes sheets that fit"),
                (["1..12000", "--columns", "auto", "--pages", "2", "-o", "big.png"],
                 "render: --columns auto finds no sheet of 6000 levels within 16384 pixels either way; --pages 3 "
                 "makes sheets that fit"),
                (["1..3", "--pages", "5", "-o", "big.png"], "render: 3 levels make at most 3 pages, not 5"),
                (["1..3", "--pages", "2", "-o", "-"], "render: --pages writes a file a page, named from -o OUT.png, "
                                                      "not '-'"),
                (["1..3", "--pages", "0", "-o", "big.png"],
                 "render: the pages must be a whole number from 1 to 100076, not '0'")):
            with self.subTest(args=args):
                self.failed(["render", *args], "gravlin-levels: " + message + "; try 'gravlin-levels render --help'",
                            status=2)
        self.assertFalse(any(n.startswith("big") for n in os.listdir(self.folder)))

    def test_pictures_go_to_standard_output_and_a_failed_render_keeps_the_old_one(self):
        self.ok("-q", "import", "1", input=grid_text(0, random_cells(1)).encode())
        piped = self.ok("render", "1", "2", "-o", "-")
        self.assertEqual(decode_png(piped)[:2], (520, 194))
        code, out, err = self.on_a_terminal("render", "1", "-o", "-", env=dict(os.environ))
        self.assertEqual((code, err), (1, b"gravlin-levels: render: standard output is a terminal; "
                                          b"send the picture to a file or a pipe\n"))

        self.ok("render", "1", "-o", "keep.png")
        kept = self.read("keep.png")
        done = self.levels("render", "1..30", "-o", "keep.png", preexec_fn=limit_file_size(len(kept)))
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, b"gravlin-levels: render: keep.png: cannot write the picture: File too large\n")
        self.assertEqual(self.read("keep.png"), kept)
        self.assertEqual(sorted(os.listdir(self.folder)), ["gravlin.bin", "keep.png"], "no temporary file stays")

        # A large sheet takes seconds; an ending signal meanwhile ends the
        # render as it would, without its temporary file.
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal=sig.name):
                p = subprocess.Popen([LEVELS, "render", "1..9000", "-o", "keep.png"], cwd=self.folder,
                                     stderr=subprocess.PIPE,  # no core file from SIGQUIT
                                     preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
                wait_until(lambda: len(os.listdir(self.folder)) == 3 or p.poll() is not None, "the temporary file")
                p.send_signal(sig)
                self.assertEqual(p.wait(timeout=30), -sig)
                p.stderr.close()
                self.assertEqual(self.read("keep.png"), kept)
                self.assertEqual(sorted(os.listdir(self.folder)), ["gravlin.bin", "keep.png"])

        # Too large a sheet is refused before any file is opened: the data
        # file is not even missed.
        os.remove(self.data)
        self.failed(["render", "1..20000", "-o", "keep.png"],
                    "gravlin-levels: render: the sheet would be 784 x 1346726 pixels; the largest written is 1000000 "
                    "either way; try 'gravlin-levels render --help'", status=2)
        self.assertEqual(self.read("keep.png"), kept)

    # -- show's colours -----------------------------------------------------------------
    def test_show_colours_only_a_terminal_that_wants_them(self):
        self.ok("-q", "import", "1", input=grid_text(3, {(0, 0)}).encode())
        plain = self.ok("export", "1")
        base = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
        cases = [
            ({"TERM": "xterm"}, [], True),
            ({"TERM": "xterm", "NO_COLOR": "1"}, [], False),
            ({"TERM": "xterm", "NO_COLOR": ""}, [], True),
            ({"TERM": "dumb"}, [], False),
            ({"TERM": "dumb"}, ["--color=always"], True),
            ({"TERM": "xterm"}, ["--color=never"], False),
            ({"TERM": "xterm", "NO_COLOR": "1"}, ["--color"], True),
        ]
        for env, args, coloured in cases:
            with self.subTest(env=env, args=args):
                code, out, err = self.on_a_terminal("show", "1", *args, env={**base, **env})
                self.assertEqual((code, err), (0, b""))
                if coloured:
                    self.assertIn(b"\x1b[32;40m\xe2\x96\x88", out)
                    self.assertTrue(out.startswith(b"flag &h3\n"))
                else:
                    self.assertEqual(out, plain)
        self.assertIn(b"\x1b[32;40m", self.ok("show", "1", "--color=always"))
        self.assertEqual(self.ok("show", "1", "--color=auto"), plain)

    def test_show_marks_what_lies_past_the_end_and_the_ruler_numbers_the_editors_screen(self):
        cells = {(0, 0), (9, 1), (31, 21)}
        self.ok("-q", "import", "1", input=grid_text(3, cells).encode())
        ruled = self.ok("show", "1", "--ruler").decode().split("\n")
        self.assertEqual(ruled[:3], ["flag &h3",
                                     "            11111111112222222222333",
                                     "   12345678901234567890123456789012"])
        self.assertEqual(ruled[3:], [f"{y + 1:2} " + row for y, row in enumerate(grid_text(3, cells).split("\n")[1:-1])]
                         + [""])
        coloured = self.ok("show", "1", "--ruler", "--color=always").decode().split("\n")
        self.assertEqual(coloured[:3], ruled[:3], "the ruler has no colour")
        self.assertEqual(coloured[4], " 2 \x1b[32;40m.........\u2588......................\x1b[0m")

        # Level 2's record ends after its flag and 5 bitmap bytes: cells 0 to
        # 39 are in the file, the rest past its end.
        data = self.read().ljust(start(2), b"\0") + bytes([0x12, 0x80, 0, 0, 0, 0x01])
        self.write_data(data)
        shade = "\u2591"
        expected = ["flag &h12  # partial: " + shade + " lies past the end of the file",
                    "#" + "." * 31, "." * 7 + "#" + shade * 24] + [shade * 32] * 20 + [""]
        self.assertEqual(self.ok("show", "2", "--allow-absent").decode().split("\n"), expected)
        coloured = self.ok("show", "2", "--allow-absent", "--color=always").decode().split("\n")
        self.assertEqual(coloured[2], "\x1b[32;40m.......\u2588\x1b[31;40m" + shade * 24 + "\x1b[0m")
        self.assertEqual(coloured[3], "\x1b[32;40m\x1b[31;40m" + shade * 32 + "\x1b[0m")
        absent = self.ok("show", "9", "--allow-absent", "--ruler").decode().split("\n")
        self.assertEqual(absent[0], "flag &h0  # absent: " + shade + " lies past the end of the file")
        self.assertEqual(absent[24], "22 " + shade * 32)
        # What export writes of it stays importable.
        self.assertEqual(self.ok("export", "2", "--allow-absent").decode(), grid_text(0x12, {(0, 0), (7, 1)}))
        self.failed(["list", "--ruler"], "gravlin-levels: list: option '--ruler' belongs to show; "
                                         "try 'gravlin-levels list --help'", status=2)

    # -- messages -------------------------------------------------------------------------
    def test_names_and_arguments_are_escaped_in_messages(self):
        self.failed(["import", "3", "a\nb\x1b[31m.txt"],
                    "gravlin-levels: import: a\\nb\\033[31m.txt: cannot open: No such file or directory")
        self.failed(["--file", "x\ty.bin", "list"], "gravlin-levels: x\\ty.bin: no such file")
        self.failed(["l\x1bst"], "gravlin-levels: unknown command 'l\\033st' (did you mean 'list'?); "
                                  "try 'gravlin-levels --help'", status=2)
        with open(self.path("bad\n.txt"), "w") as f:
            f.write("flag \x1b\n")
        self.failed(["import", "1", "bad\n.txt"], "bad\\n.txt:1:6: the flag is not a number such as &h3 or 3")


if __name__ == "__main__":
    sys.argv.pop(1)  # the editor's path: not needed here
    if not LEVELS:
        sys.exit("GRAVLIN_LEVELS names no gravlin-levels program")
    unittest.main()
