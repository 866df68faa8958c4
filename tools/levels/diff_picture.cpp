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
  const PictureWriter write = [&picture](int descriptor) { return writePicturePng(descriptor, picture); };
  if (out == "-") {
    writePictureToStandardOutput(write, command);
  } else {
    replacePicture(out, write, command);
  }
}

}  // namespace levels_tool
