/*
 * Exercises console output redirected into a host::VectorLines list. It covers how writes and
 * write-lines join into lines, when the list's onLineEnd callback fires, and how changes made to
 * the list from outside meet a half-written line. It also checks that line and null devices refuse
 * to open for input and that output after an OutputRedirect ends goes nowhere. The remaining
 * checks cover LogLine obeying host::DebugLog, and AskLine and SelectCover answering through
 * installed handlers or their defaults. Each redirect lives only for its test or loop pass, so no
 * partial line carries into the next case.
 */
#include "host/Dos.h"
#include "host/IORedirect.h"
#include "host/TextFile.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

/// Writes each text to the console, as a whole line where the flag says so.
void play(const std::vector<std::pair<bool, std::string>>& writes) {
    // The flag picks consoleLine, which ends the line, over consoleWrite, which leaves it open for
    // the next write.
    for (const auto& [line, text] : writes) {
        if (line) {
            host::consoleLine(text);
        } else {
            host::consoleWrite(text);
        }
    }
}

TEST(LinesDevice, JoinsWritesIntoLines) {
    struct Case {
        const char* name;
        std::vector<std::pair<bool, std::string>> writes; // (write-line?, text)
        Lines expected;
    };
    // The case names tie these lengths to the device's buffer: s127 puts the carriage return that
    // ends its line at the buffer's end, and s300 is long enough to arrive in pieces, which must
    // still join into one line.
    const std::string s127(127, 'x');
    const std::string s300(300, 'y');
    // Only a line feed ends a line. A lone carriage return stays in the text, but one directly
    // before a line feed is dropped, even when the line feed comes in a later write.
    const Case cases[] = {
        {"empty write-line adds an empty line", {{true, ""}}, {""}},
        {"writes continue one line", {{false, "abc"}, {false, "def"}, {true, ""}}, {"abcdef"}},
        {"a long line arrives in pieces", {{true, s300}}, {s300}},
        {"line feed in the middle", {{false, "ab\ncd"}, {false, "e"}}, {"ab", "cde"}},
        {"carriage return at the buffer's end", {{true, s127}, {true, "z"}}, {s127, "z"}},
        {"lone carriage return is kept", {{false, "a\rb"}, {true, ""}}, {"a\rb"}},
        {"carriage return before a later line feed", {{false, "a\r"}, {false, "\nb"}}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list and redirect for each case keep one case's open line from running into the
        // next case.
        host::VectorLines list;
        host::OutputRedirect redirect(list);
        play(c.writes);
        // An unfinished last line, such as "cde", is already in lines, so the list holds open text
        // as well as finished lines.
        EXPECT_EQ(list.lines, c.expected);
    }
}

TEST(LinesDevice, TellsOfEachLineWhenItIsCompleted) {
    struct Case {
        const char* name;
        std::vector<std::pair<bool, std::string>> writes; // (write-line?, text)
        Lines completed;                                  // as they read when completed
    };
    const std::string s127(127, 'x');
    const std::string s300(300, 'y');
    // These differ from the joined lines above: text still open, like "cde" or "b", is never
    // reported, and a long line is reported once, not once per piece.
    const Case cases[] = {
        {"a write without a line end completes nothing", {{false, "abc"}}, {}},
        {"writes continue the line they complete", {{false, "abc"}, {true, "def"}}, {"abcdef"}},
        {"empty write-line", {{true, ""}}, {""}},
        {"a long line once, whole", {{true, s300}}, {s300}},
        {"carriage return at the buffer's end", {{true, s127}}, {s127}},
        {"line feed in the middle", {{false, "ab\ncd"}}, {"ab"}},
        {"carriage return before a later line feed", {{false, "a\r"}, {false, "\nb"}}, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::VectorLines list;
        Lines completed;
        // The callback reads the line by index at the moment it fires, so it records the text as
        // it stood when completed; at() throws on a bad index.
        list.onLineEnd = [&](int index) { completed.push_back(list.lines.at(index)); };
        host::OutputRedirect redirect(list);
        play(c.writes);
        EXPECT_EQ(completed, c.completed);
    }
}

TEST(LinesDevice, TextAfterOutsideChangesStartsANewLine) {
    host::VectorLines list;
    host::OutputRedirect redirect(list);
    host::consoleWrite("partial");
    // A line added from outside closes the open "partial" line, so the next write starts a new
    // entry instead of extending it.
    list.add("from outside");
    host::consoleWrite("next");
    EXPECT_EQ(list.lines, (Lines{"partial", "from outside", "next"}));

    // After the clear, the still-open "next" line is not continued; the write-line gives one new
    // entry.
    list.lines.clear();
    host::consoleLine("after clear");
    EXPECT_EQ(list.lines, (Lines{"after clear"}));
}

TEST(LinesDevice, AppendStartsAfterExistingLines) {
    host::VectorLines list;
    list.lines = {"kept"};
    host::TextFile file;
    host::AssignLines(file, list);
    // append() returns 0 on success, and the following write goes after the existing "kept" line
    // instead of replacing it.
    ASSERT_EQ(file.append(), 0);
    file.write("more");
    EXPECT_EQ(list.lines, (Lines{"kept", "more"}));
}

TEST(OutputDevices, OpeningForInputFails) {
    host::VectorLines list;
    host::TextFile lines;
    host::AssignLines(lines, list);
    // Both devices only take output, so reset, which opens for reading, returns -1.
    EXPECT_EQ(lines.reset(), -1);
    host::TextFile null;
    host::AssignNull(null);
    EXPECT_EQ(null.reset(), -1);
}

TEST(OutputDevices, TheNullDeviceDiscardsAfterARun) {
    host::VectorLines list;
    {
        host::OutputRedirect redirect(list);
        host::consoleLine("during");
    }
    // With the redirect gone, output goes to the null device, so "after" never reaches the list.
    host::consoleLine("after");
    EXPECT_EQ(list.lines, (Lines{"during"}));
}

TEST(LogLine, WritesOnlyWhileDebugging) {
    host::VectorLines list;
    host::OutputRedirect redirect(list);
    host::DebugLog = false;
    host::LogLine("hidden");
    host::DebugLog = true;
    // An empty LogLine still gives an empty line while debugging is on.
    host::LogLine("");
    host::LogLine("shown");
    // DebugLog is global, so it is set back to false here to leave later tests as they expect.
    host::DebugLog = false;
    EXPECT_EQ(list.lines, (Lines{"", "shown"}));
}

TEST(Questions, AskLineAndSelectCoverUseTheInstalledAnswers) {
    host::VectorLines list;
    host::OutputRedirect redirect(list);
    // With no handler installed, AskLine returns an empty string.
    EXPECT_EQ(host::AskLine(), "");
    host::SetAskLineHandler([] { return std::string("JK"); });
    EXPECT_EQ(host::AskLine(), "JK");
    // Installing an empty function removes the handler again.
    host::SetAskLineHandler({});

    host::consoleWrite("SELECTED COVER: > ");
    host::SetSelectCoverHandler([] { return std::string("0"); });
    EXPECT_EQ(host::SelectCover(), "0");
    host::SetSelectCoverHandler({});
    EXPECT_EQ(host::SelectCover(), "Q");
    // SelectCover writes its answer to the console: "0" completes the prompt written just before,
    // and the default "Q" then appears as a line of its own.
    EXPECT_EQ(list.lines, (Lines{"SELECTED COVER: > 0", "Q"}));
}

} // namespace
