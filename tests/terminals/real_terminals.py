#!/usr/bin/env python3
"""The editor on real terminal emulators under Xvfb: keys through xdotool,
the screen through screenshots (ImageMagick's import), the terminal's own
reports of its cursor through a small asker run before and after the editor.

For each terminal and theme it checks that a prompt's text cursor shows in
overwrite and in insert mode, that the cursor's colour and shape the terminal
had before the run are what it has after, and, at 76 x 26, the line on
standard error after the end. Two runs are told apart from their terminal
by what the editor is told: urxvt with tmux inside (TERM=tmux-256color), and
mlterm with TERM=xterm-256color and no MLTERM, as sudo or ssh leave it.
Every wait polls with a deadline. With --shots FOLDER the screenshots of each
prompt's cursor are kept there as PNG files.

Usage: real_terminals.py [--shots FOLDER] EDITOR [NAME...]  (NAME: run only these terminals)
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

ORANGE_SET = r"\033]12;#ff8800\007"
ORANGE = (0xFF, 0x88, 0x00)
SMALL_LINE = ("gravlin-editor: the terminal was 76 \u00d7 26; the editor needs 80 \u00d7 25, "
              "so part of its screen was not shown")

# Asks the terminal for its cursor style, Alt mode and cursor colour, and
# appends the answers to a file: run before and after the editor.
# Only the answers are kept: keys typed meanwhile (the harness's own, sent
# until the editor has ended) are left out.
ASKER = r"""
import os, re, select, sys, termios, time, tty
fd = os.open('/dev/tty', os.O_RDWR)
old = termios.tcgetattr(fd)
tty.setraw(fd)
os.write(fd, b'\x1bP$q q\x1b\\\x1b]12;?\x1b\\\x1b[c')
answer = b''
attributes = re.compile(rb'\x1b\[\?[0-9;]*c')
deadline = time.monotonic() + 3
while time.monotonic() < deadline and not attributes.search(answer):
    if select.select([fd], [], [], 0.1)[0]:
        answer += os.read(fd, 1024)
termios.tcsetattr(fd, termios.TCSANOW, old)
answers = re.findall(rb'\x1bP.*?\x1b\\|\x1b\].*?(?:\x07|\x1b\\)|\x1b\[\?[0-9;]*c', answer, re.S)
with open(sys.argv[1], 'a') as out:
    out.write(repr(b''.join(answers)) + '\n')
"""


class Terminal:
    """One terminal emulator in one theme: its command line (the program to
    run follows it), what is set before the run, and what it can report."""

    def __init__(self, name, window_class, command, before="", colour_reported=True, style_reported=True,
                 orange=True, tmux=None):
        self.name = name
        self.window_class = window_class
        self.command = command
        self.before = before
        self.colour_reported = colour_reported
        self.style_reported = style_reported
        self.orange = orange  # the orange cursor colour set before the run
        self.tmux = tmux  # the socket of the tmux server the run is inside, if any


def geometry(columns, rows):
    return ["-geometry", "%dx%d" % (columns, rows)]


def terminals(columns=80, rows=25):
    light = ["-fg", "black", "-bg", "white"]
    dark = ["-fg", "white", "-bg", "black"]
    kitty = ["kitty", "-o", "initial_window_width=%dc" % columns, "-o", "initial_window_height=%dc" % rows,
             "-o", "remember_window_size=no", "-o", "placement_strategy=top-left", "-o", "window_padding_width=0"]
    found = []
    for theme, colours in (("light", light), ("dark", dark)):
        found.append(Terminal("xterm-" + theme, "XTerm", ["xterm"] + geometry(columns, rows) + colours + ["-e"],
                              before=ORANGE_SET + r"\033[6 q"))
        found.append(Terminal("urxvt-" + theme, "URxvt", ["urxvt", "+sb"] + geometry(columns, rows) + colours + ["-e"],
                              before=ORANGE_SET, colour_reported=False, style_reported=False))
        # mlterm ignores OSC 12: no colour is set or asked for.
        found.append(Terminal("mlterm-" + theme, "mlterm",
                              ["mlterm", "--sbmod=none"] + geometry(columns, rows) + colours + ["-e"],
                              before=r"\033[4 q", colour_reported=False, orange=False))
        # kitty with its own default shape, which it reports as 1.
        kitty_colours = ["-o", "foreground=" + colours[1], "-o", "background=" + colours[3],
                         "-o", "cursor=" + colours[1]]
        found.append(Terminal("kitty-" + theme, "kitty", kitty + kitty_colours, before=ORANGE_SET))
    # urxvt's black cursor on a light theme, with tmux inside: no status line,
    # so that the pane is 80 x 25; tmux answers no cursor colour there.
    socket = "gravlin-terminals-%d" % os.getpid()
    tmux = ["tmux", "-L", socket, "-f", "/dev/null", "start-server", ";", "set-option", "-g", "default-terminal",
            "tmux-256color", ";", "set-option", "-g", "status", "off", ";", "new-session"]
    found.append(Terminal("urxvt-tmux-light", "URxvt", ["urxvt", "+sb"] + geometry(columns, rows) + light + ["-e"] + tmux,
                          colour_reported=False, style_reported=False, orange=False, tmux=socket))
    # mlterm as an xterm, without the variable it exports.
    found.append(Terminal("mlterm-as-xterm-light", "mlterm",
                          ["mlterm", "--sbmod=none"] + geometry(columns, rows) + light +
                          ["-e", "env", "-u", "MLTERM", "TERM=xterm-256color"],
                          before=r"\033[4 q", colour_reported=False, orange=False))
    return found


class Display:
    """A private Xvfb server."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                        "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number.decode())

    def close(self):
        self.server.terminate()
        self.server.wait()

    def run(self, *command):
        return subprocess.run(list(command), env=self.env, capture_output=True, text=True)


class Shot:
    """A screenshot as rows of RGB bytes."""

    def __init__(self, data):
        self.data = data
        parts = data.split(b"\n", 3)
        assert parts[0] == b"P6", "import gave no PPM"
        self.width, self.height = map(int, parts[1].split())
        pixels = parts[3]
        stride = self.width * 3
        self.rows = [pixels[y * stride:(y + 1) * stride] for y in range(self.height)]

    def columns_differing(self, other):
        """The x range (first, last) of the pixels that differ clearly, or None."""
        first = last = None
        for a, b in zip(self.rows, other.rows):
            if a == b:
                continue
            for x in range(self.width):
                p = 3 * x
                if max(abs(a[p] - b[p]), abs(a[p + 1] - b[p + 1]), abs(a[p + 2] - b[p + 2])) > 48:
                    first = x if first is None else min(first, x)
                    last = x if last is None else max(last, x)
        return None if first is None else (first, last)

    def has_colour(self, colour):
        for row in self.rows:
            for x in range(self.width):
                p = 3 * x
                if all(abs(row[p + i] - colour[i]) < 40 for i in range(3)):
                    return True
        return False

    def greens(self):
        """The pixels of the grid's green dots."""
        count = 0
        for row in self.rows:
            count += sum(1 for x in range(0, len(row), 3) if row[x + 1] > 120 and row[x] < 100 and row[x + 2] < 100)
        return count

    def non_black(self, top_fraction=0.1):
        count = 0
        for row in self.rows[:int(self.height * top_fraction)]:
            count += sum(1 for x in range(0, len(row), 3) if row[x] + row[x + 1] + row[x + 2] > 200)
        return count


class Run:
    """The editor in one terminal, from its start to the shell after it."""

    def __init__(self, display, terminal, editor, work):
        self.display = display
        self.terminal = terminal
        self.work = work
        self.reports = os.path.join(work, "reports")
        self.stderr = os.path.join(work, "stderr")
        asker = os.path.join(work, "asker.py")
        with open(asker, "w") as out:
            out.write(ASKER)
        before = shlex.quote(terminal.before)
        script = ("printf %s; python3 %s %s; %s 2>%s; python3 %s %s; exec sleep 600"
                  % (before, asker, self.reports, shlex.quote(editor), self.stderr, asker, self.reports))
        self.process = subprocess.Popen(terminal.command + ["sh", "-c", script], cwd=work, env=display.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = self.wait(self.find_window, 15, "no window")
        self.display.run("xdotool", "windowfocus", "--sync", self.window)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if self.terminal.tmux:
            subprocess.run(["tmux", "-L", self.terminal.tmux, "kill-server"], capture_output=True)

    @staticmethod
    def wait(condition, seconds, what):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = condition()
            if found:
                return found
            time.sleep(0.05)
        raise AssertionError(what)

    def find_window(self):
        found = self.display.run("xdotool", "search", "--onlyvisible", "--class", self.terminal.window_class)
        windows = found.stdout.split()
        return windows[0] if windows else None

    def shot(self):
        data = subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"], env=self.display.env,
                              capture_output=True).stdout
        return Shot(data)

    def keep(self, shot, folder, name):
        """A screenshot as a PNG file in `folder`."""
        subprocess.run(["convert", "ppm:-", os.path.join(folder, "%s-%s.png" % (self.terminal.name, name))],
                       input=shot.data, check=True)

    def shots(self, seconds=1.3):
        """Screenshots for longer than a blink: each phase of the cursor."""
        taken = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline or len(taken) < 3:
            taken.append(self.shot())
        return taken

    def key(self, *names):
        self.display.run("xdotool", "key", *names)

    def report_lines(self):
        try:
            with open(self.reports) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []


def cursor_shows_on_both_cells(before, after, cell):
    """Whether the cursor shows where it stood and where it went, one cell to
    the right: some screenshot of each differs from some of the other over
    both cells."""
    for a in before:
        for b in after:
            span = a.columns_differing(b)
            if span and span[1] - span[0] + 1 >= 1.5 * cell:
                return True
    return False


def check(terminal, editor, display, failures, small=False, shots=None):
    work = tempfile.mkdtemp(prefix="gravlin-terminal-")
    run = Run(display, terminal, editor, work)
    seen = []
    try:
        run.wait(lambda: len(run.report_lines()) >= 1, 15, "the asker before the run did not end")
        grid = run.wait(lambda: (lambda s: s if s.greens() > 500 else None)(run.shot()), 15,
                        "the editor's grid never showed")
        cell = grid.width / (76 if small else 80)
        if small:
            run.key("Escape")
        else:
            run.key("s")
            run.wait(lambda: run.shot().non_black() > grid.non_black() + 50, 10, "no prompt")
            for mode in ("overwrite", "insert"):
                if mode == "insert":
                    run.key("Insert")
                here = run.shots()
                run.key("Right" if mode == "overwrite" else "Left")
                deadline = time.monotonic() + 4
                shown = False
                while not shown and time.monotonic() < deadline:
                    there = run.shots(0.6)
                    shown = cursor_shows_on_both_cells(here, there, cell)
                if shots:
                    for number, shot in enumerate(here[:3] + there[:3]):
                        run.keep(shot, shots, "%s-%d" % (mode, number))
                seen.append("%s cursor %s" % (mode, "shows" if shown else "NOT SEEN"))
                if not shown:
                    failures.append("%s: the prompt's cursor does not show in %s mode" % (terminal.name, mode))
            # The break, then a key for its "press a key", again until the
            # editor has ended (its pause throws early keys away).
            run.key("ctrl+c")
        ended = (lambda: len(run.report_lines()) >= 2) if small else \
            (lambda: len(run.report_lines()) >= 2 or run.key("x"))
        run.wait(ended, 15, "the editor did not end")
        before, after = run.report_lines()[:2]
        seen.append("before %s, after %s" % (before, after))
        if (terminal.style_reported or terminal.colour_reported) and before != after:
            failures.append("%s: the terminal reports %s after the run, %s before" % (terminal.name, after, before))
        if terminal.orange and not terminal.colour_reported:
            orange = False
            deadline = time.monotonic() + 4
            while not orange and time.monotonic() < deadline:
                orange = any(s.has_colour(ORANGE) for s in run.shots(0.6))
            seen.append("orange cursor after: %s" % ("yes" if orange else "NO"))
            if not orange:
                failures.append("%s: the orange cursor set before the run is gone after it" % terminal.name)
        with open(run.stderr, encoding="utf-8", errors="replace") as f:
            line = f.read().strip()
        expected = SMALL_LINE if small else ""
        seen.append("standard error: %r" % line)
        if line != expected:
            failures.append("%s: standard error after the end is %r, not %r" % (terminal.name, line, expected))
    except AssertionError as error:
        failures.append("%s: %s" % (terminal.name, error))
    finally:
        run.close()
        shutil.rmtree(work, ignore_errors=True)
    print("%-14s %s" % (terminal.name + (" 76x26" if small else ""), "; ".join(seen)), flush=True)


def main():
    arguments = sys.argv[1:]
    shots = None
    if arguments[:1] == ["--shots"] and len(arguments) >= 2:
        shots = os.path.abspath(arguments[1])
        os.makedirs(shots, exist_ok=True)
        arguments = arguments[2:]
    if not arguments:
        sys.exit(__doc__)
    editor = os.path.abspath(arguments[0])
    wanted = set(arguments[1:])
    missing = [tool for tool in ("Xvfb", "xdotool", "import", "convert", "xterm", "urxvt", "mlterm", "kitty", "tmux")
               if shutil.which(tool) is None]
    if missing:
        sys.exit("real_terminals.py: missing %s; install them with script/bootstrap terminals" % " ".join(missing))
    os.environ.setdefault("LANG", "C.UTF-8")
    os.environ["LANG"] = "C.UTF-8"
    os.environ.pop("LC_ALL", None)
    display = Display()
    failures = []
    try:
        for terminal in terminals():
            if not wanted or terminal.name in wanted or terminal.name.split("-")[0] in wanted:
                check(terminal, editor, display, failures, shots=shots)
        small = [t for t in terminals(76, 26) if t.name == "xterm-dark"][0]
        if not wanted or "small" in wanted:
            check(small, editor, display, failures, small=True)
    finally:
        display.close()
    for failure in failures:
        print("FAIL " + failure)
    print("%d failure(s)" % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
