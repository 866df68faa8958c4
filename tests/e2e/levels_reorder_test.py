"""gravlin-levels moving levels about: a range copied (overlapping ones as
if through a buffer), levels moved, swapped, inserted and deleted, each
checked byte for byte against a model of the data file of its own: a
bytearray, level n's record the 89 bytes at 92 * n + 7083. A write that
fails in the middle leaves every byte as it was."""
import os
import random
import resource
import signal
import subprocess
import sys
import tempfile
import unittest

LEVELS = os.environ.get("GRAVLIN_LEVELS")
RECORD = 89
HIGHEST = 99999


def offset(level):
    return 92 * level + 7083


class FileModel:
    """The data file as bytes; a record past the end reads as zeros, and a
    write past the end grows the file to end at the record."""

    def __init__(self, data):
        self.data = bytearray(data)

    def read(self, level):
        record = self.data[offset(level):offset(level) + RECORD]
        return bytes(record) + bytes(RECORD - len(record))

    def write(self, level, record):
        end = offset(level) + RECORD
        if len(self.data) < end:
            self.data.extend(bytes(end - len(self.data)))
        self.data[offset(level):end] = record

    def copy(self, first, last, to):
        records = [self.read(n) for n in range(first, last + 1)]
        for i, record in enumerate(records):
            self.write(to + i, record)

    def move(self, first, last, to):
        records = [self.read(n) for n in range(first, last + 1)]
        for n in range(first, last + 1):
            if not to <= n < to + len(records):
                self.write(n, bytes(RECORD))
        for i, record in enumerate(records):
            self.write(to + i, record)

    def swap(self, a, b):
        ra, rb = self.read(a), self.read(b)
        self.write(a, rb)
        self.write(b, ra)

    def insert(self, first, last, count=1):
        """Levels first to last - count up by count, the first count
        empty; False, and nothing changed, where a level pushed past `last`
        is not empty."""
        if any(self.read(n) != bytes(RECORD) for n in range(last - count + 1, last + 1)):
            return False
        records = [self.read(n) for n in range(first, last + 1)]
        self.shift(first, records, [bytes(RECORD)] * count + records[:-count])
        return True

    def delete(self, first, last, count=1):
        """Levels first + count to last down by count, the freed ones at the
        end empty; the file never grows."""
        records = [self.read(n) for n in range(first, last + 1)]
        self.shift(first, records, records[count:] + [bytes(RECORD)] * count, grow=False)
        return True

    def shift(self, first, old, new, grow=True):
        # Only the records that change; without growth none past the end,
        # where the file reads as zeros already.
        for i, (was, now) in enumerate(zip(old, new)):
            if was != now:
                if grow:
                    self.write(first + i, now)
                else:
                    at = offset(first + i)
                    self.data[at:at + RECORD] = now[:max(0, len(self.data) - at)]


def limit_file_size(size):
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return limit


class Reorder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-reorder-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))
        self.data = os.path.join(self.folder, "gravlin.bin")

    def levels(self, *args, **kw):
        return subprocess.run([LEVELS, *args], capture_output=True, cwd=self.folder, timeout=120, **kw)

    def ok(self, *args, **kw):
        done = self.levels("-q", *args, **kw)
        self.assertEqual((done.returncode, done.stderr), (0, b""), args)
        return done.stdout

    def write_data(self, data):
        with open(self.data, "wb") as f:
            f.write(data)

    def read(self):
        with open(self.data, "rb") as f:
            return f.read()

    def random_file(self, seed, size):
        data = random.Random(seed).randbytes(size)
        self.write_data(data)
        return FileModel(data)

    def test_each_command_changes_the_file_as_the_model_does(self):
        # Level 30 in part: the file ends 50 bytes into its record.
        model = self.random_file(1, offset(30) + 50)
        steps = [
            (["copy", "3", "7"], lambda: model.copy(3, 3, 7)),
            (["copy", "2..6", "4"], lambda: model.copy(2, 6, 4)),    # overlapping upwards
            (["copy", "10..15", "8"], lambda: model.copy(10, 15, 8)),  # overlapping downwards
            (["copy", "--", "-76..-70", "40"], lambda: model.copy(-76, -70, 40)),  # grows the file
            (["copy", "20..22", "20"], lambda: model.copy(20, 22, 20)),
            (["move", "5", "9"], lambda: model.move(5, 5, 9)),
            (["move", "11..14", "12"], lambda: model.move(11, 14, 12)),
            (["move", "16..19", "14"], lambda: model.move(16, 19, 14)),
            (["move", "2..3", "2"], lambda: model.move(2, 3, 2)),
            (["swap", "1", "8"], lambda: model.swap(1, 8)),
            (["swap", "--", "-3", "4"], lambda: model.swap(-3, 4)),
            (["swap", "6", "6"], lambda: model.swap(6, 6)),
            (["delete", "2"], lambda: model.delete(2, 9)),
            (["insert", "3"], lambda: model.insert(3, 9)),
            (["insert", "10..55", "4"], lambda: model.insert(10, 55, 4)),
            (["delete", "5..30", "3"], lambda: model.delete(5, 30, 3)),
            (["delete", "40..60", "20"], lambda: model.delete(40, 60, 20)),
            (["insert", "1..50", "2"], lambda: model.insert(1, 50, 2)),
            (["insert", "500..600"], lambda: model.insert(500, 600)),  # past the end: nothing
            (["delete", "500..600"], lambda: model.delete(500, 600)),
        ]
        for args, change in steps:
            with self.subTest(args=args):
                self.ok(*args)
                change()
                self.assertEqual(self.read(), bytes(model.data))

    def test_copy_from_another_file_takes_its_levels_all_or_none(self):
        model = self.random_file(11, offset(30) + RECORD)
        other = FileModel(random.Random(12).randbytes(offset(20) + 40))  # 20 in part, 21 on absent
        with open(os.path.join(self.folder, "other.bin"), "wb") as f:
            f.write(bytes(other.data))
        # A range, a single level, and one past the file's end: only the
        # records change, and the summary names the source.
        cases = [
            (["copy", "--from", "other.bin", "3..5", "10"], 3, 5, 10,
             "copied levels 3..5 of other.bin to levels 10..12 in gravlin.bin (3 changed)"),
            (["copy", "7", "1", "--from", "other.bin"], 7, 7, 1,
             "copied level 7 of other.bin to level 1 in gravlin.bin (1 changed)"),
            (["copy", "--from=other.bin", "--", "-76..-75", "31"], -76, -75, 31,
             "copied levels -76..-75 of other.bin to levels 31..32 in gravlin.bin (2 new; the file grew from "
             "9.7 KiB to 9.9 KiB)"),
        ]
        for args, first, last, to, summary in cases:
            with self.subTest(args=args):
                done = self.levels(*args)
                self.assertEqual((done.returncode, done.stderr.decode()), (0, summary + "\n"))
                for i, level in enumerate(range(first, last + 1)):
                    model.write(to + i, other.read(level))
                self.assertEqual(self.read(), bytes(model.data))

        # Sources the other file does not hold whole are named, and nothing
        # is written; allowed, they read as empty.
        before = self.read()
        done = self.levels("copy", "--from", "other.bin", "19..22", "1")
        self.assertEqual((done.returncode, done.stderr.decode()),
                         (1, "gravlin-levels: copy: other.bin: level 20 is only in part in the file (the file ends "
                             "inside its record); levels 21..22 are not in the file (they start past its end)\n"))
        done = self.levels("copy", "--from", "none.bin", "1", "2")
        self.assertEqual((done.returncode, done.stderr.decode()), (1, "gravlin-levels: none.bin: no such file\n"))
        self.assertEqual(self.read(), before)
        self.ok("copy", "--from", "other.bin", "19..22", "1", "--allow-absent")
        for i, level in enumerate(range(19, 23)):
            model.write(1 + i, other.read(level))
        self.assertEqual(self.read(), bytes(model.data))

        # A write that fails puts back every level written before it.
        before = self.read()
        done = self.levels("copy", "--from", "other.bin", "1..9", "28", preexec_fn=limit_file_size(len(before)))
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertTrue(done.stderr.endswith(b"; every level is put back as it was\n"), done.stderr)
        self.assertEqual(self.read(), before)

        # The data file under other names copies as a plain copy, through a
        # buffer where the ranges overlap, and never waits for itself.
        os.symlink("gravlin.bin", os.path.join(self.folder, "link.bin"))
        os.link(self.data, os.path.join(self.folder, "hard.bin"))
        for name, first, last, to in (("link.bin", 2, 6, 4), ("./gravlin.bin", 10, 15, 8), ("hard.bin", 3, 3, 20)):
            with self.subTest(source=name):
                self.ok("copy", "--from", name, f"{first}..{last}", str(to))
                model.copy(first, last, to)
                self.assertEqual(self.read(), bytes(model.data))

        # Into a data file not there yet.
        done = self.levels("-f", "new.bin", "copy", "--from", "other.bin", "1..2", "1")
        self.assertEqual((done.returncode, done.stderr.decode()),
                         (0, "copied levels 1..2 of other.bin to levels 1..2 in new.bin (2 new; the file was "
                             "created, 7.2 KiB)\n"))

    def test_shifts_change_only_the_records_within_their_levels_as_the_model_does(self):
        # Levels 1 to 9, then the game's own data: 1,600 bytes that are no
        # level's, though levels 10 to 26 lie over them. Without a range a
        # shift stays within 1..9; a level pushed out that is not empty
        # refuses the insert.
        model = self.random_file(8, offset(9) + RECORD + 1600)
        game = len(model.data) - 1600
        steps = [
            (["insert", "4"], lambda: model.insert(4, 9)),  # level 9 is not empty
            (["delete", "4"], lambda: model.delete(4, 9)),
            (["insert", "4"], lambda: model.insert(4, 9)),
            (["insert", "2", "2"], lambda: model.insert(2, 9, 2)),  # level 8 is not empty
            (["delete", "1", "3"], lambda: model.delete(1, 9, 3)),
            (["insert", "1", "3"], lambda: model.insert(1, 9, 3)),
            (["delete", "9"], lambda: model.delete(9, 9)),
            (["insert", "7", "3"], lambda: model.insert(7, 9, 3)),  # 7 and 8 are not empty
            (["delete", "1", "9"], lambda: model.delete(1, 9, 9)),
            (["copy", "--", "-20..-12", "1"], lambda: model.copy(-20, -12, 1)),
            (["delete", "3..7", "2"], lambda: model.delete(3, 7, 2)),
            (["insert", "2..6", "2"], lambda: model.insert(2, 6, 2)),
        ]
        for args, change in steps:
            with self.subTest(args=args):
                done = self.levels("-q", *args)
                refused = change() is False
                self.assertEqual(done.returncode, 1 if refused else 0, done.stderr)
                self.assertEqual(self.read(), bytes(model.data))
                self.assertEqual(self.read()[game:], bytes(model.data[game:]))
        self.assertEqual(len(self.read()), game + 1600, "no shift grew the file")
        # With a range the shift takes the records it names, and only them.
        for args, change in ((["insert", "10..30", "2"], lambda: model.insert(10, 30, 2)),
                             (["delete", "12..40", "5"], lambda: model.delete(12, 40, 5))):
            with self.subTest(args=args):
                self.ok(*args)
                change()
                self.assertEqual(self.read(), bytes(model.data))

    def test_an_insert_and_then_a_delete_of_the_same_levels_give_back_every_byte(self):
        # On a file whose level 9 is empty; on one that ends inside level 5,
        # where the insert makes it longer and the delete leaves the zeros it
        # added; on ranges past level 9 that the file ends inside.
        empty_nine = random.Random(9).randbytes(offset(9) + RECORD + 300)
        empty_nine = empty_nine[:offset(9)] + bytes(RECORD) + empty_nine[offset(9) + RECORD:]
        short = random.Random(10).randbytes(offset(5) + 40)
        cases = [(empty_nine, ["4"]), (empty_nine, ["1", "1"]), (empty_nine, ["9"]), (short, ["3"]),
                 (short, ["1", "2"]), (empty_nine, ["12..40", "3"]), (short, ["2..60", "7"])]
        for data, args in cases:
            with self.subTest(size=len(data), args=args):
                self.write_data(data)
                self.ok("insert", *args)
                self.ok("delete", *args)
                after = self.read()
                self.assertEqual(after[:len(data)], data)
                self.assertEqual(after[len(data):], bytes(len(after) - len(data)))

    def test_a_partial_last_level_moves_as_a_whole_record(self):
        model = self.random_file(2, offset(12) + 30)
        self.ok("insert", "12..20", "2")
        model.insert(12, 20, 2)
        self.assertEqual(len(self.read()), offset(14) + RECORD)
        self.assertEqual(self.read(), bytes(model.data))

    def test_shifts_reach_the_highest_level_and_refuse_to_pass_it(self):
        model = self.random_file(3, offset(99990) + RECORD)
        self.ok("insert", "99980..99999", "9")
        model.insert(99980, 99999, 9)
        self.assertEqual(self.read(), bytes(model.data))
        before = self.read()
        done = self.levels("insert", "99995..99999", "2")
        self.assertEqual((done.returncode, done.stderr.decode()),
                         (1, "gravlin-levels: insert: levels 99998..99999 are not empty and would be pushed past "
                             "level 99999; nothing is changed\n"))
        self.assertEqual(self.read(), before)
        self.ok("delete", "1..99999", "99990")
        model.delete(1, 99999, 99990)
        self.assertEqual(self.read(), bytes(model.data))

    def test_refusals_name_what_is_wrong_and_change_nothing(self):
        self.random_file(4, offset(20) + 40)  # 20 in part, 21 on absent
        before = self.read()
        cases = [
            (["copy", "18..25", "1"], 1,
             "copy: level 20 is only in part in the file (the file ends inside its record); "
             "levels 21..25 are not in the file (they start past its end)"),
            (["move", "21", "3"], 1, "move: level 21 is not in the file (it starts past its end)"),
            (["swap", "2", "30"], 1, "swap: level 30 is not in the file (it starts past its end)"),
            (["copy", "1..10", "99995"], 2,
             "copy: levels 1..10 from level 99995 on would end at 100004, past the highest level 99999; "
             "try 'gravlin-levels copy --help'"),
            (["insert", "0"], 2,
             "insert: only levels 1 and up move, not 0 (the levels below 1 lie before level 1's record); "
             "try 'gravlin-levels insert --help'"),
            (["delete", "0..4"], 2,
             "delete: only levels 1 and up move, not 0 (the levels below 1 lie before level 1's record); "
             "try 'gravlin-levels delete --help'"),
            (["delete", "3", "0"], 2,
             "delete: '0' is not a count of levels (a whole number from 1 to 7); "
             "try 'gravlin-levels delete --help'"),
            (["delete", "5", "99999"], 2,
             "delete: levels 5 to 100003 reach past the game's levels 1..9, within which a shift without a range "
             "stays; give the range to shift: delete N..L [COUNT]; try 'gravlin-levels delete --help'"),
            (["insert", "10"], 2,
             "insert: level 10 lies past the game's levels 1..9, within which a shift without a range stays; "
             "give the range to shift: insert N..L [COUNT]; try 'gravlin-levels insert --help'"),
            (["insert", "3..8", "7"], 2,
             "insert: 7 levels do not fit in levels 3..8 (6 at most); try 'gravlin-levels insert --help'"),
            (["insert", "2", "3"], 1,
             "insert: levels 7..9 are not empty and would be pushed past level 9; nothing is changed"),
            (["copy", "5..3", "1"], 2,
             "copy: '5..3' is not a range of levels (A..B, from -76 to 99999, A not above B); "
             "try 'gravlin-levels copy --help'"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                done = self.levels(*args)
                self.assertEqual((done.returncode, done.stderr.decode()), (status, "gravlin-levels: " + message + "\n"))
                self.assertEqual(self.read(), before)
        # With --allow-absent a missing source reads as empty.
        model = FileModel(before)
        self.ok("move", "19..22", "2", "--allow-absent")
        model.move(19, 22, 2)
        self.assertEqual(self.read(), bytes(model.data))

    def test_a_write_that_fails_in_the_middle_leaves_every_byte(self):
        size = offset(60) + 20  # level 60 in part
        cases = [
            # Each runs into the file-size limit: where it writes from the
            # lowest level up, only after it has written levels inside the
            # file.
            ["insert", "50..61"],  # the top record first, which passes the limit
            ["copy", "40..59", "50"],
            ["move", "1..30", "45"],
            ["swap", "2", "60", "--allow-absent"],  # 60's record made whole passes the limit
        ]
        for args in cases:
            with self.subTest(args=args):
                self.random_file(5, size)
                before = self.read()
                done = self.levels(*args, preexec_fn=limit_file_size(size))
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn(b"File too large", done.stderr)
                self.assertTrue(done.stderr.endswith(b"; every level is put back as it was\n"), done.stderr)
                self.assertEqual(self.read(), before)
        # A delete never grows the file, so the limit never stops it.
        model = self.random_file(5, size)
        done = self.levels("-q", "delete", "3..61", "2", preexec_fn=limit_file_size(size))
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        model.delete(3, 61, 2)
        self.assertEqual(self.read(), bytes(model.data))
        self.assertEqual(len(self.read()), size)

    def test_each_write_ends_with_a_summary_line_that_quiet_leaves_out(self):
        # What each writes: level 9, the last, in part.
        cases = [
            (["copy", "1..3", "2"], "copied levels 1..3 to levels 2..4", range(2, 5)),
            (["copy", "1..2", "10"], "copied levels 1..2 to levels 10..11", range(10, 12)),
            (["move", "8..9", "12", "--allow-absent"], "moved levels 8..9 to levels 12..13", [8, 9, 12, 13]),
            (["swap", "3", "5"], "swapped levels 3 and 5", [3, 5]),
            (["swap", "3", "3"], "swapped levels 3 and 3", []),
            (["insert", "2..13", "3"], "inserted 3 levels at level 2 within levels 2..13", range(2, 13)),
            (["delete", "1", "2"], "deleted levels 1..2 within levels 1..9", range(1, 10)),
            (["delete", "500..600"], "deleted level 500 within levels 500..600", []),
        ]
        for args, done_text, written in cases:
            with self.subTest(args=args):
                before = self.random_file(7, offset(9) + 40).data  # level 9 in part
                quiet = self.levels(*args, "--quiet")
                self.assertEqual((quiet.returncode, quiet.stderr), (0, b""))
                after = self.read()
                # Again from the same bytes, with the line: the levels held
                # before whose bytes differ now are changed, those the file
                # did not hold whole are new.
                self.write_data(bytes(before))
                done = self.levels(*args)
                self.assertEqual((done.returncode, self.read()), (0, after))
                old, now = FileModel(before), FileModel(after)
                whole = [n for n in written if offset(n) + RECORD <= len(before)]
                changed = sum(old.read(n) != now.read(n) for n in whole)
                added = len(written) - len(whole)
                counts = ", ".join(part for part in (f"{changed} changed" if changed else "",
                                                     f"{added} new" if added else "") if part) or "nothing changed"
                said = done.stderr.decode()
                self.assertTrue(said.startswith(f"{done_text} in gravlin.bin ({counts}"), said)
                self.assertEqual("; the file grew from " in said, len(after) > len(before), said)
                self.assertTrue(said.endswith(")\n") and said.count("\n") == 1, said)

    def test_a_shift_of_a_missing_file_creates_none(self):
        for args in (["insert", "1"], ["delete", "1", "3"]):
            with self.subTest(args=args):
                self.ok(*args)
                self.assertFalse(os.path.exists(self.data))


if __name__ == "__main__":
    sys.argv.pop(1)  # the editor's path: not needed here
    if not LEVELS:
        sys.exit("GRAVLIN_LEVELS names no gravlin-levels program")
    unittest.main()
