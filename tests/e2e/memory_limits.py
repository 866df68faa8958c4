"""Programs run under an address-space limit (prlimit from util-linux)."""
import shutil
import subprocess

PRLIMIT = shutil.which("prlimit")
KIB, MIB = 1024, 1024 * 1024


def limited(limit, command):
    """The command under the limit, or as it is without one."""
    return [PRLIMIT, f"--as={limit}", *command] if limit else list(command)


def lowest_start(command, **run):
    """The smallest limit, in steps of 64 KiB, at which the dynamic loader
    starts the command: below it the loader gives up with status 127, which
    the programs themselves never give."""
    for limit in range(2 * MIB, 32 * MIB, 64 * KIB):
        if subprocess.run(limited(limit, command), capture_output=True, **run).returncode != 127:
            return limit
    raise AssertionError(f"{command[0]} never started under 32 MiB")
