#pragma once
// A fresh console on a scripted in-memory device for every test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/console.h"
#include "console/memory_device.h"
#include "console/program_exit.h"

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console::resetConsole();
    auto owned = std::make_unique<console::MemoryDevice>();
    device = owned.get();
    console::installDevice(std::move(owned));
  }
  void TearDown() override { console::resetConsole(); }

  static console::Screen& screen() { return console::screen(); }

  // The characters of a row from a column on, as plain bytes.
  static std::string rowText(int row, int column = 1, int length = 80 - 0) {
    std::string text(console::screen().rowCodes(row));
    return text.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
  }

  console::MemoryDevice* device = nullptr;
};

// Runs a body that must end the program and gives back the exit status.
template <typename Body>
int exitStatusOf(Body&& body) {
  try {
    body();
  } catch (const console::ProgramExit& exit) {
    return exit.status;
  }
  ADD_FAILURE() << "the program did not end";
  return -1;
}
