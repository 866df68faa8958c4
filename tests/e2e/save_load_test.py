"""Saving and loading levels on a real terminal and through redirected input."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from level_records import start  # noqa: E402
from tmux_pane import BLOCK, HELP, REPORT, Pane  # noqa: E402

PROGRAM = None


def record(data, level):
    return data[start(level):start(level) + 89]


class SaveAndLoad(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-e2e-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))

    def pane(self, **kwargs):
        p = Pane(PROGRAM, folder=self.folder, **kwargs).start()
        self.addCleanup(p.close)
        p.wait_row(24, HELP)
        return p

    def test_a_saved_shape_loads_back_in_a_new_run(self):
        p = self.pane()
        p.keys("Space", "Right", "Space", "Down", "Space")
        p.wait_for(lambda: p.row(2)[1] == BLOCK, "the third flip")
        p.keys("S")
        p.wait_row(1, "Livello [1-9]:? ", column=40)
        self.assertTrue(p.cursor_visible(), "the text cursor shows while a number is typed")
        self.assertEqual(p.cursor(), (1, 56))
        p.type("4")
        p.keys("Enter")
        p.wait_row(2, "Croce [si'= &h03 no= altro]? ", column=40)
        self.assertEqual(p.cursor(), (2, 69))
        p.type("&h03")
        p.keys("Enter")
        p.wait_for(lambda: p.row(1)[36:].strip() == "", "the redraw after the save")
        self.assertFalse(p.cursor_visible())
        p.keys("Escape")
        self.assertEqual(p.wait_exit(), 0)
        data = p.data_file()
        self.assertEqual(len(data), start(4) + 89)
        self.assertEqual(record(data, 4)[:3], bytes([0x03, 0xC0, 0x00]))
        self.assertEqual(record(data, 4)[5], 0x40)
        self.assertEqual(set(data[:start(4)]), {0})
        p.close()

        q = self.pane()
        q.keys("C")
        q.wait_row(1, "Leggi livello [1-9]:? ", column=40)
        self.assertEqual(q.cursor(), (1, 62))
        q.type("4")
        q.keys("Enter")
        q.wait_row(2, "Croce  : &h3", column=40)
        self.assertEqual(q.row(1)[39:53], "Livello: n. 4 ")
        self.assertEqual(q.row(1)[:3], BLOCK + BLOCK + ".")
        self.assertEqual(q.row(2)[:3], "." + BLOCK + ".")
        self.assertEqual(q.cell(1, 40).fg, 1, "status lines are red")
        q.keys("Escape")
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(q.data_file(), data, "a load changes nothing in the file")

    def test_a_refused_entry_is_asked_for_again_lower_down(self):
        p = self.pane()
        p.keys("S")
        p.wait_row(1, "Livello [1-9]:? ", column=40)
        p.type("1,5")
        p.keys("Enter")
        p.wait_row(3, "Ricominciare da capo")
        p.wait_row(4, "Livello [1-9]:? ")
        self.assertEqual(p.row(2)[:36], "." * 32 + "   *", "row 2 is left as it was")
        p.type("1e39")
        p.keys("Enter")
        p.wait_row(6, "Overflow")
        p.wait_row(7, "Ricominciare da capo")
        p.wait_row(8, "Livello [1-9]:? ")
        p.type("77")
        p.wait_row(8, "Livello [1-9]:? 77")
        p.keys("Escape")  # empties the entry, the prompt stays
        p.wait_for(lambda: p.row(8).startswith("Livello [1-9]:?   ."), "the entry emptied")
        p.type("2")
        p.keys("Enter")
        p.wait_row(2, "Croce [si'= &h03 no= altro]? ", column=40)
        p.keys("Enter")
        p.wait_for(lambda: p.row(3).startswith("." * 32), "the redraw after the save")
        p.keys("Escape")
        self.assertEqual(p.wait_exit(), 0)
        self.assertEqual(record(p.data_file(), 2), bytes(89))

    def test_a_bad_level_ends_in_the_error_stop_after_a_key(self):
        p = self.pane()
        p.save_level("-100")
        p.wait_for(lambda: any(r.startswith("Premere un tasto per tornare al sistema") for r in p.text()),
                   "the key wait")
        rows = p.text()
        report = [r for r in rows if r.startswith("Numero del record errato" + REPORT)]
        self.assertEqual(len(report), 1, rows)
        site = report[0][len("Numero del record errato" + REPORT):].strip()
        self.assertRegex(site, r"^[0-9A-F]{4}:[0-9A-F]{4}$")
        self.assertFalse(p.dead())
        self.assertEqual(p.answer_key_wait(), 1)
        self.assertTrue(p.terminal_restored())
        self.assertTrue(p.cursor_visible())
        self.assertEqual(p.data_file(), b"", "created, nothing written")

    def test_a_save_driven_through_redirected_input(self):
        # Keys from a pipe, the screen on the terminal.
        script = os.path.join(self.folder, "keys")
        with open(script, "wb") as f:
            f.write(b" S1\r3\r\x1b")
        p = Pane(PROGRAM, folder=self.folder)
        p.start(stdin="keys")
        self.addCleanup(p.close)
        self.assertEqual(p.wait_exit(), 0)
        self.assertEqual(record(p.data_file(), 1), bytes([3, 0x80]) + bytes(87))

    def test_no_terminal_at_all(self):
        # Neither standard stream is a terminal and there is no controlling one.
        for keys, status in ((b" S1\r3\r\x1b", 0), (b"S1\r", 1), (b"C-77\r", 1)):
            with self.subTest(keys=keys):
                path = os.path.join(self.folder, "gravlin.bin")
                if os.path.exists(path):
                    os.remove(path)
                done = subprocess.run([PROGRAM], input=keys, capture_output=True, cwd=self.folder,
                                      start_new_session=True, timeout=30)
                self.assertEqual(done.returncode, status, done.stdout)
                if status == 0:
                    with open(path, "rb") as f:
                        self.assertEqual(record(f.read(), 1), bytes([3, 0x80]) + bytes(87))
                    self.assertEqual(done.stdout, b"")
        self.assertIn(b"\nNumero del record errato" + REPORT.encode(), done.stdout)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
