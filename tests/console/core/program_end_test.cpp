// The two ways out: the normal end and the error stop with its report.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "error_stop_report.h"
#include "fixtures.h"

namespace {

using ProgramEnd = ConsoleTest;

// The fixed parts of every report, the call site left out.
std::string reportFor(const std::string& message) { return message + " nel modulo GRAVLIN  all'indirizzo "; }

TEST_F(ProgramEnd, NormalEndLeavesTheScreenAndExitsZero) {
  locate(3, 3);
  printText("abc");
  EXPECT_EQ(exitStatusOf([] { endProgram(); }), 0);
  EXPECT_EQ(rowText(3, 3, 3), "abc");
  EXPECT_TRUE(device->standardOutput.empty());
}

TEST_F(ProgramEnd, ReportOnRedirectedOutputIsPlainBytesAndNoKeyWait) {
  device->outputConsole = false;
  device->keys = {"x"};
  EXPECT_EQ(exitStatusOf([] { errorStop("Numero del record errato"); }), 1);
  const std::string& out = device->standardOutput;
  // The length is fixed apart from the message: a newline, the message with its 35-character tail,
  // a nine-character call site and a closing newline. For this 24-character message that is 1 + 59
  // + 9 + 1 = 70 bytes.
  ASSERT_EQ(out.size(), 1 + reportFor("Numero del record errato").size() + 9 + 1) << out;
  EXPECT_EQ(out.substr(0, 1), "\n");
  EXPECT_EQ(out.substr(1, reportFor("Numero del record errato").size()), reportFor("Numero del record errato"));
  // Counted from the end, so the message length does not matter: ten back skips the closing
  // newline and the nine characters of the site, four hex digits, a colon and four more.
  const std::string site = out.substr(out.size() - 10, 9);
  EXPECT_TRUE(std::all_of(site.begin(), site.end(),
                          [](char c) { return c == ':' || std::isdigit(c) || (c >= 'A' && c <= 'F'); }))
      << site;
  EXPECT_EQ(site[4], ':');
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(device->keys.size(), 1u) << "no key may be taken when output is redirected";
  EXPECT_EQ(device->discards, 0);
}

TEST_F(ProgramEnd, ReportOnTheConsoleIsWrittenAtTheOutputPositionThenWaitsForAFreshKey) {
  locate(5, 10);
  printText("grid");
  setColour(15);
  device->keys = {"typed ahead"};
  // The device hands these out once the typeahead has been thrown away. The wait must take "k" and
  // leave "later", while "typed ahead" must not count as the answer.
  device->keysAfterDiscard = {"k", "later"};
  EXPECT_EQ(exitStatusOf([] { errorStop("Overflow"); }), 1);
  EXPECT_EQ(rowText(5, 10, 4), "grid");
  // The report opens with a line end, so it starts on row 6, below the "grid" left on row 5, and
  // does not overwrite it.
  EXPECT_EQ(rowText(6, 1, reportFor("Overflow").size()), reportFor("Overflow"));
  // The fixed part for "Overflow" is 8 + 35 = 43 characters, so the site starts in column 44 and
  // its colon, the fifth character, is in column 48.
  EXPECT_EQ(rowText(6, static_cast<int>(reportFor("Overflow").size()) + 5, 1), ":");
  EXPECT_EQ(rowText(7), std::string(80, ' ')) << "an empty row before the prompt to press a key";
  EXPECT_EQ(rowText(8, 1, 39), "Premere un tasto per tornare al sistema");
  EXPECT_EQ(screen().row(), 9);
  EXPECT_EQ(screen().column(), 1);
  EXPECT_EQ(screen().cell(6, 1).attribute, 15) << "the report is written in the current colour";
  EXPECT_EQ(device->discards, 1);
  ASSERT_EQ(device->keys.size(), 1u) << "exactly one fresh key is taken";
  EXPECT_EQ(device->keys.front(), "later");
  // A pause first, so that a key pressed in the moment of the failure is
  // thrown away with the rest of the typeahead, then the wait.
  EXPECT_EQ(device->events, (std::vector<std::string>{"pause 500", "discard", "read"}));
}

TEST_F(ProgramEnd, ReportThatStandardOutputWillNotTakeGoesToStandardError) {
  device->outputConsole = false;
  device->standardOutputFails = true;
  // Taken here and passed in, so that the exact expected text, site included, can be built with
  // errorStopReport instead of being matched in parts.
  const console::CallSite site = console::CallSite::current();
  EXPECT_EQ(exitStatusOf([&] { errorStop("Disco pieno", site); }), 1);
  EXPECT_EQ(device->standardError, errorStopReport("Disco pieno", site));
  EXPECT_EQ(device->standardOutput, "");

  // The break's text goes the same way, and its status stays 0.
  fresh();
  // The device switches are set again because fresh() starts over with a new console.
  device->outputConsole = false;
  device->standardOutputFails = true;
  EXPECT_EQ(exitStatusOf([] {
              console::reportText("*Interruzione*");
              console::finishStop(0);
            }),
            0);
  EXPECT_EQ(device->standardError, "*Interruzione*");

  // On the console the report is on the screen, whatever standard output does.
  fresh();
  device->standardOutputFails = true;
  // Redirected input leaves out the key wait, so the stop needs no scripted key here.
  device->inputConsole = false;
  EXPECT_EQ(exitStatusOf([] { errorStop("Overflow"); }), 1);
  EXPECT_EQ(rowText(2, 1, reportFor("Overflow").size()), reportFor("Overflow"));
  EXPECT_EQ(device->standardError, "");
}

TEST_F(ProgramEnd, KeyWaitIsLeftOutWhenInputIsRedirected) {
  device->inputConsole = false;
  device->keys = {"k"};
  EXPECT_EQ(exitStatusOf([] { errorStop("Overflow"); }), 1);
  EXPECT_EQ(device->discards, 0);
  EXPECT_EQ(device->keys.size(), 1u);
}

TEST_F(ProgramEnd, CallSiteIsStablePerSiteAndDiffersBetweenSites) {
  // Runs one failing call on a fresh console and cuts the nine-character site out of the
  // redirected report, again counted back from the closing newline.
  auto siteOf = [this](auto&& call) {
    fresh();
    device->outputConsole = false;
    EXPECT_EQ(exitStatusOf(call), 1);
    return device->standardOutput.substr(device->standardOutput.size() - 10, 9);
  };
  std::string sites[3];
  // Both rounds run the same lambda at the same place in the source, so the two sites must agree.
  // The call after the loop stands elsewhere in this file and must differ, but only in its second
  // half.
  for (int i = 0; i < 2; ++i) sites[i] = siteOf([] { locate(0, 1); });
  sites[2] = siteOf([] { locate(1, 81); });
  EXPECT_EQ(sites[0], sites[1]);
  EXPECT_NE(sites[0], sites[2]);
  EXPECT_EQ(sites[0].substr(0, 4), sites[2].substr(0, 4)) << "same file, same first half";
}

// Each case lies one step outside a limit: colours run from 0 to 31, rows from 1 to 25, columns
// from 1 to 80, character codes from 0 to 255, and a joined text may hold 32767 characters.
TEST_F(ProgramEnd, OutOfRangeCallsStopWithIllegalCall) {
  const struct {
    const char* name;
    void (*call)();
  } cases[] = {
      {"setColour(-1)", [] { setColour(-1); }},  {"setColour(32)", [] { setColour(32); }},
      {"locate(0,1)", [] { locate(0, 1); }},     {"locate(26,1)", [] { locate(26, 1); }},
      {"locate(1,0)", [] { locate(1, 0); }},     {"locate(1,81)", [] { locate(1, 81); }},
      {"charText(-1)", [] { charText(-1); }},    {"charText(256)", [] { charText(256); }},
      {"joinText", [] { joinText(std::string(32767, 'a'), "b"); }},
  };
  for (const auto& c : cases) {
    fresh();
    device->outputConsole = false;
    EXPECT_EQ(exitStatusOf(c.call), 1) << c.name;
    EXPECT_NE(device->standardOutput.find(reportFor("Chiamata di funzione non lecita")), std::string::npos)
        << c.name << ": " << device->standardOutput;
  }
  // The limits themselves are accepted. Joining 32766 characters and one more gives exactly 32767,
  // and the position set by locate is still there afterwards because nothing was printed.
  fresh();
  locate(25, 80);
  setColour(0);
  setColour(31);
  EXPECT_EQ(joinText(std::string(32766, 'a'), "b").size(), 32767u);
  EXPECT_EQ(screen().row(), 25);
  EXPECT_EQ(screen().column(), 80);
}

}  // namespace
