#!/usr/bin/env python3
"""Reads ctest's JUnit file: prints "passed failed skipped" on the first line, then the
name and the whole output of every test that failed."""
import sys
import xml.etree.ElementTree as ElementTree


def main() -> int:
    try:
        cases = ElementTree.parse(sys.argv[1]).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError) as error:
        print(f"no test results: {error}", file=sys.stderr)
        return 1
    passed = failed = skipped = 0
    failures = []
    for case in cases:
        if case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
            skipped += 1
        elif case.find("failure") is not None or case.get("status") == "fail":
            failed += 1
            output = case.findtext("system-out") or ""
            failures.append(f"--- {case.get('name')}\n{output.rstrip()}")
        else:
            passed += 1
    print(passed, failed, skipped)
    for failure in failures:
        print(failure)
    return 0


if __name__ == "__main__":
    sys.exit(main())
