// What the answers to the start-up questions decide, with the time passed in.
#include "console/terminal/terminal_queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using console::TerminalQueries;
using console::TerminalReply;
using Kind = TerminalReply::Kind;
using namespace std::chrono_literals;

// Drives TerminalQueries with hand-made replies and times counted from one fixed instant, so
// neither a terminal nor a real wait is involved. The tests that feed replies open a round with
// asked(), pass replies to answer() and then read what was kept; the device attributes reply
// closes the round, and what comes later is ignored. askedAfterReset() opens a second round in
// which just the cursor colour counts, compared with the colour the first round stored.
const TerminalQueries::Clock::time_point T0{std::chrono::seconds(1000)};

TerminalReply attributes() { return TerminalReply{Kind::DeviceAttributes, {}, 0, 0}; }
TerminalReply status(std::string text) { return TerminalReply{Kind::StatusString, std::move(text), 0, 0}; }
TerminalReply mode(int number, int state) { return TerminalReply{Kind::ModeState, {}, number, state}; }

TEST(TerminalQueries, TheEndWaitsAtMostASecondAndNoLongerThanTheAttributes) {
  TerminalQueries unasked;
  EXPECT_FALSE(unasked.waiting(T0));
  EXPECT_EQ(unasked.deadline(), std::nullopt);

  TerminalQueries queries;
  queries.asked(T0);
  EXPECT_TRUE(queries.waiting(T0 + 999ms));
  // The limit itself is already too late: at exactly T0 + 1000ms the wait is over, though
  // deadline() names that same instant.
  EXPECT_FALSE(queries.waiting(T0 + 1000ms));
  EXPECT_EQ(queries.deadline(), T0 + 1000ms);
  queries.answer(attributes());
  // One millisecond is far inside the second, so it can only be the attributes reply that ended
  // the wait.
  EXPECT_FALSE(queries.waiting(T0 + 1ms));
  EXPECT_EQ(queries.deadline(), std::nullopt);
}

TEST(TerminalQueries, TheCursorStyleComesFromAStatusBeforeTheAttributes) {
  TerminalQueries queries;
  queries.asked(T0);
  EXPECT_EQ(queries.cursorStyle(), 0);
  // A status text without the "N q" form leaves the style at 0, the value it also has before a
  // reply.
  queries.answer(status("other"));
  EXPECT_EQ(queries.cursorStyle(), 0);
  queries.answer(status("4 q"));
  EXPECT_EQ(queries.cursorStyle(), 4);
  queries.answer(attributes());
  queries.answer(status("2 q"));  // after the attributes: no answer of ours
  EXPECT_EQ(queries.cursorStyle(), 4);
}

TEST(TerminalQueries, TheCursorColourAsReportedBeforeTheAttributes) {
  TerminalQueries queries;
  queries.asked(T0);
  EXPECT_EQ(queries.cursorColour(), "");
  queries.answer(TerminalReply{Kind::CursorColour, "rgb:ffff/8888/0000", 0, 0});
  EXPECT_EQ(queries.cursorColour(), "rgb:ffff/8888/0000");
  queries.answer(attributes());
  queries.answer(TerminalReply{Kind::CursorColour, "rgb:0000/0000/0000", 0, 0});
  EXPECT_EQ(queries.cursorColour(), "rgb:ffff/8888/0000") << "after the attributes: no answer of ours";
}

TEST(TerminalQueries, AfterTheResetTheColourIsComparedWithTheOneReportedAtStart) {
  const TerminalReply orange{Kind::CursorColour, "rgb:ffff/8888/0000", 0, 0};
  struct Case {
    const char* name;
    std::vector<TerminalReply> afterReset;
    bool givenBack;
  };
  // The comparison is by colour, not by text: two hexadecimal digits scale to four by repetition,
  // so ff/88/00 equals ffff/8888/0000. No reply, or one that comes behind the attributes, counts
  // as not given back.
  for (const Case& c :
       {Case{"the same", {orange, attributes()}, true},
        Case{"the same in two digits", {TerminalReply{Kind::CursorColour, "rgb:ff/88/00", 0, 0}, attributes()}, true},
        Case{"another", {TerminalReply{Kind::CursorColour, "rgb:0000/0000/0000", 0, 0}, attributes()}, false},
        Case{"none", {attributes()}, false}, Case{"after the attributes", {attributes(), orange}, false}}) {
    TerminalQueries queries;
    queries.asked(T0);
    queries.answer(orange);
    queries.answer(attributes());
    EXPECT_FALSE(queries.resetGaveTheColourBack()) << "not asked yet";
    // The first round's limit, T0 + 1s, is long past here, so waiting at T0 + 5.999s shows that
    // this question sets a new one. Both checks of the time must come before the replies, as the
    // attributes among them would end the wait.
    queries.askedAfterReset(T0 + 5s);
    EXPECT_TRUE(queries.waiting(T0 + 5s + 999ms)) << "a second from its own question";
    EXPECT_FALSE(queries.waiting(T0 + 6s));
    for (const TerminalReply& reply : c.afterReset) queries.answer(reply);
    EXPECT_EQ(queries.resetGaveTheColourBack(), c.givenBack) << c.name;
    // The start colour has to survive the second round even when that round reports black, or
    // there would be nothing left to restore.
    EXPECT_EQ(queries.cursorColour(), "rgb:ffff/8888/0000") << "the colour to set again";
  }
  // Only the colour is asked after the reset: a style or a mode then is no
  // answer of ours.
  TerminalQueries queries;
  queries.asked(T0);
  queries.answer(status("4 q"));
  queries.answer(attributes());
  queries.askedAfterReset(T0);
  queries.answer(status("2 q"));
  // The same reply gives true in a first round, so the false comes from the round and not from the
  // mode.
  EXPECT_FALSE(queries.answer(mode(1036, 2)));
  EXPECT_EQ(queries.cursorStyle(), 4);
  EXPECT_FALSE(queries.resetGaveTheColourBack()) << "no colour at start: nothing to compare";
}

TEST(TerminalQueries, UnderGnuScreenNoDcsQuestionAndTheAttributesLast) {
  EXPECT_EQ(std::string(TerminalQueries::SCREEN_QUESTIONS).find("\x1bP"), std::string::npos);
  for (std::string_view questions : {TerminalQueries::QUESTIONS, TerminalQueries::SCREEN_QUESTIONS}) {
    EXPECT_EQ(questions.substr(questions.size() - 3), "\x1b[c");
    // The first match must also be the last three bytes, so the question occurs once. As its reply
    // closes the round, a question placed behind it would have its answer ignored.
    EXPECT_EQ(questions.find("\x1b[c"), questions.size() - 3) << "the device attributes asked last";
  }
  EXPECT_LT(std::string(TerminalQueries::QUESTIONS).find("\x1b]12;?\x1b\\"), std::string(TerminalQueries::QUESTIONS).find("\x1b[c"));
}

TEST(TerminalQueries, AltIsSwitchedOnlyWhereItWasOff) {
  struct Case {
    int mode, state;
    bool switched;
  };
  // In a mode report 1 means set, 2 reset, 0 not recognised, and 3 and 4 permanently set and
  // reset. Only a mode that is off and can be changed calls for a switch, hence 2 alone, and for
  // mode 1036 but not 1039.
  for (const Case& c : {Case{1036, 2, true}, Case{1036, 1, false}, Case{1036, 0, false}, Case{1036, 3, false},
                        Case{1036, 4, false}, Case{1039, 2, false}}) {
    TerminalQueries queries;
    queries.asked(T0);
    EXPECT_EQ(queries.answer(mode(c.mode, c.state)), c.switched) << c.mode << ";" << c.state;
  }
  TerminalQueries late;
  late.asked(T0);
  late.answer(attributes());
  EXPECT_FALSE(late.answer(mode(1036, 2)));
}

}  // namespace
