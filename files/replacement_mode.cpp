/*
 * Masks permission bits: replacing a 0755 file under umask 022 gives 0644.
 */
#include "files/replacement_mode.h"

namespace files {

mode_t replacementMode(const struct stat* replaced) {
  // umask reports the mask only by setting one, so the old value goes straight back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return (replaced != nullptr ? replaced->st_mode & 0666 : 0666) & ~mask;
}

}  // namespace files
