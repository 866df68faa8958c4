"""gravlin-levels when memory runs short: under every address-space limit at
which the dynamic loader starts it, a command either does its work or ends
with one line, 'gravlin-levels: out of memory', and status 1, with the data
file as it was and no picture left. The list of a whole file is written in
memory that does not grow with it, and the levels of a command line are a
set, however often a range is repeated."""
import json
import os
import random
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from level_records import start  # noqa: E402
from memory_limits import KIB, MIB, PRLIMIT, limited, lowest_start  # noqa: E402

LEVELS = os.environ.get("GRAVLIN_LEVELS")
OUT_OF_MEMORY = b"gravlin-levels: out of memory\n"
HIGHEST = 99999


def block(level, chance):
    rows = ["".join("#" if chance.random() < 0.3 else "." for _ in range(32)) for _ in range(22)]
    return f"level {level}\nflag &h{chance.randrange(256):X}\n" + "".join(r + "\n" for r in rows)


@unittest.skipIf(PRLIMIT is None, "prlimit (util-linux) is not installed")
class LevelsUnderMemoryLimits(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-memory-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder]))
        self.data = os.path.join(self.folder, "gravlin.bin")

    def run_limited(self, limit, *args, timeout=60):
        return subprocess.run(limited(limit, [LEVELS, *args]), capture_output=True, cwd=self.folder, timeout=timeout)

    def data_bytes(self):
        with open(self.data, "rb") as f:
            return f.read()

    def picture(self):
        """The picture's bytes, taken away, or None."""
        path = os.path.join(self.folder, "sheet.png")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            picture = f.read()
        os.unlink(path)
        return picture

    def test_every_limit_ends_in_the_work_done_or_out_of_memory(self):
        chance = random.Random(5)
        data = bytes(chance.randrange(256) for _ in range(start(3000) + 89))
        with open(os.path.join(self.folder, "document.txt"), "w") as f:
            f.write("\n".join(block(level, chance) for level in range(2990, 3010)))
        commands = [
            ["--version"],
            ["help", "render"],
            ["list", "--format=json"],
            ["export", "1..3000"],
            ["show", "7", "--color=always"],
            ["import", "document.txt"],
            ["clear", "1..3000"],
            ["copy", "5", "3100"],
            ["render", "1..30", "-o", "sheet.png", "--scale", "4"],
        ]
        whole = {}
        for args in commands:
            with open(self.data, "wb") as f:
                f.write(data)
            done = self.run_limited(None, *args)
            self.assertEqual(done.returncode, 0, args)
            # A write ends with its summary line; nothing else is told.
            if args[0] in ("import", "clear", "copy"):
                self.assertRegex(done.stderr.decode(), r"^(imported|cleared|copied) [^\n]* gravlin\.bin \([^\n]*\)\n$")
            else:
                self.assertEqual(done.stderr, b"", args)
            whole[tuple(args)] = (done.stdout, done.stderr, self.data_bytes(), self.picture())
        lowest = lowest_start([LEVELS, "--version"], cwd=self.folder, timeout=60)
        limits = list(range(lowest, lowest + 4 * MIB, 64 * KIB)) + list(range(lowest + 4 * MIB, 64 * MIB + 1, MIB))
        seen = set()
        for limit in limits:
            for args in commands:
                with open(self.data, "wb") as f:
                    f.write(data)
                done = self.run_limited(limit, *args)
                case = f"{' '.join(args)} under {limit // KIB} KiB"
                # No temporary picture either way.
                self.assertLessEqual(set(os.listdir(self.folder)), {"gravlin.bin", "document.txt", "sheet.png"}, case)
                if done.returncode == 0:
                    self.assertEqual((done.stdout, done.stderr, self.data_bytes(), self.picture()), whole[tuple(args)],
                                     case)
                else:
                    self.assertEqual((done.returncode, done.stderr), (1, OUT_OF_MEMORY), case)
                    self.assertEqual(self.data_bytes(), data, case + ": the data file as it was")
                    self.assertIsNone(self.picture(), case + ": no picture")
                seen.add(done.returncode)
        # The sweep reaches both ends: limits where memory runs short, and
        # limits where every command does its work.
        self.assertEqual(seen, {0, 1})

    def test_the_json_list_of_a_whole_file_fits_in_16_mib(self):
        with open(self.data, "wb") as f:
            f.write(bytes(start(HIGHEST) + 89))
        done = self.run_limited(16 * MIB, "list", "--format=json")
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        expected = [{"level": n, "offset": start(n), "state": "present", "flag": 0, "cells": 0}
                    for n in range(1, HIGHEST + 1)]
        self.assertEqual(done.stdout, (json.dumps(expected, indent=2) + "\n").encode())

    def test_a_range_repeated_a_thousand_times_is_each_level_once(self):
        with open(self.data, "wb") as f:
            f.write(bytes(start(HIGHEST) + 89))
        once = self.run_limited(None, "list", "--format=tsv", "1..99999")
        self.assertEqual(once.returncode, 0)
        self.assertEqual(once.stdout.count(b"\n"), HIGHEST)
        repeated = ["1..99999"] * 1000
        done = self.run_limited(32 * MIB, "list", "--format=tsv", *repeated, "5", "-76..0", timeout=120)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(done.stdout, once.stdout + self.run_limited(None, "list", "--format=tsv", "--", "-76..0").stdout)

        with open(self.data, "wb") as f:
            f.write(b"\xff" * (start(HIGHEST) + 89))
        done = self.run_limited(64 * MIB, "clear", "-q", *repeated, timeout=120)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        cleared = bytearray(b"\xff" * (start(HIGHEST) + 89))
        for level in range(1, HIGHEST + 1):
            cleared[start(level):start(level) + 89] = bytes(89)
        self.assertEqual(self.data_bytes(), cleared)

    def full_file_and_texts(self):
        """A full file, its copy, the copy with one level changed, the
        whole file as a document, and a document of three levels with four
        million comment lines inside its second block and one comment line
        of 40 MiB before its first."""
        data = random.Random(8).randbytes(start(HIGHEST) + 89)
        with open(self.data, "wb") as f:
            f.write(data)
        for name, body in (("copy.bin", data), ("other.bin", data[:start(500)] + bytes(89) + data[start(500) + 89:])):
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(body)
        with open(os.path.join(self.folder, "all.txt"), "wb") as f:
            self.assertEqual(subprocess.run([LEVELS, "export", "-76..99999"], stdout=f, cwd=self.folder).returncode, 0)
        blocks = [block(level, random.Random(level)) for level in (1, 2, 3)]
        second = blocks[1].split("\n")
        with open(os.path.join(self.folder, "comments.txt"), "w") as f:
            f.write("# " + "=" * (40 * MIB) + "\n" + blocks[0] + "\n")
            f.write("\n".join(second[:5]) + "\n" + "#\n" * 4_000_000 + "\n".join(second[5:]) + "\n" + blocks[2])

    def test_texts_of_any_length_and_diffs_of_full_files_fit_in_32_mib(self):
        self.full_file_and_texts()
        plan = self.run_limited(None, "import", "--check", "comments.txt")
        self.assertEqual((plan.returncode, plan.stderr, plan.stdout.count(b"\n")), (0, b"", 3))
        cases = [
            (["import", "--check", "comments.txt"], 0, plan.stdout),
            (["diff", "comments.txt", "comments.txt"], 0, b""),
            (["diff", "gravlin.bin", "copy.bin"], 0, b""),
            (["diff", "all.txt", "copy.bin"], 0, b""),
            (["diff", "all.txt", "all.txt"], 0, b""),
            (["diff", "--stat", "gravlin.bin", "other.bin"], 1, b"level 500: "),
        ]
        for args, status, out in cases:
            with self.subTest(args=args):
                done = self.run_limited(32 * MIB, *args, timeout=120)
                self.assertEqual((done.returncode, done.stderr), (status, b""))
                self.assertTrue(done.stdout.startswith(out) and (status == 1 or done.stdout == out), done.stdout[:200])

    def test_diff_that_runs_out_of_memory_ends_in_trouble_never_in_different(self):
        self.full_file_and_texts()
        lowest = lowest_start([LEVELS, "--version"], cwd=self.folder, timeout=60)
        commands = (["diff", "--stat", "comments.txt", "copy.bin"], ["diff", "gravlin.bin", "copy.bin"])
        whole = {}
        for args in commands:
            done = self.run_limited(None, *args, timeout=120)
            whole[tuple(args)] = (done.returncode, done.stdout, done.stderr)
        self.assertEqual([status for status, _, _ in whole.values()], [1, 0])
        seen = set()
        for limit in range(lowest, lowest + 24 * MIB, MIB):
            for args in commands:
                done = self.run_limited(limit, *args, timeout=120)
                case = f"{' '.join(args)} under {limit // KIB} KiB"
                if done.returncode != 2:
                    self.assertEqual((done.returncode, done.stdout, done.stderr), whole[tuple(args)], case)
                else:
                    self.assertEqual((done.stdout, done.stderr), (b"", OUT_OF_MEMORY), case)
                seen.add(done.returncode)
        self.assertEqual(seen, {0, 1, 2})


if __name__ == "__main__":
    sys.argv.pop(1)  # the editor's path: not needed here
    unittest.main()
