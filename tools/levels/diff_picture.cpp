#include "tools/levels/diff_picture.h"

#include <sys/stat.h>

#include <vector>

#include "tools/levels/form/change_picture.h"
#include "tools/levels/store/levels_failure.h"
#include "tools/levels/store/picture_output.h"
#include "tools/levels/store/sheet_png.h"

namespace levels_tool {

namespace {

// A level as a tile: absent where the side does not hold it.
FileLevel tileOf(int level, const std::optional<SideLevel>& held) {
  if (!held) return {level, {}, 0};
  return {level, held->record};
}

// The picture would replace one of the files compared.
void refuseInput(const std::string& command, const std::string& out, const DiffSide& side) {
  struct stat picture {};
  struct stat compared {};
  if (out == "-" || ::stat(out.c_str(), &picture) != 0 || ::stat(side.name.c_str(), &compared) != 0) return;
  if (picture.st_dev == compared.st_dev && picture.st_ino == compared.st_ino) {
    throw Failure(command + ": " + out + ": is " + side.name + ", compared; the picture would overwrite it");
  }
}

}  // namespace

void writeDiffPicture(const std::string& command, std::span<const LevelPair> pairs, const DiffSide& before,
                      const DiffSide& after, const std::string& out, int scale) {
  std::vector<LevelChange> changes;
  for (const LevelPair& pair : pairs) {
    if (differ(pair)) changes.push_back({tileOf(pair.beforeLevel, pair.before), tileOf(pair.afterLevel, pair.after)});
  }
  const ChangePicture picture(changes, scale);
  const SheetSize size = picture.size();
  if (size.width > LARGEST_SHEET_SIDE || size.height > LARGEST_SHEET_SIDE) {
    throw Failure(command + ": the picture would be " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                  " pixels; the largest written is " + std::to_string(LARGEST_SHEET_SIDE) +
                  " either way (a smaller --scale draws more levels)");
  }
  refuseInput(command, out, before);
  refuseInput(command, out, after);
  // Six shades take 4 bits a pixel, twice a sheet's 2: zlib has twice the
  // bytes of a sheet of as many tiles. Compressed thoroughly, the picture
  // of 2000 changed levels takes 1.3 to 1.8 times as long as a sheet of
  // 4000 levels; quickly, 0.7 to 0.9 times, for a file a fifth larger where
  // the levels are floors and platforms (1174 KiB against 981) and two
  // fifths where their cells are noise (2025 KiB against 1463).
  const PictureWriter write = [&picture](int descriptor) {
    return writePicturePng(descriptor, picture, PngCompression::Quick);
  };
  if (out == "-") {
    writePictureToStandardOutput(write, command);
  } else {
    replacePicture(out, write, command);
  }
}

}  // namespace levels_tool
