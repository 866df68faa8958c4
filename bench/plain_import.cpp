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

std::string readAll(const char* path) {
  const int descriptor = ::open(path, O_RDONLY);
  if (descriptor < 0) std::exit(2);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) std::exit(2);
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t done = 0;
  ssize_t n;
  while (done < text.size() && (n = ::read(descriptor, text.data() + done, text.size() - done)) > 0) {
    done += static_cast<std::size_t>(n);
  }
  ::close(descriptor);
  text.resize(done);
  return text;
}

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
  const std::string text = readAll(argv[1]);
  struct Block {
    long level;
    std::uint8_t bytes[RECORD];
  };
  std::vector<Block> blocks;
  blocks.reserve(text.size() / 740 + 1);  // a block's text is 740 bytes or more
  std::string_view rest = text;
  auto line = [&rest] {
    const std::size_t end = rest.find('\n');
    const std::string_view got = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return got;
  };
  while (!rest.empty()) {
    std::string_view head = line();
    if (head.empty()) continue;
    Block block{number(head.substr(6), 10), {}};
    block.bytes[0] = static_cast<std::uint8_t>(number(line().substr(7), 16));
    for (int y = 0; y < 22; ++y) {
      const std::string_view row = line();
      for (int x = 0; x < 32; ++x) {
        const unsigned set = row[static_cast<std::size_t>(x)] == '#';
        block.bytes[1 + (32 * y + x) / 8] |= static_cast<std::uint8_t>(set << (7 - x % 8));
      }
    }
    blocks.push_back(block);
  }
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
