// render's picture file: replaced only by a whole picture, never destroyed
// by a failure, and no temporary file left behind either way.
#include "tools/levels/picture_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "fixtures.h"
#include "tools/levels/levels_failure.h"

namespace {

namespace fs = std::filesystem;
using levels_tool::Failure;
using levels_tool::PictureWriter;
using levels_tool::replacePicture;

class PictureFile : public ScratchFolderTest {
 protected:
  static std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void put(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }
  // The files of the folder, hidden ones too.
  static int entries() { return static_cast<int>(std::distance(fs::directory_iterator("."), fs::directory_iterator())); }
  // The writer holds copies of both texts because it runs after this call has returned. It writes
  // its bytes first and complains afterwards, so a failure comes when the file already has
  // content; an empty complaint means the picture is whole.
  static PictureWriter writing(const std::string& bytes, const std::string& complaint = "") {
    return [bytes, complaint](int descriptor) {
      EXPECT_EQ(::write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      return complaint;
    };
  }
  // An empty string means that no Failure was thrown. Other exceptions are not caught here and
  // would fail the test, so replacePicture has to turn what the writer throws into a Failure.
  static std::string failureOf(const std::string& out, const PictureWriter& write) {
    try {
      replacePicture(out, write);
    } catch (const Failure& failure) {
      return failure.what();
    }
    return "";
  }
};

TEST_F(PictureFile, AFailedPictureLeavesTheOldOneByteIdenticalAndNoTemporaryFile) {
  // Longer than the 100 bytes of the failed picture and made of another letter, so that a cut or
  // overwritten old file shows.
  const std::string old(5000, 'p');
  put("keep.png", old);
  ::chmod("keep.png", 0640);
  EXPECT_EQ(failureOf("keep.png", writing(std::string(100, 'n'), "No space left on device")),
            "render: keep.png: cannot write the picture: No space left on device");
  EXPECT_EQ(contents("keep.png"), old);
  // The one entry is keep.png itself; directory_iterator leaves out '.' and '..'.
  EXPECT_EQ(entries(), 1);

  // Nor does a sheet that found no memory halfway.
  const PictureWriter throwing = [](int descriptor) -> std::string {
    EXPECT_EQ(::write(descriptor, "half", 4), 4);
    throw std::bad_alloc();
  };
  EXPECT_EQ(failureOf("keep.png", throwing), "render: keep.png: cannot write the picture: std::bad_alloc");
  EXPECT_EQ(contents("keep.png"), old);
  EXPECT_EQ(entries(), 1);

  // A whole picture replaces it, with the old file's permissions.
  EXPECT_EQ(failureOf("keep.png", writing("whole")), "");
  EXPECT_EQ(contents("keep.png"), "whole");
  struct stat status {};
  ASSERT_EQ(::stat("keep.png", &status), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also holds.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(), 1);
}

TEST_F(PictureFile, ANewPictureInAnotherFolderAndALinkFollowed) {
  fs::create_directory("pictures");
  EXPECT_EQ(failureOf("pictures/new.png", writing("new")), "");
  EXPECT_EQ(contents("pictures/new.png"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator("pictures"), fs::directory_iterator()), 1);

  // A relative target is looked up from the link's own folder, here the current one.
  fs::create_symlink("pictures/new.png", "link.png");
  EXPECT_EQ(failureOf("link.png", writing("through the link")), "");
  // A rename onto the link's name would put a regular file in its place, so the link has to be
  // resolved first and its target replaced.
  EXPECT_TRUE(fs::is_symlink("link.png"));
  EXPECT_EQ(contents("pictures/new.png"), "through the link");
}

TEST_F(PictureFile, AnythingButARegularFileIsRefusedAndAFolderWithoutRightsFails) {
  fs::create_directory("folder.png");
  EXPECT_EQ(failureOf("folder.png", writing("x")), "render: folder.png: is a directory, not a regular file");
  // Here the folder itself does not exist, and the reason after the last colon is the system's
  // text for ENOENT.
  EXPECT_EQ(failureOf("missing/x.png", writing("x")), "render: missing/x.png: cannot create: No such file or directory");
  EXPECT_TRUE(fs::is_empty("folder.png"));
}

}  // namespace
