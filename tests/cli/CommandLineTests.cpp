// velora-cli's argument parsing on its own: which command a command line chooses, with what
// arguments, and which command lines are refused; and the merge command's input options.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/MergeInput.h"

using namespace velora::cli;

namespace {

// The parsed arguments, or nothing when the command line is refused.
std::optional<CommandLineArguments> parse(std::vector<std::string> words) {
    // argv[0] is taken as the program's name, so the tests' word lists can begin at the command.
    // The insert has to come before any pointer is collected, since it can move the strings that
    // argv points into.
    words.insert(words.begin(), "velora-cli");
    std::vector<const char*> argv;
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    // A new parser for each call keeps one command line's settings out of the next result.
    CommandLine commandLine;
    try {
        return commandLine.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError&) {
        // CLI11 reports a refused command line, and also a request for help, as a ParseError. Any
        // other exception passes through and fails the test.
        return std::nullopt;
    }
}

}  // namespace

TEST(CommandLineTest, ChoosesTheCommandAndFillsItsArguments) {
    auto speed = parse({"speed", "0.5", "in.mp4", "-o", "out.mp4", "--json"});
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->command, Command::speed);
    EXPECT_DOUBLE_EQ(speed->speed.factor, 0.5);
    EXPECT_EQ(speed->speed.input, "in.mp4");
    EXPECT_EQ(speed->speed.output, "out.mp4");
    EXPECT_TRUE(speed->speed.json);
    EXPECT_FALSE(speed->speed.smooth);
    // 0.25 is accepted here and 0.2 is refused below, so the lowest factor lies above 0.2 and no
    // higher than 0.25.
    EXPECT_TRUE(parse({"speed", "0.25", "in.mp4", "--smooth"})->speed.smooth);

    auto trim = parse({"trim", "in.mov", "--start", "0.25", "--end", "1.5"});
    ASSERT_TRUE(trim);
    EXPECT_EQ(trim->command, Command::trim);
    EXPECT_FLOAT_EQ(trim->trim.startSeconds, 0.25f);
    EXPECT_FLOAT_EQ(trim->trim.endSeconds, 1.5f);
    EXPECT_EQ(trim->trim.input, "in.mov");

    // The first word is the movie and the rest are sounds, in order. The movie keeps its
    // ",start=1" as plain text here; parseMergeInput is what splits options off.
    auto merge = parse({"merge", "m.mp4,start=1", "a.m4a", "b.mp3", "--output=o.mp4"});
    ASSERT_TRUE(merge);
    EXPECT_EQ(merge->command, Command::merge);
    EXPECT_EQ(merge->mergeMovie, "m.mp4,start=1");
    EXPECT_EQ(merge->mergeSounds, (std::vector<std::string>{"a.m4a", "b.mp3"}));
    EXPECT_EQ(merge->mergeOutput, "o.mp4");

    auto filter = parse({"filter", "Noir", "in.mp4"});
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->command, Command::filter);
    EXPECT_EQ(filter->filter.name, "Noir");

    const std::pair<std::vector<std::string>, Command> others[] = {
        {{"probe", "in.mp4"}, Command::probe},
        {{"reverse", "in.mp4"}, Command::reverse},
        {{"music", "in.mp4", "--track", "Sunny"}, Command::music},
        {{"filters", "--json"}, Command::filters},
    };
    for (const auto& [words, command] : others) {
        auto arguments = parse(words);
        ASSERT_TRUE(arguments) << words.front();
        EXPECT_EQ(arguments->command, command) << words.front();
    }
}

TEST(CommandLineTest, RefusesWrongCommandLines) {
    // In order: no command, an unknown command, a factor too high, too low and not a number, a
    // missing input, trim without --end, music without --track, a second input, a second command,
    // an unknown option.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"jump", "in.mp4"},
        {"speed", "3", "in.mp4"},
        {"speed", "0.2", "in.mp4"},
        {"speed", "fast", "in.mp4"},
        {"speed", "0.5"},
        {"trim", "in.mp4", "--start", "0"},
        {"music", "in.mp4"},
        {"probe", "a.mp4", "b.mp4"},
        {"probe", "a.mp4", "reverse", "b.mp4"},
        {"reverse", "in.mp4", "--colour"},
    };
    for (const std::vector<std::string>& words : refused) {
        EXPECT_FALSE(parse(words)) << ::testing::PrintToString(words);
    }
}

TEST(MergeInputTest, ReadsThePathAndItsOptions) {
    std::optional<MergeInput> plain = parseMergeInput("song.mp3");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->path, "song.mp3");
    EXPECT_FLOAT_EQ(plain->volume, 1.0f);
    EXPECT_DOUBLE_EQ(plain->startSeconds, 0.0);
    EXPECT_FALSE(plain->durationSeconds);

    // The path ends at the first comma and keeps its space.
    std::optional<MergeInput> full = parseMergeInput("a b.m4a,start=1.5,volume=0.25,duration=2");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->path, "a b.m4a");
    EXPECT_DOUBLE_EQ(full->startSeconds, 1.5);
    EXPECT_FLOAT_EQ(full->volume, 0.25f);
    ASSERT_TRUE(full->durationSeconds);
    EXPECT_DOUBLE_EQ(*full->durationSeconds, 2.0);

    // In order: no equals sign, no value, text after the number, an unknown option, no number at
    // all, and a number too large for a double.
    for (const char* refused : {"a.mp3,start", "a.mp3,start=", "a.mp3,start=1s", "a.mp3,pan=1",
                                "a.mp3,volume=x", "a.mp3,start=1e999"}) {
        EXPECT_FALSE(parseMergeInput(refused)) << refused;
    }
}
