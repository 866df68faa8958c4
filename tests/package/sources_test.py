"""The project's one version is the one the package, its changelog and both
programs give, the package's names agree, and the package is built from the
files git tracks alone.

Run as: sources_test.py EDITOR, with gravlin-levels' path in GRAVLIN_LEVELS."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
EDITOR = None
LEVELS = os.environ.get("GRAVLIN_LEVELS")


def read(name):
    with open(os.path.join(ROOT, name)) as f:
        return f.read()


def field(text, name):
    match = re.search(rf"^{name}: *(.*)$", text, re.MULTILINE)
    return match.group(1).strip() if match else None


def changelog(name):
    return subprocess.run(["dpkg-parsechangelog", "-l", os.path.join(ROOT, "debian", "changelog"), "-S", name],
                          capture_output=True, text=True, check=True).stdout.strip()


class PackageSources(unittest.TestCase):
    def test_one_version_in_the_changelog_and_both_programs(self):
        version = read("VERSION").strip()
        self.assertRegex(version, r"^\d+\.\d+\.\d+$")
        self.assertEqual(changelog("Version"), version, "debian/changelog's newest entry")
        for program, path in (("gravlin-editor", EDITOR), ("gravlin-levels", LEVELS)):
            printed = subprocess.run([path, "--version"], capture_output=True, text=True, timeout=30).stdout
            self.assertEqual(printed, f"{program} {version}\n")

    def test_the_package_has_one_name(self):
        self.assertEqual(field(read("debian/control"), "Source"), "gravlin")
        self.assertEqual(changelog("Source"), "gravlin")
        self.assertEqual(field(read("debian/copyright"), "Upstream-Name"), "gravlin")

    def test_the_package_is_built_from_the_tracked_files_alone(self):
        folder = tempfile.mkdtemp(prefix="gravlin-sources-")
        self.addCleanup(shutil.rmtree, folder)
        tree = os.path.join(folder, "tree")
        tracked = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], capture_output=True, check=True).stdout
        os.makedirs(tree)
        subprocess.run(f"tar -c -C '{ROOT}' --null --no-recursion -T - | tar -x -C '{tree}'", shell=True,
                       input=tracked, check=True)
        git = ["git", "-C", tree, "-c", "init.defaultBranch=main"]
        subprocess.run([*git, "init", "-q"], check=True)
        subprocess.run([*git, "add", "-A"], check=True)
        # A user's data file and notes beside the sources, never added.
        for name in ("gravlin.bin", "notes/todo.txt", "debian/local.txt"):
            os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
            with open(os.path.join(tree, name), "w") as f:
                f.write("not tracked\n")
        made = subprocess.run(["make", "--no-print-directory", "-C", tree, "deb-source",
                               "DEB_DIR=" + os.path.join(folder, "deb")], capture_output=True, text=True)
        self.assertEqual(made.returncode, 0, made.stderr)
        source = os.path.join(folder, "deb", "source")
        packed = sorted(os.path.relpath(os.path.join(top, name), source)
                        for top, _, names in os.walk(source) for name in names)
        self.assertEqual(packed, sorted(tracked.decode().split("\0")[:-1]))

    def test_make_deb_adds_to_the_callers_build_options(self):
        # nocheck comes with its build profile; the build time is the
        # changelog's, as dpkg-buildpackage takes it, never one of make's.
        cases = [
            ("", "", "nocheck parallel=5", "nocheck"),
            ("noopt", "noudeb", "noopt nocheck parallel=5", "noudeb nocheck"),
            ("nocheck parallel=3 terse", "nocheck", "nocheck parallel=3 terse", "nocheck"),
        ]
        for options, profiles, passed, passed_profiles in cases:
            with self.subTest(options=options, profiles=profiles):
                env = dict(os.environ, DEB_BUILD_OPTIONS=options, DEB_BUILD_PROFILES=profiles)
                env.pop("MAKEFLAGS", None)
                env.pop("SOURCE_DATE_EPOCH", None)
                plan = subprocess.run(["make", "--no-print-directory", "-n", "-C", ROOT, "deb", "JOBS=5"], env=env,
                                      capture_output=True, text=True, check=True).stdout
                self.assertIn(f'DEB_BUILD_OPTIONS="{passed}" ', plan)
                self.assertIn(f'DEB_BUILD_PROFILES="{passed_profiles}" ', plan)
                self.assertNotIn("SOURCE_DATE_EPOCH", plan)


if __name__ == "__main__":
    EDITOR = os.path.abspath(sys.argv.pop(1))
    unittest.main()
