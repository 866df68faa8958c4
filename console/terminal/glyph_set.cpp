#include "console/terminal/glyph_set.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include <iconv.h>
#include <langinfo.h>

#include "console/text/cp437.h"

namespace console {

namespace {

// The VT100 graphic character that draws a block or line glyph: the shades
// as the checker board, the full block as the solid block, the double and
// mixed lines as the single ones of the same shape.
char alternateFor(std::uint8_t code) {
  switch (code) {
    case 176: case 177: case 178: return 'a';
    case 219: return '0';
    case 179: case 186: return 'x';
    case 196: case 205: return 'q';
    case 180: case 181: case 182: case 185: return 'u';
    case 191: case 183: case 184: case 187: return 'k';
    case 192: case 200: case 211: case 212: return 'm';
    case 217: case 188: case 189: case 190: return 'j';
    case 218: case 201: case 213: case 214: return 'l';
    case 195: case 198: case 199: case 204: return 't';
    case 193: case 202: case 207: case 208: return 'v';
    case 194: case 203: case 209: case 210: return 'w';
    case 197: case 206: case 215: case 216: return 'n';
    default: return 0;
  }
}

// The fixed ASCII stand-in of a glyph the terminal cannot show: '#' for the
// shades and blocks, '-' and '|' for straight lines, '+' for corners and
// junctions, '?' for anything else.
char standInFor(std::uint8_t code) {
  if ((code >= 176 && code <= 178) || (code >= 219 && code <= 223) || code == 254) return '#';
  if (code == 196 || code == 205) return '-';
  if (code == 179 || code == 186) return '|';
  if (code >= 180 && code <= 218) return '+';
  return '?';
}

// Bytes an 8-bit terminal shows as they are: no C0 or C1 control, no DEL.
bool showable(std::string_view bytes) {
  if (bytes.empty()) return false;
  for (unsigned char b : bytes) {
    if (b < 0x20 || b == 0x7F || (b >= 0x80 && b <= 0x9F)) return false;
  }
  return true;
}

// One conversion through iconv; nothing when a character is not in the
// target set.
class Conversion {
 public:
  Conversion(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Conversion() {
    if (valid()) iconv_close(cd_);
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  bool convert(std::string_view in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char input[8], output[16];
    if (in.size() > sizeof input) return false;
    std::memcpy(input, in.data(), in.size());
    char* inPointer = input;
    char* outPointer = output;
    std::size_t inLeft = in.size(), outLeft = sizeof output;
    if (iconv(cd_, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return false;
    // The shift state back to its start, for stateful sets.
    if (iconv(cd_, nullptr, nullptr, &outPointer, &outLeft) == static_cast<std::size_t>(-1)) return false;
    out.assign(output, static_cast<std::size_t>(outPointer - output));
    return true;
  }

 private:
  iconv_t cd_;
};

std::string lower(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '-' && c != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

bool namesUtf8(std::string_view text) {
  const std::string name = lower(text);
  return name.find("utf8") != std::string::npos;
}

}  // namespace

const std::array<std::uint8_t, 128>& GlyphSet::typedCodes() const {
  static constexpr std::array<std::uint8_t, 128> NONE{};
  return table_ ? table_->typed : NONE;
}

GlyphSet GlyphSet::forCharacterSet(std::string_view codeset, const AlternateCharacters& alternate) {
  if (codeset.empty() || namesUtf8(codeset)) return GlyphSet{};
  const std::string name(codeset);
  Conversion out(name.c_str(), "UTF-8");
  // Typed bytes straight to code points, big-endian so that no byte order
  // mark comes first.
  Conversion in("UTF-32BE", name.c_str());
  if (!out.valid() || !in.valid()) return GlyphSet{};
  auto table = std::make_shared<Table>();

  std::string mapped;
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    std::string& glyph = table->glyphs[code];
    if (code == 0) {
      glyph = " ";
    } else if (code >= 0x20 && code < 0x7F) {
      glyph = std::string(1, static_cast<char>(code));
    } else if (out.convert(cp437::glyph(code), mapped) && showable(mapped)) {
      glyph = mapped;
    } else if (const char vt100 = alternateFor(code); vt100 != 0 && !alternate.on.empty() && !alternate.off.empty()) {
      // acsc pairs the VT100 character with the one this terminal takes.
      std::size_t at = 0;
      while (at + 1 < alternate.pairs.size() && alternate.pairs[at] != vt100) at += 2;
      const char terminal = at + 1 < alternate.pairs.size() ? alternate.pairs[at + 1] : 0;
      if (terminal > 0x20 && terminal < 0x7F) {
        glyph = alternate.on + terminal + alternate.off;
        table->usesAlternate = true;
      } else {
        glyph = std::string(1, standInFor(code));
      }
    } else {
      glyph = std::string(1, standInFor(code));
    }
  }

  // Typed characters: each byte from 0xA0 on that is a character of the set
  // and of the code page; C1 controls are none, nor are the glyphs of the
  // control codes (ISO-8859-1's section and pilcrow signs).
  std::string wide;
  for (int b = 0xA0; b < 0x100; ++b) {
    if (!in.convert(std::string(1, static_cast<char>(b)), wide) || wide.size() != 4) continue;
    char32_t value = 0;
    for (const unsigned char byte : wide) value = (value << 8) | byte;
    if (auto code = cp437::typedCode(value)) table->typed[static_cast<std::size_t>(b - 0x80)] = *code;
  }
  GlyphSet set;
  set.table_ = std::move(table);
  return set;
}

std::string localeCharacterSet() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    // A locale that is not installed leaves the C locale; one that names
    // UTF-8 still says what the terminal takes.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value == nullptr || *value == '\0') continue;
      return namesUtf8(value) ? "UTF-8" : nl_langinfo(CODESET);
    }
  }
  return nl_langinfo(CODESET);
}

}  // namespace console
