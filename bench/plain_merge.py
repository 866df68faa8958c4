"""The floor a merge of full data files is measured against: a short plain
program doing the same level-by-level comparison of three files (each level
taken from the side that changed it, ours where both did) and writing the
result over ours. No moves, no bytes outside the levels, no document."""
import sys

STRIDE, BASE, RECORD = 92, 7083, 89


def main(base_name, ours_name, theirs_name):
    base, ours, theirs = (open(name, "rb").read() for name in (base_name, ours_name, theirs_name))
    merged = bytearray(ours)
    conflicts = 0
    for level in range(-76, 100000):
        at = STRIDE * level + BASE
        if at >= len(merged):
            break
        b, o, t = base[at:at + RECORD], ours[at:at + RECORD], theirs[at:at + RECORD]
        if o == b and t != b:
            merged[at:at + RECORD] = t
        elif o != b and t != b and o != t:
            conflicts += 1
    with open(ours_name, "wb") as out:
        out.write(merged)
    return 1 if conflicts else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
