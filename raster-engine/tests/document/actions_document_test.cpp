// The recorded-actions document: the writer's exact bytes, the reader's
// defaults and refusals, and round trips that keep argument text byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster-engine/actions/actions_document.h"

namespace photodoc::actions {
namespace {

// Runs the parser and folds both outcomes into one string, "ok" or the error message, so a case
// table can compare plain text. The list starts with one set because a parser that clears or fills
// its output before it has accepted the whole document would change that count.
std::string refusal(std::string_view text) {
  std::vector<ActionSet> sets(1);
  sets[0].name = "kept";
  std::string error;
  if (parse_actions_document(text, &sets, &error)) return "ok";
  EXPECT_EQ(sets.size(), 1u) << "a refusal leaves the list alone";
  return error;
}

// Reads text that must parse. The check is EXPECT because ASSERT cannot be used in a function that
// returns a value, so after a failure the test carries on with whatever the list holds.
std::vector<ActionSet> read(std::string_view text) {
  std::vector<ActionSet> sets;
  std::string error;
  EXPECT_TRUE(parse_actions_document(text, &sets, &error)) << error << " for " << text;
  return sets;
}

// The default args "{}" has to equal what the reader stores when a step has no args, since a test
// below compares a parsed step with step_of("t") as a whole.
ActionStep step_of(std::string tool, std::string args = "{}") {
  ActionStep step;
  step.tool = std::move(tool);
  step.args = std::move(args);
  return step;
}

// Builds the smallest set that carries a step: one action, named "a", holding just that step.
ActionSet set_with_step(std::string name, ActionStep step) {
  ActionSet set;
  set.name = std::move(name);
  set.actions.emplace_back();
  set.actions[0].name = "a";
  set.actions[0].steps.push_back(std::move(step));
  return set;
}

// Splices the sets text in unchecked behind a valid format and version, so a refusal can only come
// from the sets value itself.
std::string with_sets(std::string_view sets) {
  return std::string(R"({"format":"bqactions","version":1,"sets":)") + std::string(sets) + "}";
}

// The count adds up as 22 for the brace, format member and comma, 12 for the version member and
// its comma, and 10 for the empty sets array and closing brace.
TEST(ActionsDocument, empty_library_is_44_characters) {
  std::string text = write_actions_document({});
  EXPECT_EQ(text, R"({"format":"bqactions","version":1,"sets":[]})");
  EXPECT_EQ(text.size(), 44u);
  EXPECT_TRUE(read(text).empty());
}

TEST(ActionsDocument, writer_emits_every_member_in_fixed_order) {
  ActionSet set;
  set.name = "Set";
  Action action;
  action.name = "Act";
  action.fkey = 5;
  action.shift = true;
  action.color = 3;
  ActionStep step;
  step.tool = "bq_blur";
  step.label = "Blur";
  // The odd spacing inside the braces must reappear in the output, which shows that args is copied
  // as text and not parsed and printed again.
  step.args = "{ \"radius\" : 2.5 }";
  // Only dialog_capable is set while dialog stays false, so a writer that swapped the two would
  // fail the comparison.
  step.dialog_capable = true;
  action.steps.push_back(step);
  set.actions.push_back(action);
  // The adjacent literals join into a single string, so member order, the absence of whitespace
  // between members and the default values are all pinned at once. Adding a member to the writer
  // means changing this text.
  EXPECT_EQ(write_actions_document({set}),
            R"({"format":"bqactions","version":1,"sets":[{"name":"Set","enabled":true,"expanded":true,"actions":[)"
            R"({"name":"Act","fkey":5,"shift":true,"command":false,"color":3,"enabled":true,"expanded":true,"steps":[)"
            R"({"tool":"bq_blur","label":"Blur","enabled":true,"dialog":false,"dialog_capable":true,"expanded":false,)"
            R"("args":{ "radius" : 2.5 }}]}]}]})");
}

TEST(ActionsDocument, refusals_give_one_message_each) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The rows run from the outside in: syntax, top-level type, format, version, sets, then entries.
  // A repeated format key counts by its first value, so "other" followed by "bqactions" is
  // refused. Version 0.9 truncates to 0 and fails, and the string "1" is not taken as a number. A
  // fault at any depth inside a set, such as a step without a tool or args that is an array, gives
  // the one set message.
  const Case cases[] = {
      {"{", "malformed JSON near offset 1"},
      {"{} {}", "trailing content after the JSON document"},
      {"[]", "the document is not a JSON object"},
      {R"({"version":1})", "not a .bqactions document (missing format tag)"},
      {R"({"format":7,"version":1})", "not a .bqactions document (missing format tag)"},
      {R"({"format":"BQACTIONS","version":1})", "not a .bqactions document (missing format tag)"},
      {R"({"format":"other","format":"bqactions","version":1})", "not a .bqactions document (missing format tag)"},
      {R"({"format":"bqactions"})", "unsupported .bqactions version"},
      {R"({"format":"bqactions","version":"1"})", "unsupported .bqactions version"},
      {R"({"format":"bqactions","version":0.9})", "unsupported .bqactions version"},
      {R"({"format":"bqactions","version":2})", "unsupported .bqactions version"},
      {R"({"format":"bqactions","version":1,"sets":{}})", "\"sets\" is not an array"},
      {with_sets("[1]"), "a set entry is malformed"},
      {with_sets(R"([{"enabled":true}])"), "a set entry is malformed"},
      {with_sets(R"([{"name":"s","actions":{}}])"), "a set entry is malformed"},
      {with_sets(R"([{"name":"s","actions":[{"fkey":1}]}])"), "a set entry is malformed"},
      {with_sets(R"([{"name":"s","actions":[{"name":"a","steps":[{"label":"x"}]}]}])"), "a set entry is malformed"},
      {with_sets(R"([{"name":"s","actions":[{"name":"a","steps":[{"tool":"t","args":[]}]}]}])"), "a set entry is malformed"},
      {with_sets(R"([{"name":"s","actions":[{"name":"a","steps":[{"tool":"t","args":"x"}]}]}])"), "a set entry is malformed"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.text), c.message) << c.text;
  // The quotes around sets count as one character each: 6 for the quoted word and 16 for the rest.
  EXPECT_EQ(std::string("\"sets\" is not an array").size(), 22u);
}

TEST(ActionsDocument, versions_truncate_toward_zero_and_format_may_come_last) {
  // 1.9 truncates to 1 and is accepted, while the refusal table shows 2 turned down, so the
  // accepted range is 1 up to but not including 2.
  for (std::string version : {"1", "1.0", "1.5", "1.9"}) {
    // Format stands after sets here, so the reader cannot demand the tag before it has read the
    // other members.
    EXPECT_EQ(refusal(R"({"sets":[],"version":)" + version + R"(,"format":"bqactions"})"), "ok") << version;
  }
  // A missing sets member means an empty library, unlike a sets member of the wrong type, which is
  // refused.
  EXPECT_TRUE(read(R"({"format":"bqactions","version":1})").empty());
}

TEST(ActionsDocument, missing_and_mistyped_members_take_their_defaults) {
  // Wrong types and out-of-range numbers in optional members do not refuse the document. Only the
  // required names and tool, and the types of the containers, can do that.
  auto sets = read(with_sets(R"([{"name":"s","enabled":1,"comment":"x","actions":[)"
                             R"({"name":"a","fkey":3.7,"color":8,"shift":"yes","enabled":false,"steps":[{"tool":"t","label":4}]},)"
                             R"({"name":"b","fkey":13},{"name":"c","fkey":-1,"color":-0.5},{"name":"d","fkey":true,"color":7.9}]}])"));
  ASSERT_EQ(sets.size(), 1u);
  // The number 1 is not a boolean, so enabled keeps its default of true instead of being
  // converted.
  EXPECT_TRUE(sets[0].enabled);
  EXPECT_TRUE(sets[0].expanded);
  ASSERT_EQ(sets[0].actions.size(), 4u);
  const Action& a = sets[0].actions[0];
  // A fraction is cut off, so 3.7 becomes 3. An out-of-range value is not clamped to the nearest
  // limit: color 8 becomes 0, not 7.
  EXPECT_EQ(a.fkey, 3);
  EXPECT_EQ(a.color, 0);
  EXPECT_FALSE(a.shift);
  EXPECT_FALSE(a.enabled);
  EXPECT_TRUE(a.expanded);
  ASSERT_EQ(a.steps.size(), 1u);
  // Comparing the whole step covers the numeric label, which falls back to the default, and the
  // absent args, which become "{}".
  EXPECT_EQ(a.steps[0], step_of("t"));
  // Key 13 is just past the range and -1 is below it; both end as 0. In the last action, true is
  // no number and gives 0 too, while color 7.9 is still accepted as 7.
  EXPECT_EQ(sets[0].actions[1].fkey, 0);
  EXPECT_EQ(sets[0].actions[2].fkey, 0);
  EXPECT_EQ(sets[0].actions[2].color, 0);
  EXPECT_EQ(sets[0].actions[3].fkey, 0);
  EXPECT_EQ(sets[0].actions[3].color, 7);
  // Unknown members are not written back.
  EXPECT_EQ(write_actions_document(sets).find("comment"), std::string::npos);
}

TEST(ActionsDocument, args_text_survives_byte_for_byte) {
  // Each oddity here would be lost by reformatting: the trailing zero of 2.50, mixed line endings,
  // a tab, uneven spaces, and an escape that must stay six characters instead of turning into
  // UTF-8.
  const std::string args = "{\n  \"radius\": 2.50,\r\n\t\"name\" : \"a\\u00e9\" , \"n\":[1, 2 ]\n}";
  std::string text = with_sets(R"([{"name":"s","actions":[{"name":"a","steps":[{"tool":"t","args":)" + args + "}]}]}]");
  auto sets = read(text);
  ASSERT_EQ(sets[0].actions[0].steps[0].args, args);
  std::string written = write_actions_document(sets);
  EXPECT_NE(written.find(args), std::string::npos);
  // A second read must equal the first, so writing loses nothing that the reader had kept.
  EXPECT_EQ(read(written), sets);
}

TEST(ActionsDocument, args_that_are_not_one_object_are_written_as_empty) {
  // The last entry is a well-formed object to the JSON reader, which lets a raw 0xFF through in
  // strings, yet the writer still replaces it. Args must therefore be valid UTF-8 as well as a
  // single object.
  for (std::string args : {"", "{\"a\":", "[1]", "\"x\"", "{} {}", "7", "{\"a\":\"\xFF\"}"}) {
    std::string written = write_actions_document({set_with_step("s", step_of("t", args))});
    // The second closing brace belongs to the step. Including it proves that the empty object is
    // the full args value and the step's last member.
    EXPECT_NE(written.find("\"args\":{}}"), std::string::npos) << args;
    EXPECT_EQ(refusal(written), "ok") << args;
  }
}

TEST(ActionsDocument, escapes_keep_names_json_and_read_back) {
  struct Case {
    std::string bytes;
    std::string escaped;
    std::string read_back;
  };
  const Case cases[] = {
      {"q\"b\\t\t\x01/", "q\\\"b\\\\t\\t\\u0001/", "q\"b\\t\t\x01/"},
      {"\b\f\n\r\x1f\x7f", "\\b\\f\\n\\r\\u001f\x7f", "\b\f\n\r\x1f\x7f"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      // A stray byte reads back as its Latin-1 character.
      {"a\xFF" "b", "a\\u00ffb", "a\xC3\xBF" "b"},
      {"\xC3", "\\u00c3", "\xC3\x83"},
      // An encoded lone surrogate is written as the replacement character.
      {"\xED\xA0\xBD", "\\ufffd", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escape_json_string(c.bytes), c.escaped);
    ActionSet set;
    set.name = c.bytes;
    // The set has no actions, which is enough, because only its name is under test.
    auto sets = read(write_actions_document({set}));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].name, c.read_back);
  }
}

}  // namespace
}  // namespace photodoc::actions
