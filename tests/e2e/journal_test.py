"""The rollback journal a change of several records leaves when it is
killed: the commands that only read refuse the file and name the journal,
the next writing command or `recover` puts the change back (saying so even
with -q), keeping a record the editor saved since and what it wrote past
the old end; a journal cut short, one of another file, and one on a file
system without locks are never acted on; and a change whose journal cannot
be made writes nothing. The kills come from killed_calls.cpp, preloaded."""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from level_records import editor_keys, editor_record, start  # noqa: E402
from tmux_pane import AS_NOBODY, is_root  # noqa: E402

EDITOR = None
LEVELS = os.environ.get("GRAVLIN_LEVELS")
KILLED_CALLS = os.environ.get("GRAVLIN_KILLED_CALLS")
RECORD = 89
PUT_BACK = "gravlin-levels: gravlin.bin: put back 20 levels from gravlin.bin-journal, a change cut short"


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Journal(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-journal-")
        os.chmod(self.folder, 0o755)
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))
        self.data = os.path.join(self.folder, "gravlin.bin")
        self.journal = self.data + "-journal"
        self.old = random.Random(1).randbytes(start(20) + RECORD)
        self.write(self.data, self.old)

    def write(self, path, data):
        with open(path, "wb") as f:
            f.write(data)

    def levels(self, *args, **env):
        return subprocess.run([LEVELS, *args], cwd=self.folder, capture_output=True, timeout=60,
                              env=dict(os.environ, **env))

    def record(self, level):
        return read(self.data)[start(level):start(level) + RECORD]

    def killed_after_its_last_write(self, *command, **env):
        """The command killed once every record is written, before the data
        file's sync: the file is new, and the journal says how it was."""
        log = os.path.join(self.folder, "calls")
        saved = read(self.data)
        done = self.levels(*command, LD_PRELOAD=KILLED_CALLS, GRAVLIN_CALL_LOG=log, **env)
        self.assertEqual(done.returncode, 0, done.stderr)
        new = read(self.data)
        lines = read(log).decode().splitlines()
        os.remove(log)
        last = max(int(number) for number, kind, path, *_ in (line.split(" ") for line in lines)
                   if kind == "write" and path == os.path.realpath(self.data))
        self.write(self.data, saved)
        killed = self.levels(*command, LD_PRELOAD=KILLED_CALLS, GRAVLIN_KILL_AT=str(last + 1), **env)
        self.assertEqual(killed.returncode, -signal.SIGKILL, killed.stderr)
        self.assertEqual(read(self.data), new)
        self.assertTrue(os.path.exists(self.journal))
        return new

    def test_a_file_left_half_changed_is_refused_by_reading_commands_until_it_is_put_back(self):
        self.write(os.path.join(self.folder, "other.bin"), self.old)
        self.write(os.path.join(self.folder, "level.txt"), b"flag &h3\n" + (b"#" * 32 + b"\n") * 22)
        half = self.killed_after_its_last_write("clear", "1..20")
        reading = [["list"], ["export", "1"], ["show", "1"], ["render", "1", "-o", "one.png"],
                   ["diff", "gravlin.bin", "other.bin"], ["textconv", "gravlin.bin"],
                   ["import", "--check", "3", "level.txt"]]
        for args in reading:
            with self.subTest(args=args):
                done = self.levels(*args)
                self.assertEqual(done.returncode, 2 if args[0] == "diff" else 1, done.stderr)
                self.assertIn(b"gravlin.bin: a change was cut short and is not put back yet (gravlin.bin-journal); "
                              b"gravlin-levels recover, or any command that writes the file, puts it back\n",
                              done.stderr)
                self.assertEqual(done.stdout, b"")
        self.assertEqual(read(self.data), half)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "one.png")))
        done = self.levels("recover")
        self.assertEqual((done.returncode, done.stderr.decode()), (0, PUT_BACK + "\n"))
        self.assertEqual(read(self.data), self.old)
        self.assertFalse(os.path.exists(self.journal))
        self.assertEqual(self.levels("list").returncode, 0)
        done = self.levels("recover")
        self.assertEqual((done.returncode, done.stderr), (0, b"gravlin-levels: gravlin.bin: nothing to put back\n"))
        self.assertEqual(self.levels("recover", "-q").stderr, b"")

    def test_a_name_in_the_line_of_recover_is_escaped_once(self):
        # A backslash doubled and a line feed shown as \n, as in every
        # message: not escaped twice over.
        done = self.levels("--file", "odd\\name\n.bin", "recover")
        self.assertEqual((done.returncode, done.stderr),
                         (0, b"gravlin-levels: odd\\\\name\\n.bin: nothing to put back\n"))

    def test_the_next_writing_command_puts_back_first_and_says_so_even_with_quiet(self):
        # Through a symbolic link: the journal lies beside the link's target.
        os.symlink("gravlin.bin", os.path.join(self.folder, "link.bin"))
        for first, then in ((["--file", "link.bin", "clear", "1..20"], ["-q", "copy", "5", "30"]),
                            (["clear", "1..20"], ["-q", "--file", "link.bin", "import", "7", "-"])):
            with self.subTest(first=first, then=then):
                self.write(self.data, self.old)
                self.killed_after_its_last_write(*first)
                self.assertFalse(os.path.exists(os.path.join(self.folder, "link.bin-journal")))
                done = subprocess.run([LEVELS, *then], cwd=self.folder, capture_output=True, timeout=60,
                                      input=b"flag &h3\n" + (b"." * 32 + b"\n") * 22)
                self.assertEqual(done.returncode, 0, done.stderr)
                name = "link.bin" if "link.bin" in then else "gravlin.bin"
                journal = "./gravlin.bin-journal" if name == "link.bin" else "gravlin.bin-journal"
                self.assertEqual(done.stderr.decode(),
                                 f"gravlin-levels: {name}: put back 20 levels from {journal}, a change cut short\n")
                self.assertFalse(os.path.exists(self.journal))
                after = read(self.data)
                # Put back, then the record written.
                level = 30 if "copy" in then else 7
                kept = min(start(level), len(self.old))
                self.assertEqual(after[:kept], self.old[:kept])

    def test_an_editor_save_between_a_kill_and_the_put_back_stays(self):
        # A document of levels 1 to 20 and 40, past the file's end; killed
        # once all of it is written. Then the editor saves level 3, and in
        # the second case level 60 too, past the old end.
        text = "".join(f"level {n}\nflag &h9\n" + ("#." * 16 + "\n") * 22 + "\n" for n in (*range(1, 21), 40))
        self.write(os.path.join(self.folder, "levels.txt"), text.encode())
        for saved in ((3,), (3, 60)):
            with self.subTest(editor_saves=saved):
                self.write(self.data, self.old)
                self.killed_after_its_last_write("import", "levels.txt")
                for level in saved:
                    save = subprocess.run([EDITOR], input=editor_keys(level), cwd=self.folder, capture_output=True,
                                          start_new_session=True, timeout=30)
                    self.assertEqual(save.returncode, 0, save.stdout)
                done = self.levels("recover")
                self.assertEqual(done.returncode, 0, done.stderr)
                line = ("gravlin-levels: gravlin.bin: put back 20 levels from gravlin.bin-journal, a change cut short; "
                        "level 3 was written since by another program and stays as it is")
                if 60 in saved:
                    line += "; the file keeps its length, as another program wrote past its old end"
                self.assertEqual(done.stderr.decode(), line + "\n")
                after = read(self.data)
                self.assertEqual(self.record(3), editor_record())
                expected = bytearray(self.old)
                expected[start(3):start(3) + RECORD] = editor_record()
                if 60 in saved:
                    # The document's level 40 past the old end reads as zeros again.
                    expected += bytes(start(60) - len(expected)) + editor_record()
                self.assertEqual(after, bytes(expected))

    def test_a_journal_cut_short_is_removed_and_the_file_left_as_it_is(self):
        whole = os.path.join(self.folder, "whole-journal")
        self.killed_after_its_last_write("clear", "1..20")
        shutil.copy(self.journal, whole)
        os.remove(self.journal)
        self.write(self.data, self.old)
        size = os.path.getsize(whole)
        for cut_to in (0, 10, size // 2, size - 1):
            with self.subTest(journal_bytes=cut_to):
                self.write(self.journal, read(whole)[:cut_to])
                self.assertEqual(self.levels("list", "1").returncode, 0, "never acted on: nothing to refuse")
                done = self.levels("-q", "recover")
                self.assertEqual((done.returncode, done.stderr.decode()),
                                 (0, "gravlin-levels: gravlin.bin-journal: removed, a journal cut short before its "
                                     "change began (gravlin.bin is as it was)\n"))
                self.assertFalse(os.path.exists(self.journal))
                self.assertEqual(read(self.data), self.old)
        # One byte changed anywhere fails the checksum.
        damaged = bytearray(read(whole))
        damaged[len(damaged) // 3] ^= 1
        self.write(self.journal, bytes(damaged))
        self.assertIn(b"removed, a journal cut short", self.levels("recover").stderr)
        self.assertEqual(read(self.data), self.old)

    def test_a_journal_of_another_file_is_never_applied(self):
        # The data file replaced by a copy of itself since: another inode.
        half = self.killed_after_its_last_write("clear", "1..20")
        shutil.copy(self.data, self.data + ".copy")
        os.rename(self.data + ".copy", self.data)
        for args in (["recover"], ["clear", "1"]):
            with self.subTest(args=args):
                done = self.levels(*args)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr.decode(),
                                 "gravlin-levels: gravlin.bin-journal: a journal of another file than gravlin.bin (not "
                                 "its device and inode), not applied; remove it once gravlin.bin is known to be "
                                 "whole\n")
                self.assertEqual(read(self.data), half)
                self.assertTrue(os.path.exists(self.journal))

    def test_where_no_locks_are_kept_a_journal_is_never_acted_on(self):
        no_locks = dict(LD_PRELOAD=KILLED_CALLS, GRAVLIN_NO_LOCKS="1")
        half = self.killed_after_its_last_write("clear", "1..20", GRAVLIN_NO_LOCKS="1")
        refusal = ("gravlin-levels: gravlin.bin-journal: a journal of gravlin.bin, on a file system that keeps no "
                   "locks, where a change still running cannot be told from one cut short; not acted on\n")
        for args in (["recover"], ["-q", "clear", "1"], ["list"]):
            with self.subTest(args=args):
                done = self.levels(*args, **no_locks)
                self.assertEqual((done.returncode, done.stderr.decode()), (1, refusal))
                self.assertEqual(read(self.data), half)
        # Where the locks are kept after all, the journal goes back.
        self.assertEqual(self.levels("recover").stderr.decode(), PUT_BACK + "\n")
        self.assertEqual(read(self.data), self.old)

    def test_a_change_whose_journal_cannot_be_made_writes_nothing(self):
        # The folder may not be written: the data file may. A record on its
        # own takes no journal and is written.
        program = os.path.join(self.folder, ".gravlin-levels")
        shutil.copy(LEVELS, program)
        os.chmod(self.data, 0o666)
        if is_root():
            runner = AS_NOBODY.split()
        else:
            runner = []
            os.chmod(self.folder, 0o555)
            self.addCleanup(os.chmod, self.folder, 0o755)
        done = subprocess.run([*runner, program, "clear", "1..3"], cwd=self.folder, capture_output=True, timeout=60)
        self.assertEqual((done.returncode, done.stderr.decode()),
                         (1, "gravlin-levels: gravlin.bin-journal: cannot make the journal: Permission denied; nothing "
                             "is written\n"))
        self.assertEqual(read(self.data), self.old)
        # Nor does a change that finds nothing to write.
        for args in (["copy", "1", "2"], ["insert", "500..600"]):
            done = subprocess.run([*runner, program, "-q", *args], cwd=self.folder, capture_output=True, timeout=60)
            self.assertEqual((done.returncode, done.stderr), (0, b""), args)
        self.assertEqual(self.record(2), self.old[start(1):start(1) + RECORD])


if __name__ == "__main__":
    EDITOR = os.path.abspath(sys.argv.pop(1))
    unittest.main()
