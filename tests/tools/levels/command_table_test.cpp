// Each command's help describes exactly the options the table gives it, as
// the manual page's synopsis does; the shell completions offer what the
// command table holds: every command, and for each command exactly the
// options it takes; the README's first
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
  for (OptionId id : ids) names.insert("--" + std::string(optionEntry(id).name));
  return names;
}

Words longNames(std::span<const CommandOption> options) {
  Words names;
  for (const CommandOption& each : options) {
    if (each.id != NO_OPTION) names.insert("--" + std::string(optionEntry(each.id).name));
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

// The long names of the options a help text describes: each line that
// starts an option's lines ("  -q, --quiet", "      --grid").
Words describedOptions(const std::string& help) {
  static const std::regex ROW(R"re(\n  (?:-[A-Za-z], |    )?(--[a-z][a-z-]*))re");
  Words found;
  for (auto match = std::sregex_iterator(help.begin(), help.end(), ROW); match != std::sregex_iterator(); ++match) {
    found.insert((*match)[1]);
  }
  return found;
}

TEST(CommandTable, EachCommandsHelpDescribesExactlyTheOptionsItTakes) {
  for (const Command& command : commands()) {
    EXPECT_EQ(describedOptions(command.help()), longNames(command.options)) << command.name;
    // A command's own lines for an option describe that option.
    for (const CommandOption& each : command.options) {
      if (each.id == NO_OPTION) continue;
      EXPECT_EQ(describedOptions("\n" + std::string(each.lines())),
                Words{"--" + std::string(optionEntry(each.id).name)})
          << command.name;
    }
  }
  EXPECT_EQ(describedOptions(programHelp()), longNames(COMMON_OPTIONS));
}

TEST(CommandTable, EveryOptionHasItsLinesAndEveryCommandItsHelp) {
  for (const OptionEntry& entry : OPTION_TABLE) {
    EXPECT_EQ(describedOptions("\n" + std::string(entry.help)), Words{"--" + std::string(entry.name)}) << entry.name;
    EXPECT_TRUE(entry.help.ends_with("\n")) << entry.name;
  }
  for (const Command& command : commands()) {
    EXPECT_TRUE(command.help().starts_with("Usage: gravlin-levels ")) << command.name;
    EXPECT_EQ(command.help().find("\n\n\n"), std::string::npos) << command.name;
  }
}

// The manual page's synopsis gives each command the options the table does
// (short names read as their long ones), --file aside.
TEST(CommandTable, ManualPageSynopsisGivesEachCommandItsOptions) {
  const std::string page = sourceFile("man/gravlin-levels.1");
  const std::size_t start = page.find(".Sh SYNOPSIS");
  const std::size_t end = page.find(".Sh DESCRIPTION");
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  std::map<std::string, Words> given;
  std::string current;
  std::istringstream lines(page.substr(start, end - start));
  static const std::regex FLAG(R"re(\bFl (-?[A-Za-z][a-z-]*))re");
  for (std::string line; std::getline(lines, line);) {
    if (line == ".Nm") current.clear();
    if (line.starts_with(".Cm ") && current.empty()) {
      current = line.substr(4);
      given[current];
    }
    if (current.empty()) continue;
    for (auto match = std::sregex_iterator(line.begin(), line.end(), FLAG); match != std::sregex_iterator(); ++match) {
      std::string flag = (*match)[1];
      if (flag.starts_with("-")) {
        given[current].insert("-" + flag);
        continue;
      }
      for (const OptionEntry& entry : OPTION_TABLE) {
        if (entry.id == flag[0]) given[current].insert("--" + std::string(entry.name));
      }
    }
  }
  for (const Command& command : commands()) {
    const std::string name(command.name);
    ASSERT_TRUE(given.contains(name)) << name;
    Words synopsis = given[name];
    synopsis.erase("--file");
    EXPECT_EQ(synopsis, longNames(command.options)) << name;
  }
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
