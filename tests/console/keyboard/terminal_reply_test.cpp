// The terminal's answers to the start-up questions: told apart from keys by
// the reply scan, and kept out of the keys by the decoder.
#include "console/keyboard/terminal_reply.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/keyboard/key_decoder.h"

namespace {

using console::KeyDecoder;
using console::ReplyScan;
using console::scanReply;
using console::TerminalReply;
using Result = ReplyScan::Result;
using Kind = TerminalReply::Kind;
using namespace std::chrono_literals;

// Joined to what follows at run time: inside one literal, a hex digit after \x1b would be read as
// part of the escape.
const std::string E = "\x1b";
// Two bytes, so an answer ended by it is one byte longer than the same answer ended by BEL. It is
// built from E and must stay below it.
const std::string ST = E + "\\";

// The defaults let a row for Incomplete or NotAReply stop after the result, and a device
// attributes row after the length.
struct ScanCase {
  const char* name;
  std::string bytes;
  Result result;
  std::size_t length = 0;             // Complete
  Kind kind = Kind::DeviceAttributes;  // Complete
  // Stays empty unless the answer is a status string carrying a usable cursor style.
  std::optional<int> cursorStyle = std::nullopt;
  int mode = 0;
  int state = 0;
  std::string colour = "";  // CursorColour
};

// GoogleTest finds this function by the argument's type and shows the row's name on failure;
// without it the object's raw bytes would be printed.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class ReplyScans : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ReplyScans, TellAnswersFromKeys) {
  const ScanCase& c = GetParam();
  const ReplyScan scan = scanReply(c.bytes);
  // Stops here on a mismatch, as the length and reply mean nothing if the result is wrong.
  ASSERT_EQ(scan.result, c.result) << c.name;
  if (c.result != Result::Complete) return;
  // The length is what the answer takes from the front of the input; rows with an extra byte at
  // the end show that it is not counted.
  EXPECT_EQ(scan.length, c.length);
  EXPECT_EQ(scan.reply.kind, c.kind);
  // Compared for every kind, so a colour, mode or attributes answer must report no style.
  EXPECT_EQ(scan.reply.cursorStyle(), c.cursorStyle);
  // Mode and state are compared for mode reports alone; the other kinds may leave anything there.
  if (c.kind == Kind::ModeState) {
    EXPECT_EQ(scan.reply.mode, c.mode);
    EXPECT_EQ(scan.reply.state, c.state);
  }
  if (c.kind == Kind::CursorColour) {
    EXPECT_EQ(scan.reply.status, c.colour);
  }
}

// Lengths count the introducer, the colour and the terminator: 5 + 18 + 1 = 24 for the first row,
// 5 + 12 + 2 = 19 for the second. An ESC at the end is still Incomplete because a backslash may
// follow and make it ST.
INSTANTIATE_TEST_SUITE_P(
    CursorColours, ReplyScans,
    ::testing::Values(
        ScanCase{"xterm, BEL", E + "]12;rgb:ffff/8888/0000\x07", Result::Complete, 24, Kind::CursorColour, std::nullopt,
                 0, 0, "rgb:ffff/8888/0000"},
        ScanCase{"ST", E + "]12;rgb:ff/88/00" + ST + "x", Result::Complete, 19, Kind::CursorColour, std::nullopt, 0, 0,
                 "rgb:ff/88/00"},
        ScanCase{"by name", E + "]12;orange\x07", Result::Complete, 12, Kind::CursorColour, std::nullopt, 0, 0, "orange"},
        ScanCase{"waiting for the end", E + "]12;rgb:ff", Result::Incomplete},
        ScanCase{"waiting after ESC", E + "]12;rgb:ff" + E, Result::Incomplete},
        ScanCase{"the question echoed", E + "]12;?" + ST, Result::NotAReply},
        ScanCase{"empty", E + "]12;\x07", Result::NotAReply},
        // Nothing that would be sent back is taken: controls, 8-bit bytes,
        // a length beyond any colour.
        ScanCase{"a control inside", E + "]12;rgb\x1b[2Jff\x07", Result::NotAReply},
        ScanCase{"an 8-bit byte inside", E + "]12;rgb:\x9b" "2J\x07", Result::NotAReply},
        ScanCase{"too long", E + "]12;" + std::string(65, 'f') + "\x07", Result::NotAReply},
        ScanCase{"another colour", E + "]11;rgb:0000/0000/0000\x07", Result::NotAReply},
        ScanCase{"a title", E + "]2;12;x\x07", Result::NotAReply}));

// The style comes from the text, not the flag: "0$r4 q" still gives 4. An answer without a usable
// style, such as 7 or another setting, is nevertheless Complete, so its bytes are consumed and do
// not turn into keys. When another sequence cuts the answer short, the length is 8 and leaves out
// the ESC that starts it.
INSTANTIATE_TEST_SUITE_P(
    StatusStrings, ReplyScans,
    ::testing::Values(
        ScanCase{"xterm steady block", E + "P1$r2 q" + ST, Result::Complete, 10, Kind::StatusString, 2},
        ScanCase{"blinking bar", E + "P1$r5 q" + ST + "x", Result::Complete, 10, Kind::StatusString, 5},
        ScanCase{"default", E + "P1$r0 q" + ST, Result::Complete, 10, Kind::StatusString, 0},
        ScanCase{"swapped flag", E + "P0$r4 q" + ST, Result::Complete, 10, Kind::StatusString, 4},
        ScanCase{"not understood", E + "P0$r" + ST, Result::Complete, 7, Kind::StatusString},
        ScanCase{"another setting", E + "P1$r0m" + ST, Result::Complete, 9, Kind::StatusString},
        ScanCase{"style out of range", E + "P1$r7 q" + ST, Result::Complete, 10, Kind::StatusString},
        ScanCase{"no digits", E + "P1$r q" + ST, Result::Complete, 9, Kind::StatusString},
        // Cut short by the next sequence: the ESC is read afresh.
        ScanCase{"cut short", E + "P1$r2 q" + E + "[A", Result::Complete, 8, Kind::StatusString},
        ScanCase{"waiting for ST", E + "P1$r2 q" + E, Result::Incomplete},
        ScanCase{"waiting for the text", E + "P1$r2", Result::Incomplete},
        ScanCase{"waiting after ESC P", E + "P", Result::Incomplete},
        ScanCase{"waiting after the flag", E + "P1$", Result::Incomplete},
        ScanCase{"Alt+P then a key", E + "Px", Result::NotAReply},
        ScanCase{"other device control", E + "P1+r" + ST, Result::NotAReply}));

// The question mark after ESC [ is what makes a sequence a possible answer: with it the scan waits
// for more, without it the bytes are left to the keys at once. The final then decides, c for
// attributes or $y for a mode report, and a mode report needs both numbers.
INSTANTIATE_TEST_SUITE_P(
    PrivateReports, ReplyScans,
    ::testing::Values(
        ScanCase{"DA1 of xterm", E + "[?64;1;2;6;9;15;16;17;18;21;22;28c", Result::Complete, 35},
        ScanCase{"DA1 of libvterm", E + "[?1;2c", Result::Complete, 7},
        ScanCase{"DA1 of the Linux console", E + "[?6c" + "s", Result::Complete, 5},
        ScanCase{"mode reset", E + "[?1036;2$y", Result::Complete, 11, Kind::ModeState, std::nullopt, 1036, 2},
        ScanCase{"mode set", E + "[?1036;1$y", Result::Complete, 11, Kind::ModeState, std::nullopt, 1036, 1},
        ScanCase{"mode unknown", E + "[?1036;0$y", Result::Complete, 11, Kind::ModeState, std::nullopt, 1036, 0},
        ScanCase{"another mode", E + "[?25;1$y", Result::Complete, 9, Kind::ModeState, std::nullopt, 25, 1},
        ScanCase{"waiting for the final", E + "[?1036;2$", Result::Incomplete},
        ScanCase{"waiting for the parameters", E + "[?", Result::Incomplete},
        ScanCase{"mode report with one number", E + "[?1036$y", Result::NotAReply},
        ScanCase{"other private sequence", E + "[?1h", Result::NotAReply},
        ScanCase{"arrow", E + "[A", Result::NotAReply},
        ScanCase{"function key", E + "[24~", Result::NotAReply},
        ScanCase{"CSI alone", E + "[", Result::NotAReply},
        ScanCase{"Alt+x", E + "x", Result::NotAReply},
        ScanCase{"a letter", "c", Result::NotAReply}));

// ---------------------------------------------------------------------------
// In the decoder: answers never come out as keys, whatever surrounds them
// and however the reads split them.

struct Decoded {
  // Keys and answers are gathered separately, each in order of arrival; how they were interleaved
  // is not recorded.
  std::vector<std::string> keys;
  std::vector<TerminalReply> replies;
};

// Feeds the bytes as two reads parted at cut and drains the keys after each, so a sequence broken
// by the cut has to be held inside the decoder. The second read comes 20 ms after the first, well
// within the second that the tests below give an unfinished sequence.
Decoded decodeSplit(const std::string& bytes, std::size_t cut) {
  KeyDecoder decoder;
  Decoded out;
  // Time is passed in by the caller, so the tests never sleep; only differences from this starting
  // point matter.
  const KeyDecoder::Time t0{std::chrono::seconds(1000)};
  decoder.feed(bytes.substr(0, cut), t0);
  while (auto key = decoder.next(t0 + 10ms)) out.keys.push_back(*key);
  decoder.feed(bytes.substr(cut), t0 + 20ms);
  while (auto key = decoder.next(t0 + 20ms)) out.keys.push_back(*key);
  while (auto reply = decoder.takeReply()) out.replies.push_back(*reply);
  return out;
}

TEST(KeyDecoderReplies, AnswersAmongKeysAreSetAsideAtEverySplit) {
  const std::string answers = E + "P1$r2 q" + ST + E + "[?1036;2$y" + E + "]12;rgb:ff/88/00\x07" + E + "[?1;2c";
  // The arrow begins with ESC [ just as two of the answers do, yet must come out as a key.
  const std::string bytes = "a" + answers + "s" + E + "[A";
  const std::vector<std::string> keys = {"a", "s", std::string{'\0', 'H'}};
  // The 51 bytes give 52 cuts; at 0 and at 51 one of the two reads is empty.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    const Decoded decoded = decodeSplit(bytes, cut);
    EXPECT_EQ(decoded.keys, keys) << "cut at " << cut;
    // Guards the indexing below, which would run past the end if an answer were lost.
    ASSERT_EQ(decoded.replies.size(), 4u) << "cut at " << cut;
    EXPECT_EQ(decoded.replies[0].cursorStyle(), 2);
    EXPECT_EQ(decoded.replies[1].kind, Kind::ModeState);
    EXPECT_EQ(decoded.replies[1].state, 2);
    EXPECT_EQ(decoded.replies[2].kind, Kind::CursorColour);
    EXPECT_EQ(decoded.replies[2].status, "rgb:ff/88/00");
    EXPECT_EQ(decoded.replies[3].kind, Kind::DeviceAttributes);
  }
}

// ESC P may be the start of a status string, so it is held until a second has passed without more
// bytes.
TEST(KeyDecoderReplies, LoneEscPIsAltPAfterASecond) {
  KeyDecoder decoder;
  const KeyDecoder::Time t0{std::chrono::seconds(1000)};
  decoder.feed(E + "P", t0);
  EXPECT_EQ(decoder.next(t0 + 999ms), std::nullopt);
  // The limit is inclusive: nothing at 999 ms, the key at 1000. The 25 is P's place in its row, 16
  // + 9.
  EXPECT_EQ(decoder.next(t0 + 1000ms), (std::string{'\0', 25}));
  EXPECT_EQ(decoder.takeReply(), std::nullopt);
}

// Once the bytes go beyond ESC P they can no longer be Alt+P, so running out of time yields
// neither a key nor a reply, even though the style had already arrived.
TEST(KeyDecoderReplies, AnUnfinishedAnswerIsDroppedWhole) {
  KeyDecoder decoder;
  const KeyDecoder::Time t0{std::chrono::seconds(1000)};
  decoder.feed(E + "P1$r2 q", t0);
  EXPECT_EQ(decoder.next(t0 + 999ms), std::nullopt);
  EXPECT_EQ(decoder.next(t0 + 1000ms), std::nullopt);
  // next gives nothing both while waiting and after dropping; only this shows that the bytes are
  // gone.
  EXPECT_TRUE(decoder.empty());
  EXPECT_EQ(decoder.takeReply(), std::nullopt);
}

}  // namespace
