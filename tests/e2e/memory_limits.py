"""Programs run under an address-space limit (prlimit from util-linux).

Below some limit the dynamic loader cannot load a program: it gives up with
status 127, or crashes on its own. Such a run says nothing of the program,
so a run counts only when the program's own code started: a preloaded
library (start_marker.cpp) then creates a marker file."""
import os
import shutil
import subprocess
import tempfile

PRLIMIT = shutil.which("prlimit")
START_MARKER = os.environ.get("GRAVLIN_START_MARKER")
KIB, MIB = 1024, 1024 * 1024


def limited(limit, command):
    """The command under the limit, or as it is without one."""
    return [PRLIMIT, f"--as={limit}", *command] if limit else list(command)


def run_marked(limit, command, env=None, **run):
    """Runs the command under the limit with the start marker preloaded; its
    result (output captured) and whether the program's own code started.
    Only the program gets the marker: prlimit, started before it, hands it
    on through env."""
    assert START_MARKER, "GRAVLIN_START_MARKER names no start marker library"
    folder = tempfile.mkdtemp(prefix="gravlin-start-")
    try:
        marker = os.path.join(folder, "started")
        preload = " ".join(filter(None, [(env or os.environ).get("LD_PRELOAD"), START_MARKER]))
        marked = ["env", f"LD_PRELOAD={preload}", f"GRAVLIN_STARTED_FILE={marker}", *command]
        done = subprocess.run(limited(limit, marked), env=env, capture_output=True, **run)
        return done, os.path.exists(marker)
    finally:
        shutil.rmtree(folder)


def lowest_start(command, **run):
    """The smallest limit, in steps of 64 KiB, at which the command's own
    code starts."""
    for limit in range(2 * MIB, 32 * MIB, 64 * KIB):
        if run_marked(limit, command, **run)[1]:
            return limit
    raise AssertionError(f"{command[0]} never started under 32 MiB")
