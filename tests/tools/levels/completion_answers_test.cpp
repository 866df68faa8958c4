// The answers the shell completions get are the command table's: every
// command, and for each command exactly the options it takes with their
// short names and values; and the levels worth offering, from the data
// file's size alone.
#include "tools/levels/completion_answers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/levels/command_table.h"

namespace levels_tool {
namespace {

std::string ask(std::initializer_list<std::string_view> question) {
  return completionAnswer(std::vector<std::string_view>(question));
}

// The answer's lines, each cut at its tabs.
std::vector<std::vector<std::string>> rows(const std::string& answer) {
  std::vector<std::vector<std::string>> found;
  std::istringstream lines(answer);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string field; std::getline(cells, field, '\t');) fields.push_back(field);
    found.push_back(fields);
  }
  return found;
}

// The table's lines for an option or command, on one line, blanks squeezed.
std::string flattened(std::string_view text) {
  std::string flat;
  for (const char c : text) {
    const char blank = c == '\n' ? ' ' : c;
    if (blank == ' ' && (flat.empty() || flat.back() == ' ')) continue;
    flat += blank;
  }
  return flat;
}

// Checks one option's line against the table and gives its long name.
std::string checkedOption(const std::vector<std::string>& row, const std::string& command) {
  EXPECT_TRUE(row.size() == 3 || row.size() == 4) << command;
  if (row.size() < 3) return "";
  std::string name = row[0];
  const bool joined = name.ends_with("=");
  if (joined) name.pop_back();
  const OptionEntry* entry = nullptr;
  for (const OptionEntry& each : OPTION_TABLE) {
    if ("--" + std::string(each.name) == name) entry = &each;
  }
  EXPECT_NE(entry, nullptr) << command << " " << name;
  if (entry == nullptr) return name;
  const char* value = entry->argument == no_argument ? "none" : entry->argument == optional_argument ? "optional" : "value";
  EXPECT_EQ(row[1], value) << command << " " << name;
  // Where the value must follow '=', it is offered so.
  if (entry->argument == optional_argument) {
    EXPECT_TRUE(joined) << command << " " << name;
  }
  if (entry->argument == no_argument) {
    EXPECT_FALSE(joined) << command << " " << name;
  }
  EXPECT_FALSE(row[2].empty()) << command << " " << name;
  const std::string shortName = entry->id < 128 ? std::string("-") + static_cast<char>(entry->id) : "";
  EXPECT_EQ(row.size() == 4 ? row[3] : "", shortName) << command << " " << name;
  return name;
}

TEST(CompletionAnswers, TheCommandsAreTheTablesInItsOrderWithWhatTheHelpSays) {
  const auto answer = rows(ask({"commands"}));
  ASSERT_EQ(answer.size(), commands().size());
  for (std::size_t i = 0; i < answer.size(); ++i) {
    const Command& command = commands()[i];
    ASSERT_EQ(answer[i].size(), 2U) << command.name;
    EXPECT_EQ(answer[i][0], command.name);
    EXPECT_FALSE(answer[i][1].empty()) << command.name;
    EXPECT_NE(flattened(command.summary).find(answer[i][1]), std::string::npos) << command.name;
  }
}

TEST(CompletionAnswers, EachCommandIsOfferedExactlyTheOptionsItTakes) {
  for (const Command& command : commands()) {
    const std::string name(command.name);
    std::vector<std::string> offered;
    for (const auto& row : rows(ask({"options", name}))) offered.push_back(checkedOption(row, name));
    // The options every command takes after one first, then the command's
    // own in the help's order.
    std::vector<std::string> expected{"--file", "--help"};
    for (const CommandOption& each : command.options) {
      if (each.id != NO_OPTION) expected.push_back("--" + std::string(optionEntry(each.id).name));
    }
    EXPECT_EQ(offered, expected) << name;
  }
  std::vector<std::string> before;
  for (const auto& row : rows(ask({"options"}))) before.push_back(checkedOption(row, "(none)"));
  std::vector<std::string> common;
  for (const OptionId id : COMMON_OPTIONS) common.push_back("--" + std::string(optionEntry(id).name));
  EXPECT_EQ(before, common);
}

TEST(CompletionAnswers, AnOptionsTextIsTheCommandsOwnWhereItHasOne) {
  // render's --quiet tells of the progress line, import's of the summary.
  const auto render = rows(ask({"options", "render"}));
  const auto import = rows(ask({"options", "import"}));
  ASSERT_FALSE(render.empty());
  ASSERT_FALSE(import.empty());
  EXPECT_EQ(render.back()[2], "no progress line on a terminal");
  EXPECT_EQ(import.back()[2], "no summary line on standard error");
}

class CompletionLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (std::filesystem::temp_directory_path() / "gravlin-complete-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    folder = name;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string fileOf(std::int64_t size, const std::string& name = "gravlin.bin") {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << std::string(static_cast<std::size_t>(size), '\0');
    return path;
  }

  std::filesystem::path folder;
};

constexpr std::string_view ONE_TO_NINE = "1\n2\n3\n4\n5\n6\n7\n8\n9\n";

TEST_F(CompletionLevels, OneToNineAndTheRangeOfEveryLevelTheFileHoldsInPart) {
  const auto start = [](int level) { return std::int64_t{LEVEL_STRIDE} * level + LEVEL_BASE; };
  const struct {
    std::int64_t size;
    std::string range;
  } cases[] = {
      {0, ""},
      {start(9) + 1, ""},          // level 9's first byte: still the usual nine
      {start(10), ""},             // level 10 starts at the end: absent
      {start(10) + 1, "1..10\n"},  // its first byte: partial
      {start(40) + 89, "1..40\n"},
      {start(99999) + 89 + 1000, "1..99999\n"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(ask({"levels", fileOf(each.size)}), std::string(ONE_TO_NINE) + each.range) << each.size;
  }
  EXPECT_EQ(ask({"levels", (folder / "missing.bin").string()}), ONE_TO_NINE);
  EXPECT_FALSE(std::filesystem::exists(folder / "missing.bin"));
}

TEST_F(CompletionLevels, WithoutAPathTheDataFileOfTheCurrentFolder) {
  fileOf(LEVEL_STRIDE * 12 + LEVEL_BASE + 1);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const std::string answer = ask({"levels"});
  std::filesystem::current_path(previous);
  EXPECT_EQ(answer, std::string(ONE_TO_NINE) + "1..12\n");
}

// A change cut short stays as it was for the command that puts it back.
TEST_F(CompletionLevels, AJournalBesideTheFileIsLeftAlone) {
  const std::string data = fileOf(LEVEL_STRIDE * 20 + LEVEL_BASE + 1);
  const std::string journal = fileOf(300, "gravlin.bin-journal");
  const auto dataTime = std::filesystem::last_write_time(data);
  EXPECT_EQ(ask({"levels", data}), std::string(ONE_TO_NINE) + "1..20\n");
  EXPECT_EQ(std::filesystem::file_size(journal), 300U);
  EXPECT_EQ(std::filesystem::file_size(data), LEVEL_STRIDE * 20U + LEVEL_BASE + 1);
  EXPECT_EQ(std::filesystem::last_write_time(data), dataTime);
}

TEST(CompletionAnswers, AQuestionItDoesNotKnowGetsNothing) {
  const std::vector<std::vector<std::string_view>> questions = {
      {}, {"bogus"}, {"commands", "list"}, {"options", "lst"}, {"options", "list", "show"},
      {"levels", "a.bin", "b.bin"}, {"Commands"},
  };
  for (const auto& question : questions) {
    EXPECT_EQ(completionAnswer(question), "") << (question.empty() ? "(none)" : question[0]);
  }
}

}  // namespace
}  // namespace levels_tool
