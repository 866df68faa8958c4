"""The data file's records as the end-to-end tests write and expect them."""


def start(level):
    """The byte offset of a level's record."""
    return 92 * level + 7083


def sample(length):
    """`length` bytes that differ from their neighbours, so that a byte out of
    place shows."""
    return bytes((i * 37 + 11) % 256 for i in range(length))


# A level as gravlin-levels reads it: flag &hA5, every cell set.
TOOL_TEXT = "flag &hA5\n" + ("#" * 32 + "\n") * 22


def tool_record():
    return bytes([0xA5]) + b"\xff" * 88


def editor_keys(level):
    """Sets the top-left cell and saves it as `level` with flag 3."""
    return f" S{level}\r3\r\033".encode()


def editor_record():
    return bytes([3, 0x80]) + bytes(87)
