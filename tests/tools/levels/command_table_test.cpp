// Each command's help describes exactly the options the table gives it, as
// the manual page's synopsis does, and the manual page's list of options
// tells each option for exactly the commands that take it; the README's
// first lines and the package's description name every command.
#include "tools/levels/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The manual page's list of options has an entry for each option of the
// table, and an entry's "For" lines name exactly the commands that take the
// option; the options every command takes have none.
TEST(CommandTable, ManualPageTellsEachOptionForTheCommandsThatTakeIt) {
  const std::string page = sourceFile("man/gravlin-levels.1");
  const std::size_t start = page.find("The options may stand before or after the command:");
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = page.find("\n.El\n", start);
  ASSERT_NE(end, std::string::npos);
  static const std::regex FLAG(R"re(\bFl (-?[A-Za-z][a-z-]*))re");
  std::map<std::string, Words> told;  // option -> the commands its entry names
  std::string current;
  bool naming = false;  // in the ".Cm" lines after "For"
  std::istringstream lines(page.substr(start, end - start));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".It ")) {
      Words names;
      for (auto match = std::sregex_iterator(line.begin(), line.end(), FLAG); match != std::sregex_iterator();
           ++match) {
        const std::string flag = (*match)[1];
        if (flag.starts_with("-")) names.insert("-" + flag);
        for (const OptionEntry& entry : OPTION_TABLE) {
          if (flag.size() == 1 && entry.id == flag[0]) names.insert("--" + std::string(entry.name));
        }
      }
      ASSERT_EQ(names.size(), 1U) << line;
      current = *names.begin();
      EXPECT_FALSE(told.contains(current)) << current << " has two entries";
      told[current];
      naming = false;
      continue;
    }
    if (line == "For") {
      naming = true;
      continue;
    }
    if (naming && line.starts_with(".Cm ")) {
      told[current].insert(line.substr(4, line.find(' ', 4) - 4));
      naming = !line.ends_with(" :");  // "For .Cm list :" ends the names
    } else if (line != "and") {
      naming = false;
    }
  }
  for (const OptionEntry& entry : OPTION_TABLE) {
    const std::string name = "--" + std::string(entry.name);
    ASSERT_TRUE(told.contains(name)) << name << " has no entry";
    Words owners;
    const bool common = std::find(std::begin(COMMON_OPTIONS), std::end(COMMON_OPTIONS), entry.id) !=
                        std::end(COMMON_OPTIONS);
    for (const Command& command : commands()) {
      if (!common && command.takes(entry.id)) owners.emplace(command.name);
    }
    EXPECT_EQ(told[name], owners) << name;
  }
  EXPECT_EQ(told.size(), std::size(OPTION_TABLE));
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
