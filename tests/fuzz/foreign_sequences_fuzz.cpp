// Known keys with the sequences no key sends between them: strings (OSC,
// DCS, APC, PM, SOS) of any length and text, control sequences with a
// private marker or longer than the decoder's buffer, X10 mouse reports, and
// strings broken off by the next key's ESC or C1 control; each introducer and
// terminator in 7-bit form or as its C1 code point in UTF-8. Read in chunks
// the input chooses,
// all within the timeouts: exactly the known keys must come out, in order,
// so no key ever comes from inside a sequence.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard/key_decoder.h"

namespace {

using console::KeyDecoder;

void check(bool condition) {
  if (!condition) std::abort();
}

std::string ext(int code) { return std::string{'\0', static_cast<char>(code)}; }

struct Known {
  std::string_view bytes;
  std::string key;
};

const std::array<Known, 6> PLAIN = {{
    {"a", "a"}, {"S", "S"}, {" ", " "}, {"\r", "\r"}, {"\x7f", "\x08"}, {"\xc3\xa9", "\x82"},
}};
// Keys that begin with ESC or a C1 control, and so end a string that is
// still open.
const std::array<Known, 6> ESCAPED = {{
    {"\x1b[A", ext(72)},
    {"\x1bOP", ext(59)},
    {"\x1b[1;5D", ext(115)},
    {"\x1b[24;3~", ext(140)},
    {"\xc2\x9b" "B", ext(80)},
    {"\xc2\x8f" "Q", ext(60)},
}};

// An introducer, by the byte that names it after ESC: in 7-bit form, or
// as its C1 control's code point in UTF-8 (0x40 more: "ESC [" is U+009B).
std::string introducer(char name, bool eightBitForm) {
  if (!eightBitForm) return std::string{'\x1b', name};
  return std::string{'\xc2', static_cast<char>(name + 0x40)};
}

// ST, or BEL where it ends an OSC.
std::string_view terminator(unsigned pick, bool osc) {
  switch (pick % (osc ? 3 : 2)) {
    case 0: return "\x1b\\";
    case 1: return "\xc2\x9c";
    default: return "\a";
  }
}

// The input, read byte by byte; zeros once it runs out.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  // A length: small, or now and then far beyond the decoder's buffer.
  std::size_t length() {
    const std::uint8_t n = next();
    return n & 0x80 ? KeyDecoder::CAPACITY + (n & 0x7F) * 17u : n & 0x7F;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Bytes drawn from a range, cycling through the input's values.
void appendFrom(std::string& out, Input& in, std::size_t count, unsigned low, unsigned high) {
  const unsigned seed = in.next();
  for (std::size_t i = 0; i < count; ++i) {
    out += static_cast<char>(low + (seed + i * 131) % (high - low + 1));
  }
}

// A string's text: any byte but ESC, the lead byte of a C1 control's code
// point (either of which could end the string or break it off), and BEL,
// which would end an OSC.
void appendText(std::string& out, Input& in, std::size_t count, bool osc) {
  const unsigned seed = in.next();
  for (std::size_t i = 0; i < count; ++i) {
    auto c = static_cast<unsigned char>((seed + i * 53) & 0xFF);
    if (c == 0x1B || c == 0xC2 || (osc && c == 0x07)) c = 'x';
    out += static_cast<char>(c);
  }
}

void appendKnown(std::string& stream, std::vector<std::string>& keys, const Known& known) {
  stream += known.bytes;
  keys.push_back(known.key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  std::string stream;
  std::vector<std::string> expected;
  std::vector<std::size_t> chunks;

  while (in.more()) {
    const std::uint8_t op = in.next();
    const bool eightBitForm = op & 0x40;
    switch (op % 8) {
      case 0: {
        const std::size_t pick = in.next() % (PLAIN.size() + ESCAPED.size());
        appendKnown(stream, expected, pick < PLAIN.size() ? PLAIN[pick] : ESCAPED[pick - PLAIN.size()]);
        break;
      }
      case 1: {  // OSC, ended by BEL or ST
        stream += introducer(']', eightBitForm);
        appendText(stream, in, in.length(), true);
        stream += terminator(op >> 7 | (op & 0x20) >> 4, true);
        break;
      }
      case 2: {  // DCS, APC, PM, SOS, ended by ST
        stream += introducer("P_^X"[in.next() % 4], eightBitForm);
        appendText(stream, in, in.length(), false);
        stream += terminator(op >> 7, false);
        break;
      }
      case 3: {  // a control sequence with a private marker: a terminal's answer, a mouse report
        stream += introducer('[', eightBitForm);
        stream += "<=>?"[in.next() % 4];
        appendFrom(stream, in, in.length(), 0x30, 0x3F);
        appendFrom(stream, in, in.next() % 3, 0x20, 0x2F);
        appendFrom(stream, in, 1, 0x40, 0x7E);
        break;
      }
      case 4: {  // a control sequence longer than the buffer
        stream += introducer('[', eightBitForm);
        appendFrom(stream, in, KeyDecoder::CAPACITY + in.length(), 0x30, 0x3F);
        appendFrom(stream, in, in.next() % 3, 0x20, 0x2F);
        appendFrom(stream, in, 1, 0x40, 0x7E);
        break;
      }
      case 5:  // an X10 mouse report
        stream += introducer('[', eightBitForm) + "M";
        appendFrom(stream, in, 3, 0x20, 0xFF);
        break;
      case 6: {  // a string broken off by the ESC or C1 control of the key after it
        stream += introducer("]P_^X"[in.next() % 5], eightBitForm);
        appendText(stream, in, in.length(), true);
        appendKnown(stream, expected, ESCAPED[in.next() % ESCAPED.size()]);
        break;
      }
      case 7:
        chunks.push_back(1 + in.next() % 64);
        break;
    }
  }

  // Fed in the chosen chunk sizes (then as much as fits), decoded after each.
  KeyDecoder decoder;
  const KeyDecoder::Time now{};
  std::vector<std::string> keys;
  std::string_view rest = stream;
  std::size_t turn = 0;
  while (!rest.empty()) {
    const std::size_t chunk = turn < chunks.size() ? chunks[turn++] : rest.size();
    const std::size_t fed = decoder.feed(rest.substr(0, chunk), now);
    rest.remove_prefix(fed);
    while (auto key = decoder.next(now)) keys.push_back(*key);
    check(decoder.pending() <= KeyDecoder::CAPACITY);
    check(fed > 0 || decoder.space() > 0);  // a full buffer always makes room
  }
  check(keys == expected);
  // Nothing is left that time could still turn into a key.
  check(!decoder.next(now + std::chrono::seconds(2)).has_value());
  check(decoder.empty());
  return 0;
}
