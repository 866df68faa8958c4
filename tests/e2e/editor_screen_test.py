"""The editor on a real terminal: first screen, moves, flips, Escape."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_pane import Pane, HELP  # noqa: E402

PROGRAM = None
GREEN, RED, WHITE, GREY = 2, 1, 15, 7  # ANSI numbers as tmux reports them
MARKS = [(4, 10), (14, 10), (15, 9), (15, 10), (15, 11), (16, 10), (24, 10)]


class EditorScreen(unittest.TestCase):
    def setUp(self):
        self.pane = Pane(PROGRAM).start()
        self.addCleanup(self.pane.remove_folder)
        self.addCleanup(self.pane.close)
        self.pane.wait_row(24, HELP)

    def test_first_screen(self):
        cells = self.pane.cells()
        for y in range(22):
            self.assertEqual(self.pane.row(y + 1)[:36], "." * 32 + "   *", f"row {y + 1}")
            for x in range(32):
                expected = RED if (x, y) in MARKS else GREEN
                self.assertEqual(cells[y][x].fg, expected, f"cell {x},{y}")
                self.assertEqual(cells[y][x].bg, 0, f"cell {x},{y} has a black background")
        self.assertEqual(self.pane.row(23).strip(), "")
        self.assertEqual(self.pane.cell(24, 1).fg, RED)
        self.assertEqual(self.pane.cell(24, 52).fg, RED)
        self.assertFalse(self.pane.cursor_visible())

    def test_moves_flips_and_escape(self):
        p = self.pane
        p.keys("Right", "Down")
        p.wait_for(lambda: p.cell(2, 2).fg == WHITE, "the cursor cell at 1,1 to turn white")
        self.assertEqual(p.cell(1, 1).fg, GREEN)
        p.keys("Space")
        p.wait_for(lambda: p.row(2)[1] == "\u2588", "the flipped cell to show a full block")
        self.assertEqual(p.cell(2, 2).fg, WHITE)
        p.keys("Left")
        p.wait_for(lambda: p.cell(2, 1).fg == WHITE, "the cursor to move left")
        self.assertEqual(p.cell(2, 2).fg, GREEN)
        self.assertEqual(p.row(2)[1], "\u2588")
        # Shifted arrows and keypad forms are the same keys to the editor.
        p.keys("Escape")
        self.assertEqual(p.wait_exit(), 0)
        for number in range(1, 26):
            self.assertEqual(p.row(number).strip(), "", f"row {number} is blank")
        self.assertTrue(p.terminal_restored(), "terminal settings are as they were")
        self.assertTrue(p.cursor_visible(), "the cursor is visible again")
        self.assertIsNone(p.data_file(), "no data file without a save or a load")

    def test_the_glyphs_of_the_control_codes_are_no_keys(self):
        # Typed or pasted in UTF-8, the glyphs code page 437 shows for the
        # codes 1-31 and 127 are characters: the left arrow is no Escape, the
        # note no Enter, the heart no Ctrl+C, the inverse bullet no Backspace.
        p = self.pane
        p.type(GLYPHS_OF_CONTROL_CODES)
        p.keys("Right")
        p.wait_for(lambda: p.cell(1, 2).fg == WHITE, "the move after the glyphs")
        self.assertIsNotNone(p.program_pid(), "the editor still runs")
        self.assertEqual(p.row(1)[:32], "." * 32, "nothing flipped")
        p.keys("S")
        p.wait_row(1, "Livello [1-9]:? ", column=40)
        p.type("12")
        p.wait_row(1, "Livello [1-9]:? 12", column=40)
        p.type(GLYPHS_OF_CONTROL_CODES)
        p.type("3")
        p.wait_row(1, "Livello [1-9]:? 123", column=40)
        self.assertEqual(p.row(1)[39:].rstrip(), "Livello [1-9]:? 123", "the entry as typed, nothing else")
        self.assertEqual(p.cursor(), (1, 59))
        self.assertEqual(p.row(2)[39:].strip(), "", "not taken: no second prompt")
        p.keys("Escape")
        p.wait_for(lambda: p.row(1)[39:].rstrip() == "Livello [1-9]:?", "Escape to empty the entry")
        p.keys("C-c")
        p.wait_row(1, "Livello [1-9]:? *Interruzione*", column=40)
        self.assertEqual(p.answer_key_wait(), 0, "the break")
        self.assertIsNone(p.data_file(), "nothing saved")


# Code page 437's glyphs of the control codes 1-31, then that of 127.
GLYPHS_OF_CONTROL_CODES = ("\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b"
                           "\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190"
                           "\u221f\u2194\u25b2\u25bc\u2302")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
