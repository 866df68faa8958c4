"""PNG pictures decoded here, independently of the program that wrote them."""
import struct
import zlib


def _read(data):
    """The header's fields, the palette, the inflated rows (each behind the
    byte of its filter) and the bytes of a row, each chunk's CRC checked."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "PNG signature"
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert zlib.crc32(kind + body) == crc, f"CRC of {kind}"
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    assert interlace == 0 and (colour, depth) in ((2, 8), (3, 1), (3, 2), (3, 4), (3, 8)), (depth, colour, interlace)
    stride = width * 3 if colour == 2 else (width * depth + 7) // 8
    raw = zlib.decompress(idat)
    assert len(raw) == height * (stride + 1)
    return (width, height, depth, colour), palette, raw, stride


def row_filters(data):
    """The filter each row of a PNG went through: 0 none, 1 sub, 2 up, 3
    average, 4 Paeth."""
    (_, height, _, _), _, raw, stride = _read(data)
    return [raw[y * (stride + 1)] for y in range(height)]


def decode_png(data):
    """Width, height and rows of RGB pixels of a non-interlaced indexed PNG
    of 1, 2, 4 or 8 bits a pixel or an 8-bit RGB one, each chunk's CRC
    checked."""
    (width, height, depth, colour), palette, raw, stride = _read(data)
    bpp = 3 if colour == 2 else 1  # the filters' step in bytes, at least one
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        if colour == 3:
            # Pixels from the high bits of each byte.
            per_byte, mask = 8 // depth, (1 << depth) - 1
            rows.append([palette[line[x // per_byte] >> (8 - depth * (1 + x % per_byte)) & mask] for x in range(width)])
        else:
            rows.append([tuple(line[i:i + 3]) for i in range(0, stride, 3)])
    return width, height, rows
