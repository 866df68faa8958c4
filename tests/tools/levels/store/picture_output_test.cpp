// render's picture file: replaced only by a whole picture, never destroyed
// by a failure, and no temporary file left behind either way.
#include "tools/levels/store/picture_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "fixtures.h"
#include "tools/levels/store/levels_failure.h"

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
  static PictureWriter writing(const std::string& bytes, const std::string& complaint = "") {
    return [bytes, complaint](int descriptor) {
      EXPECT_EQ(::write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      return complaint;
    };
  }
  static std::string failureOf(const std::string& out, const PictureWriter& write) {
    try {
      replacePicture(out, write, "render");
    } catch (const Failure& failure) {
      return failure.what();
    }
    return "";
  }
};

TEST_F(PictureFile, AFailedPictureLeavesTheOldOneByteIdenticalAndNoTemporaryFile) {
  const std::string old(5000, 'p');
  put("keep.png", old);
  ::chmod("keep.png", 0640);
  EXPECT_EQ(failureOf("keep.png", writing(std::string(100, 'n'), "No space left on device")),
            "render: keep.png: cannot write the picture: No space left on device");
  EXPECT_EQ(contents("keep.png"), old);
  EXPECT_EQ(entries(), 1);

  // Nor does a sheet that found no memory halfway; the shortage goes on
  // to end the program.
  const PictureWriter throwing = [](int descriptor) -> std::string {
    EXPECT_EQ(::write(descriptor, "half", 4), 4);
    throw std::bad_alloc();
  };
  EXPECT_THROW(replacePicture("keep.png", throwing, "render"), std::bad_alloc);
  EXPECT_EQ(contents("keep.png"), old);
  EXPECT_EQ(entries(), 1);

  // A whole picture replaces it, with the old file's permissions.
  EXPECT_EQ(failureOf("keep.png", writing("whole")), "");
  EXPECT_EQ(contents("keep.png"), "whole");
  struct stat status {};
  ASSERT_EQ(::stat("keep.png", &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(), 1);
}

TEST_F(PictureFile, ANewPictureInAnotherFolderAndALinkFollowed) {
  fs::create_directory("pictures");
  EXPECT_EQ(failureOf("pictures/new.png", writing("new")), "");
  EXPECT_EQ(contents("pictures/new.png"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator("pictures"), fs::directory_iterator()), 1);

  fs::create_symlink("pictures/new.png", "link.png");
  EXPECT_EQ(failureOf("link.png", writing("through the link")), "");
  EXPECT_TRUE(fs::is_symlink("link.png"));
  EXPECT_EQ(contents("pictures/new.png"), "through the link");
}

TEST_F(PictureFile, AnythingButARegularFileIsRefusedAndAFolderWithoutRightsFails) {
  fs::create_directory("folder.png");
  EXPECT_EQ(failureOf("folder.png", writing("x")), "render: folder.png: is a directory, not a regular file");
  EXPECT_EQ(failureOf("missing/x.png", writing("x")), "render: missing/x.png: cannot create: No such file or directory");
  EXPECT_TRUE(fs::is_empty("folder.png"));
}

// What the umask leaves of the old picture's read and write bits, or of
// rw-rw-rw- for a new one: never execute, setuid, setgid or sticky.
TEST_F(PictureFile, ThePictureTakesOnlyReadAndWriteBitsLessTheUmask) {
  struct Case {
    mode_t old;  // 0: no picture before
    mode_t umask;
    mode_t made;
  };
  const Case cases[] = {
      {06777, 022, 0644}, {07777, 0, 0666}, {04755, 022, 0644}, {01666, 077, 0600},
      {0640, 022, 0640},  {0, 022, 0644},   {0, 027, 0640},     {0400, 0, 0400},
  };
  const mode_t previous = ::umask(022);
  for (const Case& each : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << "old " << each.old << ", umask " << each.umask);
    ::unlink("out.png");
    if (each.old != 0) {
      put("out.png", "old");
      ASSERT_EQ(::chmod("out.png", each.old), 0);
    }
    ::umask(each.umask);
    EXPECT_EQ(failureOf("out.png", writing("new")), "");
    ::umask(022);
    struct stat status {};
    ASSERT_EQ(::stat("out.png", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, each.made);
    EXPECT_EQ(contents("out.png"), "new");
  }
  ::umask(previous);
}

TEST_F(PictureFile, ADanglingLinkMakesTheFileItNamesAndStaysALink) {
  fs::create_directory("pictures");
  fs::create_directory("links");
  fs::create_symlink("../pictures/made.png", "links/out.png");
  fs::create_symlink("links/out.png", "chain.png");
  EXPECT_EQ(failureOf("chain.png", writing("made")), "");
  EXPECT_TRUE(fs::is_symlink("chain.png"));
  EXPECT_TRUE(fs::is_symlink("links/out.png"));
  EXPECT_EQ(contents("pictures/made.png"), "made");
  EXPECT_EQ(std::distance(fs::directory_iterator("pictures"), fs::directory_iterator()), 1);

  fs::create_symlink("loop.png", "loop.png");
  EXPECT_EQ(failureOf("loop.png", writing("x")), "render: loop.png: cannot follow: Too many levels of symbolic links");
}

// Root renders through a link in a folder like /tmp: followed only when the
// link's owner is root or owns the folder, or the folder is not shared.
TEST_F(PictureFile, ALinkInAStickySharedFolderIsFollowedOnlyAsTheKernelWould) {
  constexpr uid_t OTHER = 4242;
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to own links as another user";
  struct Case {
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool dangling;
    bool followed;
  };
  const Case cases[] = {
      {01777, 0, OTHER, false, false},    // another user's link in /tmp
      {01777, 0, OTHER, true, false},     // nor does it make a file
      {01777, OTHER, OTHER, false, true}, // the folder's owner's link
      {01777, OTHER, 0, false, true},     // root's own link
      {0777, 0, OTHER, false, true},      // not sticky
      {01775, 0, OTHER, false, true},     // not writable by anyone
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << each.folderMode << std::dec << ", folder owner " << each.folderOwner
                                    << ", link owner " << each.linkOwner << (each.dangling ? ", dangling" : ""));
    fs::remove_all("shared");
    ::unlink("victim.png");
    fs::create_directory("shared");
    if (!each.dangling) put("victim.png", "victim's");
    fs::create_symlink("../victim.png", "shared/out.png");
    ASSERT_EQ(::lchown("shared/out.png", each.linkOwner, each.linkOwner), 0);
    ASSERT_EQ(::chown("shared", each.folderOwner, each.folderOwner), 0);
    ASSERT_EQ(::chmod("shared", each.folderMode), 0);

    const std::string failure = failureOf("shared/out.png", writing("root's"));
    EXPECT_TRUE(fs::is_symlink("shared/out.png"));
    EXPECT_EQ(std::distance(fs::directory_iterator("shared"), fs::directory_iterator()), 1);
    if (each.followed) {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(contents("victim.png"), "root's");
    } else {
      EXPECT_EQ(failure,
                "render: shared/out.png: is a symbolic link of another user in a sticky folder anyone may write; "
                "not followed");
      EXPECT_EQ(fs::exists("victim.png"), !each.dangling);
      if (!each.dangling) {
        EXPECT_EQ(contents("victim.png"), "victim's");
      }
    }
  }
}

}  // namespace
