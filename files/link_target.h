#pragma once
// Where a name leads through the symbolic links of its last part, link by
// link, as opening it would (a folder reached through a link is the same
// folder by either name, so only the last part matters).
#include <string>

namespace files {

enum class LinkRule {
  // Every link is followed.
  Any,
  // The kernel's rule for links in folders that anyone may write and only
  // an entry's owner may rename from (sticky, as /tmp): a link there is
  // followed only when its owner is the one following it or owns the
  // folder. Otherwise another user's link would make this program write
  // where that user cannot.
  NotAnotherUsersInASharedFolder,
};

// The path the links lead to, into `target` (the name itself where it is
// no link; a link that leads nowhere stands for the name it gives, which a
// write then makes). 0, or ELOOP past 40 links, EPERM for a link the rule
// does not follow, or the error of reading a link.
int followLinks(const std::string& path, LinkRule rule, std::string& target);

}  // namespace files
