"""gravlin-levels merge cut short. The calls that change the file system
are counted in one run of a merge (killed_calls.cpp, preloaded); then, for
every one of them, a run is killed just before it: ours is the old file or
the whole merged one, the conflict document the old one, none, or the whole
new one, never ours merged beside another document than its own; the base
and theirs are untouched, a kill leaves at most hidden temporary files, and
the next merge, beside them, gives the merged file and its document. An
ending signal to the process group while the merged file or the document is
written (paused_write.cpp halts it there) ends the merge by that signal,
ours as it was, the document old or whole, and no temporary file left."""
import os
import random
import re
import select
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from kill_points_test import calls, read, scratch  # noqa: E402
from level_records import start  # noqa: E402

LEVELS = os.environ.get("GRAVLIN_LEVELS")
KILLED_CALLS = os.environ.get("GRAVLIN_KILLED_CALLS")
PAUSED_WRITE = os.environ.get("GRAVLIN_PAUSED_WRITE")
RECORD = 89
# Enough levels for the merged file to take several writes, and enough
# conflicts for the document to take more than one.
LEVELS_IN_FILE = 9000
CONFLICTS = range(1, 200)
DEADLINE = 10
MERGE = ["-q", "merge", "base.bin", "gravlin.bin", "theirs.bin"]
SIDES = ("base.bin", "gravlin.bin", "theirs.bin")
DOCUMENT = "gravlin.bin.conflict"
# What a replacement begun and never renamed leaves: ".NAME.XXXXXX".
TEMPORARY = re.compile(r"\.gravlin\.bin(\.conflict)?\.[A-Za-z0-9]{6}")


def sides(seed, clash):
    """Base, ours and theirs: each side changed levels of its own, theirs a
    header byte too, and with `clash` both changed the same levels."""
    chance = random.Random(seed)
    base = bytearray(chance.randbytes(start(LEVELS_IN_FILE) + RECORD))
    ours, theirs = bytearray(base), bytearray(base)

    def change(data, levels):
        for level in levels:
            data[start(level):start(level) + RECORD] = chance.randbytes(RECORD)

    change(ours, range(300, 400))
    change(theirs, range(5000, 5100))
    theirs[7] ^= 0xFF
    if clash:
        change(ours, CONFLICTS)
        change(theirs, CONFLICTS)
    return bytes(base), bytes(ours), bytes(theirs)


def renamed_from(found, name):
    """The temporary file renamed over `name`, as the log names it."""
    return next(os.path.basename(path.split(">")[0]) for _, kind, path, *_ in found
                if kind == "rename" and os.path.basename(path.split(">")[1]) == name)


def reached(found, temporary):
    """How far from the start the logged writes of a file cover it."""
    spans = sorted((offset, offset + length) for _, kind, path, offset, length in found
                   if kind in ("write", "copy") and os.path.basename(path) == temporary)
    end = 0
    for first, last in spans:
        if first > end:
            break
        end = max(end, last)
    return end


class Interrupted(unittest.TestCase):
    def setUp(self):
        self.folder = scratch()
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))

    def path(self, name):
        return os.path.join(self.folder, name)

    def levels(self, *args, **env):
        return subprocess.run([LEVELS, *args], cwd=self.folder, capture_output=True, timeout=60,
                              env=dict(os.environ, **env))

    def document(self):
        return read(self.path(DOCUMENT)) if os.path.exists(self.path(DOCUMENT)) else None

    def lay_out(self, files, document):
        """The three sides and the document as given, and nothing else."""
        for name in os.listdir(self.folder):
            os.remove(self.path(name))
        for name, data in zip(SIDES, files):
            with open(self.path(name), "wb") as f:
                f.write(data)
        if document is not None:
            with open(self.path(DOCUMENT), "wb") as f:
                f.write(document)

    def old_document(self, base):
        """A document an earlier merge wrote, of another conflict."""
        ours, theirs = bytearray(base), bytearray(base)
        ours[start(8000)] ^= 1
        theirs[start(8000)] ^= 2
        self.lay_out((base, ours, theirs), None)
        self.assertEqual(self.levels("-q", "merge", *SIDES, "gravlin.bin").returncode, 1)
        return read(self.path(DOCUMENT))

    def merged(self, clash):
        """The sides, the old document, and what the whole merge gives: the
        merged file, its document, and the calls it made, checked for the
        order that keeps them whole across a power cut too."""
        files = sides(3 if clash else 4, clash)
        old = self.old_document(files[0])
        self.lay_out(files, old)
        log = self.path("calls")
        done = self.levels(*MERGE, LD_PRELOAD=KILLED_CALLS, GRAVLIN_CALL_LOG=log)
        self.assertEqual(done.returncode, 1 if clash else 0, done.stderr)
        found = calls(log)
        merged, new = read(self.path("gravlin.bin")), self.document()
        self.assertNotEqual(merged, files[1])
        self.assertEqual(new is not None, clash)
        # Every byte of the merged file and the document goes through a
        # call the log sees, so that a kill can come between any two.
        placed = [(name, renamed_from(found, name)) for name in ((DOCUMENT,) if clash else ()) + ("gravlin.bin",)]
        for name, temporary in placed:
            self.assertGreaterEqual(reached(found, temporary), len(read(self.path(name))), name)
        # Each on disk before its rename; the document's rename on disk
        # before ours is renamed, and ours's at the end.
        kinds = [(kind, os.path.basename(path.split(">")[0])) for number, kind, path, *_ in found if number]
        folder = os.path.basename(os.path.realpath(self.folder))
        renames = [kinds.index(("rename", temporary)) for _, temporary in placed]
        for (_, temporary), rename in zip(placed, renames):
            last = max(i for i, (kind, path) in enumerate(kinds) if path == temporary and kind != "rename")
            self.assertEqual((kinds[last][0], last), ("sync", rename - 1), temporary)
        if clash:
            self.assertIn(("sync", folder), kinds[renames[0]:renames[1]])
        else:
            # The old document gone on disk before ours is renamed.
            removed = kinds.index(("unlink", DOCUMENT))
            self.assertIn(("sync", folder), kinds[removed:renames[0]])
        self.assertEqual(kinds[-1], ("sync", folder))
        return files, old, merged, new, [number for number, *_ in found if number is not None]

    def kill_at_each(self, clash):
        files, old, merged, new, points = self.merged(clash)
        outcomes = set()
        for point in points:
            self.lay_out(files, old)
            killed = self.levels(*MERGE, LD_PRELOAD=KILLED_CALLS, GRAVLIN_KILL_AT=str(point))
            self.assertEqual(killed.returncode, -signal.SIGKILL, f"call {point}: {killed.stderr}")
            ours, document = read(self.path("gravlin.bin")), self.document()
            self.assertIn(ours, (files[1], merged), f"killed before call {point}: ours neither old nor merged")
            self.assertIn(document, (old, new), f"killed before call {point}: the document cut short")
            if ours == merged:
                self.assertEqual(document, new, f"killed before call {point}: ours merged beside another document")
            for name, data in zip(SIDES, files):
                if name != "gravlin.bin":
                    self.assertEqual(read(self.path(name)), data, f"call {point}: {name} changed")
            left = set(os.listdir(self.folder)) - {*SIDES, DOCUMENT}
            self.assertTrue(all(TEMPORARY.fullmatch(name) for name in left), (point, left))
            outcomes.add((ours == merged, document == new))
            # The next merge, beside what the kill left, on whatever it left.
            again = self.levels(*MERGE)
            self.assertEqual(again.returncode, 1 if clash else 0, f"call {point}: {again.stderr}")
            self.assertEqual(read(self.path("gravlin.bin")), merged, f"call {point}: the next merge")
            self.assertEqual(self.document(), new, f"call {point}: the next merge's document")
            self.assertEqual(set(os.listdir(self.folder)) - {*SIDES, DOCUMENT}, left)
        # The old pair, the document placed (or the old one gone) with ours
        # still old, and both new.
        self.assertEqual(outcomes, {(False, False), (False, True), (True, True)})

    def test_a_merge_with_conflicts_killed_at_each_call(self):
        self.kill_at_each(clash=True)

    def test_a_clean_merge_removing_an_old_document_killed_at_each_call(self):
        self.kill_at_each(clash=False)

    def test_an_ending_signal_to_the_group_while_the_merge_writes(self):
        self.assertTrue(PAUSED_WRITE, "GRAVLIN_PAUSED_WRITE names no library")
        # Halted in the last write of the merged file or of its document.
        halts = ((True, "gravlin.bin"), (True, DOCUMENT), (False, "gravlin.bin"))
        for sig, (clash, halted) in ((sig, halt) for sig in (signal.SIGINT, signal.SIGTERM) for halt in halts):
            with self.subTest(signal=sig.name, clash=clash, halted=halted):
                files, old, _, new, _ = self.merged(clash)
                found = calls(self.path("calls"))
                # paused_write counts the pwrites: the log's writes here.
                writes = [path for _, kind, path, *_ in found if kind == "write"]
                temporary = renamed_from(found, halted)
                pause_at = max(i for i, path in enumerate(writes) if os.path.basename(path) == temporary) + 1
                self.lay_out(files, old)
                for name in ("paused", "go"):
                    os.mkfifo(self.path(name))
                paused = os.open(self.path("paused"), os.O_RDONLY | os.O_NONBLOCK)
                keep = os.open(self.path("paused"), os.O_WRONLY | os.O_NONBLOCK)
                try:
                    p = subprocess.Popen([LEVELS, *MERGE], cwd=self.folder, start_new_session=True,
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                         env=dict(os.environ, LD_PRELOAD=PAUSED_WRITE, GRAVLIN_PAUSE_AT=str(pause_at),
                                                  GRAVLIN_PAUSE_DIR=self.folder))
                    self.addCleanup(self.ended, p)
                    ready, _, _ = select.select([paused], [], [], DEADLINE)
                    self.assertTrue(ready, "the merge never reached its halted write")
                    self.assertTrue(any(TEMPORARY.fullmatch(name) for name in os.listdir(self.folder)))
                    os.killpg(p.pid, sig)
                    err = self.let_go_until_ended(p)
                finally:
                    os.close(paused)
                    os.close(keep)
                self.assertEqual((p.returncode, err), (-sig, b""))
                self.assertEqual(read(self.path("gravlin.bin")), files[1])
                self.assertIn(self.document(), (old, new))
                self.assertEqual(sorted(os.listdir(self.folder)),
                                 sorted([*SIDES, "go", "paused", *([DOCUMENT] if self.document() else [])]))

    @staticmethod
    def ended(p):
        if p.poll() is None:
            p.kill()
        p.communicate()

    def let_go_until_ended(self, p):
        """Lets a merge that holds the signal back go on from its halted
        write, until it ends; its standard error."""
        deadline = time.monotonic() + DEADLINE
        while p.poll() is None:
            self.assertLess(time.monotonic(), deadline, "the merge did not end after the signal")
            try:
                go = os.open(self.path("go"), os.O_WRONLY | os.O_NONBLOCK)
            except OSError:  # no reader yet, or none any more
                time.sleep(0.005)
                continue
            try:
                os.write(go, b"g")
            except BrokenPipeError:  # the merge ended between the open and the write
                pass
            finally:
                os.close(go)
        return p.communicate(timeout=DEADLINE)[1]


if __name__ == "__main__":
    sys.argv.pop(1)  # the editor's path: not needed here
    if not LEVELS:
        sys.exit("GRAVLIN_LEVELS names no gravlin-levels program")
    unittest.main()
