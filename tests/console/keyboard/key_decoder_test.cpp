// The key decoder: terminal bytes and injected time in, key texts out.
#include "console/keyboard/key_decoder.h"

#include <gtest/gtest.h>

#include "console/text/cp437.h"

#include <string>
#include <vector>

namespace {

using console::KeyDecoder;
using namespace std::chrono_literals;

// The decoder is told the time in every call that depends on it, so the tests need no clock and no
// sleeping: each moment is written as an offset from this one fixed origin.
const KeyDecoder::Time T0{std::chrono::seconds(1000)};

// An extended key's text is two bytes, a NUL and then the code: ext(72) is 00 48. The braces pick
// the initializer-list constructor, which keeps the leading NUL; building it from a C string would
// end at that NUL and give an empty text. Codes above 127 are compared as bit patterns, so the
// sign of char does not matter.
std::string ext(int code) { return std::string{'\0', static_cast<char>(code)}; }
// A one-byte key text. The parentheses matter here: they mean "one copy of this character", while
// braces would make a two-character string out of the count and the code.
std::string ch(int code) { return std::string(1, static_cast<char>(code)); }

// ISO-8859-1 as its table has it: 0xE9 e acute (code 130), 0xF1 n tilde
// (164); 0xA4, the currency sign, is no code page 437 character.
KeyDecoder::EightBitCodes latin1() {
  // Value-initialized, so each byte not set below maps to 0, which stands for "no character": a
  // 0xA4 typed with this table gives no key.
  KeyDecoder::EightBitCodes codes{};
  // The table covers the upper half only and is indexed by byte minus 0x80, so 0xE9 lands at index
  // 105.
  codes[0xE9 - 0x80] = 130;
  codes[0xF1 - 0x80] = 164;
  return codes;
}

// Feeds everything at T0 and collects what comes out by then (no timeout
// has run out yet, except what is resolved by bytes that follow); typed in
// an 8-bit character set when given its table.
std::vector<std::string> decodeNow(const std::string& bytes, const KeyDecoder::EightBitCodes* eightBit = nullptr) {
  KeyDecoder decoder;
  // The character set is chosen before the first byte goes in, because it decides whether a byte
  // such as 0x9B is a control or a broken piece of UTF-8.
  if (eightBit != nullptr) decoder.readEightBit(*eightBit);
  // The count that feed() returns is ignored, so input given to this helper has to fit into one
  // buffer; the decoder does not take the bytes beyond it. Longer input goes through
  // decodeStreamed().
  decoder.feed(bytes, T0);
  // Collecting stops at the first nullopt. A sequence that is no key therefore has to be skipped
  // inside next() itself, or the keys behind it would be missing from the result.
  std::vector<std::string> keys;
  while (auto key = decoder.next(T0)) keys.push_back(*key);
  // Unlike decodeAll(), this does not ask for an empty buffer: a last ESC may still be waiting for
  // what follows it.
  return keys;
}

// Feeds everything at T0 and collects everything, letting every timeout run.
std::vector<std::string> decodeAll(const std::string& bytes) {
  KeyDecoder decoder;
  // The bytes arrive at T0 but are asked for at T0 + 10s, past both the escape wait and the second
  // that an unfinished sequence gets, so nothing can still be pending afterwards.
  decoder.feed(bytes, T0);
  std::vector<std::string> keys;
  while (auto key = decoder.next(T0 + 10s)) keys.push_back(*key);
  // With every wait run out, a byte left here would be one that the decoder neither turned into a
  // key nor dropped.
  EXPECT_TRUE(decoder.empty());
  return keys;
}

// One row of the tables below: the bytes a terminal sends and the key texts expected from them, in
// order. An empty list of keys means that the bytes have to vanish without a trace.
struct Case {
  const char* name;
  // A std::string rather than a C string, since NUL is itself an input: the "ctrl @" row builds it
  // by count, as a literal would end there.
  std::string bytes;
  std::vector<std::string> keys;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// With it a parameter is shown by its name instead of as a dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Carries no state; it ties the one test body below to all the tables instantiated for it. A new
// table needs only another instantiation with its own prefix.
class Sequences : public ::testing::TestWithParam<Case> {};

TEST_P(Sequences, DecodeToTheirKeys) {
  const Case& c = GetParam();
  // Decoded at T0 only, so a row passes only if its keys come without any wait. A sequence that
  // the decoder still held as unfinished would show up as a missing key.
  EXPECT_EQ(decodeNow(c.bytes), c.keys) << c.name;
}

// A separate string rather than part of the literals: a hexadecimal escape takes in as many hex
// digits as follow, so "\x1b" written directly before an A would become one different, too large
// escape.
const std::string E = "\x1b";

// The modifier parameter is 1 plus a sum of bits: shift 1, alt 2, ctrl 4, meta 8. So 5 is ctrl,
// and 9 is meta, which counts as alt. When several are held, alt goes before ctrl and ctrl before
// shift: 7 is 1+2+4 and gives the alt code 155, 6 is 1+1+4 and gives the ctrl code 115. Shift
// alone leaves an arrow as it is. What follows a colon, as in 5:1, does not change the modifier.
INSTANTIATE_TEST_SUITE_P(
    Arrows, Sequences,
    ::testing::Values(
        Case{"xterm up", E + "[A", {ext(72)}}, Case{"xterm down", E + "[B", {ext(80)}},
        Case{"xterm right", E + "[C", {ext(77)}}, Case{"xterm left", E + "[D", {ext(75)}},
        Case{"application up", E + "OA", {ext(72)}}, Case{"application down", E + "OB", {ext(80)}},
        Case{"application right", E + "OC", {ext(77)}}, Case{"application left", E + "OD", {ext(75)}},
        Case{"shift up is up", E + "[1;2A", {ext(72)}},
        Case{"rxvt shift up is up", E + "[a", {ext(72)}},
        Case{"ctrl left", E + "[1;5D", {ext(115)}}, Case{"ctrl right", E + "[1;5C", {ext(116)}},
        Case{"ctrl up", E + "[1;5A", {ext(141)}}, Case{"ctrl down", E + "[1;5B", {ext(145)}},
        Case{"rxvt ctrl left", E + "Od", {ext(115)}}, Case{"rxvt ctrl right", E + "Oc", {ext(116)}},
        Case{"rxvt ctrl up", E + "Oa", {ext(141)}}, Case{"rxvt ctrl down", E + "Ob", {ext(145)}},
        Case{"alt up", E + "[1;3A", {ext(152)}}, Case{"alt left", E + "[1;3D", {ext(155)}},
        Case{"meta right", E + "[1;9C", {ext(157)}},
        Case{"ctrl+alt left takes alt", E + "[1;7D", {ext(155)}},
        Case{"ctrl+shift left takes ctrl", E + "[1;6D", {ext(115)}},
        Case{"old modifier-first form", E + "[5D", {ext(115)}},
        Case{"SS3 with modifier", E + "O5D", {ext(115)}},
        Case{"kitty sub-parameters", E + "[1;5:1D", {ext(115)}}));

// With a final ~ the first number names the key and the second the modifier; rxvt puts the
// modifier into the final byte instead, so 5^ and 5;5~ both give 132. The st rows depend on exact
// parameters: 4h is insert while ?4h, 20h and 4l are nothing, and J is ctrl end, 2J is home, 1J is
// nothing. The introducer counts as well: CSI P is delete, whereas SS3 P in the next table is F1.
INSTANTIATE_TEST_SUITE_P(
    Navigation, Sequences,
    ::testing::Values(
        Case{"home CSI H", E + "[H", {ext(71)}}, Case{"home SS3 H", E + "OH", {ext(71)}},
        Case{"home 1~", E + "[1~", {ext(71)}}, Case{"home rxvt 7~", E + "[7~", {ext(71)}},
        Case{"end CSI F", E + "[F", {ext(79)}}, Case{"end SS3 F", E + "OF", {ext(79)}},
        Case{"end 4~", E + "[4~", {ext(79)}}, Case{"end rxvt 8~", E + "[8~", {ext(79)}},
        Case{"page up", E + "[5~", {ext(73)}}, Case{"page down", E + "[6~", {ext(81)}},
        Case{"insert", E + "[2~", {ext(82)}}, Case{"delete", E + "[3~", {ext(83)}},
        Case{"ctrl end", E + "[1;5F", {ext(117)}}, Case{"ctrl end 4;5~", E + "[4;5~", {ext(117)}},
        Case{"ctrl home", E + "[1;5H", {ext(119)}}, Case{"ctrl home 1;5~", E + "[1;5~", {ext(119)}},
        Case{"ctrl page up", E + "[5;5~", {ext(132)}}, Case{"ctrl page down", E + "[6;5~", {ext(118)}},
        Case{"rxvt ctrl page up", E + "[5^", {ext(132)}}, Case{"rxvt ctrl end", E + "[8^", {ext(117)}},
        Case{"rxvt shift insert", E + "[2$", {ext(82)}},
        Case{"ctrl insert", E + "[2;5~", {ext(146)}}, Case{"alt delete", E + "[3;3~", {ext(163)}},
        Case{"shift tab", E + "[Z", {ext(15)}},
        // st while keypad transmit mode is off.
        Case{"st delete", E + "[P", {ext(83)}}, Case{"st insert", E + "[4h", {ext(82)}},
        Case{"st ctrl end", E + "[J", {ext(117)}}, Case{"st ctrl insert", E + "[L", {ext(146)}},
        Case{"st shift delete", E + "[2K", {ext(83)}},
        Case{"st shift end", E + "[K", {ext(79)}}, Case{"st shift home", E + "[2J", {ext(71)}},
        Case{"other modes are no keys", E + "[?4h" + E + "[20h" + E + "[4l" + E + "[1J" + E + "[3K", {}}));

// The codes run in blocks of ten for F1 to F10: plain from 59, shift from 84, ctrl from 94, alt
// from 104. Shift F4 is thus 84+3 = 87 and ctrl F10 is 94+9 = 103. F11 and F12 lie apart, in pairs
// from 133, 135, 137 and 139. The numbers before ~ have gaps (15, then 17 to 21, then 23 and 24),
// so a code cannot be computed from them by one offset. rxvt's 25^ is shift F3 with ctrl; ctrl
// wins, giving 94+2 = 96.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, Sequences,
    ::testing::Values(
        // xterm, VTE, tmux, kitty: SS3 P-S for F1-F4, CSI n ~ for the rest.
        Case{"F1 SS3", E + "OP", {ext(59)}}, Case{"F2 SS3", E + "OQ", {ext(60)}},
        Case{"F3 SS3", E + "OR", {ext(61)}}, Case{"F4 SS3", E + "OS", {ext(62)}},
        Case{"F5", E + "[15~", {ext(63)}}, Case{"F6", E + "[17~", {ext(64)}},
        Case{"F7", E + "[18~", {ext(65)}}, Case{"F8", E + "[19~", {ext(66)}},
        Case{"F9", E + "[20~", {ext(67)}}, Case{"F10", E + "[21~", {ext(68)}},
        Case{"F11", E + "[23~", {ext(133)}}, Case{"F12", E + "[24~", {ext(134)}},
        // rxvt and xterm's VT220 mode: CSI 11~ .. 14~.
        Case{"F1 rxvt", E + "[11~", {ext(59)}}, Case{"F2 rxvt", E + "[12~", {ext(60)}},
        Case{"F3 rxvt", E + "[13~", {ext(61)}}, Case{"F4 rxvt", E + "[14~", {ext(62)}},
        // The Linux console.
        Case{"F1 linux", E + "[[A", {ext(59)}}, Case{"F2 linux", E + "[[B", {ext(60)}},
        Case{"F3 linux", E + "[[C", {ext(61)}}, Case{"F4 linux", E + "[[D", {ext(62)}},
        Case{"F5 linux", E + "[[E", {ext(63)}},
        // Modifiers, xterm style.
        Case{"shift F1", E + "[1;2P", {ext(84)}}, Case{"ctrl F1", E + "[1;5P", {ext(94)}},
        Case{"alt F1", E + "[1;3P", {ext(104)}}, Case{"shift F4", E + "[1;2S", {ext(87)}},
        Case{"shift F5", E + "[15;2~", {ext(88)}}, Case{"ctrl F10", E + "[21;5~", {ext(103)}},
        Case{"alt F10", E + "[21;3~", {ext(113)}},
        Case{"shift F11", E + "[23;2~", {ext(135)}}, Case{"shift F12", E + "[24;2~", {ext(136)}},
        Case{"ctrl F11", E + "[23;5~", {ext(137)}}, Case{"ctrl F12", E + "[24;5~", {ext(138)}},
        Case{"alt F11", E + "[23;3~", {ext(139)}}, Case{"alt F12", E + "[24;3~", {ext(140)}},
        // Older SS3 modifier form (Konsole, old xterm).
        Case{"shift F1 SS3", E + "O2P", {ext(84)}}, Case{"ctrl F2 SS3 1;5", E + "O1;5Q", {ext(95)}},
        // rxvt: Shift+F3..F10 are its F13..F20, Ctrl with '^', Shift with '$'.
        Case{"rxvt shift F3", E + "[25~", {ext(86)}}, Case{"rxvt shift F10", E + "[34~", {ext(93)}},
        Case{"rxvt ctrl F1", E + "[11^", {ext(94)}}, Case{"rxvt ctrl F12", E + "[24^", {ext(138)}},
        Case{"rxvt shift F11", E + "[23$", {ext(135)}}, Case{"rxvt shift F12", E + "[24$", {ext(136)}},
        Case{"rxvt ctrl shift F3", E + "[25^", {ext(96)}}));

// Both backspace bytes, 127 and 8, come out as 8, and the NUL byte becomes the extended code 3, so
// it cannot be confused with the first byte of an extended key. Alt ignores the case of a letter:
// S gives 31. Capitals that open a longer sequence, such as O and P, cannot be resolved at once
// and are tested with their timeouts further down.
INSTANTIATE_TEST_SUITE_P(
    PlainAndAlt, Sequences,
    ::testing::Values(
        Case{"letters", "sS cC", {"s", "S", " ", "c", "C"}},
        Case{"enter tab", "\r\t", {ch(13), ch(9)}},
        Case{"backspace 127", "\x7f", {ch(8)}}, Case{"backspace 8", "\x08", {ch(8)}},
        Case{"ctrl letters", "\x01\x03\x11\x13\x1a", {ch(1), ch(3), ch(17), ch(19), ch(26)}},
        Case{"ctrl backslash", "\x1c", {ch(28)}},
        Case{"ctrl @", std::string(1, '\0'), {ext(3)}},
        Case{"escape escape", E + E, {ch(27)}},  // the second waits for what follows
        Case{"escape escape up", E + E + "[A", {ch(27), ext(72)}},
        Case{"alt q", E + "q", {ext(16)}}, Case{"alt p", E + "p", {ext(25)}},
        Case{"alt a", E + "a", {ext(30)}}, Case{"alt l", E + "l", {ext(38)}},
        Case{"alt z", E + "z", {ext(44)}}, Case{"alt m", E + "m", {ext(50)}},
        Case{"alt S upper", E + "S", {ext(31)}},
        Case{"alt 1", E + "1", {ext(120)}}, Case{"alt 9", E + "9", {ext(128)}},
        Case{"alt 0", E + "0", {ext(129)}}, Case{"alt minus", E + "-", {ext(130)}},
        Case{"alt equals", E + "=", {ext(131)}},
        Case{"keypad application mode", E + "Ok" + E + "Op" + E + "OM", {"+", "0", "\r"}}));

// The x behind most rows checks where the dropped sequence ends. Were too few bytes dropped, the
// rest of the sequence would appear as keys; were too many, the x would be missing. Bytes that
// cannot belong to a sequence end it and keep their own meaning: in ESC [ 1 2 CR the CR is still
// Enter, and an ESC begins a new sequence.
INSTANTIATE_TEST_SUITE_P(
    Garbage, Sequences,
    ::testing::Values(
        Case{"unknown CSI final", E + "[1;5Jx", {"x"}},
        Case{"unknown tilde number", E + "[99~x", {"x"}},
        Case{"private marker", E + "[?1;2cx", {"x"}},
        Case{"intermediate", E + "[1 qx", {"x"}},
        Case{"bracketed paste marker", E + "[200~x", {"x"}},
        Case{"modifyOtherKeys", E + "[27;5;13~x", {"x"}},
        Case{"unknown SS3", E + "Ozx", {"x"}},
        Case{"keypad 5", E + "[E" + E + "OE" + "x", {"x"}},
        Case{"unknown linux", E + "[[Zx", {"x"}},
        Case{"alt with no code", E + ",x", {"x"}},
        Case{"alt enter", E + "\rx", {"x"}},
        Case{"ESC inside CSI restarts", E + "[1;" + E + "[A", {ext(72)}},
        Case{"control byte breaks CSI", E + "[12\rx", {ch(13), "x"}},
        Case{"very long parameters", E + "[" + std::string(300, '1') + "~x", {"x"}},
        // No key sends more than eight parameters: a ninth makes it none,
        // however the first ones read.
        Case{"eight parameters", E + "[1;5;1;1;1;1;1;1D", {ext(115)}},
        Case{"nine parameters", E + "[1;5;1;1;1;1;1;1;1Dx", {"x"}},
        Case{"forty parameters", E + "[" + [] { std::string p; for (int i = 0; i < 40; ++i) p += "1;"; return p; }() + "5Ax", {"x"}},
        Case{"SS3 with nine parameters", E + "O1;1;1;1;1;1;1;1;5Px", {"x"}},
        Case{"answer with twelve parameters", E + "[?64;1;2;6;9;15;16;17;18;21;22;28cx", {"x"}},
        Case{"alt with utf-8", E + "\xc3\xa9x", {"x"}}));

// What terminals send that is no key: strings, mouse reports, answers.
INSTANTIATE_TEST_SUITE_P(
    Foreign, Sequences,
    ::testing::Values(
        Case{"OSC ended by BEL", E + "]0;pwned\a" + "x", {"x"}},
        Case{"OSC ended by ST", E + "]2;title" + E + "\\x", {"x"}},
        Case{"OSC with a UTF-8 text", E + "]0;\xc3\xa9t\xc3\xa9\a" + "x", {"x"}},
        Case{"OSC colour answer", E + "]11;rgb:0000/0000/0000" + E + "\\x", {"x"}},
        Case{"DCS answer", E + "P1$r0 q" + E + "\\x", {"x"}},
        Case{"DCS takes BEL as text", E + "Pa\ab" + E + "\\x", {"x"}},
        Case{"APC", E + "_Gi=1;OK" + E + "\\x", {"x"}},
        Case{"PM", E + "^private" + E + "\\x", {"x"}},
        Case{"SOS", E + "Xstring" + E + "\\x", {"x"}},
        Case{"empty strings", E + "]\a" + E + "P" + E + "\\" + E + "_" + E + "\\x", {"x"}},
        Case{"control characters inside a string", E + "]0;\r\t\x03\x18" + E + "\\x", {"x"}},
        Case{"ESC inside a string ends it there", E + "]0;half" + E + "[A", {ext(72)}},
        Case{"ESC ESC inside a string", E + "Pabc" + E + E + "[B", {ch(27), ext(80)}},
        Case{"X10 mouse press with a space", E + "[M !!" + "x", {"x"}},
        Case{"X10 mouse far right and down", E + "[M#\xff\xf0" + "x", {"x"}},
        Case{"X10 mouse bytes that look like keys", E + "[M sS" + E + "[A", {ext(72)}},
        Case{"SGR mouse report", E + "[<0;10;5M" + E + "[<0;10;5m" + "x", {"x"}},
        Case{"DECRPM answer", E + "[?1036;2$y" + "x", {"x"}},
        Case{"rxvt shift form stays a key", E + "[2$" + "y", {ext(82), "y"}}));

// The 8-bit forms in UTF-8: a C1 control as its code point (U+009B is
// C2 9B) reads as the ESC pair it stands for.
const std::string SAVE = "S1\r3\r";  // what would save level 1 if it were keys

// The literals are split after each hexadecimal escape because a following digit or letter such as
// 1 or A would be read as part of it. SAVE sits inside the strings so that text leaking out would
// show up as the keys S, 1, Enter, 3, Enter. In the DC 9C row the 9C is the second byte of a
// character, so it must not be taken for the string terminator; only C2 9C is that.
INSTANTIATE_TEST_SUITE_P(
    C1ControlsInUtf8, Sequences,
    ::testing::Values(
        Case{"CSI up", "\xc2\x9b" "A", {ext(72)}},
        Case{"CSI ctrl left", "\xc2\x9b" "1;5D", {ext(115)}},
        Case{"CSI delete", "\xc2\x9b" "3~", {ext(83)}},
        Case{"SS3 F1", "\xc2\x8f" "P", {ext(59)}},
        Case{"OSC ended by BEL", "\xc2\x9d" "0;" + SAVE + "\a" "x", {"x"}},
        Case{"OSC ended by its ST", "\xc2\x9d" "0;" + SAVE + "\xc2\x9c" "x", {"x"}},
        Case{"OSC ended by ESC \\", "\xc2\x9d" "0;" + SAVE + E + "\\x", {"x"}},
        Case{"DCS", "\xc2\x90" + SAVE + "\xc2\x9c" "x", {"x"}},
        Case{"DCS takes BEL as text", "\xc2\x90" "a\a" + SAVE + "\xc2\x9c" "x", {"x"}},
        Case{"SOS", "\xc2\x98" + SAVE + "\xc2\x9c" "x", {"x"}},
        Case{"PM", "\xc2\x9e" + SAVE + "\xc2\x9c" "x", {"x"}},
        Case{"APC", "\xc2\x9f" + SAVE + "\xc2\x9c" "x", {"x"}},
        Case{"7-bit string ended by the C1 ST", E + "P" + SAVE + "\xc2\x9c" "x", {"x"}},
        Case{"UTF-8 text with continuation byte 0x9C stays text", "\xc2\x9d" "0;\xdc\x9c" + SAVE + "\a" "x", {"x"}},
        Case{"a C1 control breaks a string off", "\xc2\x9d" "0;half" "\xc2\x9b" "A", {ext(72)}},
        Case{"and so does ESC", "\xc2\x9d" "0;half" + E + "[A", {ext(72)}},
        Case{"a C1 control breaks a 7-bit string off", E + "]0;half" "\xc2\x9b" "B", {ext(80)}},
        Case{"a C1 control breaks a control sequence off", "\xc2\x9b" "1;" "\xc2\x9b" "A", {ext(72)}},
        Case{"ESC before a C1 control is Escape", E + "\xc2\x9b" "A", {ch(27), ext(72)}},
        Case{"mouse report", "\xc2\x9b" "M !!" "x", {"x"}},
        Case{"an answer in 8-bit form is dropped", "\xc2\x9b" "?1036;2$y" "x", {"x"}},
        Case{"unknown final", "\xc2\x9b" "1;5J" "x", {"x"}},
        Case{"other C1 controls alone", "\xc2\x85" "\xc2\x9c" "\xc2\x80" "x", {"x"}},
        Case{"raw 0x9B is a stray byte", "\x9b" "A", {"A"}}));

// A fixture of its own, because each table of Sequences runs the test body that decodes without a
// character table. The same raw bytes mean different things here: 9B 41 is the up arrow, but in
// UTF-8 mode only the letter A is left of it.
class EightBitSequences : public ::testing::TestWithParam<Case> {};

TEST_P(EightBitSequences, DecodeToTheirKeys) {
  const Case& c = GetParam();
  // A named local, since decodeNow() takes the table by address; it has to live until that call
  // returns.
  const KeyDecoder::EightBitCodes codes = latin1();
  EXPECT_EQ(decodeNow(c.bytes, &codes), c.keys) << c.name;
}

// In an 8-bit character set a C1 control is its byte.
INSTANTIATE_TEST_SUITE_P(
    C1Controls, EightBitSequences,
    ::testing::Values(
        Case{"CSI up", "\x9b" "A", {ext(72)}},
        Case{"CSI ctrl left", "\x9b" "1;5D", {ext(115)}},
        Case{"CSI F12", "\x9b" "24~", {ext(134)}},
        Case{"CSI linux F1", "\x9b" "[A", {ext(59)}},
        Case{"SS3 F1", "\x8f" "P", {ext(59)}},
        Case{"SS3 keypad", "\x8f" "k", {"+"}},
        Case{"OSC ended by BEL", "\x9d" "0;" + SAVE + "\a" "x", {"x"}},
        Case{"OSC ended by its ST", "\x9d" "0;" + SAVE + "\x9c" "x", {"x"}},
        Case{"OSC ended by ESC \\", "\x9d" "0;" + SAVE + E + "\\x", {"x"}},
        Case{"DCS", "\x90" + SAVE + "\x9c" "x", {"x"}},
        Case{"DCS takes BEL as text", "\x90" "a\a" + SAVE + "\x9c" "x", {"x"}},
        Case{"SOS", "\x98" + SAVE + "\x9c" "x", {"x"}},
        Case{"PM", "\x9e" + SAVE + "\x9c" "x", {"x"}},
        Case{"APC", "\x9f" + SAVE + "\x9c" "x", {"x"}},
        Case{"7-bit string ended by the C1 ST", E + "]0;" + SAVE + "\x9c" "x", {"x"}},
        Case{"8-bit characters inside a string", "\x9d" "0;\xe9t\xe9" + SAVE + "\a" "x", {"x"}},
        Case{"a C1 control breaks a string off", "\x9d" "0;half" "\x9b" "A", {ext(72)}},
        Case{"a C1 control breaks a control sequence off", "\x9b" "1;" "\x9b" "A", {ext(72)}},
        Case{"a character breaks a control sequence off", "\x9b" "1\xe9", {ch(130)}},
        Case{"ESC before a C1 control is Escape", E + "\x9b" "A", {ch(27), ext(72)}},
        Case{"mouse report", "\x9b" "M !!" "x", {"x"}},
        Case{"an answer in 8-bit form is dropped", "\x9b" "?1036;2$y" "x", {"x"}},
        Case{"other C1 controls alone", "\x85" "\x9c" "\x80" "\x8e" "x", {"x"}},
        Case{"the 7-bit forms as ever", E + "[A" + E + "]0;" + SAVE + "\a" "\xf1", {ext(72), ch(164)}}));

// Fed as the terminal device reads: as much as the decoder has room for,
// decoding between the reads, all within the timeouts.
std::vector<std::string> decodeStreamed(std::string_view bytes, std::size_t chunk,
                                        const KeyDecoder::EightBitCodes* eightBit = nullptr) {
  // One decoder for the whole stream: what it remembers of a sequence under way has to carry over
  // from one read to the next.
  KeyDecoder decoder;
  if (eightBit != nullptr) decoder.readEightBit(*eightBit);
  std::vector<std::string> keys;
  // The view shrinks from the front as bytes are taken, so it always holds exactly what has not
  // been fed yet.
  while (!bytes.empty()) {
    // feed() may take fewer bytes than offered when the buffer is nearly full. substr() cuts the
    // last chunk to what is left.
    const std::size_t fed = decoder.feed(bytes.substr(0, chunk), T0);
    // Only the bytes really taken are removed; the others are offered again once decoding has made
    // room. Removing the whole chunk would lose input without notice.
    bytes.remove_prefix(fed);
    while (auto key = decoder.next(T0)) keys.push_back(*key);
    EXPECT_LE(decoder.pending(), KeyDecoder::CAPACITY);
    // Nothing was taken and draining freed nothing, so the next round would be the same as this
    // one. Taking nothing is fine by itself, as long as the decoding above has made space since.
    if (fed == 0 && decoder.space() == 0) {
      // Reported and left by hand, so that a decoder stuck on a full buffer fails the test instead
      // of hanging it.
      ADD_FAILURE() << "the buffer stays full";
      break;
    }
  }
  while (auto key = decoder.next(T0 + 10s)) keys.push_back(*key);
  EXPECT_TRUE(decoder.empty());
  return keys;
}

// Rows with sequences longer than the decoder's buffer. They cannot be held until their end is
// seen, so the decoder has to drop the part it has while remembering what it is inside of.
class LongSequences : public ::testing::TestWithParam<Case> {};

TEST_P(LongSequences, AreDroppedWholeHoweverTheyAreRead) {
  const Case& c = GetParam();
  // Three ways of cutting the same stream: three bytes at a time splits introducers, characters
  // and terminators; 1024 is an ordinary block; the full size offers everything at once, so the
  // buffer's capacity alone sets the cuts.
  for (std::size_t chunk : {std::size_t{3}, std::size_t{1024}, c.bytes.size()}) {
    // The chunk size belongs in the message, because a row may fail at one size only.
    EXPECT_EQ(decodeStreamed(c.bytes, chunk), c.keys) << c.name << ", read " << chunk << " bytes at a time";
  }
}

// Longer than the buffer by a clear margin, so that a run of this length cannot fit even when it
// is the only thing in there.
const std::size_t BEYOND = KeyDecoder::CAPACITY + 904;

// Two rows place the terminator across the buffer's edge: ESC and ] are 2 bytes, CAPACITY - 3
// letters follow, and the next ESC is then byte number CAPACITY, the last that fits. The decoder
// has to keep that ESC, since only the byte after it tells whether it ends the string or starts an
// arrow key. In the first row the overlong digits must not make the final A an up arrow.
INSTANTIATE_TEST_SUITE_P(
    BeyondTheBuffer, LongSequences,
    ::testing::Values(
        Case{"5000 digits and A, at a prompt", E + "[" + std::string(5000, '5') + "A", {}},
        Case{"4500 digits and s, in the grid", E + "[" + std::string(4500, '4') + "s" + " ", {" "}},
        Case{"parameters and intermediates", E + "[" + std::string(BEYOND, ';') + " !q" + "x", {"x"}},
        Case{"a control byte breaks it and counts", E + "[" + std::string(BEYOND, '1') + "\r", {ch(13)}},
        Case{"an ESC breaks it and starts afresh", E + "[" + std::string(BEYOND, '1') + E + "[A", {ext(72)}},
        Case{"SS3 parameters", E + "O" + std::string(BEYOND, '1') + "Px", {"x"}},
        Case{"OSC ended by BEL", E + "]0;" + std::string(3 * BEYOND, 'p') + "\a" + "x", {"x"}},
        Case{"OSC ended by ST", E + "]0;" + std::string(BEYOND, 'p') + E + "\\x", {"x"}},
        Case{"DCS ended by ST", E + "P" + std::string(BEYOND, '\a') + E + "\\x", {"x"}},
        Case{"APC ended by another sequence", E + "_" + std::string(BEYOND, '_') + E + "[B", {ext(80)}},
        Case{"SOS of UTF-8 text", E + "X" + [] {
               // Built by a lambda called on the spot, as std::string can repeat a single
               // character but not a pair of bytes.
               std::string text;
               // Two bytes per character make 6000 bytes of text. Read three at a time, the first
               // read is ESC, X and C3, so characters are split between reads too.
               for (int i = 0; i < 3000; ++i) text += "\xc3\xa9";
               return text;
             }() + E + "\\x",
             {"x"}},
        Case{"ST just past a full buffer",
             E + "]" + std::string(KeyDecoder::CAPACITY - 3, 'p') + E + "\\x", {"x"}},
        Case{"an ESC just past a full buffer starts afresh",
             E + "]" + std::string(KeyDecoder::CAPACITY - 3, 'p') + E + "[Ax", {ext(72), "x"}},
        Case{"a paste of many strings", [] {
               // Each round is 17 bytes: a 10-byte title string, the letter s, and a 6-byte mouse
               // report whose last three bytes are plain characters. Only the s may come out, once
               // per round.
               std::string paste;
               for (int i = 0; i < 400; ++i) paste += E + "]0;pwned\a" + "s" + E + "[M !!";
               return paste;
             }(),
             std::vector<std::string>(400, "s")}));

// The last row is the two-byte counterpart of the ESC at the buffer's edge: 2 bytes of introducer
// and CAPACITY - 3 letters leave one place, which the lead byte C2 takes. Dropped with the text,
// it would leave a lone 9C behind, and the string would run on over the x.
INSTANTIATE_TEST_SUITE_P(
    BeyondTheBufferAsCodePoints, LongSequences,
    ::testing::Values(
        Case{"CSI of 5000 digits", "\xc2\x9b" + std::string(5000, '5') + "A" + "x", {"x"}},
        Case{"OSC ended by its ST", "\xc2\x9d" "0;" + std::string(3 * BEYOND, 'p') + "\xc2\x9c" "x", {"x"}},
        Case{"DCS ended by ESC \\", "\xc2\x90" + std::string(BEYOND, 'p') + E + "\\x", {"x"}},
        Case{"APC broken off by a CSI", "\xc2\x9f" + std::string(BEYOND, '_') + "\xc2\x9b" "B", {ext(80)}},
        Case{"7-bit OSC ended by the C1 ST", E + "]" + std::string(BEYOND, 'p') + "\xc2\x9c" "x", {"x"}},
        Case{"the ST's lead byte last in a full buffer",
             "\xc2\x9d" + std::string(KeyDecoder::CAPACITY - 3, 'p') + "\xc2\x9c" "x", {"x"}}));

// The overlong rows again for a decoder with a character table, where introducer and terminator
// are single bytes.
class EightBitLongSequences : public ::testing::TestWithParam<Case> {};

TEST_P(EightBitLongSequences, AreDroppedWholeHoweverTheyAreRead) {
  const Case& c = GetParam();
  // Shared by all three runs below, each of which sets up a fresh decoder with it.
  const KeyDecoder::EightBitCodes codes = latin1();
  for (std::size_t chunk : {std::size_t{3}, std::size_t{1024}, c.bytes.size()}) {
    EXPECT_EQ(decodeStreamed(c.bytes, chunk, &codes), c.keys) << c.name << ", read " << chunk << " bytes at a time";
  }
}

// Here one introducer byte and CAPACITY - 1 letters fill the buffer exactly, so the terminator 9C
// is the first byte that no longer fits and arrives after the text has been dropped. The E9 rows
// show the two roles of a character: it breaks off a control sequence and counts as a key (130),
// but inside a string it is text.
INSTANTIATE_TEST_SUITE_P(
    BeyondTheBuffer, EightBitLongSequences,
    ::testing::Values(
        Case{"CSI of 5000 digits", "\x9b" + std::string(5000, '5') + "A" + "x", {"x"}},
        Case{"CSI broken off by a character", "\x9b" + std::string(BEYOND, ';') + "\xe9", {ch(130)}},
        Case{"OSC ended by BEL", "\x9d" "0;" + std::string(3 * BEYOND, 'p') + "\a" "x", {"x"}},
        Case{"OSC ended by its ST", "\x9d" "0;" + std::string(BEYOND, 'p') + "\x9c" "x", {"x"}},
        Case{"SOS of 8-bit text", "\x98" + std::string(BEYOND, '\xe9') + "\x9c" "x", {"x"}},
        Case{"PM broken off by a CSI", "\x9e" + std::string(BEYOND, 'p') + "\x9b" "A", {ext(72)}},
        Case{"ST just past a full buffer", "\x90" + std::string(KeyDecoder::CAPACITY - 1, 'p') + "\x9c" "x", {"x"}}));

// Valid characters are mapped through code page 437: E2 96 88 is U+2588 and gives 219. The
// malformed rows must yield nothing, yet leave the next good byte alone: E2 96 followed by a gives
// a, and C3 followed by ESC still lets the arrow key start. C0 AF would be a slash in overlong
// form, ED A0 80 is the surrogate U+D800, and F4 90 80 80 is U+110000, one past the last code
// point.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Sequences,
    ::testing::Values(
        Case{"e acute", "\xc3\xa9", {ch(0x82)}},
        Case{"full block", "\xe2\x96\x88", {ch(219)}},
        // The glyphs of the control codes are characters, never those codes.
        Case{"smiley", "\xe2\x98\xba" "a", {"a"}},
        Case{"house", "\xe2\x8c\x82" "a", {"a"}},
        Case{"nbsp", "\xc2\xa0", {ch(255)}},
        Case{"beta alias", "\xce\xb2", {ch(225)}},
        Case{"pound and sigma", "\xc2\xa3\xce\xa3", {ch(0x9c), ch(0xe4)}},
        Case{"not in cp437 (euro)", "\xe2\x82\xac" "a", {"a"}},
        Case{"four-byte emoji dropped", "\xf0\x9f\x98\x80" "a", {"a"}},
        Case{"stray continuation", "\x80\xbf" "a", {"a"}},
        Case{"overlong", "\xc0\xaf\xe0\x80\xaf" "a", {"a"}},
        Case{"surrogate", "\xed\xa0\x80" "a", {"a"}},
        Case{"beyond U+10FFFF", "\xf4\x90\x80\x80" "a", {"a"}},
        Case{"invalid lead", "\xff\xfe" "a", {"a"}},
        Case{"truncated then ASCII", "\xe2\x96" "a", {"a"}},
        Case{"truncated then ESC", "\xc3" + E + "[A", {ext(72)}}));

// Every glyph code page 437 shows for a control code (1-31 and 127), typed
// or pasted in UTF-8, is dropped: the left arrow is no Escape, the note no
// Enter, the inverse bullet no Backspace. The raw bytes stay those keys.
TEST(KeyDecoder, TheGlyphsOfTheControlCodesAreNoKeys) {
  std::string glyphs;
  // Starts at 1, not 0, and ends at 31; 127 is added separately below because it lies outside this
  // run.
  for (int code = 1; code < 32; ++code) glyphs += console::cp437::glyph(static_cast<std::uint8_t>(code));
  glyphs += console::cp437::glyph(127);
  EXPECT_EQ(decodeAll(glyphs + "x"), std::vector<std::string>{"x"});
  // E2 86 90 draws the glyph of code 27. Just one Escape may come out, the one from the raw byte;
  // being last, that byte needs its wait to run out, hence decodeAll().
  EXPECT_EQ(decodeAll("\xe2\x86\x90" "\x1b"), std::vector<std::string>{ch(27)}) << "U+2190, then Escape";
  // The same for Enter and Backspace: each glyph is followed at once by the raw byte for its code,
  // and only the raw bytes count.
  EXPECT_EQ(decodeNow("\xe2\x99\xaa\r\xe2\x97\x98\x7f"), (std::vector<std::string>{ch(13), ch(8)}));
}

// A lone ESC may be the Escape key or the start of a sequence, and only time can tell. The limits
// are exact: nothing one millisecond before the wait is over, the key at the very moment it is.
TEST(KeyDecoder, LoneEscapeWaitsItsTimeout) {
  for (const auto wait : {KeyDecoder::ESCAPE_TIMEOUT, 10ms, 250ms, 1000ms}) {
    SCOPED_TRACE(wait.count());
    KeyDecoder decoder(wait);
    decoder.feed("\x1b", T0);
    EXPECT_EQ(decoder.next(T0), std::nullopt);
    EXPECT_EQ(decoder.next(T0 + wait - 1ms), std::nullopt);
    // ASSERT rather than EXPECT, because the next line dereferences the optional, which is
    // undefined when it is empty.
    ASSERT_TRUE(decoder.deadline().has_value());
    // The deadline is the arrival time plus the wait. Asking with next() in between has not moved
    // it.
    EXPECT_EQ(*decoder.deadline(), T0 + wait);
    EXPECT_EQ(decoder.next(T0 + wait), ch(27));
    EXPECT_TRUE(decoder.empty());
    // With nothing buffered there is nothing to wake up for, so a caller may then wait for input
    // without a time limit.
    EXPECT_EQ(decoder.deadline(), std::nullopt);
  }
  // Pins the default, which other tests here write out as 100ms.
  EXPECT_EQ(KeyDecoder::ESCAPE_TIMEOUT, 100ms);
}

// A key whose bytes come apart on a slow link: the rest of it within the
// escape wait joins the ESC, and the sequence then has its second.
TEST(KeyDecoder, KeySplitWithinTheEscapeWaitIsTheKey) {
  // Hides the outer Case inside this test, as the rows need times instead of a name.
  struct Case {
    // wait is the decoder's setting, gap the time from the ESC to the first byte of the rest.
    std::chrono::milliseconds wait, gap;
    std::string rest;
    std::vector<std::string> keys;
  };
  // The rows lie on both sides of the limit: after 99ms of a 100ms wait the bytes still join,
  // after exactly 100ms the ESC has already become Escape and the rest are ordinary characters.
  const Case cases[] = {
      {KeyDecoder::ESCAPE_TIMEOUT, 60ms, "[A", {ext(72)}},
      {KeyDecoder::ESCAPE_TIMEOUT, 99ms, "OB", {ext(80)}},
      {KeyDecoder::ESCAPE_TIMEOUT, 100ms, "[A", {ch(27), "[", "A"}},
      {300ms, 250ms, "[D", {ext(75)}},
      {10ms, 9ms, "[C", {ext(77)}},
      {10ms, 60ms, "[C", {ch(27), "[", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wait.count() << " ms wait, " << c.gap.count() << " ms apart, " << c.rest);
    KeyDecoder decoder(c.wait);
    decoder.feed("\x1b", T0);
    std::vector<std::string> keys;
    // As the terminal device asks: at every deadline before the rest comes.
    while (auto due = decoder.deadline()) {
      // Only a deadline strictly after the arrival is left alone. One that falls on the same
      // moment is served first, which is why a gap of 100ms with a wait of 100ms gives Escape.
      if (*due > T0 + c.gap) break;
      if (auto key = decoder.next(*due)) keys.push_back(*key);
    }
    // Just the first byte of the rest, so that the sequence is begun but not finished and has to
    // pass from the short escape wait to the longer one.
    decoder.feed(c.rest.substr(0, 1), T0 + c.gap);
    // Gives nothing if the byte joined the ESC, and a plain character if Escape had already gone
    // out.
    if (auto key = decoder.next(T0 + c.gap)) keys.push_back(*key);
    // The final byte late in its second still ends the sequence.
    decoder.feed(c.rest.substr(1), T0 + c.gap + 700ms);
    while (auto key = decoder.next(T0 + c.gap + 700ms)) keys.push_back(*key);
    EXPECT_EQ(keys, c.keys);
  }
}

// The setting counts only as a whole number of milliseconds from 10 to 1000, both included,
// written in digits alone. Signs, blanks, units, fractions, numbers too large to hold, an empty
// text and a null pointer all fall back to 100ms.
TEST(KeyDecoder, EscapeWaitComesFromItsSetting) {
  struct Case {
    const char* setting;
    std::chrono::milliseconds wait;
  };
  // Leading zeros do not make the number octal: "0250" is 250, not 168.
  const Case cases[] = {
      {nullptr, 100ms}, {"", 100ms},      {"10", 10ms},      {"1000", 1000ms}, {"250", 250ms},  {"0250", 250ms},
      {"9", 100ms},     {"0", 100ms},     {"1001", 100ms},   {"-50", 100ms},   {"+50", 100ms},  {"50ms", 100ms},
      {" 50", 100ms},   {"50 ", 100ms},   {"2.5", 100ms},    {"abc", 100ms},
      {"99999999999999999999999", 100ms},
  };
  for (const Case& c : cases) {
    // The null row needs a substitute text, since a null char pointer must not be streamed.
    EXPECT_EQ(KeyDecoder::escapeTimeoutFrom(c.setting), c.wait) << (c.setting ? c.setting : "(unset)");
  }
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsJoined) {
  KeyDecoder decoder;
  decoder.feed("\x1b", T0);
  // Still within the 100ms of a lone ESC, so it is not yet given out as Escape.
  EXPECT_EQ(decoder.next(T0 + 49ms), std::nullopt);
  decoder.feed("[", T0 + 49ms);
  // Once ESC [ is here the sequence has a second for its final byte.
  EXPECT_EQ(decoder.next(T0 + 500ms), std::nullopt);
  // The second is counted from the ESC at T0, not from the [ that came 49ms later.
  EXPECT_EQ(*decoder.deadline(), T0 + 1000ms);
  // More parameters do not extend the time either: the deadline stays at T0 + 1000ms, and the
  // final byte below comes in its last millisecond.
  decoder.feed("1;5", T0 + 600ms);
  EXPECT_EQ(decoder.next(T0 + 700ms), std::nullopt);
  decoder.feed("D", T0 + 999ms);
  EXPECT_EQ(decoder.next(T0 + 999ms), ext(115));
}

// Once Escape has been given out, it is not taken back: the bytes that follow have lost their
// introducer and are plain characters.
TEST(KeyDecoder, EscapeFollowedTooLateIsEscapeThenTheKey) {
  KeyDecoder decoder;
  decoder.feed("\x1b", T0);
  EXPECT_EQ(decoder.next(T0 + 100ms), ch(27));
  decoder.feed("[A", T0 + 110ms);
  EXPECT_EQ(decoder.next(T0 + 110ms), "[");
  EXPECT_EQ(decoder.next(T0 + 110ms), "A");
}

TEST(KeyDecoder, BytesAlreadyReadAreNeverWaitedFor) {
  // ESC followed by a letter in the same read is Alt+letter at once; an ESC
  // that is followed by another one is Escape at once.
  KeyDecoder decoder;
  // Four bytes in one read: ESC x, then ESC twice. All calls up to the last one use T0, so the
  // first two keys must come from the bytes alone.
  decoder.feed("\x1bx\x1b\x1b", T0);
  EXPECT_EQ(decoder.next(T0), ext(45));
  EXPECT_EQ(decoder.next(T0), ch(27));
  EXPECT_EQ(decoder.next(T0), std::nullopt);  // the last ESC may start a sequence
  EXPECT_EQ(decoder.next(T0 + 100ms), ch(27));
}

TEST(KeyDecoder, UnfinishedSequenceIsDroppedAfterASecond) {
  KeyDecoder decoder;
  decoder.feed("\x1b[1;5", T0);
  EXPECT_EQ(decoder.next(T0 + 999ms), std::nullopt);
  // The nullopt reads the same as the one a millisecond earlier, but now it means "dropped"
  // instead of "waiting"; only empty() tells the two apart. The parameters must not come out as
  // the keys 1, ; and 5.
  EXPECT_EQ(decoder.next(T0 + 1000ms), std::nullopt);
  EXPECT_TRUE(decoder.empty());
  decoder.feed("x", T0 + 1001ms);
  EXPECT_EQ(decoder.next(T0 + 1001ms), "x");
}

TEST(KeyDecoder, UnfinishedStringIsDroppedAfterASecondAndDecodingGoesOn) {
  // The second characters of the string sequences OSC, DCS, APC, PM and SOS. They share one rule
  // for giving up, so one body serves them all.
  for (const std::string introducer : {"]", "P", "_", "^", "X"}) {
    SCOPED_TRACE(introducer);
    KeyDecoder decoder;
    decoder.feed("\x1b" + introducer + "0;pwn", T0);
    EXPECT_EQ(decoder.next(T0 + 500ms), std::nullopt);
    EXPECT_EQ(*decoder.deadline(), T0 + 1000ms);
    // Text that keeps trickling in does not renew the second, otherwise a string that never ends
    // could hold back the keys indefinitely.
    decoder.feed("ed", T0 + 600ms);
    EXPECT_EQ(decoder.next(T0 + 999ms), std::nullopt);
    // The text collected so far goes with the string; none of it is replayed as typed characters.
    EXPECT_EQ(decoder.next(T0 + 1000ms), std::nullopt);
    EXPECT_TRUE(decoder.empty());
    EXPECT_EQ(decoder.deadline(), std::nullopt);
    // The decoder has left the string, so the next byte is a key again and not more text.
    decoder.feed("x", T0 + 1001ms);
    EXPECT_EQ(decoder.next(T0 + 1001ms), "x");
  }
}

// Their 8-bit forms alike, and never an Alt key: as a code point in UTF-8,
// as a byte in an 8-bit set.
TEST(KeyDecoder, UnfinishedEightBitFormIsDroppedAfterASecondAndDecodingGoesOn) {
  const KeyDecoder::EightBitCodes codes = latin1();
  for (const bool eightBit : {false, true}) {
    // The five string introducers, then CSI and SS3. As bytes of type char they may be negative,
    // which is harmless here as they are compared only with literals of the same type.
    for (const char name : {'\x9d', '\x90', '\x9f', '\x9e', '\x98', '\x9b', '\x8f'}) {
      // In UTF-8 these code points are C2 followed by the byte itself: U+009D is C2 9D.
      const std::string introducer = eightBit ? std::string(1, name) : "\xc2" + std::string(1, name);
      // Through unsigned char first, so that a failure names 157 for 9D and not a negative number.
      SCOPED_TRACE(testing::Message() << (eightBit ? "8-bit set, " : "UTF-8, ") << "C1 control "
                                      << static_cast<int>(static_cast<unsigned char>(name)));
      KeyDecoder decoder;
      if (eightBit) decoder.readEightBit(codes);
      decoder.feed(introducer, T0);
      // Only the introducer has arrived. Unlike ESC O or ESC P, which become Alt keys when nothing
      // follows, these forms have no ESC and so no key to fall back to.
      EXPECT_EQ(decoder.next(T0 + 500ms), std::nullopt);
      // The rest of a string's text, or of a sequence's parameters.
      decoder.feed(name == '\x9b' || name == '\x8f' ? "1;5" : "0;pwn", T0 + 600ms);
      EXPECT_EQ(decoder.next(T0 + 999ms), std::nullopt);
      EXPECT_EQ(*decoder.deadline(), T0 + 1000ms);
      EXPECT_EQ(decoder.next(T0 + 1000ms), std::nullopt);
      EXPECT_TRUE(decoder.empty());
      EXPECT_EQ(decoder.deadline(), std::nullopt);
      decoder.feed("x", T0 + 1001ms);
      EXPECT_EQ(decoder.next(T0 + 1001ms), "x");
    }
  }
}

// The text is dropped while the string is still open, so the end by timeout has to work from what
// the decoder remembers, not from buffered bytes.
TEST(KeyDecoder, UnfinishedStringBeyondTheBufferEndsAfterItsSecond) {
  struct Case {
    const char* name;
    bool eightBit;
    // Varies together with the character set: the same OSC as an ESC pair, as a code point and as
    // a byte.
    std::string introducer;
    std::string kept;  // a last byte that may begin ST
  };
  const KeyDecoder::EightBitCodes codes = latin1();
  const Case cases[] = {
      {"ESC ]", false, "\x1b]", "\x1b"},
      {"OSC as a code point, the ST's lead byte kept", false, "\xc2\x9d", "\xc2"},
      {"OSC as a code point, ESC kept", false, "\xc2\x9d", "\x1b"},
      {"OSC as a byte", true, "\x9d", "\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    if (c.eightBit) decoder.readEightBit(codes);
    std::string bytes = c.introducer + "0;" + std::string(2 * KeyDecoder::CAPACITY, 'p');
    // A view into bytes, which therefore must stay unchanged and alive until the loop is done.
    std::string_view rest = bytes;
    while (!rest.empty()) {
      rest.remove_prefix(decoder.feed(rest, T0));
      // This call makes the room for the next round: it drops the text read so far. It also asks
      // after 100ms, to show that the escape wait has no say inside a string.
      EXPECT_EQ(decoder.next(T0 + 100ms), std::nullopt);
    }
    // An empty buffer does not mean that no sequence is under way. Here only the deadline in the
    // next check shows that the decoder is still inside the string.
    EXPECT_TRUE(decoder.empty());
    EXPECT_EQ(*decoder.deadline(), T0 + 1000ms) << "still inside the string";
    decoder.feed("more", T0 + 900ms);
    // Bytes waiting to be dropped make the decoder due at their arrival, so that the buffer is
    // cleared promptly instead of filling until the string's second is over.
    EXPECT_EQ(*decoder.deadline(), T0 + 900ms) << "bytes to drop at once";
    EXPECT_EQ(decoder.next(T0 + 900ms), std::nullopt);
    // A last ESC may begin ST: kept until what follows it is known.
    decoder.feed(c.kept, T0 + 950ms);
    EXPECT_EQ(decoder.next(T0 + 999ms), std::nullopt);
    // One byte stays behind, unlike the text before it, which could be dropped at once.
    EXPECT_FALSE(decoder.empty());
    // The string's own end decides. A fresh wait for the ESC would run to 950 + 100 = 1050ms and
    // could give out an Escape that nobody typed.
    EXPECT_EQ(*decoder.deadline(), T0 + 1000ms);
    EXPECT_EQ(decoder.next(T0 + 1000ms), std::nullopt) << "the ESC goes with the string";
    EXPECT_EQ(decoder.deadline(), std::nullopt);
    decoder.feed("x", T0 + 1001ms);
    EXPECT_EQ(decoder.next(T0 + 1001ms), "x");
  }
}

// ESC P and ESC X open strings, but they are also what Alt with the capital letter sends. With no
// text behind them they become the Alt key after the full second, with the code of the small
// letter: 25 and 45.
TEST(KeyDecoder, AltShiftPAndXAreKeysWhenNothingFollows) {
  KeyDecoder decoder;
  decoder.feed("\x1bP", T0);
  EXPECT_EQ(decoder.next(T0 + 999ms), std::nullopt);
  EXPECT_EQ(decoder.next(T0 + 1000ms), ext(25));
  // The second sequence gets a second of its own, counted from its arrival at T0 + 2s.
  decoder.feed("\x1bX", T0 + 2s);
  EXPECT_EQ(decoder.next(T0 + 3s), ext(45));
  EXPECT_TRUE(decoder.empty());
}

TEST(KeyDecoder, ClearEndsASequenceUnderWay) {
  KeyDecoder decoder;
  // Two bytes more than the buffer holds, so feed() fills it completely and leaves the last two
  // letters out.
  std::string bytes = "\x1b]" + std::string(KeyDecoder::CAPACITY, 'p');
  decoder.feed(bytes, T0);
  // This call drops the buffered text but stays inside the string, the state that clear() then has
  // to end.
  EXPECT_EQ(decoder.next(T0), std::nullopt);
  decoder.clear();
  EXPECT_EQ(decoder.deadline(), std::nullopt);
  // If clear() emptied the buffer only, this x would be swallowed as more text of the string.
  decoder.feed("x", T0);
  EXPECT_EQ(decoder.next(T0), "x");
}

// ESC O begins the SS3 keys, so Alt with O can be told from them only by the silence after it. It
// waits the sequence's second, not the shorter escape wait.
TEST(KeyDecoder, LoneSs3BecomesAltOAfterASecond) {
  KeyDecoder decoder;
  decoder.feed("\x1bO", T0);
  EXPECT_EQ(decoder.next(T0 + 999ms), std::nullopt);
  EXPECT_EQ(decoder.next(T0 + 1000ms), ext(24));
}

TEST(KeyDecoder, TruncatedUtf8WaitsThenIsDropped) {
  KeyDecoder decoder;
  decoder.feed("\xe2\x96", T0);
  EXPECT_EQ(decoder.next(T0 + 500ms), std::nullopt);
  // The third byte completes U+2588 at 600ms, within the second that the first two bytes started.
  decoder.feed("\x88", T0 + 600ms);
  EXPECT_EQ(decoder.next(T0 + 600ms), ch(219));
  decoder.feed("\xe2", T0 + 700ms);
  // The new lead byte arrived at 700ms and is given up at 1700ms; the time of the character before
  // it plays no part.
  EXPECT_EQ(decoder.next(T0 + 1700ms), std::nullopt);
  EXPECT_TRUE(decoder.empty());
}

TEST(KeyDecoder, CompleteKeysAreDueAtOnce) {
  KeyDecoder decoder;
  decoder.feed("a\x1b", T0);
  // A deadline equal to the arrival time means that a key is ready now. The a in front decides it,
  // though an ESC that must wait is buffered behind it.
  EXPECT_EQ(*decoder.deadline(), T0);
  EXPECT_EQ(decoder.next(T0), "a");
  // With the a taken, the ESC is first in line and its own wait counts.
  EXPECT_EQ(*decoder.deadline(), T0 + 100ms);
}

TEST(KeyDecoder, BufferIsBoundedAndLosesNothingThatFits) {
  KeyDecoder decoder;
  std::string paste(KeyDecoder::CAPACITY + 100, 'x');
  // The part that fits is taken and counted; the other 100 bytes remain the caller's to feed
  // again.
  EXPECT_EQ(decoder.feed(paste, T0), KeyDecoder::CAPACITY);
  EXPECT_EQ(decoder.space(), 0u);
  // A full buffer refuses new bytes and overwrites nothing, which the count below confirms:
  // exactly CAPACITY keys come out.
  EXPECT_EQ(decoder.feed("y", T0), 0u);
  std::size_t count = 0;
  while (decoder.next(T0)) ++count;
  EXPECT_EQ(count, KeyDecoder::CAPACITY);
  EXPECT_EQ(decoder.space(), KeyDecoder::CAPACITY);
}

TEST(KeyDecoder, BufferFullOfAnUnfinishedSequenceIsDropped) {
  KeyDecoder decoder;
  // Two bytes of introducer and CAPACITY digits are offered, of which the first CAPACITY bytes are
  // taken, so the sequence fills the buffer without its final byte.
  decoder.feed("\x1b[" + std::string(KeyDecoder::CAPACITY, '1'), T0);
  // Asked at T0, with no time gone by: waiting would be pointless, as no further byte could be
  // taken in.
  EXPECT_EQ(decoder.next(T0), std::nullopt);
  EXPECT_TRUE(decoder.empty());
}

TEST(KeyDecoder, PasteOfManyKeysDecodesInOrder) {
  std::string bytes;
  std::vector<std::string> expected;
  // Each round adds 4 bytes, 2000 in all, which decodeNow() feeds in a single call and so must fit
  // into the buffer.
  for (int i = 0; i < 500; ++i) {
    bytes += "\x1b[A";
    expected.push_back(ext(72));
    bytes += "s";
    expected.push_back("s");
  }
  EXPECT_EQ(decodeNow(bytes), expected);
}

TEST(KeyDecoder, EveryByteSplitGivesTheSameKeys) {
  // Split a mixed stream at every position; fed within the timeouts, the
  // keys are the same as in one read.
  const std::string bytes = "a\x1b[1;5D\x1bOP\xc3\xa9\x1b[[B\x1bx\x1b[24;3~z"
                            "\xc2\x9b" "A\xc2\x9d" "0;S1\r\xc2\x9c" "b\xc2\x8fQ\xc2\x90" "x\x1b\\c";
  const auto whole = decodeAll(bytes);
  // Guards the comparison below, which would also hold if both ways of reading lost the same keys.
  // The twelve are a, ctrl left, F1, e acute, F2, alt x, alt F12, z, up, b, F2 and c; the OSC and
  // DCS strings add none.
  EXPECT_EQ(whole.size(), 12u);
  // Begins at 1 and stops before the end, so neither half is ever empty.
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    decoder.feed(bytes.substr(0, cut), T0);
    while (auto key = decoder.next(T0 + 10ms)) keys.push_back(*key);
    // The first half has been drained at 10ms and the second arrives at 20ms, both well within the
    // 100ms wait, so an ESC that ends the first half still joins its sequence.
    decoder.feed(bytes.substr(cut), T0 + 20ms);
    while (auto key = decoder.next(T0 + 20ms)) keys.push_back(*key);
    EXPECT_EQ(keys, whole) << "cut at " << cut;
  }
}

TEST(KeyDecoder, EveryByteSplitGivesTheSameKeysInAnEightBitSet) {
  const std::string bytes = "a\x9b" "1;5D\x8fP\xe9\x9b[B\x1bx\x9b" "24;3~z\x9d" "0;S1\r\x9c" "b\x90" "x\x1b\\c\x98\xe9\x9c";
  const KeyDecoder::EightBitCodes codes = latin1();
  std::vector<std::string> whole;
  {
    // Written out in its own scope because decodeAll() takes no character table.
    KeyDecoder decoder;
    decoder.readEightBit(codes);
    decoder.feed(bytes, T0);
    while (auto key = decoder.next(T0 + 10s)) whole.push_back(*key);
  }
  // Spelled out rather than counted: the two strings around b, and the last one with E9 as its
  // text, add nothing between or after these ten keys.
  EXPECT_EQ(whole, (std::vector<std::string>{"a", ext(115), ext(59), ch(130), ext(60), ext(45), ext(140), "z", "b", "c"}));
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    KeyDecoder decoder;
    decoder.readEightBit(codes);
    std::vector<std::string> keys;
    decoder.feed(bytes.substr(0, cut), T0);
    while (auto key = decoder.next(T0 + 10ms)) keys.push_back(*key);
    // Cuts fall inside sequences and strings, so the second half often makes sense only with what
    // the decoder kept of the first.
    decoder.feed(bytes.substr(cut), T0 + 20ms);
    while (auto key = decoder.next(T0 + 20ms)) keys.push_back(*key);
    EXPECT_EQ(keys, whole) << "cut at " << cut;
  }
}

TEST(KeyDecoder, EightBitCharactersThroughTheirTable) {
  KeyDecoder decoder;
  decoder.readEightBit(latin1());
  // The ESC and the E9 behind it go together as an Alt key without a code. Were only the ESC
  // dropped, a second 130 would appear before the b.
  decoder.feed("a\xe9\xa4\x85\xf1" + E + "\xe9" "b", T0);
  std::vector<std::string> keys;
  while (auto key = decoder.next(T0)) keys.push_back(*key);
  // A C1 byte (0x85) and Alt with an 8-bit character are dropped.
  EXPECT_EQ(keys, (std::vector<std::string>{"a", ch(130), ch(164), "b"}));
  // Without the table the same bytes are broken UTF-8: nothing of them.
  EXPECT_EQ(decodeNow("a\xe9\xa4\x85" "b"), (std::vector<std::string>{"a", "b"}));
}

TEST(KeyDecoder, ClearThrowsEverythingAway) {
  KeyDecoder decoder;
  // Both kinds of content at once: three finished keys not yet asked for, and a control sequence
  // that has only begun.
  decoder.feed("abc\x1b[", T0);
  decoder.clear();
  EXPECT_TRUE(decoder.empty());
  // Asked long after each timeout, so that neither a kept key nor a late Escape could still be
  // hiding.
  EXPECT_EQ(decoder.next(T0 + 10s), std::nullopt);
}

}  // namespace
