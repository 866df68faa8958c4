"""script/bootstrap, where it cannot install what is missing (not root and
no sudo, or a sudo that refuses), names each package and ends with the one
apt-get install line that installs them all."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
MISSING = ["gravlin-not-a-package", "gravlin-nor-this-one"]


class Bootstrap(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="gravlin-bootstrap-")
        self.addCleanup(shutil.rmtree, self.folder)
        os.chmod(self.folder, 0o755)
        script = os.path.join(self.folder, "script")
        os.makedirs(script)
        shutil.copy(os.path.join(ROOT, "script", "bootstrap"), script)
        with open(os.path.join(script, "packages"), "w") as f:
            f.write("run      bash                command:bash\n")  # installed: not named
            f.writelines(f"test     {name}  command:{name}\n" for name in MISSING)
        # The commands it may call, and no sudo among them unless a case
        # adds one.
        self.bin = os.path.join(self.folder, "bin")
        os.makedirs(self.bin)
        for name in ("bash", "dirname", "dpkg-query", "apt-get", "apt-cache"):
            os.symlink(shutil.which(name), os.path.join(self.bin, name))

    def bootstrap(self):
        command = [os.path.join(self.folder, "script", "bootstrap"), "run", "test"]
        if os.geteuid() == 0:
            command = [shutil.which("setpriv"), "--reuid=nobody", "--regid=nogroup", "--clear-groups", *command]
        return subprocess.run(command, env={"PATH": self.bin}, capture_output=True, text=True, timeout=60)

    def test_what_cannot_be_installed_ends_with_one_line_to_paste(self):
        refusing_sudo = "#!/bin/sh\necho 'sudo: a password is required' >&2\nexit 1\n"
        for case, sudo in (("no sudo", None), ("a sudo that refuses", refusing_sudo)):
            with self.subTest(case):
                if sudo:
                    with open(os.path.join(self.bin, "sudo"), "w") as f:
                        f.write(sudo)
                    os.chmod(os.path.join(self.bin, "sudo"), 0o755)
                done = self.bootstrap()
                self.assertEqual(done.returncode, 1, done.stderr)
                lines = done.stderr.splitlines()
                for name in MISSING:
                    self.assertTrue(any(line.split()[:1] == [name] for line in lines), done.stderr)
                self.assertFalse(any(line.split()[:1] == ["bash"] for line in lines), "bash is installed")
                self.assertEqual([line for line in lines if "apt-get install" in line],
                                 ["apt-get install --no-install-recommends " + " ".join(MISSING)], done.stderr)
                self.assertEqual(lines[-1], "apt-get install --no-install-recommends " + " ".join(MISSING))


if __name__ == "__main__":
    unittest.main()
