#pragma once
// Test fixtures: a fresh program state on a scripted in-memory console, and
// the same inside a scratch folder of its own for the tests that touch the
// data file. fresh() starts a case over inside one test.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "console/core/console.h"
#include "console/core/console_instance.h"
#include "console/core/memory_device.h"
#include "key_script.h"
#include "memory_console.h"
#include "reset.h"
#include "run_to_end.h"

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  void TearDown() override { resetAllState(); }

  // Everything reset, a new in-memory device installed.
  virtual void fresh() {
    resetAllState();
    device = &installMemoryDevice();
  }

  static console::Screen& screen() { return console::screen(); }

  // The characters of a row from a column on, as plain bytes.
  static std::string rowText(int row, int column = 1, int length = 80) {
    return console::screen().rowCodes(row).substr(static_cast<std::size_t>(column - 1),
                                                 static_cast<std::size_t>(length));
  }

  console::MemoryDevice* device = nullptr;
};

class ScratchFolderTest : public ConsoleTest {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    ConsoleTest::SetUp();
  }
  void TearDown() override {
    ConsoleTest::TearDown();
    leaveFolder();
  }

  // A new empty folder as the current directory, and a fresh state.
  void fresh() override {
    ConsoleTest::fresh();
    leaveFolder();
    std::string name = (std::filesystem::temp_directory_path() / "gravlin-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    folder = name;
    std::filesystem::current_path(folder);
  }

  std::string folder;

 private:
  void leaveFolder() {
    if (folder.empty()) return;
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(folder, ignored);
    folder.clear();
  }

  std::filesystem::path previous_;
};
