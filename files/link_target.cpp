/*
 * Resolves symbolic links one at a time with lstat and readlink, so the ownership rule can be
 * applied to each link before it is followed.
 */
#include "files/link_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "files/durable.h"

namespace files {

namespace {

// Links followed before giving up, as the kernel's path walk does.
constexpr int MOST_LINKS = 40;

bool mayFollow(const std::string& path, const struct stat& link) {
  struct stat folder {};
  if (::stat(folderOf(path).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

}  // namespace

int followLinks(const std::string& path, LinkRule rule, std::string& target) {
  target = path;
  for (int links = 0;; ++links) {
    // Trailing slashes name the folder itself.
    while (target.size() > 1 && target.ends_with('/')) target.pop_back();
    struct stat link {};
    // A missing name ends the walk with 0 too: a link to a file not yet created yields that file's
    // path.
    if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return 0;
    if (links == MOST_LINKS) return ELOOP;
    if (rule == LinkRule::NotAnotherUsersInASharedFolder && !mayFollow(target, link)) return EPERM;
    std::vector<char> named(PATH_MAX);
    const ssize_t length = ::readlink(target.c_str(), named.data(), named.size());
    if (length < 0) return errno;
    // readlink cuts a long name without an error, so a full buffer may hold only part of it.
    if (static_cast<std::size_t>(length) == named.size()) return ENAMETOOLONG;
    const std::string next(named.data(), static_cast<std::size_t>(length));
    // A relative name starts at the link's folder: /a/b naming c gives /a/c.
    target = next.starts_with('/') ? next : folderOf(target) + "/" + next;
  }
}

}  // namespace files
