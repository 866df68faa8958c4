#include "tools/levels/store/text_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "tools/levels/form/level_file_name.h"
#include "tools/levels/store/levels_failure.h"

namespace levels_tool {

std::vector<TextFile> textFilesOf(const std::string& command, const std::string& operand) {
  struct stat named {};
  if (operand == "-" || ::stat(operand.c_str(), &named) != 0 || !S_ISDIR(named.st_mode)) return {{operand, false}};
  std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(operand.c_str()), ::closedir);
  if (!folder) throw Failure(command + ": " + operand + ": cannot open: " + systemText(errno));
  std::vector<TextFile> files;
  const std::string prefix = operand.ends_with('/') ? operand : operand + "/";
  // readdir tells its end and its failure apart only by errno, which the
  // look at each entry may set: cleared before every call.
  const auto next = [&folder] {
    errno = 0;
    return ::readdir(folder.get());
  };
  while (const dirent* entry = next()) {
    const std::string_view name = entry->d_name;
    if (name.starts_with('.') || !name.ends_with(LEVEL_TEXT_SUFFIX)) continue;
    // A name that cannot be looked at (a dangling link) is read, to be
    // told as it fails.
    struct stat each {};
    if (::stat((prefix + std::string(name)).c_str(), &each) == 0 && S_ISDIR(each.st_mode)) continue;
    files.push_back({prefix + std::string(name), true});
  }
  if (errno != 0) throw Failure(command + ": " + operand + ": cannot read: " + systemText(errno));
  if (files.empty()) {
    throw Failure(command + ": " + operand + ": the folder holds no level text (*" + std::string(LEVEL_TEXT_SUFFIX) +
                  ")");
  }
  std::sort(files.begin(), files.end(), [](const TextFile& a, const TextFile& b) { return a.path < b.path; });
  return files;
}

}  // namespace levels_tool
