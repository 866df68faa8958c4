#pragma once
// What was written made to outlast a power cut: a file's bytes, and a
// folder's entries (a file made, renamed or removed in it).
#include <string>

namespace files {

// fsync(2), again whenever a signal interrupts it. 0 or the error number.
int syncFile(int descriptor);
// The folder's entries on disk. 0 or the error number.
int syncFolder(const std::string& folder);
// syncfs(2) of the file system the descriptor's file lies on. 0 or the
// error number.
int syncFileSystem(int descriptor);

// The folder a path's last part lies in: "." for a bare name.
std::string folderOf(const std::string& path);

}  // namespace files
