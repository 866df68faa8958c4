"""Lists the end-to-end cases, one a line: the file's module name and the
case as unittest names it on the command line (Class.test_method), so that
each can be run, and reported, on its own."""
import importlib.util
import os
import sys
import unittest


def cases(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from cases(item)
        else:
            yield item


def main(paths):
    loader = unittest.TestLoader()
    for path in paths:
        name = os.path.splitext(os.path.basename(path))[0]
        sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
        source = importlib.util.spec_from_file_location(name, path)
        module = importlib.util.module_from_spec(source)
        source.loader.exec_module(module)
        found = list(cases(loader.loadTestsFromModule(module)))
        if loader.errors or not found:
            sys.exit(f"{path}: no test cases\n" + "".join(loader.errors))
        for case in found:
            print(name, case.id().split(".", 1)[1])


if __name__ == "__main__":
    main(sys.argv[1:])
