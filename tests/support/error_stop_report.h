#pragma once
// Checking the error stop's whole report on a redirected standard output,
// down to the call site of the failing call.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/core/call_site.h"
#include "console/core/memory_device.h"
#include "console/core/program_end.h"
#include "run_to_end.h"

// The bytes the error stop writes to a redirected standard output for a
// failure at `site`.
inline std::string errorStopReport(std::string_view message, const console::CallSite& site) {
  return "\n" + std::string(message) + " nel modulo GRAVLIN  all'indirizzo " + console::callSite(site) + "\n";
}

// Runs a call that must end in the error stop with status 1; gives back what
// it wrote.
template <typename Body>
std::string reportOf(console::MemoryDevice& device, Body&& body) {
  device.standardOutput.clear();
  EXPECT_EQ(exitStatusOf(body), 1);
  return device.standardOutput;
}

// The call's default source location and `site_` both name this macro's
// line, so the report must carry the caller's own call site. Keep each use
// on one line.
#define EXPECT_ERROR_STOP(device, message, call)                                     \
  do {                                                                               \
    const console::CallSite site_ = console::CallSite::current();                    \
    EXPECT_EQ(reportOf((device), [&] { call; }), errorStopReport((message), site_)); \
  } while (false)
