"""Every way a run can go wrong, on a real terminal: the report, the exit
status, the terminal handed back and the data file's bytes."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from level_records import sample  # noqa: E402
from memory_limits import run_marked  # noqa: E402
from tmux_pane import AS_NOBODY, HELP, PRESS, REPORT, Pane, is_root  # noqa: E402

PROGRAM = None
# A read-only file stops only a user whom its mode binds, not root.
UNPRIVILEGED = AS_NOBODY if is_root() else ""
SAMPLE = sample(8000)


def process_state(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(")")[-1].split()[0]
    except (FileNotFoundError, ProcessLookupError):  # gone before or while it was read
        return None


def process_gone(pid):
    return process_state(pid) in (None, "Z")


class FaultMatrix(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-fault-")
        os.chmod(self.folder, 0o755)
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))

    def start(self, **kwargs):
        program = PROGRAM
        if kwargs.get("runner") == AS_NOBODY:
            # The build folder may not be reachable for an unprivileged user.
            program = os.path.join(self.folder, ".gravlin-editor")
            shutil.copy(PROGRAM, program)
        p = Pane(program, folder=self.folder)
        p.start(**kwargs)
        self.addCleanup(p.close)
        return p

    def expect_report(self, p, message, key_wait=True):
        if key_wait:
            p.wait_for(lambda: any(r.startswith(PRESS) for r in p.text()), "the key wait")
            self.assertIn(message + REPORT, p.screen_text(), p.text())
            status = p.answer_key_wait()
        else:
            status = p.wait_exit()
        if not key_wait:
            self.assertIn(message + REPORT, p.screen_text(), p.text())
            self.assertNotIn(PRESS, p.screen_text())
        self.assertEqual(status, 1)
        self.assertTrue(p.terminal_restored())
        self.assertTrue(p.cursor_visible())

    def path(self, name="gravlin.bin"):
        return os.path.join(self.folder, name)

    def test_file_faults_end_in_the_error_stop(self):
        cases = [
            ("read-only file", lambda: self.make_file(0o444), "1", UNPRIVILEGED,
             "Errore di accesso al percorso di ricerca del file"),
            ("a directory in its place", lambda: os.mkdir(self.path()), "1", "",
             "Errore di accesso al percorso di ricerca del file"),
            ("a device in its place", lambda: os.symlink("/dev/null", self.path()), "1", "",
             "Errore di accesso al percorso di ricerca del file"),
            ("a FIFO only its owner may write", lambda: self.make_fifo(0o644), "1", AS_NOBODY,
             "Errore di accesso al percorso di ricerca del file"),
            ("level below -76", lambda: self.make_file(0o644), "-77", "", "Numero del record errato"),
            ("huge level", lambda: self.make_file(0o644), "1E30", "", "Overflow"),
        ]
        for name, prepare, level, runner, message in cases:
            with self.subTest(name):
                if runner == AS_NOBODY and not is_root():
                    self.skipTest("only root can run the editor as another user")
                self.tearDown_folder()
                prepare()
                p = self.start(runner=runner)
                p.wait_row(24, HELP)
                p.save_level(level)
                self.expect_report(p, message)
                p.close()
                if os.path.isfile(self.path()) and not os.path.islink(self.path()):
                    with open(self.path(), "rb") as f:
                        self.assertEqual(f.read(), SAMPLE, "the file is unchanged")

    def make_file(self, mode):
        with open(self.path(), "wb") as f:
            f.write(SAMPLE)
        os.chmod(self.path(), mode)

    def make_fifo(self, mode):
        os.mkfifo(self.path())
        os.chmod(self.path(), mode)

    def tearDown_folder(self):
        subprocess.run(["sh", "-c", f"rm -rf '{self.folder}'/* '{self.folder}'/.stty-after '{self.folder}'/.gravlin-editor"])

    def test_a_missing_current_folder(self):
        p = self.start(prelude="mkdir gone && cd gone && rmdir ../gone")
        p.wait_row(24, HELP)
        p.save_level("1")
        self.expect_report(p, "Percorso di ricerca non trovato")

    def test_a_file_size_limit_is_a_full_disk(self):
        p = self.start(prelude="ulimit -f 4")  # 2 KiB: the record at 7175 is past it
        p.wait_row(24, HELP)
        p.save_level("1")
        self.expect_report(p, "Disco pieno")
        self.assertEqual(os.path.getsize(self.path()), 0)

    def test_redirected_input_ending_inside_a_prompt(self):
        with open(self.path("keys"), "wb") as f:
            f.write(b"S1\r")
        p = self.start(stdin="keys")
        self.expect_report(p, "Input oltre la fine del file", key_wait=False)
        self.assertEqual(os.path.exists(self.path()), False, "nothing was opened")

    def test_a_report_that_standard_output_cannot_take_goes_to_standard_error(self):
        # No terminal at all: keys from a file, standard output a pipe whose
        # reader has gone before the report, or closed at start (its
        # /dev/null would take the report and lose it).
        with open(self.path("keys"), "wb") as f:
            f.write(b"S-77\r3\r")
        for how in ("closed pipe", "closed at start"):
            with self.subTest(how):
                if os.path.exists(self.path()):
                    os.remove(self.path())
                reader, writer = os.pipe()
                os.close(reader)
                command = [PROGRAM] if how == "closed pipe" else ["sh", "-c", 'exec "$0" >&-', PROGRAM]
                try:
                    with open(self.path("keys"), "rb") as keys:
                        run = subprocess.run(command, cwd=self.folder, stdin=keys, stdout=writer,
                                             stderr=subprocess.PIPE, start_new_session=True, timeout=10)
                finally:
                    os.close(writer)
                self.assertEqual(run.returncode, 1)
                self.assertTrue(run.stderr.startswith(b"\nNumero del record errato" + REPORT.encode()), run.stderr)
                self.assertTrue(run.stderr.endswith(b"\n"))
                self.assertEqual(len(run.stderr), len(b"\nNumero del record errato" + REPORT.encode()) + 10)
                self.assertEqual(os.path.getsize(self.path()), 0, "nothing written")

    def test_too_little_memory_at_start_ends_in_the_error_stop(self):
        # Every limit on the address space at which the editor's own code
        # starts, up to where it runs: a normal run or the error stop's
        # report, never an abort or a crash. Where exactly each allocation
        # fails depends on the build, so the limits are found, not fixed. A
        # run that ends inside the dynamic loader is none of the editor's.
        with open(self.path("keys"), "wb") as f:
            f.write(b"\x1b")

        def run(limit):
            with open(self.path("keys"), "rb") as keys:
                return run_marked(limit, [PROGRAM], cwd=self.folder, stdin=keys, start_new_session=True, timeout=10)

        low, high = 1 << 20, 1 << 28  # the editor starts at high and not at low
        self.assertTrue(run(high)[1], "the editor never started")
        while high - low > 4096:
            middle = (low + high) // 2
            if run(middle)[1]:
                high = middle
            else:
                low = middle
        report = b"\nMemoria esaurita" + REPORT.encode()
        seen = set()
        limit, normal_runs = high, 0
        while normal_runs < 8:
            self.assertLess(limit, high + (8 << 20), "never ran normally")
            done, started = run(limit)
            with self.subTest(limit=limit):
                if not started:
                    self.skipTest(f"under {limit} bytes the dynamic loader ended the run with status "
                                  f"{done.returncode} before the editor's code started")
                self.assertIn(done.returncode, (0, 1), done.stderr)
                if done.returncode == 1:
                    self.assertTrue(done.stdout.startswith(report), done.stdout)
                    self.assertEqual(len(done.stdout), len(report) + 10, done.stdout)
                    self.assertEqual(done.stderr, b"")
                seen.add(done.returncode)
            normal_runs = normal_runs + 1 if started and done.returncode == 0 else 0
            limit += 16 << 10
        self.assertEqual(seen, {0, 1}, "both the error stop and a normal run were reached")

    def test_signals_from_outside_restore_the_terminal(self):
        for sig, at_prompt in ((signal.SIGTERM, False), (signal.SIGTERM, True),
                               (signal.SIGHUP, False), (signal.SIGHUP, True),
                               (signal.SIGINT, False), (signal.SIGQUIT, True)):
            with self.subTest(signal=sig.name, at_prompt=at_prompt):
                self.tearDown_folder()
                p = self.start()
                p.wait_row(24, HELP)
                if at_prompt:
                    p.keys("S")
                    p.wait_row(1, "Livello [1-9]:? ", column=40)
                    p.type("12")
                    p.wait_row(1, "Livello [1-9]:? 12", column=40)
                os.kill(p.program_pid(), sig)
                self.assertEqual(p.wait_exit(), 128 + sig)
                self.assertTrue(p.terminal_restored())
                self.assertTrue(p.cursor_visible())
                self.assertFalse(os.path.exists(self.path()))
                p.close()

    def test_stop_and_continue_repaints_the_whole_screen(self):
        p = self.start(job_control=True)
        p.wait_row(24, HELP)
        p.keys("Right", "Space")
        p.wait_for(lambda: p.row(1)[1] == "\u2588", "the flip")
        pid = p.program_pid()
        os.kill(pid, signal.SIGTSTP)
        p.wait_for(lambda: process_state(pid) == "T", "the stop")
        self.assertTrue(p.cursor_visible(), "a stopped editor gives the cursor back")
        with open(p.display("#{pane_tty}"), "w") as tty:
            tty.write("\033[H\033[2Jscribbled over")
        p.wait_row(1, "scribbled over")
        os.kill(pid, signal.SIGCONT)
        p.wait_row(24, HELP)
        p.wait_for(lambda: p.row(1)[:36] == "." + "\u2588" + "." * 30 + "   *", "the grid back")
        for number in range(2, 23):
            self.assertEqual(p.row(number)[:36], "." * 32 + "   *")
        self.assertEqual(p.cell(1, 2).fg, 15, "the cursor cell is still white")
        self.assertFalse(p.cursor_visible())
        p.keys("Escape")
        self.assertEqual(p.wait_exit(), 0)
        self.assertTrue(p.terminal_restored())

    def test_a_smaller_terminal_shows_what_fits_and_a_resize_repaints(self):
        p = self.start()
        p.wait_row(24, HELP)
        p.resize(60, 20)
        p.wait_for(lambda: len(p.text()) >= 20 and p.display("#{pane_width}") == "60", "the resize")
        p.keys("Down")
        p.wait_for(lambda: p.cell(2, 1).fg == 15, "the move on the small screen")
        rows = p.text()
        for number in range(1, 21):
            self.assertEqual(rows[number - 1][:36].rstrip(), ("." * 32 + "   *"), f"row {number}: {rows[number - 1]!r}")
        p.resize(80, 25)
        p.wait_row(24, HELP)
        for number in range(1, 23):
            self.assertEqual(p.row(number)[:36], "." * 32 + "   *")
        self.assertEqual(p.cell(2, 1).fg, 15)
        p.keys("Escape")
        self.assertEqual(p.wait_exit(), 0)

    def test_a_hang_up_ends_the_program(self):
        for ignore_hup in (False, True):
            with self.subTest(ignore_hup=ignore_hup):
                self.tearDown_folder()
                p = self.start(prelude="trap '' HUP" if ignore_hup else "")
                p.wait_row(24, HELP)
                pid = p.program_pid()
                p.close()  # the terminal goes away
                deadline = time.monotonic() + 10
                while not process_gone(pid):
                    self.assertLess(time.monotonic(), deadline, "the editor outlived its terminal")
                    time.sleep(0.02)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
