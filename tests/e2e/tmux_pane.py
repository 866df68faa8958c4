"""Drive the built program in a private tmux server at 80 x 25.

The program runs inside a small shell wrapper that records the terminal
settings before and after it and its exit status, so a test can check that
the terminal was handed back as it was found. Every wait polls for a
condition with a deadline.
"""
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time

SGR = re.compile(r"\x1b\[([0-9;:]*)m")

# What the editor shows: the help line on row 24, a set cell, the fixed
# part of the error stop's report and its key wait. Then the shell command
# that runs a program as the unprivileged user nobody (only root can).
HELP = "<Frecce+spc>=Edit  <S>=Salva  <C>=Carica  <ESC>=esci"
BLOCK = "\u2588"
REPORT = " nel modulo GRAVLIN  all'indirizzo "
PRESS = "Premere un tasto per tornare al sistema"
AS_NOBODY = "setpriv --reuid=65534 --regid=65534 --clear-groups"


def is_root():
    return os.geteuid() == 0


def guard_tmux_server(socket):
    """Kill the private tmux server (and the program in it) once this test
    process is gone, however it ends: a detached watcher blocks on a pipe
    that only this process holds open, and a killed test closes it too."""
    read_end, write_end = os.pipe()
    child = os.fork()
    if child == 0:
        try:
            os.setsid()
            if os.fork() != 0:
                os._exit(0)
            os.close(write_end)
            null = os.open(os.devnull, os.O_RDWR)
            for fd in (0, 1, 2):
                os.dup2(null, fd)
            # Only the pipe's read end stays: holding anything else (another
            # pane's guard, the test runner's output) would keep it alive.
            os.closerange(3, read_end)
            os.closerange(read_end + 1, os.sysconf("SC_OPEN_MAX"))
            os.read(read_end, 1)  # returns at end of file: the test has ended
            subprocess.run(["tmux", "-L", socket, "kill-server"], capture_output=True)
        finally:
            os._exit(0)
    os.close(read_end)
    os.waitpid(child, 0)
    return write_end


class Cell:
    __slots__ = ("char", "fg", "bg", "blink", "bold")

    def __init__(self, char, fg, bg, blink, bold):
        self.char, self.fg, self.bg, self.blink, self.bold = char, fg, bg, blink, bold

    def __repr__(self):
        return f"Cell({self.char!r}, fg={self.fg}, bg={self.bg})"


def parse_sgr(params, state):
    codes = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(fg=None, bg=None, blink=False, bold=False)
        elif c == 1:
            state["bold"] = True
        elif c == 22:
            state["bold"] = False
        elif c == 5:
            state["blink"] = True
        elif c == 25:
            state["blink"] = False
        elif 30 <= c <= 37:
            state["fg"] = c - 30
        elif 90 <= c <= 97:
            state["fg"] = c - 90 + 8
        elif c == 39:
            state["fg"] = None
        elif 40 <= c <= 47:
            state["bg"] = c - 40
        elif 100 <= c <= 107:
            state["bg"] = c - 100 + 8
        elif c == 49:
            state["bg"] = None
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            value = codes[i + 2]
            state["fg" if c == 38 else "bg"] = value
            i += 2
        i += 1


class Pane:
    def __init__(self, program, folder=None, width=80, height=25, env=None):
        self.program = os.path.abspath(program)
        self.folder = folder or tempfile.mkdtemp(prefix="gravlin-e2e-")
        self.socket = f"gravlin-e2e-{os.getpid()}-{id(self)}"
        self.width, self.height = width, height
        self.env = env or {}

    # -- lifecycle ---------------------------------------------------------
    def start(self, stdin=None, prelude="", runner="", job_control=False, args=()):
        """Start the program in the pane, with `args` as its arguments.
        `prelude` runs first in the same shell (for instance to leave the
        current folder), `runner` prefixes the program (for instance to drop
        privileges). With `job_control` the wrapper runs as a job of an
        interactive shell, in a process group of its own, so that a stop
        signal really stops the program."""
        wrapper = os.path.join(self.folder, ".run.sh")
        redirect = f" < '{self.folder}/{stdin}'" if stdin else ""
        arguments = "".join(" " + shlex.quote(a) for a in args)
        with open(wrapper, "w") as f:
            f.write(
                f"stty -g > '{self.folder}/.stty-before'\n"
                f"{prelude}\n"
                f"{runner} '{self.program}'{arguments}{redirect}\n"
                f"echo $? > '{self.folder}/.status'\n"
                f"stty -g > '{self.folder}/.stty-after'\n"
                # Keep the pane alive, so that its cursor state can be read.
                "read _ignored\n"
            )
        # The pane stays after the program ends, without a status line of its
        # own, so the screen it left can be read.
        config = os.path.join(self.folder, ".tmux.conf")
        with open(config, "w") as f:
            f.write('set -g remain-on-exit on\nset -g remain-on-exit-format ""\n')
        # The glyphs follow the locale's character set: UTF-8 unless a test
        # says otherwise.
        env = " ".join(f"{k}={v}" for k, v in {"LANG": "C.UTF-8", "LC_ALL": "", "LC_CTYPE": "", **self.env}.items())
        command = f"sh '{wrapper}'"
        if job_control:
            command = f"bash --norc --noprofile -i -c \"{command}; true\""
        self._guard = guard_tmux_server(self.socket)
        self.tmux("-f", config, "new-session", "-d", "-x", str(self.width), "-y", str(self.height),
                  "-c", self.folder, f"env {env} TERM=screen-256color {command}")
        return self

    def program_pid(self):
        """The editor's process id while it runs."""
        found = subprocess.run(["pgrep", "-x", "-s", str(self.pid()), os.path.basename(self.program)],
                               capture_output=True, text=True).stdout.split()
        return int(found[0]) if found else None

    def screen_text(self):
        """All rows joined, each padded to the width: text that wrapped at
        the right edge reads on."""
        return "".join(self.row(n) for n in range(1, self.height + 1))

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        guard = getattr(self, "_guard", None)
        if guard is not None:
            os.close(guard)
            self._guard = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.close()

    def tmux(self, *args):
        result = subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(args)}: {result.stderr}")
        return result.stdout

    # -- input -------------------------------------------------------------
    def keys(self, *names):
        """tmux key names: Up, Down, Left, Right, Space, Escape, Enter, BSpace, ..."""
        self.tmux("send-keys", "-t", "0", *names)

    def type(self, text):
        self.tmux("send-keys", "-t", "0", "-l", "--", text)

    def save_level(self, level, flag="3"):
        """Press S and answer both prompts of a save."""
        self.keys("S")
        self.wait_row(1, "Livello [1-9]:? ", column=40)
        self.type(level)
        self.keys("Enter")
        self.wait_row(2, "Croce", column=40)
        self.type(flag)
        self.keys("Enter")

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "0", "-x", str(width), "-y", str(height))

    # -- reading -----------------------------------------------------------
    def text(self):
        return self.tmux("capture-pane", "-p", "-t", "0").split("\n")[: self.height]

    def row(self, number):
        """1-based row, padded to the pane's width."""
        rows = self.text()
        line = rows[number - 1] if number - 1 < len(rows) else ""
        return line.ljust(self.width)

    def cells(self):
        raw = self.tmux("capture-pane", "-p", "-e", "-t", "0")
        state = {"fg": None, "bg": None, "blink": False, "bold": False}
        grid = []
        for line in raw.split("\n")[: self.height]:
            row = []
            pos = 0
            while pos < len(line):
                m = SGR.match(line, pos)
                if m:
                    parse_sgr(m.group(1), state)
                    pos = m.end()
                    continue
                row.append(Cell(line[pos], state["fg"], state["bg"], state["blink"], state["bold"]))
                pos += 1
            grid.append(row)
        return grid

    def cell(self, row, column):
        grid = self.cells()
        line = grid[row - 1] if row - 1 < len(grid) else []
        return line[column - 1] if column - 1 < len(line) else Cell(" ", None, None, False, False)

    def display(self, fmt):
        return self.tmux("display-message", "-p", "-t", "0", fmt).strip()

    def cursor_visible(self):
        return self.display("#{cursor_flag}") == "1"

    def cursor(self):
        x, y = self.display("#{cursor_x},#{cursor_y}").split(",")
        return int(y) + 1, int(x) + 1

    def dead(self):
        return self.display("#{pane_dead}") == "1"

    def pid(self):
        return int(self.display("#{pane_pid}"))

    # -- waiting -----------------------------------------------------------
    def wait_for(self, condition, what, deadline=10.0):
        end = time.monotonic() + deadline
        while True:
            try:
                if condition():
                    return
            except (IndexError, RuntimeError):
                pass
            if time.monotonic() > end:
                raise AssertionError(f"timed out waiting for {what}\n" + "\n".join(self.text()))
            time.sleep(0.02)  # polling interval of the deadline loop

    def wait_row(self, number, prefix, column=1, deadline=10.0):
        self.wait_for(lambda: self.row(number)[column - 1:].startswith(prefix),
                      f"row {number} col {column} to start with {prefix!r}", deadline)

    def answer_key_wait(self, key="x", deadline=10.0):
        """Press a key until the program ends: the error stop throws away
        keys typed during its short pause, so one press may not be enough."""
        path = os.path.join(self.folder, ".stty-after")
        end = time.monotonic() + deadline
        while not os.path.exists(path):
            if time.monotonic() > end:
                raise AssertionError("the key wait did not end\n" + "\n".join(self.text()))
            self.type(key)
            stop = time.monotonic() + 0.2
            while time.monotonic() < stop and not os.path.exists(path):
                time.sleep(0.02)
        return self.wait_exit()

    def wait_exit(self, deadline=10.0):
        path = os.path.join(self.folder, ".stty-after")
        self.wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0, "the program to end", deadline)
        with open(os.path.join(self.folder, ".status")) as f:
            return int(f.read().strip())

    def terminal_restored(self):
        def read(name):
            with open(os.path.join(self.folder, name)) as f:
                return f.read().strip()
        return read(".stty-before") == read(".stty-after")

    def data_file(self):
        path = os.path.join(self.folder, "gravlin.bin")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def remove_folder(self):
        shutil.rmtree(self.folder, ignore_errors=True)
