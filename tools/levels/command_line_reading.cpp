#include "tools/levels/command_line_reading.h"

#include <algorithm>
#include <array>
#include <vector>

#include "tools/levels/form/nearest_word.h"
#include "tools/levels/store/levels_failure.h"

namespace levels_tool {

namespace {

// "+": stop at each operand, so that operands and options keep their order;
// ":": a missing value is told apart from an unknown option. Then each
// option with a short name, ':' after it when it takes a value.
constexpr auto SHORT_OPTIONS = [] {
  std::array<char, 3 + 2 * std::size(OPTIONS)> text{'+', ':'};
  std::size_t at = 2;
  for (const option& each : OPTIONS) {
    if (each.val <= 0 || each.val > 127) continue;
    text[at++] = static_cast<char>(each.val);
    if (each.has_arg == required_argument) text[at++] = ':';
  }
  return text;
}();

// A level may be negative, and so may a range; either is an operand.
bool negativeNumber(std::string_view argument) {
  return argument.size() >= 2 && argument[0] == '-' && argument[1] >= '0' && argument[1] <= '9';
}

// The option as the user spelled it: "--scale" (without a value given by
// '='), or "-s".
std::string spelling(std::string_view element, int shortName) {
  if (element.starts_with("--")) return std::string(element.substr(0, element.find('=')));
  return std::string("-") + static_cast<char>(shortName);
}

// "unknown option '--sacle' (did you mean '--scale'?)".
std::string unknownOption(const std::string& spelt) {
  std::string message = "unknown option '" + spelt + "'";
  if (!spelt.starts_with("--")) return message;
  std::vector<std::string> names;
  for (const option& each : OPTIONS) {
    if (each.name != nullptr) names.push_back(std::string("--") + each.name);
  }
  const std::vector<std::string_view> words(names.begin(), names.end());
  if (const auto near = nearestWord(spelt, words)) message += " (did you mean '" + std::string(*near) + "'?)";
  return message;
}

}  // namespace

const OptionEntry& optionEntry(OptionId id) {
  return *std::find_if(std::begin(OPTION_TABLE), std::end(OPTION_TABLE), [id](const OptionEntry& entry) {
    return entry.id == id;
  });
}

const GivenOption* CommandLine::last(OptionId id) const {
  const auto found = std::find_if(options.rbegin(), options.rend(), [id](const GivenOption& o) { return o.id == id; });
  return found == options.rend() ? nullptr : &*found;
}

std::string_view commandWord(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") return i + 1 < argc ? argv[i + 1] : "";
    if (argument.size() < 2 || argument[0] != '-' || negativeNumber(argument)) return argument;
    const bool longOption = argument[1] == '-';
    const std::size_t equals = argument.find('=');
    const std::string_view name = longOption ? argument.substr(2, equals == std::string_view::npos ? equals : equals - 2) : "";
    for (std::size_t k = 1; k < argument.size(); ++k) {
      const option* found = nullptr;
      for (const option& each : OPTIONS) {
        if (each.name != nullptr && (longOption ? name == each.name : each.val == argument[k])) found = &each;
      }
      // A value of its own in the next argument is passed over.
      if (found != nullptr && found->has_arg == required_argument) {
        if (longOption ? equals == std::string_view::npos : k + 1 == argument.size()) ++i;
        break;
      }
      if (longOption) break;
    }
  }
  return "";
}

CommandLine readCommandLine(int argc, char** argv, bool (*isCommand)(std::string_view)) {
  CommandLine line;
  // A usage error in the options, told of the command when one was given.
  const auto optionError = [&line, isCommand](const std::string& message) {
    if (line.operands.empty() || !isCommand(line.operands[0])) return UsageError(message, "");
    return UsageError(line.operands[0] + ": " + message, line.operands[0]);
  };
  opterr = 0;  // the messages are this program's own
  optind = 0;  // a fresh scan
  for (;;) {
    const int at = optind == 0 ? 1 : optind;
    if (at >= argc) break;
    const std::string_view element = argv[at];
    if (element == "--") {
      for (int i = at + 1; i < argc; ++i) line.operands.emplace_back(argv[i]);
      break;
    }
    if (negativeNumber(element)) {
      line.operands.emplace_back(element);
      optind = at + 1;
      continue;
    }
    const int option = getopt_long(argc, argv, SHORT_OPTIONS.data(), OPTIONS.data(), nullptr);
    switch (option) {
      case -1:  // an operand
        if (optind >= argc) return line;
        line.operands.emplace_back(argv[optind]);
        ++optind;
        break;
      case FILE_OPTION:
        line.file = optarg;
        break;
      case HELP:
        line.ask = CommandLine::Ask::Help;
        return line;
      case VERSION:
        line.ask = CommandLine::Ask::Version;
        return line;
      case ':':
        throw optionError("option '" + spelling(element, optopt) + "' needs a value");
      case '?':
        if (element.starts_with("--") && optopt != 0) {
          throw optionError("option '" + spelling(element, optopt) + "' takes no value");
        }
        throw optionError(unknownOption(spelling(element, optopt)));
      default:
        line.options.push_back({static_cast<OptionId>(option), spelling(element, option),
                                optarg != nullptr ? std::optional<std::string>(optarg) : std::nullopt});
    }
  }
  return line;
}

}  // namespace levels_tool
