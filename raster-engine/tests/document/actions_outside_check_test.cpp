// Checks from outside: every action document Korvi writes loads in jq and in
// Python's json module with the same names, and the JSON files Debian
// packages install read to the values nlohmann-json reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"
#include "raster-engine/actions/actions_document.h"
#include "raster-engine/actions/json_value.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::actions {
namespace {

// An absolute path, so the interpreter whose presence is checked is also the one that runs,
// whatever PATH holds.
constexpr char kPython[] = "/usr/bin/python3";

// Names that must stay JSON whatever bytes they hold.
std::vector<ActionSet> awkward_sets() {
  // The later entries are each invalid UTF-8 in a different way: bytes that can never start a
  // character, a sequence cut short, an encoded surrogate, and a slash encoded in two bytes where
  // one is required.
  const std::vector<std::string> names = {
      "plain",          "quote \" backslash \\ slash /", "controls \x01\x08\t\n\x0c\r\x1f\x7f",
      "caf\xC3\xA9 \xF0\x9F\x98\x80", "stray \xFF\xFE bytes", "cut \xC3",
      "surrogate \xED\xA0\xBD", "overlong \xC0\xAF",
  };
  std::vector<ActionSet> sets;
  for (const std::string& name : names) {
    ActionSet set;
    set.name = name;
    Action action;
    // The same awkward bytes go into the action name, tool and label too, so every one of these
    // string members passes through the writer's escaping.
    action.name = name + " action";
    ActionStep step;
    step.tool = "bq_" + name;
    step.label = name;
    step.args = "{\n \"radius\" : 2.50, \"text\": \"a\\u00e9\" }";
    action.steps.push_back(step);
    ActionStep broken = step;
    // An object cut off in the middle would break the whole file if it were copied out. The writer
    // has to put {} in its place, and the Python script checks this on the second step.
    broken.args = "{\"cut\":";
    action.steps.push_back(broken);
    set.actions.push_back(action);
    sets.push_back(set);
  }
  return sets;
}

TEST(ActionsOutsideCheck, exports_load_in_jq_and_python) {
  korvi::testing::TempDir dir;
  std::filesystem::path file = dir / "export.bqactions.json";
  std::string text = write_actions_document(awkward_sets());
  // The outside programs read a real file, so this must succeed before either is started.
  ASSERT_TRUE(platform::write_file_atomically(file, text));
  // Skipping leaves the test at once. Without jq the Python part does not run either, while a
  // missing Python still leaves the jq checks done.
  if (!korvi::testing::program_on_path("jq")) {
    GTEST_SKIP() << "jq is not installed";
  }
  std::string error;
  // With -e, jq also fails when its last output is null or false. The filter prints the whole
  // document, an object, so success means that it parsed.
  EXPECT_TRUE(korvi::testing::run_program({"jq", "-e", ".", file.string()}, {}, &error)) << error;
  std::string jq_names;
  ASSERT_TRUE(korvi::testing::run_program_output({"jq", "-r", ".sets[].name", file.string()}, &jq_names));
  if (!std::filesystem::exists(kPython)) GTEST_SKIP() << "Debian's python3 is not installed";
  // Python prints the names it read as UTF-8 JSON, one per line, for comparison with our reading.
  const std::string script =
      "import json,sys\n"
      "d=json.load(open(sys.argv[1],encoding='utf-8'))\n"
      "assert d['format']=='bqactions' and d['version']==1\n"
      "for s in d['sets']:\n"
      "  assert s['actions'][0]['steps'][0]['args']['radius']==2.5\n"
      "  assert s['actions'][0]['steps'][1]['args']=={}\n"
      "  print(json.dumps(s['name'],ensure_ascii=True))\n";
  std::string python_names;
  ASSERT_TRUE(korvi::testing::run_program_output({kPython, "-c", script, file.string()}, &python_names, {}, &error))
      << error;
  std::vector<ActionSet> sets;
  // The expected names come from reading the text back, not from awkward_sets(), because malformed
  // bytes change on the way: a stray 0xFF is U+00FF for every reader of the file.
  ASSERT_TRUE(parse_actions_document(text, &sets, &error)) << error;
  std::string ours;
  for (const ActionSet& set : sets) {
    nlohmann::json name = nlohmann::json::parse("\"" + escape_json_string(set.name) + "\"");
    // The dump uses no indentation and escapes everything outside ASCII, matching ensure_ascii in
    // the script, so the two outputs can be compared as plain text. The newline stands for the one
    // print adds after each name.
    ours += name.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + "\n";
  }
  EXPECT_EQ(python_names, ours);
}

// Our tree as nlohmann's: a repeated key keeps its last value, as nlohmann does.
nlohmann::json as_nlohmann(const json::JsonValue& value) {
  switch (value.kind) {
    case json::JsonKind::null: return nullptr;
    case json::JsonKind::boolean: return value.boolean;
    // Integers become doubles here as well. The comparison still holds because nlohmann compares
    // an integer and a floating-point number by value, so 1 equals 1.0.
    case json::JsonKind::number: return value.number;
    case json::JsonKind::string: return value.string;
    case json::JsonKind::array: {
      nlohmann::json array = nlohmann::json::array();
      for (const auto& item : value.items) array.push_back(as_nlohmann(item));
      return array;
    }
    case json::JsonKind::object: {
      nlohmann::json object = nlohmann::json::object();
      // Members are visited in source order and assignment overwrites, so the last duplicate wins.
      // Calling find on our value would give the first one and disagree with nlohmann.
      for (const auto& member : value.members) object[member.key] = as_nlohmann(member.value);
      return object;
    }
  }
  // Reached only if kind holds none of the listed values.
  return nullptr;
}

TEST(ActionsOutsideCheck, debian_json_files_read_as_nlohmann_reads_them) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const char* root : {"/usr/share", "/usr/lib/python3"}) {
    // The error_code overloads keep the walk from throwing: a missing root gives an end iterator
    // at once, and an error while advancing ends the walk of that root.
    for (auto it = std::filesystem::recursive_directory_iterator(root, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      // Files must be under 8 MiB, well below the reader's own 64 MiB limit, so no file here can
      // be refused for its size.
      if (it->is_regular_file(ec) && it->path().extension() == ".json" && it->file_size(ec) < (8u << 20)) {
        files.push_back(it->path());
      }
      // Bounds the running time. The break leaves only the current root, so the next one still
      // looks at a single entry before it stops too.
      if (files.size() >= 400) break;
    }
  }
  if (files.empty()) GTEST_SKIP() << "no JSON files are installed";
  int compared = 0;
  for (const auto& file : files) {
    std::string text;
    if (!platform::read_file(file, &text)) continue;
    // The last argument turns exceptions off, so text that nlohmann cannot parse comes back as a
    // discarded value.
    nlohmann::json theirs = nlohmann::json::parse(text, nullptr, false);
    json::JsonValue value;
    std::string error;
    bool ok = json::parse_json_document(text, &value, &error);
    // The comparison goes one way. Whatever nlohmann accepts our reader must accept, but files it
    // rejects are passed over, since our reader takes some input that it does not, such as leading
    // zeros.
    if (theirs.is_discarded()) continue;
    ASSERT_TRUE(ok) << file << ": " << error;
    EXPECT_EQ(as_nlohmann(value), theirs) << file;
    ++compared;
  }
  // Without this the test could pass after skipping every file as unreadable or rejected.
  EXPECT_GT(compared, 0);
  std::printf("compared %d installed JSON files with nlohmann-json\n", compared);
}

}  // namespace
}  // namespace photodoc::actions
