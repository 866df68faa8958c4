"""`make install` copies the programs, their manual pages and the shell
completions under PREFIX, and `make uninstall` removes exactly those files
and the folders the install made, when left empty. zsh finds the completion
where it is installed, under /usr/local as under /usr.
Run as root, on a clone that another user owns and has built, the install
goes through sudo as `sudo make install` would: it leaves no file of root's
in the build folder, and that user's next `make` still works.

Builds a copy of the tracked sources of its own (the programs alone)."""
import os
import pwd
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
JOBS = os.environ.get("JOBS", "2")
INSTALLED = sorted([
    "bin/gravlin-editor",
    "bin/gravlin-levels",
    "share/bash-completion/completions/gravlin-levels",
    "share/man/man1/gravlin-editor.1",
    "share/man/man1/gravlin-levels.1",
    "share/zsh/site-functions/_gravlin-levels",
])
# What zsh prints of the completion of gravlin-levels when its own search
# path (zsh -f has no other) is looked up under ROOT first: the name of the
# completion function and the file it is loaded from.
ZSH_FINDS = ('fpath=(${fpath/#/$ROOT} $fpath); autoload -Uz compinit && compinit -u -D; '
             'print -r -- $_comps[gravlin-levels] $functions_source[_gravlin-levels]')


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(top, name), folder)
                  for top, _, names in os.walk(folder) for name in names)


def folders_under(folder):
    return sorted(os.path.relpath(os.path.join(top, name), folder)
                  for top, names, _ in os.walk(folder) for name in names)


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # As root the clone is another user's, as after a `git clone` of
        # theirs; otherwise it is the tester's own.
        cls.as_root = os.geteuid() == 0
        cls.owner = pwd.getpwnam("nobody") if cls.as_root else pwd.getpwuid(os.geteuid())
        if cls.as_root:
            assert shutil.which("sudo"), "sudo is not installed (see script/packages)"
        cls.folder = tempfile.mkdtemp(prefix="gravlin-install-")
        os.chmod(cls.folder, 0o755)
        cls.tree = os.path.join(cls.folder, "tree")
        cls.prefix = os.path.join(cls.folder, "prefix")
        os.makedirs(cls.tree)
        tracked = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], capture_output=True, check=True).stdout
        subprocess.run(f"tar -c -C '{ROOT}' --null --no-recursion -T - | tar -x -C '{cls.tree}'", shell=True,
                       input=tracked, check=True)
        if cls.as_root:
            subprocess.run(["chown", "-R", f"{cls.owner.pw_uid}:{cls.owner.pw_gid}", cls.tree], check=True)
        # The user's own build, its tests left out to keep this short.
        cls.as_owner(["cmake", "-S", ".", "-B", "build", "-DGRAVLIN_TESTS=OFF"])
        cls.as_owner(["make", "--no-print-directory", f"JOBS={JOBS}"])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    @classmethod
    def as_owner(cls, command):
        """Runs the command in the clone as its owner; its output if it ends
        with status 0."""
        if cls.as_root:
            command = ["setpriv", f"--reuid={cls.owner.pw_uid}", f"--regid={cls.owner.pw_gid}", "--clear-groups",
                       "env", f"HOME={cls.folder}", *command]
        done = subprocess.run(command, cwd=cls.tree, capture_output=True, text=True, timeout=600)
        assert done.returncode == 0, f"{command}: {done.stdout}{done.stderr}"
        return done.stdout

    def make(self, *arguments):
        """`make` in the clone as the caller, through sudo when root."""
        env = dict(os.environ)
        env.pop("MAKEFLAGS", None)
        if self.as_root:
            env.update(SUDO_USER=self.owner.pw_name, SUDO_UID=str(self.owner.pw_uid),
                       SUDO_GID=str(self.owner.pw_gid))
        return subprocess.run(["make", "--no-print-directory", f"JOBS={JOBS}", *arguments], cwd=self.tree, env=env,
                              capture_output=True, text=True, timeout=600)

    def test_install_copies_and_uninstall_removes_what_it_copied(self):
        # A folder there before the install stays, empty as it was.
        os.makedirs(os.path.join(self.prefix, "share", "man"))
        done = self.make("install", f"PREFIX={self.prefix}")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(files_under(self.prefix), INSTALLED)
        for program in ("gravlin-editor", "gravlin-levels"):
            version = subprocess.run([os.path.join(self.prefix, "bin", program), "--version"],
                                     capture_output=True, text=True, timeout=30)
            self.assertTrue(version.stdout.startswith(program + " "), version.stdout)

        if self.as_root:
            others = [path for path in files_under(os.path.join(self.tree, "build"))
                      if os.lstat(os.path.join(self.tree, "build", path)).st_uid != self.owner.pw_uid]
            self.assertEqual(others, [], "files in the build folder the owner does not own")
        # The owner's next build writes into the build folder again.
        os.utime(os.path.join(self.tree, "app", "gravlin_levels.cpp"))
        self.as_owner(["make", "--no-print-directory", f"JOBS={JOBS}"])

        done = self.make("uninstall")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(files_under(self.prefix), [])
        self.assertEqual(folders_under(self.prefix), ["share", "share/man"])
        done = self.make("uninstall")
        self.assertEqual(done.returncode, 2)
        self.assertIn("nothing was installed from build", done.stderr)

    def test_zsh_finds_the_completion_under_usr_local_and_under_usr(self):
        # The package's prefix and the default one, each installed under a
        # folder of its own (DESTDIR), which zsh then searches first.
        for prefix, folder in (("/usr/local", "site-functions"), ("/usr", "vendor-completions")):
            with self.subTest(prefix=prefix):
                root = tempfile.mkdtemp(prefix="root-", dir=self.folder)
                done = self.make("install", f"PREFIX={prefix}", f"DESTDIR={root}")
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                installed = os.path.join(root + prefix, "share", "zsh", folder, "_gravlin-levels")
                found = subprocess.run(["zsh", "-f", "-c", ZSH_FINDS], env=dict(os.environ, ROOT=root),
                                       capture_output=True, text=True, timeout=60)
                self.assertEqual(found.stdout, f"_gravlin-levels {installed}\n", files_under(root))
                done = self.make("uninstall", f"DESTDIR={root}")
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertEqual(os.listdir(root), [], "every folder the install made is gone")


if __name__ == "__main__":
    unittest.main()
