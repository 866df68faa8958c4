"""gravlin-levels as a user runs it: levels saved by the editor read back as
text, imported levels load in the editor, writes that touch exactly one
record, refused input, the PNG decoded here, the list of a short file, the
data file rules and the usage errors."""
import os
import random
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from level_records import start  # noqa: E402
from png_pixels import decode_png  # noqa: E402
from tmux_pane import BLOCK, HELP, Pane  # noqa: E402

EDITOR = None
LEVELS = os.environ.get("GRAVLIN_LEVELS")
EMPTY_ROW = "." * 32
GREEN, BLACK, GREY = (0, 170, 0), (0, 0, 0), (85, 85, 85)
LIGHT_GREY, WHITE, RED = (170, 170, 170), (255, 255, 255), (170, 0, 0)


def grid_text(flag, cells):
    """The text form of a level with the given set cells (x, y)."""
    rows = [["."] * 32 for _ in range(22)]
    for x, y in cells:
        rows[y][x] = "#"
    return f"flag &h{flag:X}\n" + "".join("".join(r) + "\n" for r in rows)


def random_cells(seed):
    chance = random.Random(seed)
    return {(x, y) for y in range(22) for x in range(32) if chance.random() < 0.3}


class LevelsTool(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-levels-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))
        self.data = os.path.join(self.folder, "gravlin.bin")

    def levels(self, *args, input=None):
        # Never the terminal the tests may have been started from.
        stdin = subprocess.DEVNULL if input is None else None
        return subprocess.run([LEVELS, *args], input=input, stdin=stdin, capture_output=True, cwd=self.folder,
                              timeout=30)

    def ok(self, *args, input=None):
        done = self.levels(*args, input=input)
        self.assertEqual((done.returncode, done.stderr), (0, b""), args)
        return done.stdout

    def failed(self, args, message, status=1, input=None):
        done = self.levels(*args, input=input)
        self.assertEqual(done.returncode, status, args)
        self.assertEqual(done.stderr.decode(), message + "\n", args)
        self.assertEqual(done.stdout, b"", args)

    def write_data(self, data):
        with open(self.data, "wb") as f:
            f.write(data)

    def read_data(self):
        with open(self.data, "rb") as f:
            return f.read()

    def editor_pane(self):
        p = Pane(EDITOR, folder=self.folder).start()
        self.addCleanup(p.close)
        p.wait_row(24, HELP)
        return p

    # -- the editor's levels as text, and back ------------------------------
    def test_levels_saved_by_the_editor_through_redirected_input_export_as_typed(self):
        keys = b" S1\r3\r S2\r255\r\x1b"  # (0, 0) set as level 1, flipped back for level 2
        done = subprocess.run([EDITOR], input=keys, capture_output=True, cwd=self.folder,
                              start_new_session=True, timeout=30)
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertEqual(self.ok("export", "1").decode(), grid_text(3, {(0, 0)}))
        self.assertEqual(self.ok("export", "2").decode(), grid_text(0xFF, set()))
        listed = self.ok("list").decode().splitlines()
        self.assertEqual(listed[1].split(), ["1", "7175", "present", "&h3", "1"])
        self.assertEqual(listed[2].split(), ["2", "7267", "present", "&hFF", "0"])

    def test_a_shape_typed_in_the_editor_exports_as_typed(self):
        cells = [(0, 0), (7, 0), (8, 0), (31, 0), (0, 1), (9, 1), (15, 10), (31, 21)]
        p = self.editor_pane()
        x = y = 0
        for cx, cy in cells:
            moves = ["Right"] * (cx - x) + ["Left"] * (x - cx) + ["Down"] * (cy - y)
            p.keys(*moves, "Space")
            x, y = cx, cy
        p.wait_for(lambda: p.row(22)[31] == BLOCK, "the last flip")
        p.save_level("5", "&h80")
        p.wait_for(lambda: p.row(1)[36:].strip() == "", "the redraw after the save")
        p.keys("Escape")
        self.assertEqual(p.wait_exit(), 0)
        self.assertEqual(self.ok("export", "5").decode(), grid_text(0x80, set(cells)))

    def test_an_imported_level_loads_in_the_editor_with_the_same_cells(self):
        cells = random_cells(7)
        self.ok("-q", "import", "7", input=grid_text(0xA5, cells).encode())
        p = self.editor_pane()
        p.keys("C")
        p.wait_row(1, "Leggi livello [1-9]:? ", column=40)
        p.type("7")
        p.keys("Enter")
        p.wait_row(2, "Croce  : &hA5", column=40)
        for y in range(22):
            expected = "".join(BLOCK if (x, y) in cells else "." for x in range(32))
            self.assertEqual(p.row(y + 1)[:32], expected, f"row {y + 1}")
        p.keys("Escape")
        self.assertEqual(p.wait_exit(), 0)

    # -- writes -------------------------------------------------------------
    def test_import_and_copy_change_no_byte_outside_the_record(self):
        before = bytes(random.Random(1).randrange(256) for _ in range(8100))
        self.write_data(before)
        text = grid_text(0x3C, random_cells(3))
        self.ok("-q", "import", "3", input=text.encode())
        after = self.read_data()
        record = after[start(3):start(3) + 89]
        self.assertEqual(after[:start(3)] + after[start(3) + 89:], before[:start(3)] + before[start(3) + 89:])
        self.assertEqual(record[0], 0x3C)
        self.assertEqual(self.ok("export", "3").decode(), text)

        source = os.path.join(self.folder, "level.txt")
        with open(source, "w") as f:
            f.write(text.replace("#", BLOCK).replace("\n", "\r\n"))
        self.ok("-q", "--file", "gravlin.bin", "import", "4", "level.txt")
        self.ok("-q", "copy", "3", "8")
        copied = self.read_data()
        self.assertEqual(len(copied), 8100)
        for level in (3, 4, 8):
            self.assertEqual(copied[start(level):start(level) + 89], record, level)
        untouched = [i for i in range(8100) if not any(start(n) <= i < start(n) + 89 for n in (3, 4, 8))]
        self.assertEqual(bytes(copied[i] for i in untouched), bytes(before[i] for i in untouched))

        # A record beyond the end: the file grows to end at its last byte.
        self.ok("-q", "copy", "3", "20")
        grown = self.read_data()
        self.assertEqual(len(grown), start(20) + 89)
        self.assertEqual(grown[:8100], copied)
        self.assertEqual(grown[8100:start(20)], bytes(start(20) - 8100))
        self.assertEqual(grown[start(20):], record)

    def test_import_creates_a_missing_file_ending_at_the_record(self):
        self.ok("-q", "import", "-76", "-", input=grid_text(1, {(31, 21)}).encode())
        self.assertEqual(self.read_data(), bytes(91) + b"\x01" + bytes(87) + b"\x01")

    def test_refused_input_leaves_the_file_byte_identical(self):
        before = bytes(random.Random(2).randrange(256) for _ in range(8000))
        self.write_data(before)
        stamp = os.stat(self.data).st_mtime_ns
        good = grid_text(3, {(0, 0)})
        bad_row = good.split("\n")
        bad_row[2] = "....x" + "." * 27
        with open(os.path.join(self.folder, "bad.txt"), "w") as f:
            f.write("\n".join(bad_row))
        cases = [
            (["import", "1"], "\n".join(bad_row).encode(), "<stdin>:3:5: 'x' is not a cell ('.' or '#')"),
            (["import", "1", "bad.txt"], None, "bad.txt:3:5: 'x' is not a cell ('.' or '#')"),
            (["import", "--check", "1", "bad.txt"], None, "bad.txt:3:5: 'x' is not a cell ('.' or '#')"),
            (["import", "1", "-"], good[:-1].replace("#", "x", 1).encode(), "<stdin>:2:1: 'x' is not a cell ('.' or '#')"),
            (["import", "1"], b"", "<stdin>:1:1: the text is empty"),
            (["import", "1"], good.replace("&h3", "256").encode(), "<stdin>:1:6: the flag is more than 255 (&hFF)"),
            (["import", "1"], (good + "\n\n").encode(), "<stdin>:25:1: a second empty line follows the last row"),
            (["import", "-"], good.encode(), "<stdin>:1:1: a block of the document starts with a line 'level N'"),
            (["import", "1", "missing.txt"], None,
             "gravlin-levels: import: missing.txt: cannot open: No such file or directory"),
            (["import", "1"], b"." * 70000,
             "gravlin-levels: import: <stdin>: longer than any level's text (more than 65536 bytes)"),
        ]
        for args, text, message in cases:
            with self.subTest(args=args, message=message):
                self.failed(args, message, input=text)
                self.assertEqual(self.read_data(), before)
                self.assertEqual(os.stat(self.data).st_mtime_ns, stamp)
        # Without a data file, a refused text creates none.
        os.remove(self.data)
        self.failed(["import", "1"], cases[0][2], input=cases[0][1])
        self.assertFalse(os.path.exists(self.data))

    # -- reading --------------------------------------------------------------
    def test_list_on_a_short_file_shows_partial_and_absent(self):
        data = bytearray(7300)
        data[start(1)] = 0xFF
        data[start(1) + 88] = 0x81
        data[start(2)] = 0x03
        data[start(2) + 1] = 0xF0
        self.write_data(bytes(data))
        self.assertEqual(self.ok("list").decode(),
                         "level offset state   flag cells\n"
                         "1     7175   present &hFF 2\n"
                         "2     7267   partial &h3  4\n"
                         "3     7359   absent  &h0  0\n"
                         "4     7451   absent  &h0  0\n"
                         "5     7543   absent  &h0  0\n"
                         "6     7635   absent  &h0  0\n"
                         "7     7727   absent  &h0  0\n"
                         "8     7819   absent  &h0  0\n"
                         "9     7911   absent  &h0  0\n")
        self.assertEqual(self.read_data(), bytes(data), "list changes nothing")
        # At the boundaries: a record ending at the end is present, one
        # starting at the end absent, one byte further partial.
        for size, states in ((start(2) + 89, ["present", "present", "absent"]),
                             (start(3), ["present", "present", "absent"]),
                             (start(3) + 1, ["present", "present", "partial"]),
                             (start(1), ["absent", "absent", "absent"])):
            with self.subTest(size=size):
                self.write_data(bytes(size))
                lines = self.ok("list").decode().splitlines()
                self.assertEqual([line.split()[2] for line in lines[1:4]], states)

    def test_a_rendered_png_shows_every_cell_in_its_colour(self):
        shapes = {1: random_cells(11), 2: random_cells(12), 3: {(0, 0), (31, 21)}}
        for level, cells in shapes.items():
            self.ok("-q", "import", str(level), input=grid_text(0, cells).encode())
        given = [2, 1, 3, 2, 9]  # level 9 is absent: hatched
        order = [2, 1, 3, 9]  # a level given twice is drawn once, where first given
        shapes[9] = set()
        scale = 3
        self.ok("render", *map(str, given), "-o", "sheet.png", "--scale", str(scale), "--no-labels")
        with open(os.path.join(self.folder, "sheet.png"), "rb") as f:
            width, height, rows = decode_png(f.read())
        self.assertEqual((width, height), (3 * 32 * scale + 2 * scale, 2 * 22 * scale + scale))
        expected = [[GREY] * width for _ in range(height)]
        for slot, level in enumerate(order):
            left, top = slot % 3 * 33 * scale, slot // 3 * 23 * scale
            for y in range(22):
                for x in range(32):
                    for dy in range(scale):
                        for dx in range(scale):
                            px, py = x * scale + dx, y * scale + dy
                            if level == 9:
                                colour = RED if (px + py) % 4 == 0 else BLACK
                            else:
                                colour = GREEN if (x, y) in shapes[level] else BLACK
                            expected[top + py][left + px] = colour
        wrong = [(x, y) for y in range(height) for x in range(width) if rows[y][x] != expected[y][x]]
        self.assertEqual(wrong[:5], [])

        # One level at the default scale: 8 pixels a cell.
        self.ok("render", "3", "-o", "one.png")
        with open(os.path.join(self.folder, "one.png"), "rb") as f:
            width, height, rows = decode_png(f.read())
        self.assertEqual((width, height), (256, 176))
        self.assertEqual({rows[y][x] for y in range(8) for x in range(8)}, {GREEN})
        self.assertEqual(rows[8][8], BLACK)
        self.assertEqual({rows[y][x] for y in range(168, 176) for x in range(248, 256)}, {GREEN})

    def test_show_on_a_terminal_in_the_editors_glyphs_and_colours(self):
        cells = {(0, 0), (5, 3), (31, 21)}
        self.ok("-q", "import", "1", input=grid_text(3, cells).encode())
        self.assertEqual(self.ok("show", "1"), self.ok("export", "1"), "off a terminal, exactly export")
        p = Pane(LEVELS, folder=self.folder).start(args=["show", "1"])
        self.addCleanup(p.close)
        self.assertEqual(p.wait_exit(), 0)
        grid = p.cells()
        self.assertEqual(p.row(1).rstrip(), "flag &h3")
        for y in range(22):
            row = grid[y + 1]
            self.assertEqual("".join(c.char for c in row[:32]),
                             "".join(BLOCK if (x, y) in cells else "." for x in range(32)))
            self.assertEqual({(c.fg, c.bg) for c in row[:32]}, {(2, 0)}, f"row {y + 2}: green on black")
        # What the terminal echoes afterwards is drawn in the attributes the
        # program left behind.
        p.type("echo")
        p.wait_row(24, "echo")
        after = p.cell(24, 1)
        self.assertEqual((after.fg, after.bg), (None, None), "attributes reset after the picture")

    # -- the data file ----------------------------------------------------------
    def test_only_a_regular_file_is_a_data_file(self):
        os.mkfifo(self.data)
        commands = [["list"], ["export", "1"], ["show", "1"], ["render", "1", "-o", "x.png"],
                    ["import", "1"], ["copy", "1", "2"]]
        for args in commands:
            with self.subTest(args=args):
                # A blocking open of the FIFO would never return: no writer exists.
                self.failed(args, "gravlin-levels: gravlin.bin: is a FIFO, not a regular file",
                            input=grid_text(0, set()).encode())
        os.remove(self.data)
        os.mkdir(self.data)
        self.failed(["copy", "1", "2"], "gravlin-levels: gravlin.bin: is a directory, not a regular file")
        os.rmdir(self.data)
        os.symlink("/dev/null", self.data)
        self.failed(["import", "1"], "gravlin-levels: gravlin.bin: is a character device, not a regular file",
                    input=grid_text(0, set()).encode())
        os.remove(self.data)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "x.png")))

        # A link to a regular file is followed.
        os.symlink("real.bin", self.data)
        self.ok("-q", "import", "2", input=grid_text(9, {(1, 1)}).encode())
        self.assertTrue(os.path.islink(self.data))
        self.assertEqual(os.path.getsize(os.path.join(self.folder, "real.bin")), start(2) + 89)
        self.assertEqual(self.ok("export", "2").decode(), grid_text(9, {(1, 1)}))

    def test_reading_a_missing_file_fails_and_creates_nothing(self):
        for args in (["list"], ["export", "1"], ["show", "1"], ["render", "1", "-o", "x.png"],
                     ["--file", "other.bin", "list"], ["list", "--file", "other.bin"]):
            with self.subTest(args=args):
                name = "other.bin" if "other.bin" in args else "gravlin.bin"
                self.failed(args, f"gravlin-levels: {name}: no such file")
        self.assertEqual(os.listdir(self.folder), [])

    def test_render_refuses_to_overwrite_the_data_file(self):
        self.write_data(bytes(range(256)) * 40)
        os.symlink("gravlin.bin", os.path.join(self.folder, "data.png"))
        self.failed(["render", "1", "-o", "data.png"],
                    "gravlin-levels: render: data.png: is the data file; the picture would overwrite it")
        self.assertEqual(self.read_data(), bytes(range(256)) * 40)

    # -- the command line ---------------------------------------------------------
    def test_usage_errors_exit_2_with_a_one_line_hint(self):
        self.write_data(bytes(8000))
        cases = [
            ([], "no command given; try 'gravlin-levels --help'"),
            (["bogus"], "unknown command 'bogus'; try 'gravlin-levels --help'"),
            (["lst"], "unknown command 'lst' (did you mean 'list'?); try 'gravlin-levels --help'"),
            (["help", "exprot"], "help: unknown command 'exprot' (did you mean 'export'?); try 'gravlin-levels --help'"),
            (["--bogus", "list"], "unknown option '--bogus'; try 'gravlin-levels --help'"),
            (["-x", "list"], "unknown option '-x'; try 'gravlin-levels --help'"),
            (["--file"], "option '--file' needs a value; try 'gravlin-levels --help'"),
            (["list", "--bogus"], "list: unknown option '--bogus'; try 'gravlin-levels list --help'"),
            (["list", "--fromat=json"], "list: unknown option '--fromat' (did you mean '--format'?); "
                                        "try 'gravlin-levels list --help'"),
            (["--flie", "x.bin", "list"], "unknown option '--flie' (did you mean '--file'?); try 'gravlin-levels --help'"),
            (["render", "1", "-o", "x.png", "--sacle", "4"],
             "render: unknown option '--sacle' (did you mean '--scale'?); try 'gravlin-levels render --help'"),
            (["render", "1", "-o", "x.png", "--scale", "++4"],
             "render: the scale must be a whole number from 1 to 64, not '++4'; try 'gravlin-levels render --help'"),
            (["render", "1", "-o", "x.png", "--scale", "+"],
             "render: the scale must be a whole number from 1 to 64, not '+'; try 'gravlin-levels render --help'"),
            (["render", "1", "-o", "x.png", "--scale", "-4"],
             "render: the scale must be a whole number from 1 to 64, not '-4'; try 'gravlin-levels render --help'"),
            (["list", "3..1"], "list: '3..1' is not a range of levels (A..B, from -76 to 99999, A not above B); "
                               "try 'gravlin-levels list --help'"),
            (["list", "12x"], "list: '12x' is not a level (a whole number from -76 to 99999); "
                              "try 'gravlin-levels list --help'"),
            (["list", "--format=xml"], "list: option '--format' takes table, tsv or json, not 'xml'; "
                                       "try 'gravlin-levels list --help'"),
            (["export"], "export: no level given; try 'gravlin-levels export --help'"),
            (["export", "1", "2..1x"], "export: '2..1x' is not a range of levels (A..B, from -76 to 99999, "
                                       "A not above B); try 'gravlin-levels export --help'"),
            (["export", "1", "--check"], "export: option '--check' belongs to import; "
                                         "try 'gravlin-levels export --help'"),
            (["list", "--allow-absent"], "list: option '--allow-absent' belongs to copy, export, move, render, show "
                                         "and swap; try 'gravlin-levels list --help'"),
            (["show", "1", "--color=sometimes"], "show: option '--color' takes auto, always or never, not "
                                                 "'sometimes'; try 'gravlin-levels show --help'"),
            (["import"], "import: no level or text given; to read standard input, give '-'; "
                         "try 'gravlin-levels import --help'"),
            (["clear"], "clear: no level given; try 'gravlin-levels clear --help'"),
            (["export", "100000"], "export: '100000' is not a level (a whole number from -76 to 99999); "
                                   "try 'gravlin-levels export --help'"),
            (["show", "-77"], "show: '-77' is not a level (a whole number from -76 to 99999); "
                              "try 'gravlin-levels show --help'"),
            (["import", "1.5"], "import: '1.5' is not a level (a whole number from -76 to 99999); "
                                "try 'gravlin-levels import --help'"),
            (["import", "1", "a", "b"], "import: unexpected argument 'b'; try 'gravlin-levels import --help'"),
            (["copy", "1"], "copy: two levels needed, FROM and TO; try 'gravlin-levels copy --help'"),
            (["copy", "1", "x"], "copy: 'x' is not a level (a whole number from -76 to 99999); "
                                 "try 'gravlin-levels copy --help'"),
            (["render", "-o", "x.png"], "render: no level given; try 'gravlin-levels render --help'"),
            (["render", "1"], "render: no picture named (-o OUT.png); try 'gravlin-levels render --help'"),
            (["render", "1", "-o"], "render: option '-o' needs a value; try 'gravlin-levels render --help'"),
            (["render", "1", "-o", "x.png", "--scale", "65"],
             "render: the scale must be a whole number from 1 to 64, not '65'; try 'gravlin-levels render --help'"),
            (["render", "1", "-o", "x.png", "-s", "0"],
             "render: the scale must be a whole number from 1 to 64, not '0'; try 'gravlin-levels render --help'"),
            (["render", "1", "-o", "x.png", "--columns", "0"],
             "render: the columns must be a whole number from 1 to 100, not '0'; try 'gravlin-levels render --help'"),
            (["render", "1", "-o", "x.png", "--grid", "-s", "3"],
             "render: --grid needs a scale of 4 or more, not 3; try 'gravlin-levels render --help'"),
            (["render", "1", "-o", "x.jpg"],
             "render: 'x.jpg' does not end in .png; the picture is a PNG; try 'gravlin-levels render --help'"),
            (["render", "1", "-o", "png"],
             "render: 'png' does not end in .png; the picture is a PNG; try 'gravlin-levels render --help'"),
            (["render", "1..16303", "-o", "x.png", "--no-labels"],
             "render: the sheet would be 784 x 1000032 pixels; the largest written is 1000000 either way; "
             "try 'gravlin-levels render --help'"),
            (["export", "1", "--scale", "2"],
             "export: option '--scale' belongs to diff and render; try 'gravlin-levels export --help'"),
            (["export", "--help=1"], "export: option '--help' takes no value; try 'gravlin-levels export --help'"),
            (["help", "bogus"], "help: unknown command 'bogus'; try 'gravlin-levels --help'"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.failed(args, "gravlin-levels: " + message, status=2)
        self.assertEqual(self.read_data(), bytes(8000))
        self.assertEqual(sorted(os.listdir(self.folder)), ["gravlin.bin"])

    def test_negative_levels_are_arguments_and_double_dash_ends_the_options(self):
        self.ok("-q", "import", "-5", input=grid_text(2, {(3, 3)}).encode())
        self.assertEqual(self.ok("export", "--", "-5").decode(), grid_text(2, {(3, 3)}))
        self.assertEqual(self.ok("list", "-6..-5", "--format=tsv").decode(), "-6\t6531\tpresent\t0\t0\n"
                                                                           "-5\t6623\tpresent\t2\t1\n")
        self.ok("-q", "copy", "-5", "-76")
        self.assertEqual(self.ok("show", "-76").decode(), grid_text(2, {(3, 3)}))

    def test_numbers_take_a_plus_sign_as_levels_do(self):
        self.ok("-q", "import", "5", input=grid_text(3, {(1, 2)}).encode())
        self.assertEqual(self.ok("export", "+5"), self.ok("export", "5"))
        self.ok("render", "+4..5", "-o", "plus.png", "--scale", "+2", "--columns", "+1")
        self.ok("render", "4..5", "-o", "bare.png", "--scale", "2", "--columns", "1")
        with open(os.path.join(self.folder, "plus.png"), "rb") as plus, \
                open(os.path.join(self.folder, "bare.png"), "rb") as bare:
            self.assertEqual(plus.read(), bare.read())

    def test_help_and_version(self):
        general = self.ok("--help")
        self.assertTrue(general.startswith(b"Usage: gravlin-levels [--file PATH] COMMAND"), general)
        self.assertEqual(self.ok("help"), general)
        self.assertEqual(self.ok("-h"), general)
        for command in ("list", "export", "import", "copy", "clear", "show", "render"):
            with self.subTest(command=command):
                self.assertIn(b"\n  " + command.encode(), general)
                own = self.ok(command, "--help")
                self.assertTrue(own.startswith(b"Usage: gravlin-levels [--file PATH] " + command.encode()), own)
                self.assertEqual(self.ok("help", command), own)
        self.assertRegex(self.ok("--version").decode(), r"^gravlin-levels \d+\.\d+\.\d+\n$")
        self.assertEqual(os.listdir(self.folder), [])


if __name__ == "__main__":
    EDITOR = os.path.abspath(sys.argv.pop(1))
    if not LEVELS:
        sys.exit("GRAVLIN_LEVELS names no gravlin-levels program")
    unittest.main()
