#pragma once
// The permissions of a file written to take another's place: the read and
// write bits of the one it replaces, or rw-rw-rw- for a new one, less the
// umask. Never execute, setuid, setgid or sticky: what these programs write
// is no program, and a file root writes over another must not become one.
#include <sys/stat.h>

namespace files {

mode_t replacementMode(const struct stat* replaced);

}  // namespace files
