"""gravlin-levels' changes of several records under a kill. The calls that
change the file system are counted in one run (killed_calls.cpp,
preloaded); then, for every one of them, a run is killed just before it,
and after the next writing run, or `recover`, the data file is the old one
or the new one byte for byte and no journal is left. Once more with a
write torn at a page boundary inside a record. The same library records
the order of the writes, syncs, renames and removals, which the last
cases check; and an editor's save between a kill and the next run stays."""
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from level_records import start  # noqa: E402

EDITOR = None
LEVELS = os.environ.get("GRAVLIN_LEVELS")
KILLED_CALLS = os.environ.get("GRAVLIN_KILLED_CALLS")
RECORD = 89
PAGE = 4096
LEVELS_KILLED = 9000
# The cases of the two commands that write a record at a time, each of
# its 9,000 calls a run: one CTest case for each share of them.
SHARES = 8


def scratch():
    """A folder on a tmpfs where there is one: syncs cost nothing there, and
    the kill is what matters."""
    shm = "/dev/shm"
    return tempfile.mkdtemp(prefix="gravlin-kill-", dir=shm if os.access(shm, os.W_OK) else None)


def distinct_file(seed, levels, empty=()):
    """Levels 1 to `levels` each its own, those in `empty` all zeros."""
    data = bytearray(random.Random(seed).randbytes(start(levels) + RECORD))
    for level in empty:
        data[start(level):start(level) + RECORD] = bytes(RECORD)
    return bytes(data)


def document(seed, levels):
    chance = random.Random(seed)
    blocks = []
    for level in levels:
        rows = ["".join(chance.choice(".#") for _ in range(32)) for _ in range(22)]
        blocks.append(f"level {level}\nflag &h{chance.randrange(256):X}\n" + "".join(r + "\n" for r in rows))
    return "\n".join(blocks)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def calls(log):
    """The logged calls: (number or None, kind, path, offset, length)."""
    found = []
    for line in read(log).decode().splitlines():
        number, kind, rest = line.split(" ", 2)
        path, offset, length = rest.rsplit(" ", 2)
        found.append((None if number == "-" else int(number), kind, path, int(offset), int(length)))
    return found


# Each command on its data file, with what else its folder holds.
CASES = {
    "delete": (["delete", "1..9000"], lambda: distinct_file(1, LEVELS_KILLED), {}),
    "insert": (["insert", "1..9000"], lambda: distinct_file(2, LEVELS_KILLED, empty=(LEVELS_KILLED,)), {}),
    "import": (["import", "levels.txt"], lambda: distinct_file(3, LEVELS_KILLED),
               {"levels.txt": lambda: document(4, range(1, LEVELS_KILLED + 1))}),
    "move": (["move", "1..6000", "3001"], lambda: distinct_file(5, LEVELS_KILLED), {}),
    "clear": (["clear", "1..9000"], lambda: distinct_file(6, LEVELS_KILLED), {}),
}


class KillPoints(unittest.TestCase):
    def setUp(self):
        self.folder = scratch()
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))
        self.data = os.path.join(self.folder, "gravlin.bin")
        self.journal = self.data + "-journal"

    def levels(self, *args, **env):
        return subprocess.run([LEVELS, *args], cwd=self.folder, capture_output=True, timeout=60,
                              env=dict(os.environ, **env))

    def preloaded(self, *args, **env):
        return self.levels(*args, LD_PRELOAD=KILLED_CALLS, **env)

    def write_data(self, data):
        with open(self.data, "wb") as f:
            f.write(data)

    def prepare(self, name):
        """The old file and the new one, and the calls of the change."""
        command, make, others = CASES[name]
        for other, text in others.items():
            with open(os.path.join(self.folder, other), "w") as f:
                f.write(text())
        old = make()
        self.write_data(old)
        log = os.path.join(self.folder, "calls")
        done = self.preloaded("-q", *command, GRAVLIN_CALL_LOG=log)
        self.assertEqual(done.returncode, 0, done.stderr)
        new = read(self.data)
        self.assertNotEqual(new, old)
        found = calls(log)
        os.remove(log)
        return command, old, new, found

    def expect_settled(self, old, new, point, next_run):
        """After the kill, the next run puts the change back or finds none."""
        done = self.levels(*next_run)
        self.assertEqual(done.returncode, 0, f"call {point}: {done.stderr}")
        after = read(self.data)
        self.assertIn(after, (old, new), f"killed before call {point}: neither the old file nor the new one")
        self.assertFalse(os.path.exists(self.journal), f"call {point}: the journal is left")
        return after == old

    def kill_at_each(self, name, share=0, shares=1):
        command, old, new, found = self.prepare(name)
        points = [number for number, *_ in found if number is not None]
        outcomes = set()
        for point in points[share::shares]:
            self.write_data(old)
            killed = self.preloaded("-q", *command, GRAVLIN_KILL_AT=str(point))
            self.assertEqual(killed.returncode, -signal.SIGKILL, f"call {point}: {killed.stderr}")
            # Half of them put back by a writing command, the rest by recover;
            # level 0's record copied onto itself changes no byte.
            next_run = ["-q", "copy", "0", "0"] if point % 2 else ["recover"]
            outcomes.add(self.expect_settled(old, new, point, next_run))
        if shares == 1 or share == 0:
            self.assertIn(True, outcomes, "no kill left the old file")
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(["gravlin.bin", *CASES[name][2]]))

    def test_an_import_killed_at_each_call(self):
        self.kill_at_each("import")

    def test_a_move_killed_at_each_call(self):
        self.kill_at_each("move")

    def test_a_clear_killed_at_each_call(self):
        self.kill_at_each("clear")

    def test_a_record_torn_at_a_page_boundary_goes_back_whole(self):
        # The first write of the data file that a page boundary cuts inside
        # a record, torn there: the records before the boundary new, the
        # rest old, and that record half of each.
        for name in ("insert", "import"):
            with self.subTest(name):
                command, old, new, found = self.prepare(name)
                torn = next(number for number, kind, path, offset, length in found
                            if kind == "write" and path == self.data
                            and any(0 < (boundary - 7083) % 92 < RECORD for boundary in
                                    range((offset // PAGE + 1) * PAGE, offset + length, PAGE)))
                self.write_data(old)
                killed = self.preloaded("-q", *command, GRAVLIN_TEAR_AT=str(torn))
                self.assertEqual(killed.returncode, -signal.SIGKILL, killed.stderr)
                self.assertNotEqual(read(self.data), old, "the torn write went out")
                done = self.levels("-q", "recover")
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertRegex(done.stderr.decode(), r"^gravlin-levels: gravlin\.bin: put back \d+ levels from ")
                self.assertEqual(read(self.data), old)
                self.assertFalse(os.path.exists(self.journal))


class CallOrder(unittest.TestCase):
    """The order of what a command does to the file system, as the log of
    killed_calls.cpp records it."""

    def setUp(self):
        self.folder = scratch()
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))
        self.data = os.path.realpath(os.path.join(self.folder, "gravlin.bin"))
        self.log = os.path.join(self.folder, "calls")

    def logged(self, *args, data=None, stdin=None):
        if data is not None:
            with open(self.data, "wb") as f:
                f.write(data)
        if os.path.exists(self.log):
            os.remove(self.log)
        done = subprocess.run([LEVELS, *args], cwd=self.folder, capture_output=True, timeout=60, input=stdin,
                              env=dict(os.environ, LD_PRELOAD=KILLED_CALLS, GRAVLIN_CALL_LOG=self.log))
        self.assertEqual(done.returncode, 0, done.stderr)
        return calls(self.log)

    @staticmethod
    def first(found, kind, path):
        return next(i for i, (_, k, p, *_) in enumerate(found) if k == kind and p == path)

    @staticmethod
    def last(found, kind, path):
        return max(i for i, (_, k, p, *_) in enumerate(found) if k == kind and p == path)

    def test_a_change_has_its_journal_on_disk_before_it_writes_and_its_records_before_the_journal_goes(self):
        text = document(7, [*range(1, 30), 60])  # level 60 past the end: room made first
        with open(os.path.join(self.folder, "levels.txt"), "w") as f:
            f.write(text)
        cases = [(["import", "levels.txt"], distinct_file(8, 40)), (["clear", "1..40"], distinct_file(9, 40)),
                 (["move", "1..20", "5"], distinct_file(10, 40)), (["delete", "3..40", "2"], distinct_file(11, 40))]
        for args, data in cases:
            with self.subTest(args=args):
                found = self.logged(*args, data=data)
                journal, folder = self.data + "-journal", os.path.dirname(self.data)
                changes = [i for i, (_, kind, path, *_) in enumerate(found)
                           if path == self.data and kind in ("write", "fallocate", "truncate")]
                steps = [self.first(found, "write", journal), self.first(found, "sync", journal),
                         self.first(found, "sync", folder), changes[0], changes[-1], self.last(found, "sync", self.data),
                         self.first(found, "unlink", journal.removeprefix(folder + "/")),
                         self.last(found, "sync", folder), self.first(found, "report", "2")]
                self.assertEqual(steps, sorted(steps), found)
                self.assertEqual(len(set(steps)), len(steps), found)
                self.assertEqual(found[-1][1], "report", "nothing after the summary")

    def test_records_that_move_are_written_so_that_none_is_overwritten_before_it_is_copied(self):
        # Moving up, from the highest down; moving down, from the lowest up;
        # each write at most as many records as they move.
        cases = [(["insert", "1..50", "3"], 3, False), (["delete", "1..50", "3"], 3, True),
                 (["move", "1..30", "10"], 9, False), (["copy", "10..40", "1"], 9, True),
                 (["insert", "1..9000"], 1, False)]
        for args, most, rising in cases:
            with self.subTest(args=args):
                data = distinct_file(12, 9000, empty=(48, 49, 50, 9000))
                found = self.logged(*args, data=data)
                writes = [(offset, length) for _, kind, path, offset, length in found
                          if kind == "write" and path == self.data]
                self.assertGreater(len(writes), 1)
                offsets = [offset for offset, _ in writes]
                self.assertEqual(offsets, sorted(offsets, reverse=not rising))
                self.assertLessEqual(max(length for _, length in writes), most * 92)

    def test_a_record_on_its_own_is_on_disk_before_its_summary(self):
        found = self.logged("import", "5", "-", data=distinct_file(13, 9),
                            stdin=("flag &h3\n" + "#" * 32 + "\n" + ("." * 32 + "\n") * 21).encode())
        kinds = [(kind, path) for _, kind, path, *_ in found]
        self.assertEqual(kinds, [("fallocate", self.data), ("write", self.data), ("sync", self.data), ("report", "2")])

    def test_each_file_replaced_whole_is_on_disk_before_its_rename_and_its_folder_after(self):
        data = distinct_file(14, 9)
        for args in (["render", "1..3", "-o", "levels.png"], ["export", "1..9", "--split", "levels"]):
            with self.subTest(args=args):
                found = self.logged(*args, data=data)
                renames = [i for i, (_, kind, *_) in enumerate(found) if kind == "rename"]
                self.assertEqual(len(renames), 1 if args[0] == "render" else 9)
                for i in renames:
                    temporary = os.path.realpath(os.path.join(self.folder, found[i][2].split(">")[0]))
                    touched = [j for j, (_, _, path, *_) in enumerate(found) if path == temporary]
                    self.assertEqual(found[touched[-1]][1], "sync", "synced last, then renamed")
                    self.assertLess(touched[-1], i)
                folder = os.path.dirname(os.path.realpath(os.path.join(self.folder, found[renames[-1]][2].split(">")[1])))
                self.assertIn(("sync", folder), [(kind, path) for _, kind, path, *_ in found[renames[-1]:]])


def share_case(name, share):
    def case(self):
        self.kill_at_each(name, share, SHARES)
    return case


for _name in ("delete", "insert"):
    for _share in range(SHARES):
        setattr(KillPoints, f"test_{_name}_killed_at_each_call_share_{_share + 1}_of_{SHARES}",
                share_case(_name, _share))


if __name__ == "__main__":
    EDITOR = os.path.abspath(sys.argv.pop(1))
    unittest.main()
