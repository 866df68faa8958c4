"""tests/package/once runs its command again after any change to the
package's sources (a program source as much as a packaging file) and only
then; a command that failed runs again in any case."""
import os
import shutil
import subprocess
import tempfile
import unittest

ONCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "once")


class Once(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="gravlin-once-")
        self.addCleanup(shutil.rmtree, self.tree)
        os.makedirs(os.path.join(self.tree, "tests", "package"))
        shutil.copy(ONCE, os.path.join(self.tree, "tests", "package", "once"))
        self.write("script/packages", "run      make                command:make\n")
        self.write("editor/editor.cpp", "int main() {}\n")
        self.write("debian/rules", "%:\n\tdh $@\n")
        self.git("init", "-q")
        self.git("add", "-A")
        self.stamp = os.path.join(self.tree, "build", "passed")
        self.runs = os.path.join(self.tree, "build", "runs")

    def git(self, *arguments):
        subprocess.run(["git", "-C", self.tree, "-c", "init.defaultBranch=main", *arguments], check=True)

    def write(self, name, text):
        path = os.path.join(self.tree, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def once(self, status=0):
        """Runs a command that counts its runs through once; whether it ran."""
        before = self.count()
        command = f'mkdir -p build && echo run >> "{self.runs}" && exit {status}'
        subprocess.run([os.path.join(self.tree, "tests", "package", "once"), self.stamp, "sh", "-c", command],
                       cwd=self.tree, capture_output=True)
        return self.count() > before

    def count(self):
        try:
            with open(self.runs) as f:
                return len(f.readlines())
        except FileNotFoundError:
            return 0

    def test_the_command_runs_again_after_a_change_to_any_source(self):
        changes = [
            ("a program source", lambda: self.write("editor/editor.cpp", "int main() { return 0; }\n")),
            ("a packaging file", lambda: self.write("debian/rules", "%:\n\tdh $@ --buildsystem=cmake\n")),
            ("a file added to git", lambda: (self.write("editor/new.cpp", "\n"), self.git("add", "editor/new.cpp"))),
            ("a tracked file removed", lambda: os.remove(os.path.join(self.tree, "editor", "new.cpp"))),
            ("an untracked file", lambda: self.write("gravlin.bin", "not tracked\n")),
        ]
        self.assertTrue(self.once(), "the first run")
        self.assertFalse(self.once(), "nothing changed")
        for name, change in changes:
            with self.subTest(name):
                change()
                self.assertEqual(self.once(), name != "an untracked file")
                self.assertFalse(self.once(), "nothing changed since")

    def test_a_failed_command_runs_again(self):
        self.assertTrue(self.once(status=1))
        self.assertTrue(self.once(status=0))
        self.assertFalse(self.once(status=0))


if __name__ == "__main__":
    unittest.main()
