#include "tools/levels/sheet_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <new>
#include <vector>

#include "files/write_all.h"
#include "tools/levels/levels_failure.h"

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

// The sink and the row buffer belong to the caller's frame, so both stay
// well defined across the longjmp.
void encode(Sink& sink, const LevelSheet& sheet, std::vector<Shade>& row) {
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
  png_set_write_fn(png, &sink, onWrite, onFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size.width), static_cast<png_uint_32>(size.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[std::size(SHADE_COLOURS)];
  for (std::size_t i = 0; i < std::size(SHADE_COLOURS); ++i) {
    palette[i] = {SHADE_COLOURS[i].red, SHADE_COLOURS[i].green, SHADE_COLOURS[i].blue};
  }
  png_set_PLTE(png, info, palette, static_cast<int>(std::size(palette)));
  png_write_info(png, info);
  for (std::int64_t y = 0; y < size.height; ++y) {
    sheet.row(y, row);
    png_write_row(png, reinterpret_cast<png_const_bytep>(row.data()));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

}  // namespace

std::string writeSheetPng(int descriptor, std::span<const FileLevel> tiles, const SheetOptions& options) {
  const LevelSheet sheet(tiles, options);
  std::vector<Shade> row(static_cast<std::size_t>(sheet.size().width));
  Sink sink{descriptor, {}};
  encode(sink, sheet, row);
  if (sink.noMemory) throw std::bad_alloc();
  return sink.complaint;
}

}  // namespace levels_tool
