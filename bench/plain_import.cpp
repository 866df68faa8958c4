// The least a program must do to import a document of levels as export
// writes it: read the text, turn each block into its 89 record bytes, and
// write them over the data file in one pass. No checks, no locks, no
// signals, no put-back: the floor that gravlin-levels' import is measured
// against.
//
//   plain-import DOCUMENT DATAFILE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr long STRIDE = 92;
constexpr long BASE = 7083;
constexpr std::size_t RECORD = 89;

long number(std::string_view digits, int base) {
  long value = 0;
  for (char c : digits) value = value * base + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DOCUMENT DATAFILE\n", argv[0]);
    return 2;
  }
  struct Block {
    long level;
    std::uint8_t bytes[RECORD];
  };
  std::vector<Block> blocks;
  // The text in pieces, as a program that keeps its memory small reads it;
  // the blocks whole in the piece are turned into records, the rest kept.
  const int text = ::open(argv[1], O_RDONLY);
  if (text < 0) return 2;
  std::string held;
  std::vector<char> piece(1 << 20);
  for (;;) {
    const ssize_t n = ::read(text, piece.data(), piece.size());
    if (n < 0) return 2;
    held.append(piece.data(), static_cast<std::size_t>(n));
    std::string_view rest = held;
    std::size_t used = 0;
    auto line = [&rest] {
      const std::size_t end = rest.find('\n');
      const std::string_view got = rest.substr(0, end);
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
      return got;
    };
    for (;;) {
      while (rest.starts_with("\n")) rest.remove_prefix(1);
      // A whole block: its level line, flag line and 22 rows.
      std::size_t lines = 0, at = 0;
      while (lines < 24 && (at = rest.find('\n', at)) != std::string_view::npos) ++lines, ++at;
      if (lines < 24 && !(n == 0 && !rest.empty())) break;
      if (rest.empty()) break;
      Block block{number(line().substr(6), 10), {}};
      block.bytes[0] = static_cast<std::uint8_t>(number(line().substr(7), 16));
      for (int y = 0; y < 22; ++y) {
        const std::string_view row = line();
        for (int x = 0; x < 32 && static_cast<std::size_t>(x) < row.size(); ++x) {
          const unsigned set = row[static_cast<std::size_t>(x)] == '#';
          block.bytes[1 + (32 * y + x) / 8] |= static_cast<std::uint8_t>(set << (7 - x % 8));
        }
      }
      blocks.push_back(block);
      used = held.size() - rest.size();
    }
    held.erase(0, used);
    if (n == 0) break;
  }
  ::close(text);
  if (blocks.empty()) return 0;
  const long from = STRIDE * blocks.front().level + BASE;
  const long to = STRIDE * blocks.back().level + BASE + static_cast<long>(RECORD);
  const int data = ::open(argv[2], O_RDWR);
  if (data < 0) return 2;
  std::vector<std::uint8_t> span(static_cast<std::size_t>(to - from));
  if (::pread(data, span.data(), span.size(), from) < 0) return 2;
  for (const Block& block : blocks) std::memcpy(span.data() + (STRIDE * block.level + BASE - from), block.bytes, RECORD);
  if (::pwrite(data, span.data(), span.size(), from) != static_cast<ssize_t>(span.size())) return 2;
  return ::close(data) == 0 ? 0 : 2;
}
