#pragma once
// Whether a descriptor's file is a change's journal, whose writes the
// preloaded libraries leave out of their count of the data file's writes.
#include <unistd.h>

#include <cstdio>
#include <cstring>

inline bool writesJournal(int descriptor) {
  char link[64];
  char path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  const ssize_t length = ::readlink(link, path, sizeof path - 1);
  constexpr const char* END = "-journal";
  const auto end = static_cast<ssize_t>(std::strlen(END));
  return length >= end && std::memcmp(path + length - end, END, static_cast<std::size_t>(end)) == 0;
}
