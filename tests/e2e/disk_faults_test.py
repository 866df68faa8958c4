"""What a disk that cannot reserve room, or a write that fails or is cut
short, leaves of the data file, for both programs: the old bytes put back,
each record whole or as it was, and the message that says which.

The faults come from preloading failing_disk, which makes posix_fallocate
answer as a file system that cannot reserve does, and the Nth pwrite fail
with EIO or stop halfway with the disk full."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from level_records import TOOL_TEXT, editor_keys, editor_record, sample, start, tool_record  # noqa: E402
from memory_limits import MIB, PRLIMIT, limited, lowest_start  # noqa: E402
from tmux_pane import REPORT  # noqa: E402

EDITOR = None
LEVELS = os.environ.get("GRAVLIN_LEVELS")
FAILING_DISK = os.environ.get("GRAVLIN_FAILING_DISK")
# Level 1's record lies inside the file, level 9's crosses its end (7911 to
# 8000) and level 12's starts past it.
DATA = sample(7950)
CANNOT_RESERVE = ("EOPNOTSUPP", "EINVAL")
PUT_BACK = "; every level is put back as it was"


def document(*levels):
    return "".join(f"level {n}\n" + TOOL_TEXT + "\n" for n in levels)


def with_records(data, records):
    """`data` with these records written over it, grown to end at the last."""
    out = bytearray(data)
    for level, record in records.items():
        end = start(level) + len(record)
        if len(out) < end:
            out.extend(bytes(end - len(out)))
        out[start(level):end] = record
    return bytes(out)


def failure(level, error, record_state, put_back=False):
    return (f"gravlin-levels: gravlin.bin: cannot write level {level}: {error} "
            f"({record_state}){PUT_BACK if put_back else ''}\n").encode()


# The tool's commands that write: (name, arguments, standard input, the
# records they write, by level, in order). The last record each writes is
# level 9's, which crosses the file's end.
TOOL_WRITES = [
    ("import of a level", ["import", "-q", "9", "-"], TOOL_TEXT, {9: tool_record()}),
    ("copy", ["copy", "-q", "1", "9"], "", {9: DATA[start(1):start(1) + 89]}),
    ("import of a document", ["import", "-q", "-"], document(1, 9), {1: tool_record(), 9: tool_record()}),
    ("clear", ["clear", "-q", "1", "9"], "", {1: bytes(89), 9: bytes(89)}),
]


class DiskFaults(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-disk-faults-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))
        self.data = os.path.join(self.folder, "gravlin.bin")

    def write_data(self, data=DATA):
        with open(self.data, "wb") as f:
            f.write(data)

    def data_bytes(self):
        with open(self.data, "rb") as f:
            return f.read()

    def run_faulty(self, command, stdin, fallocate=None, fail_write=None, at=None, memory=None):
        env = dict(os.environ, LD_PRELOAD=FAILING_DISK)
        if fallocate is not None:
            env["GRAVLIN_FALLOCATE_ERROR"] = fallocate
        if fail_write is not None:
            env.update(GRAVLIN_FAIL_WRITE=fail_write, GRAVLIN_FAIL_WRITE_AT=str(at))
        return subprocess.run(limited(memory, command), cwd=self.folder, input=stdin, capture_output=True, env=env,
                              timeout=30)

    def tool(self, arguments, stdin="", **faults):
        return self.run_faulty([LEVELS, *arguments], stdin.encode(), **faults)

    def editor(self, keys, **faults):
        return self.run_faulty([EDITOR], keys, **faults)

    # ---- a file system that cannot reserve room ----

    def test_a_file_system_that_cannot_reserve_room_still_takes_every_write(self):
        for answer in CANNOT_RESERVE:
            for name, arguments, stdin, records in TOOL_WRITES:
                with self.subTest(fallocate=answer, command=name):
                    self.write_data()
                    done = self.tool(arguments, stdin, fallocate=answer)
                    self.assertEqual((done.returncode, done.stderr), (0, b""))
                    self.assertEqual(self.data_bytes(), with_records(DATA, records))
            with self.subTest(fallocate=answer, command="editor save"):
                self.write_data()
                done = self.editor(editor_keys(9), fallocate=answer)
                self.assertEqual(done.returncode, 0, done.stdout)
                self.assertEqual(self.data_bytes(), with_records(DATA, {9: editor_record()}))

    def test_a_disk_that_fills_up_halfway_leaves_every_byte_as_it_was(self):
        # Without room reserved, the old bytes kept are put back and a file
        # that grew is cut back; the last record written is the one that
        # crosses the file's end.
        for answer in CANNOT_RESERVE:
            for name, arguments, stdin, records in TOOL_WRITES:
                with self.subTest(fallocate=answer, command=name):
                    self.write_data()
                    done = self.tool(arguments, stdin, fallocate=answer, fail_write="short", at=len(records))
                    self.assertEqual(done.returncode, 1)
                    self.assertEqual(done.stderr, failure(9, "No space left on device", "the record is unchanged",
                                                          put_back=len(records) > 1))
                    self.assertEqual(self.data_bytes(), DATA)
            for word in (1, 20, 45):
                with self.subTest(fallocate=answer, command="editor save", halted_at_word=word):
                    self.write_data()
                    done = self.editor(editor_keys(9), fallocate=answer, fail_write="short", at=word)
                    self.assertEqual(done.returncode, 1)
                    self.assertTrue(done.stdout.startswith(b"\nDisco pieno" + REPORT.encode()), done.stdout)
                    self.assertEqual(self.data_bytes(), DATA)

    def test_room_that_runs_out_while_it_is_reserved_leaves_the_file_its_length(self):
        # Half of the record's room past the end is reserved, and the file
        # made longer, before the disk has no more.
        for name, arguments, stdin, records in TOOL_WRITES:
            with self.subTest(command=name):
                self.write_data()
                done = self.tool(arguments, stdin, fallocate="ENOSPC")
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr, failure(9, "No space left on device", "the record is unchanged",
                                                      put_back=len(records) > 1))
                self.assertEqual(self.data_bytes(), DATA)
        with self.subTest(command="editor save"):
            self.write_data()
            done = self.editor(editor_keys(9), fallocate="ENOSPC")
            self.assertEqual(done.returncode, 1)
            self.assertTrue(done.stdout.startswith(b"\nDisco pieno" + REPORT.encode()), done.stdout)
            self.assertEqual(self.data_bytes(), DATA)

    # ---- a write that fails with room reserved ----

    def test_a_record_cut_short_in_a_change_of_several_is_put_back_with_the_others(self):
        for name, arguments, stdin, records in TOOL_WRITES:
            if len(records) < 2:
                continue
            for fault in ("short", "eio"):
                with self.subTest(command=name, fault=fault):
                    self.write_data()
                    # Level 9's write, with level 1 written whole before it.
                    done = self.tool(arguments, stdin, fail_write=fault, at=2)
                    self.assertEqual(done.returncode, 1)
                    error, state = (("No space left on device", "the record is written in part") if fault == "short"
                                    else ("Input/output error", "the record is unchanged"))
                    self.assertEqual(done.stderr, failure(9, error, state, put_back=True))
                    self.assertEqual(self.data_bytes(), DATA)

    @unittest.skipIf(PRLIMIT is None, "prlimit (util-linux) is not installed")
    def test_putting_back_needs_no_memory_that_grows_with_the_file(self):
        # The records go out in level order: level 1's, then level 99999's,
        # whose room makes the file some 9 MB longer before its write fails;
        # a few MiB above what the program needs to start, the look past the
        # old end still puts every byte back.
        preloaded = dict(os.environ, LD_PRELOAD=FAILING_DISK)
        memory = lowest_start([LEVELS, "--version"], env=preloaded, cwd=self.folder, timeout=30) + 4 * MIB
        for name, arguments, stdin in [("import of a document", ["import", "-"], document(99999, 1)),
                                       ("clear", ["clear", "99999", "1"], "")]:
            with self.subTest(command=name):
                self.write_data()
                done = self.tool(arguments, stdin, fail_write="eio", at=2, memory=memory)
                self.assertEqual(done.stderr, failure(99999, "Input/output error", "the record is unchanged",
                                                      put_back=True))
                self.assertEqual(done.returncode, 1)
                self.assertEqual(self.data_bytes(), DATA)

    def test_a_failed_write_of_one_record_says_what_it_left(self):
        for name, arguments, stdin, records in TOOL_WRITES:
            if len(records) != 1:
                continue
            record = records[9]
            cases = [
                # The room reserved past the end goes again.
                ("eio", "Input/output error", "the record is unchanged", DATA),
                ("short", "No space left on device", "the record is written in part",
                 with_records(DATA, {9: record[:len(DATA) - start(9)]})),
            ]
            for fault, error, state, after in cases:
                with self.subTest(command=name, fault=fault):
                    self.write_data()
                    done = self.tool(arguments, stdin, fail_write=fault, at=1)
                    self.assertEqual(done.returncode, 1)
                    self.assertEqual(done.stderr, failure(9, error, state))
                    self.assertEqual(self.data_bytes(), after)
        # A record wholly past the end, cut short: the file comes back byte
        # for byte, and the message says so.
        for fault, error in (("short", "No space left on device"), ("eio", "Input/output error")):
            with self.subTest(command="copy past the end", fault=fault):
                self.write_data()
                done = self.tool(["copy", "1", "6000"], "", fail_write=fault, at=1)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr, failure(6000, error, "the record is unchanged"))
                self.assertEqual(self.data_bytes(), DATA)

    def test_an_editor_save_that_fails_halfway_ends_in_the_error_stop_with_the_words_before_it_written(self):
        for word in (1, 20, 45):
            with self.subTest(failed_word=word):
                self.write_data()
                done = self.editor(editor_keys(9), fail_write="eio", at=word)
                self.assertEqual(done.returncode, 1)
                self.assertTrue(done.stdout.startswith(b"\nErrore di I/O su periferica" + REPORT.encode()),
                                done.stdout)
                after = self.data_bytes()
                # Word 1 is the flag word, whose high byte the first bitmap
                # word writes over: after word w the record's first 2w - 1
                # bytes are written.
                written = 2 * (word - 1) - 1 if word > 1 else 0
                self.assertEqual(after[:start(9)], DATA[:start(9)])
                self.assertEqual(after[start(9):start(9) + written], editor_record()[:written])
                self.assertEqual(after[start(9) + written:], DATA[start(9) + written:],
                                 "the room made for the rest is given back")


if __name__ == "__main__":
    EDITOR = os.path.abspath(sys.argv.pop(1))
    unittest.main()
