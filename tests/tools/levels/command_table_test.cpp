// The shell completions offer what the command table holds: every command,
// and for each command exactly the options it takes; the README's first
// lines and the package's description name every command.
#include "tools/levels/command_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>

namespace levels_tool {
namespace {

using Words = std::set<std::string>;

// The options every command takes, which the command line reads before
// any command's own.
constexpr OptionId COMMON_OPTIONS[] = {FILE_OPTION, HELP, VERSION};

std::string sourceFile(const std::string& name) {
  std::ifstream in(std::string(GRAVLIN_SOURCE_DIR) + "/" + name);
  EXPECT_TRUE(in) << name;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Words tableCommands() {
  Words names;
  for (const Command& command : commands()) names.emplace(command.name);
  return names;
}

Words longNames(std::span<const OptionId> ids) {
  Words names;
  for (OptionId id : ids) {
    if (id != NO_OPTION) names.insert("--" + std::string(optionName(id)));
  }
  return names;
}

// Every "--name" in the text, without a trailing '='.
Words longOptionsIn(const std::string& text) {
  static const std::regex LONG("--[a-z][a-z-]*");
  Words found;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), LONG); match != std::sregex_iterator(); ++match) {
    found.insert(match->str());
  }
  return found;
}

// The branches of a shell `case` between `from` and `to`: each pattern
// ("export | copy") to the words of its branch, up to ";;".
std::map<std::string, std::string> caseBranches(const std::string& text, const std::string& from,
                                                const std::string& to) {
  const std::size_t start = text.find(from);
  const std::size_t end = text.find(to, start);
  EXPECT_NE(start, std::string::npos) << from;
  EXPECT_NE(end, std::string::npos) << to;
  const std::string cases = text.substr(start + from.size(), end - start - from.size());
  static const std::regex BRANCH(R"re(\n\s*([a-z]+(?:\s*\|\s*[a-z]+)*)\)([\s\S]*?);;)re");
  static const std::regex NAME("[a-z]+");
  std::map<std::string, std::string> branches;
  for (auto match = std::sregex_iterator(cases.begin(), cases.end(), BRANCH); match != std::sregex_iterator(); ++match) {
    const std::string patterns = (*match)[1];
    for (auto name = std::sregex_iterator(patterns.begin(), patterns.end(), NAME); name != std::sregex_iterator();
         ++name) {
      branches[name->str()] = (*match)[2];
    }
  }
  return branches;
}

TEST(CommandTable, BashCompletionOffersTheTablesCommandsAndOptions) {
  const std::string bash = sourceFile("completion/gravlin-levels.bash");
  std::smatch listed;
  ASSERT_TRUE(std::regex_search(bash, listed, std::regex(R"re(local commands="([^"]*)")re")));
  std::istringstream names(listed[1].str());
  EXPECT_EQ(Words(std::istream_iterator<std::string>(names), {}), tableCommands());

  // Before the command: the options every command takes.
  std::smatch global;
  ASSERT_TRUE(std::regex_search(bash, global, std::regex(R"re(if \[\[ \$cur == -\* \]\]; then\s*COMPREPLY=\(\$\(compgen -W "([^"]*)")re")));
  EXPECT_EQ(longOptionsIn(global[1]), longNames(COMMON_OPTIONS));

  // After it: --file and --help, then the command's own.
  const auto branches = caseBranches(bash, "case $command in", "esac");
  for (const Command& command : commands()) {
    const std::string name(command.name);
    Words expected = longNames(command.options);
    expected.insert({"--file", "--help"});
    Words offered{"--file", "--help"};
    if (const auto branch = branches.find(name); branch != branches.end()) {
      const std::regex ADDED(R"re(options\+=" ([^"]*)")re");
      for (auto added = std::sregex_iterator(branch->second.begin(), branch->second.end(), ADDED);
           added != std::sregex_iterator(); ++added) {
        offered.merge(longOptionsIn((*added)[1]));
      }
    }
    EXPECT_EQ(offered, expected) << name;
  }
  for (const auto& [name, branch] : branches) EXPECT_NE(findCommand(name), nullptr) << name;
}

TEST(CommandTable, ZshCompletionOffersTheTablesCommandsAndOptions) {
  const std::string zsh = sourceFile("completion/_gravlin-levels");
  const std::size_t start = zsh.find("commands=(");
  ASSERT_NE(start, std::string::npos);
  const std::string listed = zsh.substr(start, zsh.find("\n  )", start) - start);
  Words names;
  static const std::regex ENTRY(R"re('([a-z]+):)re");
  for (auto match = std::sregex_iterator(listed.begin(), listed.end(), ENTRY); match != std::sregex_iterator();
       ++match) {
    names.insert((*match)[1]);
  }
  EXPECT_EQ(names, tableCommands());

  const std::size_t arguments = zsh.find("_arguments -C");
  ASSERT_NE(arguments, std::string::npos);
  EXPECT_EQ(longOptionsIn(zsh.substr(arguments, zsh.find("case $state", arguments) - arguments)),
            longNames(COMMON_OPTIONS));

  const auto branches = caseBranches(zsh, "case $words[1] in", "\n      esac");
  for (const Command& command : commands()) {
    const std::string name(command.name);
    const auto branch = branches.find(name);
    ASSERT_NE(branch, branches.end()) << name;
    EXPECT_EQ(longOptionsIn(branch->second), longNames(command.options)) << name;
  }
  for (const auto& [name, branch] : branches) EXPECT_NE(findCommand(name), nullptr) << name;
}

// The text from `from` up to the first empty line after it.
std::string paragraph(const std::string& text, const std::string& from) {
  const std::size_t start = text.find(from);
  EXPECT_NE(start, std::string::npos) << from;
  if (start == std::string::npos) return {};
  return text.substr(start, text.find("\n\n", start) - start);
}

TEST(CommandTable, TheReadmeAndThePackageNameEveryCommand) {
  const std::string readme = paragraph(sourceFile("README.md"), "- **`gravlin-levels`**");
  const std::string control = paragraph(sourceFile("debian/control"), " gravlin-levels reaches");
  for (const Command& command : commands()) {
    const std::string name(command.name);
    EXPECT_NE(readme.find("`" + name + "`"), std::string::npos) << name;
    EXPECT_TRUE(std::regex_search(control, std::regex("\\b" + name + "\\b"))) << name;
  }
}

}  // namespace
}  // namespace levels_tool
