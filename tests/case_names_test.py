"""Every GoogleTest case has a name that is the same on every build: a
parameter shows by a printer of its own, never as its raw bytes (which hold
addresses and padding, and so change from build to build)."""
import subprocess
import sys

RAW_BYTES = "-byte object <"


def main(binaries):
    faults = []
    for binary in binaries:
        listed = subprocess.run([binary, "--gtest_list_tests"], capture_output=True, text=True, timeout=60)
        if listed.returncode != 0:
            faults.append(f"{binary}: cannot list its cases: {listed.stderr.strip()}")
            continue
        suite = ""
        for line in listed.stdout.splitlines():
            if not line.startswith(" "):
                suite = line.split("#")[0].strip()
            elif RAW_BYTES in line:
                faults.append(f"{suite}{line.strip()}")
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main(sys.argv[1:])
