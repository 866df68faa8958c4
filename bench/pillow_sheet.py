"""The plain program beside `gravlin-levels render`: a sheet of levels drawn
with Pillow, the same tiles at the same places without labels: each cell
SCALE pixels square, set cells green and empty ones black, COLUMNS tiles a
row, SCALE dark grey pixels apart, saved as a palette PNG.

usage: pillow_sheet.py DATA FIRST LAST OUT.png [SCALE [COLUMNS]]"""
import sys

from PIL import Image


def main():
    data_name, first, last, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    scale = int(sys.argv[5]) if len(sys.argv) > 5 else 8
    columns = int(sys.argv[6]) if len(sys.argv) > 6 else 3
    with open(data_name, "rb") as f:
        data = f.read()
    count = last - first + 1
    tile_w, tile_h = 32 * scale, 22 * scale
    across = min(count, columns)
    down = (count + columns - 1) // columns
    sheet = Image.new("P", (across * (tile_w + scale) - scale, down * (tile_h + scale) - scale), 2)
    sheet.putpalette([0, 0, 0, 0, 170, 0, 85, 85, 85])
    for i in range(count):
        offset = 92 * (first + i) + 7083
        # The record's bitmap is a 1-bit picture, 4 bytes a row, the first cell
        # in the high bit; bytes past the end of the file read as 0.
        bitmap = data[offset + 1:offset + 89].ljust(88, b"\0")
        cells = Image.frombytes("1", (32, 22), bitmap).resize((tile_w, tile_h), Image.NEAREST)
        x, y = i % columns * (tile_w + scale), i // columns * (tile_h + scale)
        sheet.paste(0, (x, y, x + tile_w, y + tile_h))
        sheet.paste(1, (x, y), cells)
    sheet.save(out)


if __name__ == "__main__":
    main()
