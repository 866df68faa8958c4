// A folder of level files: each file replaced whole with no temporary file
// left, and the folder's name following a symbolic link only as a
// picture's does, not another user's in a shared sticky folder.
#include "tools/levels/store/level_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fixtures.h"
#include "tools/levels/store/levels_failure.h"

namespace {

namespace fs = std::filesystem;
using levels_tool::LevelFolder;

// A file that cannot be opened reads as an empty string, so a missing file fails the comparisons
// with the expected text.
std::string contents(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LevelFolderTest : public ScratchFolderTest {};

TEST_F(LevelFolderTest, ReplacesEachFileWholeAndLeavesNoTemporaryFile) {
  LevelFolder folder("export", "levels");
  folder.replace("level-00001.txt", "old\n");
  folder.replace("level-00001.txt", "new\n");
  folder.finish();
  EXPECT_EQ(contents("levels/level-00001.txt"), "new\n");
  // The iterator lists hidden entries too, so a leftover temporary file of whatever name would
  // raise the count above 1.
  EXPECT_EQ(std::distance(fs::directory_iterator("levels"), fs::directory_iterator()), 1);
}

TEST_F(LevelFolderTest, FollowsALinkInAStickySharedFolderOnlyAsAPictureDoes) {
  constexpr uid_t OTHER = 4242;
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to own links as another user";
  // The test runs as root, so root owns shared. User 4242's link belongs to neither root nor the
  // folder's owner and is refused; root's link is followed.
  for (const uid_t linkOwner : {OTHER, 0u}) {
    SCOPED_TRACE(testing::Message() << "link owner " << linkOwner);
    fs::remove_all("shared");
    fs::remove_all("victim");
    fs::create_directory("shared");
    fs::create_directory("victim");
    // The link's target is resolved from inside shared, hence the "../".
    fs::create_directory_symlink("../victim", "shared/levels");
    ASSERT_EQ(::lchown("shared/levels", linkOwner, linkOwner), 0);
    ASSERT_EQ(::chmod("shared", 01777), 0);
    if (linkOwner == OTHER) {
      try {
        // With the trailing slash the system resolves the link even for lstat, so a check of the
        // name exactly as typed would see a directory and miss the link.
        LevelFolder folder("export", "shared/levels/");
        FAIL() << "followed";
      } catch (const levels_tool::Failure& refused) {
        EXPECT_STREQ(refused.what(),
                     "export: shared/levels/: is a symbolic link of another user in a sticky folder anyone may write; "
                     "not followed");
      }
      EXPECT_TRUE(fs::is_empty("victim"));
    } else {
      LevelFolder folder("export", "shared/levels/");
      folder.replace("level-00001.txt", "root's\n");
      // Read while the folder is still open and without finish, so replace alone must have put the
      // file in place.
      EXPECT_EQ(contents("victim/level-00001.txt"), "root's\n");
    }
  }
}

}  // namespace
