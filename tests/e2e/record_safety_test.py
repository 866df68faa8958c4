"""Records stay whole between the editor and gravlin-levels: two writers of
one level never mix it and a reader never sees half of one, a wait for the
other's lock gives way to a signal, an ending signal never cuts a tool write
short, a full disk changes no byte of a record, and a data file name that is
a symbolic link to a file not there yet is created behind the link.

A program is halted inside a record by preloading paused_write, which stops
its Nth pwrite until the test lets it go."""
import fcntl
import os
import re
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from level_records import TOOL_TEXT, editor_keys, editor_record, sample, start, tool_record  # noqa: E402
from tmux_pane import REPORT, is_root  # noqa: E402

EDITOR = None
LEVELS = os.environ.get("GRAVLIN_LEVELS")
PAUSED_WRITE = os.environ.get("GRAVLIN_PAUSED_WRITE")
SAMPLE = sample(8000)
DEADLINE = 10
WAITER = re.compile(r"->.*\s[0-9a-f]+:[0-9a-f]+:(\d+)\s")


def level_text(record):
    rows = []
    for y in range(22):
        row = ""
        for x in range(32):
            n = 32 * y + x
            row += "#" if record[1 + n // 8] & (0x80 >> (n % 8)) else "."
        rows.append(row + "\n")
    return f"flag &h{record[0]:X}\n" + "".join(rows)


def wait_until(condition, what):
    deadline = time.monotonic() + DEADLINE
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.005)


def waiting_on(path):
    """Whether some program waits for a lock on the file `path` names."""
    inode = os.stat(path).st_ino
    with open("/proc/locks") as locks:
        return any((m := WAITER.search(line)) and int(m.group(1)) == inode for line in locks)


def limited(ignored, size_limit):
    """In the child: these signals ignored, no file written past
    `size_limit` bytes, and no core file from an ending SIGQUIT."""
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    for sig in ignored:
        signal.signal(sig, signal.SIG_IGN)
    if size_limit is not None:
        resource.setrlimit(resource.RLIMIT_FSIZE, (size_limit, size_limit))


class RecordSafety(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-records-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))
        self.data = os.path.join(self.folder, "gravlin.bin")
        self.processes = []
        self.addCleanup(self.end_processes)

    def end_processes(self):
        for p in self.processes:
            if p.poll() is None:
                p.kill()
                p.wait()

    def write_data(self, data=SAMPLE):
        with open(self.data, "wb") as f:
            f.write(data)

    def data_bytes(self):
        with open(self.data, "rb") as f:
            return f.read()

    def record(self, level):
        return self.data_bytes()[start(level):start(level) + 89]

    # ---- the programs, optionally halted at their Nth pwrite ----

    def spawn(self, command, stdin=b"", pause_at=None, ignored=(), size_limit=None):
        env = dict(os.environ)
        if pause_at is not None:
            env.update(LD_PRELOAD=PAUSED_WRITE, GRAVLIN_PAUSE_AT=str(pause_at), GRAVLIN_PAUSE_DIR=self.folder)
        keys = os.path.join(self.folder, f"input{len(self.processes)}")
        with open(keys, "wb") as f:
            f.write(stdin)
        with open(keys, "rb") as f:
            p = subprocess.Popen(command, cwd=self.folder, stdin=f, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, env=env, start_new_session=True,
                                 preexec_fn=lambda: limited(ignored, size_limit))
        self.processes.append(p)
        return p

    def editor(self, keys, pause_at=None):
        return self.spawn([EDITOR], keys, pause_at)

    def tool(self, *arguments, stdin=b"", pause_at=None, ignored=(), size_limit=None):
        return self.spawn([LEVELS, *arguments], stdin, pause_at, ignored, size_limit)

    def make_pause_fifos(self):
        for name in ("paused", "go"):
            path = os.path.join(self.folder, name)
            if not os.path.exists(path):
                os.mkfifo(path)
        self.paused = os.open(os.path.join(self.folder, "paused"), os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, self.paused)
        # A writer of the test's own, so that the halted programs' closes
        # never make the FIFO read as ended.
        keep = os.open(os.path.join(self.folder, "paused"), os.O_WRONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, keep)

    def wait_paused(self):
        ready, _, _ = select.select([self.paused], [], [], DEADLINE)
        self.assertTrue(ready, "the program never reached its halted write")
        self.assertEqual(os.read(self.paused, 1), b"p")

    def let_go(self):
        go = os.path.join(self.folder, "go")
        deadline = time.monotonic() + DEADLINE
        while True:
            try:
                descriptor = os.open(go, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError:  # ENXIO: the halted write does not listen yet
                self.assertLess(time.monotonic(), deadline, "the halted write never listened")
                time.sleep(0.005)
        os.write(descriptor, b"g")
        os.close(descriptor)

    def finish(self, p):
        out, err = p.communicate(timeout=DEADLINE)
        return p.returncode, out, err

    def blocked_or_done(self, p):
        """Waits until the second program either waits for the lock or has
        finished without waiting."""
        wait_until(lambda: p.poll() is not None or waiting_on(self.data), "the second program")

    # ---- two programs at one record ----

    def test_two_writers_of_one_level_never_mix_it(self):
        self.make_pause_fifos()
        cases = [("editor first", word) for word in (2, 12, 20, 33, 45)] + [
            ("import first", None), ("copy first", None)]
        for order, word in cases:
            with self.subTest(order=order, halted_at_write=word):
                self.write_data()
                if order == "editor first":
                    first = self.editor(editor_keys(1), pause_at=word)
                    self.wait_paused()
                    second = self.tool("import", "1", stdin=TOOL_TEXT.encode())
                    last = tool_record()
                else:
                    if order == "import first":
                        first = self.tool("import", "1", stdin=TOOL_TEXT.encode(), pause_at=1)
                    else:
                        data = bytearray(SAMPLE)
                        data[start(2):start(2) + 89] = tool_record()
                        self.write_data(bytes(data))
                        first = self.tool("copy", "2", "1", pause_at=1)
                    self.wait_paused()
                    second = self.editor(editor_keys(1))
                    last = editor_record()
                self.blocked_or_done(second)
                self.let_go()
                for p in (first, second):
                    status, _, err = self.finish(p)
                    self.assertEqual(status, 0, err)
                self.assertEqual(self.record(1), last, "the second writer waited for the first")
                outside = self.data_bytes()
                self.assertEqual(outside[:start(1)], SAMPLE[:start(1)])
                self.assertEqual(outside[start(1) + 89:start(2)], SAMPLE[start(1) + 89:start(2)])

    def test_a_reader_never_sees_half_a_record(self):
        self.make_pause_fifos()
        for command in ("export", "load"):
            with self.subTest(reader=command):
                self.write_data()
                writer = self.editor(editor_keys(1), pause_at=20)
                self.wait_paused()
                if command == "export":
                    reader = self.tool("export", "1")
                else:
                    # The loaded level, saved again as level 3 once the load
                    # is done, shows what the load read.
                    reader = self.editor(b"C1\rS3\r0\r\033")
                self.blocked_or_done(reader)
                self.let_go()
                self.assertEqual(self.finish(writer)[0], 0)
                status, out, err = self.finish(reader)
                self.assertEqual(status, 0, err)
                if command == "export":
                    self.assertEqual(out.decode(), level_text(editor_record()))
                else:
                    self.assertEqual(self.record(3), bytes([0]) + editor_record()[1:])

    def test_waiting_for_a_lock_gives_way_to_a_signal(self):
        cases = [
            ("editor save", lambda: self.editor(editor_keys(1)), signal.SIGTERM, 128 + signal.SIGTERM),
            ("editor load", lambda: self.editor(b"C1\r\033"), signal.SIGHUP, 128 + signal.SIGHUP),
            ("tool import", lambda: self.tool("import", "1", stdin=TOOL_TEXT.encode()), signal.SIGINT,
             -signal.SIGINT),
        ]
        for name, run, sig, status in cases:
            with self.subTest(name):
                self.write_data()
                with open(self.data, "r+b") as held:
                    # Another program's write lock over the level's flag.
                    fcntl.lockf(held, fcntl.LOCK_EX, 1, start(1))
                    p = run()
                    wait_until(lambda: waiting_on(self.data), "the wait for the lock")
                    p.send_signal(sig)
                    self.assertEqual(self.finish(p)[0], status)
                self.assertEqual(self.data_bytes(), SAMPLE)

    # ---- signals during a tool write ----

    def test_an_ending_signal_during_a_tool_write_ends_it_after_the_record(self):
        self.make_pause_fifos()
        for command in (["import", "12"], ["copy", "2", "12"]):
            for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
                with self.subTest(command=command[0], signal=sig.name):
                    data = bytearray(SAMPLE + bytes(1000))
                    data[start(2):start(2) + 89] = tool_record()
                    self.write_data(bytes(data))
                    p = self.tool(*command, stdin=TOOL_TEXT.encode(), pause_at=1)
                    self.wait_paused()
                    p.send_signal(sig)
                    self.let_go()
                    status, _, err = self.finish(p)
                    self.assertEqual(status, -sig, err)
                    self.assertEqual(self.record(12), tool_record())
                    self.assertEqual(len(self.data_bytes()), len(data))

    def test_an_ending_signal_during_a_documents_writes_puts_every_level_back(self):
        self.make_pause_fifos()
        # Neighbouring levels go out in one write; levels apart in one each.
        cases = [((1, 2, 3), 1, "inside the one write of levels 1 to 3"),
                 ((1, 3, 5), 2, "inside level 3's write, with level 1 written")]
        for levels, pause_at, halted in cases:
            with self.subTest(halted=halted):
                document = "".join(f"level {n}\n" + TOOL_TEXT + "\n" for n in levels)
                self.write_data()
                p = self.tool("import", "-", stdin=document.encode(), pause_at=pause_at)
                self.wait_paused()
                p.send_signal(signal.SIGTERM)
                self.let_go()
                status, _, err = self.finish(p)
                self.assertEqual(status, -signal.SIGTERM, err)
                self.assertEqual(self.data_bytes(), SAMPLE)

    def test_a_shell_loop_sees_the_tool_ended_by_the_signal_its_process_group_got(self):
        # As Ctrl+C (or Ctrl+\\) in a terminal: the signal goes to the shell
        # and to the tool, halted in its first import. After each import the
        # loop notes its status and whether the file is as it was. Bash stops
        # a loop after a child that SIGINT ended (not after one that exited
        # 130); after SIGQUIT it goes on, having reported the child's end by
        # the signal.
        self.make_pause_fifos()
        document = "".join(f"level {n}\n" + TOOL_TEXT + "\n" for n in (1, 2, 3))
        with open(os.path.join(self.folder, "levels.txt"), "w") as f:
            f.write(document)
        with open(os.path.join(self.folder, "sample.bin"), "wb") as f:
            f.write(SAMPLE)
        loop = ('for n in 1 2 3; do "$LEVELS_PROGRAM" -q import levels.txt; status=$?; unset LD_PRELOAD; '
                'cmp -s gravlin.bin sample.bin; echo "$n $status $?" >> ran; done')
        for sig, noted in ((signal.SIGINT, None), (signal.SIGQUIT, "1 131 0\n")):
            with self.subTest(signal=sig.name):
                self.write_data()
                ran = os.path.join(self.folder, "ran")
                if os.path.exists(ran):
                    os.remove(ran)
                env = dict(os.environ, LD_PRELOAD=PAUSED_WRITE, GRAVLIN_PAUSE_AT="1", GRAVLIN_PAUSE_DIR=self.folder,
                           LEVELS_PROGRAM=LEVELS)
                shell = subprocess.Popen(["bash", "-c", loop], cwd=self.folder, env=env, start_new_session=True,
                                         stderr=subprocess.PIPE, preexec_fn=lambda: limited((), None))
                self.processes.append(shell)
                self.wait_paused()
                os.killpg(shell.pid, sig)
                self.let_go()
                _, err = shell.communicate(timeout=DEADLINE)
                if noted is None:
                    self.assertEqual(shell.returncode, -sig, err)
                    self.assertFalse(os.path.exists(ran), "the loop went on")
                    self.assertEqual(self.data_bytes(), SAMPLE)
                else:
                    self.assertEqual(shell.returncode, 0, err)
                    self.assertIn(b"Quit", err, "bash saw the tool ended by the signal")
                    with open(ran) as f:
                        self.assertEqual(f.readline(), noted, "status 131, the file as it was")

    def test_an_ignored_ending_signal_stays_ignored_during_a_tool_write(self):
        # As under nohup, or for a job a script runs in the background.
        self.make_pause_fifos()
        document = "".join(f"level {n}\n" + TOOL_TEXT + "\n" for n in (1, 2, 3))
        cases = [(["import", "12"], TOOL_TEXT, (12,), signal.SIGHUP),
                 (["import", "-"], document, (1, 2, 3), signal.SIGINT)]
        for command, text, levels, sig in cases:
            with self.subTest(command=command, signal=sig.name):
                self.write_data(SAMPLE + bytes(1000))
                p = self.tool(*command, stdin=text.encode(), pause_at=1, ignored=(sig,))
                self.wait_paused()
                p.send_signal(sig)
                self.let_go()
                status, _, err = self.finish(p)
                self.assertEqual(status, 0, err)
                for level in levels:
                    self.assertEqual(self.record(level), tool_record(), level)

    def test_a_failed_document_keeps_what_another_wrote_past_the_files_end(self):
        # The editor saves level 100, past the end, while the tool's document
        # is halted in level 1; then the tool's level 300 does not fit. The
        # tool puts back its own records and leaves the editor's.
        self.make_pause_fifos()
        for own_past_the_end in ((), (150,)):
            with self.subTest(own_levels_past_the_end=own_past_the_end):
                levels = (1, *own_past_the_end, 300)
                document = "".join(f"level {n}\n" + TOOL_TEXT + "\n" for n in levels)
                self.write_data()
                p = self.tool("import", "-", stdin=document.encode(), pause_at=1, size_limit=start(300))
                self.wait_paused()
                self.assertEqual(self.finish(self.editor(editor_keys(100)))[0], 0)
                self.let_go()
                status, _, err = self.finish(p)
                self.assertEqual(status, 1, err)
                self.assertIn(b"cannot write level 300: File too large", err)
                self.assertTrue(err.endswith(b"; every level is put back as it was\n"), err)
                after = self.data_bytes()
                self.assertEqual(after[:len(SAMPLE)], SAMPLE)
                self.assertEqual(self.record(100), editor_record())
                for level in own_past_the_end:
                    self.assertEqual(self.record(level), bytes(89), level)
                self.assertEqual(len(after), max(start(n) + 89 for n in (100, *own_past_the_end)))

    # ---- a full disk ----

    def run_on_full_disk(self, steps):
        """Runs the shell `steps` in a private mount namespace in which the
        folder `disk` is a tmpfs that SAMPLE as gravlin.bin and a filler
        fill up; returns the output of the steps. Skips where the system
        cannot give the test that namespace and tmpfs (a chroot, whose root
        is no mount point, refuses the private propagation; a container may
        refuse the namespace or the mount), as the C++ cases skip where
        their own private mount cannot be made."""
        # A missing tool is a fault of the set-up, not a machine that
        # cannot mount.
        for tool in ("unshare", "mount"):
            self.assertIsNotNone(shutil.which(tool), f"{tool} is not installed (see script/packages)")
        script = f"""set -e
mkdir -p disk
mount -t tmpfs -o size=64k gravlin-full disk
: > mounted
cp sample.bin disk/gravlin.bin
dd if=/dev/zero of=disk/filler bs=4096 2>/dev/null || true
cd disk
{steps}
"""
        with open(os.path.join(self.folder, "sample.bin"), "wb") as f:
            f.write(SAMPLE)
        with open(os.path.join(self.folder, "level.txt"), "w") as f:
            f.write(TOOL_TEXT)
        run = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c", script],
                             cwd=self.folder, capture_output=True, timeout=60, start_new_session=True,
                             env=dict(os.environ, EDITOR_PROGRAM=EDITOR, LEVELS_PROGRAM=LEVELS))
        # Whatever fails before the tmpfs is there is the system refusing
        # the namespace or the mount; whatever fails after it is a fault.
        if run.returncode != 0 and not os.path.exists(os.path.join(self.folder, "mounted")):
            reason = run.stderr.decode(errors="replace").strip()
            self.skipTest("no private mount namespace with a tmpfs here: " + reason)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout.decode("latin-1")

    def test_a_full_disk_leaves_every_record_byte_identical(self):
        if not is_root():
            self.skipTest("only root can mount a full tmpfs")
        # Level 12's record crosses into a page the disk has no room for.
        steps = """
printf ' S12\\r3\\r\\033' > ../keys
set +e
"$EDITOR_PROGRAM" < ../keys > ../editor.out; echo "editor $?"
"$LEVELS_PROGRAM" import 12 ../level.txt 2> ../import.err; echo "import $?"
"$LEVELS_PROGRAM" copy 1 12 2> ../copy.err; echo "copy $?"
cmp -s gravlin.bin ../sample.bin; echo "identical $?"
rm gravlin.bin
dd if=/dev/zero of=filler2 bs=4096 2>/dev/null || true
"$LEVELS_PROGRAM" import 12 ../level.txt 2> ../new.err; echo "new file $?"
test -e gravlin.bin; echo "left behind $?"
"$EDITOR_PROGRAM" < ../keys > ../editor-new.out; echo "editor on a new file $?"
wc -c < gravlin.bin
"""
        out = self.run_on_full_disk(steps)
        self.assertIn("editor 1\nimport 1\ncopy 1\nidentical 0\n", out)
        self.assertIn("new file 1\nleft behind 1\n", out, "the tool removes the file it created")
        self.assertIn("editor on a new file 1\n0\n", out, "the editor's own creation stays, empty")

        def text(name):
            with open(os.path.join(self.folder, name), "rb") as f:
                return f.read().decode("latin-1")

        self.assertTrue(text("editor.out").startswith("\nDisco pieno" + REPORT), text("editor.out"))
        self.assertTrue(text("editor-new.out").startswith("\nDisco pieno" + REPORT))
        for name in ("import.err", "copy.err", "new.err"):
            self.assertEqual(text(name), "gravlin-levels: gravlin.bin: cannot write level 12: "
                                         "No space left on device (the record is unchanged)\n", name)

    # ---- a symbolic link to a file not there yet ----

    def test_a_link_to_a_missing_file_creates_its_target(self):
        cases = [
            ("editor", lambda: self.editor(editor_keys(1)), editor_record()),
            ("tool", lambda: self.tool("import", "1", stdin=TOOL_TEXT.encode()), tool_record()),
        ]
        for name, run, record in cases:
            with self.subTest(name):
                target = os.path.join(self.folder, "levels", "target.bin")
                os.makedirs(os.path.dirname(target), exist_ok=True)
                if os.path.exists(target):
                    os.unlink(target)
                if os.path.lexists(self.data):
                    os.unlink(self.data)
                os.symlink("levels/target.bin", self.data)
                status, _, err = self.finish(run())
                self.assertEqual(status, 0, err)
                self.assertTrue(os.path.islink(self.data))
                with open(target, "rb") as f:
                    written = f.read()
                self.assertEqual(written[start(1):], record)
                self.assertEqual(written[:start(1)], bytes(start(1)))


if __name__ == "__main__":
    EDITOR = os.path.abspath(sys.argv.pop(1))
    unittest.main()
