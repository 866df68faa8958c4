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
    // Each block as export writes it: a level line, a flag line, then 22
    // rows of 32 cells and a line feed.
    const char* at = held.data();
    const char* const end = held.data() + held.size();
    for (;;) {
      while (at < end && *at == '\n') ++at;
      const auto* levelEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      if (levelEnd == nullptr) break;
      const auto* flagEnd =
          static_cast<const char*>(std::memchr(levelEnd + 1, '\n', static_cast<std::size_t>(end - levelEnd - 1)));
      if (flagEnd == nullptr) break;
      const char* rows = flagEnd + 1;
      if (end - rows < 22 * 33) break;
      Block block{number({at + 6, static_cast<std::size_t>(levelEnd - at - 6)}, 10), {}};
      block.bytes[0] = static_cast<std::uint8_t>(number({levelEnd + 8, static_cast<std::size_t>(flagEnd - levelEnd - 8)}, 16));
      for (int y = 0; y < 22; ++y) {
        const char* row = rows + 33 * y;
        for (int x = 0; x < 32; ++x) {
          const unsigned set = row[x] == '#';
          block.bytes[1 + (32 * y + x) / 8] |= static_cast<std::uint8_t>(set << (7 - x % 8));
        }
      }
      blocks.push_back(block);
      at = rows + 22 * 33;
    }
    const auto used = static_cast<std::size_t>(at - held.data());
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
