#pragma once
// A fresh editor on a scripted in-memory console, working in a scratch
// folder of its own, for the tests that save and load.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/datafile.h"
#include "console/memory_device.h"
#include "editor/grid.h"
#include "levels/levels.h"

class EditorInScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    char name[] = "/tmp/gravlin-test-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder = name;
    std::filesystem::current_path(folder);
    resetEditorState();
    resetLevelState();
    console::closeDataQuietly();
    console::resetConsole();
    auto owned = std::make_unique<console::MemoryDevice>();
    device = owned.get();
    console::installDevice(std::move(owned));
  }
  void TearDown() override {
    console::closeDataQuietly();
    console::resetConsole();
    resetEditorState();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path previous;
  std::string folder;
  console::MemoryDevice* device = nullptr;
};
