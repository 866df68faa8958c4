"""Sums up the stages of the test command from CTest's JUnit results.

Arguments: pairs of a stage's name and its results file. Prints each skipped
test with the reason it gave, one line with every stage, and the totals as
the last line; exits 1 when a stage failed, passed no test or left no
results."""
import re
import sys
import xml.etree.ElementTree as ElementTree

# The reason as GoogleTest and unittest print it.
REASON = re.compile(r": Skipped\n(.+)|skipped '(.+)'")


def skip_reasons(suite):
    for case in suite.iter("testcase"):
        if case.get("status") == "notrun":
            found = REASON.search(case.findtext("system-out") or "")
            yield case.get("name"), next(filter(None, found.groups())) if found else "no reason given"


def counts(path):
    suite = ElementTree.parse(path).getroot()
    total, failed = int(suite.get("tests")), int(suite.get("failures"))
    skipped = int(suite.get("skipped", 0)) + int(suite.get("disabled", 0))
    return total - failed - skipped, failed, skipped, list(skip_reasons(suite))


def main(arguments):
    stages, sound = [], True
    passed = failed = skipped = 0
    for name, path in zip(arguments[::2], arguments[1::2]):
        try:
            p, f, s, reasons = counts(path)
        except (OSError, ElementTree.ParseError, TypeError, ValueError):
            stages.append(f"{name}: no results")
            sound = False
            continue
        for test, reason in reasons:
            print(f"skipped in {name}: {test}: {reason}")
        stages.append(f"{name}: {p} passed" + (f", {f} failed" if f else "") + (f", {s} skipped" if s else ""))
        sound = sound and f == 0 and p > 0
        passed, failed, skipped = passed + p, failed + f, skipped + s
    print("; ".join(stages))
    print(f"tests: {passed} passed, {failed} failed, {skipped} skipped")
    return 0 if sound and arguments else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
