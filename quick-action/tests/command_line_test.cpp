/*
 * Runs the parser over a table of argument lists and compares the action and the request, then
 * checks the wording of the errors and the help. No file needs to exist, because parsing only
 * sorts strings.
 */
#include "quick-action/request/command_line.h"

#include <gtest/gtest.h>

namespace quickaction {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, options_and_files_are_read_as_the_file_managers_pass_them) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::optional<std::string> kind, name;
    std::vector<std::string> items;
  };
  // The rows cover both ways to give a value, option-like names after --, a missing kind, which
  // the parser accepts, and a file URI, which it passes on undecoded.
  const Case cases[] = {
      {{"--kind", "jpg", "a.png", "b.tif"}, Action::run, "jpg", std::nullopt, {"a.png", "b.tif"}},
      {{"--kind=srgb", "--name", "Convert to sRGB", "x.png"}, Action::run, "srgb", "Convert to sRGB", {"x.png"}},
      {{"--kind", "invert", "--", "-odd.png", "--kind"}, Action::run, "invert", std::nullopt, {"-odd.png", "--kind"}},
      {{"a.png"}, Action::run, std::nullopt, std::nullopt, {"a.png"}},
      {{"--kind", "jpg", "file:///home/u/My%20Pictures/a.png"}, Action::run, "jpg", std::nullopt,
       {"file:///home/u/My%20Pictures/a.png"}},
      {{"--kind"}, Action::usage_error, std::nullopt, std::nullopt, {}},
      {{"--colour", "a.png"}, Action::usage_error, std::nullopt, std::nullopt, {}},
      {{"--help", "--kind", "jpg"}, Action::help, std::nullopt, std::nullopt, {}},
      {{"-v"}, Action::version, std::nullopt, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    const CommandLine line = parse_command_line(c.args);
    // Names the row in a failure by its first argument; several rows share "--kind".
    const std::string label = c.args.empty() ? "" : c.args[0];
    EXPECT_EQ(line.action, c.action) << label;
    // For other actions the request is not compared, so the empty fields in those rows claim
    // nothing.
    if (c.action != Action::run) continue;
    EXPECT_EQ(line.request.kind, c.kind) << label;
    EXPECT_EQ(line.request.name, c.name) << label;
    EXPECT_EQ(line.request.items, c.items) << label;
  }
}

TEST(CommandLine, usage_errors_say_what_was_wrong) {
  EXPECT_EQ(parse_command_line({"--kind"}).message, "The option --kind needs a value.");
  EXPECT_EQ(parse_command_line({"--colour"}).message, "Unknown option --colour.");
  // The kinds in the help come from the table of kinds, so this also shows that the table was
  // listed.
  EXPECT_NE(usage_text().find("grayscale-jpg"), std::string::npos);
}

}  // namespace
}  // namespace quickaction
