#include "tools/levels/store/sheet_png.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "files/write_all.h"
#include "tools/levels/store/levels_failure.h"

namespace levels_tool {

namespace {

// Where the encoder's bytes go, and what stopped them.
struct Sink {
  int descriptor = -1;
  std::string complaint;
  bool noMemory = false;  // libpng or zlib found no memory
};

// libpng reports through these; its errors come back by longjmp to the
// setjmp in encode(), whose frame holds nothing that needs destroying.
void onError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  try {
    if (sink->complaint.empty() && !sink->noMemory) sink->complaint = message;
  } catch (const std::bad_alloc&) {  // nothing may be thrown through libpng
    sink->noMemory = true;
  }
  png_longjmp(png, 1);
}

// libpng's and zlib's memory, a failure noted: it ends the program as any
// shortage does, not as a fault of the picture.
png_voidp allocate(png_structp png, png_alloc_size_t size) {
  void* memory = std::malloc(size);
  if (memory == nullptr) static_cast<Sink*>(png_get_mem_ptr(png))->noMemory = true;
  return memory;
}
void release(png_structp, png_voidp memory) { std::free(memory); }
void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  if (const files::Transfer written = files::writeAll(sink->descriptor, data, length); written.error != 0) {
    sink->complaint = systemText(written.error);
    png_error(png, "write failed");
  }
}
void onFlush(png_structp) {}

// Bits a pixel for a palette of `colours`: 1, 2 or 4, the depths PNG has.
int bitDepth(std::size_t colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : 4; }

// The shades of a row as palette indices, packed from the high bits.
void packRow(std::span<const Shade> row, const std::array<png_byte, std::size(SHADE_COLOURS)>& index, int depth,
             std::vector<png_byte>& packed) {
  const std::size_t perByte = static_cast<std::size_t>(8 / depth);
  std::size_t x = 0;
  for (png_byte& byte : packed) {
    unsigned bits = 0;
    for (std::size_t i = 0; i < perByte; ++i, ++x) {
      bits = bits << depth | (x < row.size() ? index[static_cast<std::size_t>(row[x])] : 0u);
    }
    byte = static_cast<png_byte>(bits);
  }
}

// Thorough: zlib's default level: below it a sheet's cell rows come out
// half again as large or more, above it the time grows several times over
// for a sixth less. With zlib's largest hash memory.
constexpr int THOROUGH_LEVEL = 6;
constexpr int THOROUGH_MEMORY = 9;
// Quick: the last of zlib's fast levels, whose files come out a tenth to a
// fifth smaller than level 2's for a tenth more time; with zlib's default
// memory, as the larger hash table makes no file smaller here and costs
// time as zlib slides it along the input.
constexpr int QUICK_LEVEL = 3;
constexpr int QUICK_MEMORY = 8;
// The compressed bytes go out in IDAT chunks of this size rather than
// libpng's 8 KiB, 12 bytes of chunk framing each.
constexpr std::size_t IDAT_BYTES = 64 * 1024;

// The sink and the row buffers belong to the caller's frame, so all stay
// well defined across the longjmp.
void encode(Sink& sink, const ShadedPicture& sheet, PngCompression compression, std::span<const Shade> shades,
            std::vector<Shade>& row, std::vector<Shade>& above, std::vector<png_byte>& packed, const RowsWritten& rows) {
  png_structp png =
      png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning, &sink, allocate, release);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr) {
    sink.noMemory = true;
    png_destroy_write_struct(&png, nullptr);
    return;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return;
  }
  const SheetSize size = sheet.size();
  // A palette of only the shades the sheet has, at the fewest bits a pixel
  // that hold them.
  std::array<png_byte, std::size(SHADE_COLOURS)> index{};
  png_color palette[std::size(SHADE_COLOURS)];
  for (std::size_t i = 0; i < shades.size(); ++i) {
    const Rgb colour = SHADE_COLOURS[static_cast<std::size_t>(shades[i])];
    index[static_cast<std::size_t>(shades[i])] = static_cast<png_byte>(i);
    palette[i] = {colour.red, colour.green, colour.blue};
  }
  const int depth = bitDepth(shades.size());
  png_set_write_fn(png, &sink, onWrite, onFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size.width), static_cast<png_uint_32>(size.height), depth,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, static_cast<int>(shades.size()));
  // Every index packed is one of the palette's: libpng's own check of each
  // row, for a palette smaller than its depth holds, would only cost time.
  png_set_check_for_invalid_index(png, 0);
  png_set_compression_buffer_size(png, IDAT_BYTES);
  // Thorough writes every row as it is: a row that repeats the one above
  // is then a match one row back, which for irregular cells compresses
  // better than Up's zeros. Quick names both filters before the first row,
  // so that libpng keeps the row above for Up, and each row after the
  // first its own.
  const bool quick = compression == PngCompression::Quick;
  png_set_compression_level(png, quick ? QUICK_LEVEL : THOROUGH_LEVEL);
  png_set_compression_mem_level(png, quick ? QUICK_MEMORY : THOROUGH_MEMORY);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, quick ? PNG_FILTER_NONE | PNG_FILTER_UP : PNG_FILTER_NONE);
  png_write_info(png, info);
  // Most rows repeat the one above (a cell is `scale` rows high), and so
  // does their packed form: one the layout says repeats is not drawn at
  // all, one it cannot tell is drawn and compared.
  for (std::int64_t y = 0; y < size.height; ++y) {
    if (rows) rows(y);
    bool repeats = y > 0 && sheet.repeatsAbove(y);
    if (!repeats) {
      sheet.row(y, row);
      repeats = y > 0 && row == above;
    }
    if (!repeats) {
      packRow(row, index, depth, packed);
      std::swap(row, above);
    }
    if (quick && y > 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, repeats ? PNG_FILTER_UP : PNG_FILTER_NONE);
    png_write_row(png, packed.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

}  // namespace

std::string writeSheetPng(int descriptor, std::span<const FileLevel> tiles, const SheetOptions& options,
                          const TilesDrawn& drawn) {
  const LevelSheet sheet(tiles, options);
  if (!drawn) return writePicturePng(descriptor, sheet);
  std::size_t told = 0;
  return writePicturePng(descriptor, sheet, PngCompression::Thorough, [&](std::int64_t y) {
    if (const std::size_t above = sheet.tilesAbove(y); above != told) drawn(told = above);
  });
}

std::string writePicturePng(int descriptor, const ShadedPicture& sheet, PngCompression compression,
                            const RowsWritten& rows) {
  std::vector<Shade> row(static_cast<std::size_t>(sheet.size().width));
  std::vector<Shade> above(row.size());
  const std::vector<Shade> shades = sheet.shades();
  std::vector<png_byte> packed((row.size() * static_cast<std::size_t>(bitDepth(shades.size())) + 7) / 8);
  Sink sink{descriptor, {}};
  encode(sink, sheet, compression, shades, row, above, packed, rows);
  if (sink.noMemory) throw std::bad_alloc();
  return sink.complaint;
}

}  // namespace levels_tool
