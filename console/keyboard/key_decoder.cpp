#include "console/keyboard/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "console/keyboard/keys.h"
#include "console/text/cp437.h"
#include "console/text/utf8_sequence.h"

namespace console {

namespace {

// The extended keys by modifier come from the one table of keys.h.
using enum ExtendedKey;

// Modifier bits: xterm's modifier parameter minus 1.
constexpr unsigned SHIFT = 1, ALT = 2, CTRL = 4, META = 8;

unsigned modifierMask(unsigned parameter) { return parameter >= 2 ? (parameter - 1) & 0xF : 0; }

std::string scanKey(std::uint8_t code) { return std::string(keyText(code)); }

std::string extendedKey(ExtendedKey key, unsigned mask) {
  if (mask & (ALT | META)) return scanKey(scanCode(key, Modifier::Alt));
  if (mask & CTRL) return scanKey(scanCode(key, Modifier::Ctrl));
  if (mask & SHIFT) return scanKey(scanCode(key, Modifier::Shift));
  return scanKey(scanCode(key));
}

// "ESC [ n ~" (and rxvt's "ESC [ n ^", "$", "@"): the number names the key.
// VT220/xterm/VTE/tmux use 1-6 and 11-24; rxvt uses 7 and 8 for Home and End;
// rxvt and the Linux console send 25-34 for Shift+F3..F10 (their F13-F20;
// their Shift+F1 and Shift+F2 are F11 and F12 and cannot be told apart).
struct TildeKey {
  std::uint8_t number;
  ExtendedKey key;
  unsigned mask;
};

constexpr TildeKey TILDE_KEYS[] = {
    {1, Home, 0},      {2, Insert, 0},    {3, Delete, 0},    {4, End, 0},
    {5, PageUp, 0},    {6, PageDown, 0},  {7, Home, 0},      {8, End, 0},
    {11, F1, 0},       {12, F2, 0},       {13, F3, 0},       {14, F4, 0},
    {15, F5, 0},       {17, F6, 0},       {18, F7, 0},       {19, F8, 0},
    {20, F9, 0},       {21, F10, 0},      {23, F11, 0},      {24, F12, 0},
    {25, F3, SHIFT},   {26, F4, SHIFT},   {28, F5, SHIFT},   {29, F6, SHIFT},
    {31, F7, SHIFT},   {32, F8, SHIFT},   {33, F9, SHIFT},   {34, F10, SHIFT},
};

const TildeKey* tildeKey(unsigned number) {
  for (const TildeKey& entry : TILDE_KEYS) {
    if (entry.number == number) return &entry;
  }
  return nullptr;
}

// Final letters shared by CSI and SS3 ("ESC [ A", "ESC O A", "ESC [ 1 ; 5 A").
bool letterKey(unsigned char final, ExtendedKey& key) {
  switch (final) {
    case 'A': key = Up; return true;
    case 'B': key = Down; return true;
    case 'C': key = Right; return true;
    case 'D': key = Left; return true;
    case 'H': key = Home; return true;
    case 'F': key = End; return true;
    case 'P': key = F1; return true;
    case 'Q': key = F2; return true;
    case 'R': key = F3; return true;
    case 'S': key = F4; return true;
    default: return false;
  }
}

// rxvt's lower-case finals: "ESC [ a" Shift+Up, "ESC O a" Ctrl+Up.
bool rxvtArrow(unsigned char final, ExtendedKey& key) {
  switch (final) {
    case 'a': key = Up; return true;
    case 'b': key = Down; return true;
    case 'c': key = Right; return true;
    case 'd': key = Left; return true;
    default: return false;
  }
}

bool inRange(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

constexpr std::size_t MAX_PARAMETERS = 8;

struct Parameters {
  std::array<unsigned, MAX_PARAMETERS> values{};
  std::size_t count = 0;
  unsigned at(std::size_t i) const { return i < count ? values[i] : 0; }
};

// "1;5" -> {1, 5}; sub-parameters after ':' are ignored; a private marker
// (< = > ?) or more parameters than any key sends makes the sequence one
// that no key sends.
bool parseParameters(std::string_view text, Parameters& out) {
  if (text.empty()) return true;
  out.count = 1;
  bool sub = false;
  for (unsigned char c : text) {
    if (c >= '0' && c <= '9') {
      if (sub) continue;
      unsigned& value = out.values[out.count - 1];
      value = value >= 10000 ? value : value * 10 + (c - '0');
    } else if (c == ';') {
      if (out.count == MAX_PARAMETERS) return false;
      ++out.count;
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else {
      return false;
    }
  }
  return true;
}

// st sends editing controls for some keys until keypad transmit mode is on:
// "ESC [ P" Delete, "ESC [ 4 h" Insert, "ESC [ J" Ctrl+End, "ESC [ L"
// Ctrl+Insert; with Shift "ESC [ 2 K" (Delete), "ESC [ K" (End) and
// "ESC [ 2 J" (Home). Its Ctrl+Delete, "ESC [ M", reads as the start of a
// mouse report: the mode is on while the editor runs.
struct Named {
  ExtendedKey key;
  unsigned mask;
};

std::optional<Named> stWithoutKeypadMode(unsigned char final, const Parameters& parameters) {
  const unsigned first = parameters.at(0);
  const bool bare = parameters.count == 0;
  switch (final) {
    case 'P': if (bare) return Named{Delete, 0}; break;
    case 'h': if (parameters.count == 1 && first == 4) return Named{Insert, 0}; break;
    case 'J':
      if (bare) return Named{End, CTRL};
      if (parameters.count == 1 && first == 2) return Named{Home, SHIFT};
      break;
    case 'K':
      if (bare) return Named{End, SHIFT};
      if (parameters.count == 1 && first == 2) return Named{Delete, SHIFT};
      break;
    case 'L': if (bare) return Named{Insert, CTRL}; break;
    default: break;
  }
  return std::nullopt;
}

// The key of a whole control sequence with its final byte and plain
// parameters, if a key sends it.
std::optional<std::string> controlSequenceKey(unsigned char final, const Parameters& parameters) {
  ExtendedKey ext{};
  switch (final) {
    case '~':  // VT220 style: number ; modifier
    case '^':  // rxvt: Ctrl
    case '$':  // rxvt: Shift
    case '@': {  // rxvt: Ctrl+Shift
      const TildeKey* entry = tildeKey(parameters.at(0));
      if (entry == nullptr) return std::nullopt;
      unsigned mask = entry->mask | modifierMask(parameters.at(1));
      if (final == '^' || final == '@') mask |= CTRL;
      if (final == '$' || final == '@') mask |= SHIFT;
      return extendedKey(entry->key, mask);
    }
    case 'Z':  // Shift+Tab (back tab)
      return scanKey(SHIFT_TAB_SCAN);
    default:
      break;
  }
  if (const auto st = stWithoutKeypadMode(final, parameters)) return extendedKey(st->key, st->mask);
  if (letterKey(final, ext)) {
    // xterm: "ESC [ 1 ; m X"; some older terminals put the modifier first.
    const unsigned modifier = parameters.count >= 2 ? parameters.at(1) : parameters.at(0);
    return extendedKey(ext, modifierMask(modifier));
  }
  if (rxvtArrow(final, ext)) return extendedKey(ext, SHIFT);
  return std::nullopt;
}

// Where the parts of a control sequence lie, from its first byte after the
// introducer: parameter bytes, intermediate bytes, one final byte. rxvt ends
// its Shift forms with '$', which ECMA-48 counts as an intermediate; after a
// private marker (< = > ?), as in a terminal's answer "ESC [ ? 1036 ; 2 $ y",
// it is one.
struct ControlSequenceParts {
  enum How { Whole, Broken, Open } how = Open;
  std::string_view parameters;
  bool intermediates = false;
  std::size_t final = 0;  // the final byte's place (Whole), or the byte that breaks it (Broken)
};

ControlSequenceParts splitControlSequence(std::string_view bytes, std::size_t from) {
  ControlSequenceParts parts;
  const std::size_t end = bytes.size();
  std::size_t p = from;
  const bool privateMarker = inRange(static_cast<unsigned char>(bytes[p]), 0x3C, 0x3F);
  while (p < end && inRange(static_cast<unsigned char>(bytes[p]), 0x30, 0x3F)) ++p;
  parts.parameters = bytes.substr(from, p - from);
  while (p < end && (bytes[p] != '$' || privateMarker) && inRange(static_cast<unsigned char>(bytes[p]), 0x20, 0x2F)) {
    ++p;
    parts.intermediates = true;
  }
  if (p >= end) return parts;
  parts.final = p;
  const auto final = static_cast<unsigned char>(bytes[p]);
  // A control character or a non-ASCII byte breaks the sequence.
  parts.how = final != '$' && !inRange(final, 0x40, 0x7E) ? ControlSequenceParts::Broken : ControlSequenceParts::Whole;
  return parts;
}

// The C1 control at bytes[p], if one is there: in an 8-bit character set
// the byte 0x80-0x9F itself, in UTF-8 the two bytes of its code point
// (U+009B is C2 9B); a raw byte 0x80-0x9F in UTF-8 is a continuation byte.
struct C1Control {
  unsigned char code = 0;  // 0x80-0x9F; 0 for none
  std::size_t length = 0;
  explicit operator bool() const { return code != 0; }
};

constexpr unsigned char UTF8_C1_LEAD = 0xC2;
constexpr unsigned char STRING_TERMINATOR = 0x9C;  // ST, "ESC \" in 7-bit form

C1Control c1ControlAt(std::string_view bytes, std::size_t p, bool eightBit) {
  const auto b = static_cast<unsigned char>(bytes[p]);
  if (eightBit) return inRange(b, 0x80, 0x9F) ? C1Control{b, 1} : C1Control{};
  if (b != UTF8_C1_LEAD || p + 1 >= bytes.size()) return {};
  const auto code = static_cast<unsigned char>(bytes[p + 1]);
  return inRange(code, 0x80, 0x9F) ? C1Control{code, 2} : C1Control{};
}

// The byte that follows ESC in the 7-bit form of a C1 control: 0x9B is
// "ESC [", 0x9D "ESC ]".
char sevenBitForm(C1Control control) { return static_cast<char>(control.code - 0x40); }

// Where a string's text ends, looking from `from`: at BEL (where it ends an
// OSC), at ST ("ESC \" or its C1 control), or at an ESC or another C1
// control, which breaks the string off and is read afresh. An ESC with
// nothing after it yet may begin ST, and so may the lead byte of a C1
// control in UTF-8: the string is open up to it.
struct StringEnd {
  enum How { Terminated, Broken, Open } how;
  std::size_t text;   // the end of the text
  std::size_t after;  // where decoding goes on (Terminated, Broken)
};

StringEnd stringEnd(std::string_view bytes, std::size_t from, bool bellEnds, bool eightBit) {
  for (std::size_t p = from; p < bytes.size(); ++p) {
    const auto c = static_cast<unsigned char>(bytes[p]);
    if (c == 0x07 && bellEnds) return {StringEnd::Terminated, p, p + 1};
    if (c == 0x1B) {
      if (p + 1 >= bytes.size()) return {StringEnd::Open, p, p};
      if (bytes[p + 1] == '\\') return {StringEnd::Terminated, p, p + 2};
      return {StringEnd::Broken, p, p};
    }
    if (!eightBit && c == UTF8_C1_LEAD && p + 1 >= bytes.size()) return {StringEnd::Open, p, p};
    if (const C1Control control = c1ControlAt(bytes, p, eightBit)) {
      if (control.code == STRING_TERMINATOR) return {StringEnd::Terminated, p, p + control.length};
      return {StringEnd::Broken, p, p};
    }
  }
  return {StringEnd::Open, bytes.size(), bytes.size()};
}

}  // namespace

// ---------------------------------------------------------------------------

std::chrono::milliseconds KeyDecoder::escapeTimeoutFrom(const char* setting) {
  if (setting == nullptr || *setting == '\0') return ESCAPE_TIMEOUT;
  long long value = 0;
  for (const char* p = setting; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return ESCAPE_TIMEOUT;
    value = std::min<long long>(value * 10 + (*p - '0'), LONGEST_ESCAPE_TIMEOUT.count() + 1);
  }
  const std::chrono::milliseconds wait{value};
  if (wait < SHORTEST_ESCAPE_TIMEOUT || wait > LONGEST_ESCAPE_TIMEOUT) return ESCAPE_TIMEOUT;
  return wait;
}

std::size_t KeyDecoder::feed(std::string_view bytes, Time now) {
  if (head_ > 0) {
    buffer_.erase(0, head_);
    arrival_.erase(arrival_.begin(), arrival_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  const std::size_t taken = std::min(bytes.size(), space());
  buffer_.append(bytes.substr(0, taken));
  arrival_.insert(arrival_.end(), taken, now);
  return taken;
}

void KeyDecoder::emptyBuffer() {
  buffer_.clear();
  arrival_.clear();
  head_ = 0;
}

void KeyDecoder::clear() {
  emptyBuffer();
  overflow_ = Overflow::None;
}

void KeyDecoder::consume(std::size_t count) {
  head_ += count;
  if (head_ >= buffer_.size()) emptyBuffer();
}

std::optional<std::string> KeyDecoder::next(Time now) {
  for (;;) {
    if (overflow_ != Overflow::None && !dropOverflow(now)) return std::nullopt;
    if (empty()) return std::nullopt;
    Parse p = parse(head_);
    if (p.kind == Kind::Incomplete) {
      const bool full = pending() >= CAPACITY;
      if (full && p.continues != Overflow::None) {
        // Longer than the buffer: its introducer goes now, the rest as it
        // comes.
        overflow_ = p.continues;
        overflowStart_ = arrival_[head_];
        consume(p.opening);
        continue;
      }
      if (!full && now - arrival_[head_] < p.timeout) return std::nullopt;
      if (!p.key.empty()) {
        consume(p.length);
        return p.key;
      }
      consume(pending());  // an unfinished sequence whose time is up
      continue;
    }
    consume(p.length);
    if (p.kind == Kind::Key) return p.key;
    if (p.kind == Kind::Reply) replies_.push_back(std::move(p.reply));
  }
}

bool KeyDecoder::dropOverflow(Time now) {
  const std::size_t end = buffer_.size();
  const auto finish = [this](std::size_t upTo) {
    consume(upTo - head_);
    overflow_ = Overflow::None;
    return true;
  };
  std::size_t p = head_;
  if (overflow_ == Overflow::ControlSequence) {
    while (p < end && inRange(static_cast<unsigned char>(buffer_[p]), 0x20, 0x3F)) ++p;
    if (p < end) {
      // The final byte ends it; any other byte breaks it and is read afresh.
      return finish(inRange(static_cast<unsigned char>(buffer_[p]), 0x40, 0x7E) ? p + 1 : p);
    }
  } else {
    const StringEnd string = stringEnd(buffer_, p, overflow_ == Overflow::OscString, isEightBit_);
    if (string.how != StringEnd::Open) return finish(string.after);
    p = string.text;  // what may begin ST stays
  }
  consume(p - head_);
  if (now - overflowStart_ < SEQUENCE_TIMEOUT) return false;
  // Its time is up unfinished: what is left of it goes too.
  return finish(buffer_.size());
}

std::optional<TerminalReply> KeyDecoder::takeReply() {
  if (replies_.empty()) return std::nullopt;
  TerminalReply reply = std::move(replies_.front());
  replies_.pop_front();
  return reply;
}

std::optional<KeyDecoder::Time> KeyDecoder::deadline() const {
  if (overflow_ != Overflow::None) {
    // Bytes to drop at once, or the end of the sequence's time: nothing
    // left, or only what may begin the string's ST.
    bool waiting = empty();
    if (overflow_ != Overflow::ControlSequence) {
      const StringEnd string = stringEnd(buffer_, head_, overflow_ == Overflow::OscString, isEightBit_);
      waiting = string.how == StringEnd::Open && string.text == head_;
    }
    if (waiting) return overflowStart_ + SEQUENCE_TIMEOUT;
    return arrival_[head_];
  }
  if (empty()) return std::nullopt;
  Parse p = parse(head_);
  if (p.kind == Kind::Incomplete && pending() < CAPACITY) return arrival_[head_] + p.timeout;
  return arrival_[head_];
}

namespace {

// Builders for the parse results (the struct is private; these are friends
// in spirit and keep parse() readable).
template <typename P>
P key(std::string text, std::size_t length) {
  P p;
  p.kind = decltype(p.kind)::Key;
  p.key = std::move(text);
  p.length = length;
  return p;
}

template <typename P>
P drop(std::size_t length) {
  P p;
  p.kind = decltype(p.kind)::Drop;
  p.length = length;
  return p;
}

template <typename P>
P incomplete(std::chrono::milliseconds timeout, std::string onTimeout = {}, std::size_t length = 0) {
  P p;
  p.kind = decltype(p.kind)::Incomplete;
  p.timeout = timeout;
  p.key = std::move(onTimeout);
  p.length = length;
  return p;
}

// An unfinished sequence that may grow past the buffer, and how it goes on
// then, after its introducer of `opening` bytes.
template <typename P>
P unfinished(decltype(P::continues) continues, std::size_t opening) {
  P p = incomplete<P>(KeyDecoder::SEQUENCE_TIMEOUT);
  p.continues = continues;
  p.opening = opening;
  return p;
}

}  // namespace

KeyDecoder::Parse KeyDecoder::parse(std::size_t at) const {
  const auto b = static_cast<unsigned char>(buffer_[at]);
  if (b == 0x1B) return parseEscape(at);
  if (b == 0x7F || b == 0x08) return key<Parse>("\x08", 1);  // Backspace
  if (b == 0x00) return key<Parse>(scanKey(CTRL_AT_SCAN), 1);            // Ctrl+@ (Ctrl+2)
  if (b < 0x80) return key<Parse>(std::string(1, static_cast<char>(b)), 1);
  if (const C1Control control = c1ControlAt(buffer_, at, isEightBit_)) {
    if (auto introduced = parseIntroduced(at, sevenBitForm(control), control.length)) return *introduced;
    return drop<Parse>(control.length);  // a control that begins nothing a key sends, ST alone among them
  }
  if (isEightBit_) {
    const std::uint8_t code = eightBit_[b - 0x80];
    return code != 0 ? key<Parse>(std::string(1, static_cast<char>(code)), 1) : drop<Parse>(1);
  }
  return parseUtf8(at);
}

KeyDecoder::Parse KeyDecoder::replyOrDrop(std::size_t at, std::size_t length) const {
  const ReplyScan scan = scanReply(std::string_view(buffer_).substr(at, length));
  if (scan.result != ReplyScan::Result::Complete || scan.length != length) return drop<Parse>(length);
  Parse p;
  p.kind = Kind::Reply;
  p.length = length;
  p.reply = scan.reply;
  return p;
}

KeyDecoder::Parse KeyDecoder::parseEscape(std::size_t at) const {
  if (at + 1 >= buffer_.size()) return incomplete<Parse>(escapeTimeout_, "\x1b", 1);
  const auto c = static_cast<unsigned char>(buffer_[at + 1]);
  // ESC ESC, or ESC before a C1 control: the first is Escape at once.
  if (c == 0x1B || c1ControlAt(buffer_, at + 1, isEightBit_)) return key<Parse>("\x1b", 1);
  switch (c) {
    case 'P':
    case 'X':
      // Alt+Shift+P and Alt+Shift+X send just these two bytes.
      if (at + 2 >= buffer_.size()) return incomplete<Parse>(SEQUENCE_TIMEOUT, scanKey(altScanCode(static_cast<char>(c))), 2);
      break;
    default:
      break;
  }
  if (const auto introduced = parseIntroduced(at, static_cast<char>(c), 2)) return *introduced;
  if (std::uint8_t scan = altScanCode(static_cast<char>(c))) return key<Parse>(scanKey(scan), 2);
  if (c >= 0x80 && isEightBit_) return drop<Parse>(2);
  if (c >= 0x80) {
    // Alt with a non-ASCII character: no scan code; drop it whole.
    Parse character = parseUtf8(at + 1);
    if (character.kind == Kind::Incomplete) return incomplete<Parse>(SEQUENCE_TIMEOUT);
    return drop<Parse>(1 + character.length);
  }
  return drop<Parse>(2);  // Alt with a key that has no code
}

std::optional<KeyDecoder::Parse> KeyDecoder::parseIntroduced(std::size_t at, char name, std::size_t opening) const {
  switch (name) {
    case '[': return parseControlSequence(at, opening);
    case 'O': return parseSs3(at, opening);
    case ']': return parseString(at, opening, StringKind::Osc);
    case 'P': return parseString(at, opening, StringKind::Dcs);
    case 'X': return parseString(at, opening, StringKind::Sos);
    case '^': return parseString(at, opening, StringKind::Pm);
    case '_': return parseString(at, opening, StringKind::Apc);
    default: return std::nullopt;
  }
}

KeyDecoder::Parse KeyDecoder::parseControlSequence(std::size_t at, std::size_t opening) const {
  const std::size_t p = at + opening;
  if (p >= buffer_.size()) return unfinished<Parse>(Overflow::ControlSequence, opening);
  if (buffer_[p] == 'M') return parseMouseReport(at, p);
  if (buffer_[p] == '[') return parseLinuxFunctionKey(at, p);

  const ControlSequenceParts parts = splitControlSequence(buffer_, p);
  if (parts.how == ControlSequenceParts::Open) return unfinished<Parse>(Overflow::ControlSequence, opening);
  // What came before the byte that breaks it is dropped; that byte is read
  // afresh (it may be a new ESC).
  if (parts.how == ControlSequenceParts::Broken) return drop<Parse>(parts.final - at);
  const std::size_t length = parts.final + 1 - at;
  Parameters parameters;
  if (parts.intermediates || !parseParameters(parts.parameters, parameters)) return replyOrDrop(at, length);
  auto found = controlSequenceKey(static_cast<unsigned char>(buffer_[parts.final]), parameters);
  return found ? key<Parse>(std::move(*found), length) : drop<Parse>(length);
}

KeyDecoder::Parse KeyDecoder::parseMouseReport(std::size_t at, std::size_t m) const {
  // An X10 mouse report: "ESC [ M" and three bytes of button and place,
  // which may be anything from a blank up.
  if (m + 3 >= buffer_.size()) return incomplete<Parse>(SEQUENCE_TIMEOUT);
  return drop<Parse>(m + 4 - at);
}

KeyDecoder::Parse KeyDecoder::parseLinuxFunctionKey(std::size_t at, std::size_t bracket) const {
  // The Linux console's F1-F5: "ESC [ [ A" ... "ESC [ [ E".
  if (bracket + 1 >= buffer_.size()) return incomplete<Parse>(SEQUENCE_TIMEOUT);
  const auto f = static_cast<unsigned char>(buffer_[bracket + 1]);
  static constexpr ExtendedKey LINUX_F[] = {F1, F2, F3, F4, F5};
  if (f >= 'A' && f <= 'E') return key<Parse>(extendedKey(LINUX_F[f - 'A'], 0), bracket + 2 - at);
  return drop<Parse>(inRange(f, 0x40, 0x7E) ? bracket + 2 - at : bracket + 1 - at);
}

KeyDecoder::Parse KeyDecoder::parseSs3(std::size_t at, std::size_t opening) const {
  const std::size_t end = buffer_.size();
  std::size_t p = at + opening;
  // "ESC O" with nothing after it is Alt+Shift+O once the time is up; its
  // C1 control is no key.
  const bool sevenBit = buffer_[at] == '\x1b';
  if (p >= end) {
    return sevenBit ? incomplete<Parse>(SEQUENCE_TIMEOUT, scanKey(altScanCode('O')), 2) : incomplete<Parse>(SEQUENCE_TIMEOUT);
  }
  const std::size_t parametersBegin = p;
  while (p < end && ((buffer_[p] >= '0' && buffer_[p] <= '9') || buffer_[p] == ';')) ++p;
  if (p >= end) return unfinished<Parse>(Overflow::ControlSequence, opening);
  const auto final = static_cast<unsigned char>(buffer_[p]);
  if (!inRange(final, 0x40, 0x7E)) {
    if (p == parametersBegin && sevenBit) return key<Parse>(scanKey(altScanCode('O')), 2);
    return drop<Parse>(p - at);
  }
  const std::size_t length = p + 1 - at;
  Parameters parameters;
  if (!parseParameters(std::string_view(buffer_.data() + parametersBegin, p - parametersBegin), parameters)) {
    return drop<Parse>(length);
  }
  // Old forms put the modifier alone ("ESC O 5 P"), newer ones second.
  const unsigned mask = parameters.count ? modifierMask(parameters.at(parameters.count - 1)) : 0;

  ExtendedKey ext{};
  if (letterKey(final, ext)) return key<Parse>(extendedKey(ext, mask), length);
  if (rxvtArrow(final, ext)) return key<Parse>(extendedKey(ext, CTRL), length);  // rxvt Ctrl+arrows
  // The numeric keypad in application mode: the character it is labelled with.
  static constexpr std::string_view KEYPAD = "*+,-./0123456789";  // 'j' .. 'y'
  if (final >= 'j' && final <= 'y') return key<Parse>(std::string(1, KEYPAD[final - 'j']), length);
  if (final == 'M') return key<Parse>("\r", length);  // keypad Enter
  if (final == 'X') return key<Parse>("=", length);   // keypad =
  return drop<Parse>(length);
}

KeyDecoder::Parse KeyDecoder::parseString(std::size_t at, std::size_t opening, StringKind kind) const {
  const StringEnd string = stringEnd(buffer_, at + opening, kind == StringKind::Osc, isEightBit_);
  switch (string.how) {
    case StringEnd::Terminated:
      return replyOrDrop(at, string.after - at);
    case StringEnd::Broken:
      return drop<Parse>(string.after - at);
    case StringEnd::Open:
      break;
  }
  return unfinished<Parse>(kind == StringKind::Osc ? Overflow::OscString : Overflow::String, opening);
}

KeyDecoder::Parse KeyDecoder::parseUtf8(std::size_t at) const {
  const Utf8Sequence character = utf8SequenceAt(buffer_, at);
  switch (character.form) {
    case Utf8Sequence::Form::Cut:
      return incomplete<Parse>(SEQUENCE_TIMEOUT);
    case Utf8Sequence::Form::Broken:
      return drop<Parse>(character.length);  // the bad byte is read afresh
    case Utf8Sequence::Form::Whole:
      break;
  }
  if (auto code = cp437::typedCode(character.value)) return key<Parse>(std::string(1, static_cast<char>(*code)), character.length);
  return drop<Parse>(character.length);  // a character code page 437 lacks, or a control code's glyph
}

}  // namespace console
