// The runner's life cycle: object-model loading, results, the undo step of
// a run, the time limit and hostile scripts.

#include <gtest/gtest.h>

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "script_support.h"
#include "testing/temp_dir.h"

namespace svgscene::testing {
namespace {

// Cairo hands the encoded picture over in pieces, so the callback appends each one to the string
// passed as its closure. Keeping the bytes in memory lets a test write the same picture under
// several names.
std::string one_pixel_png() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  std::string bytes;
  cairo_surface_write_to_png_stream(
      s,
      [](void* out, const unsigned char* data, unsigned int n) {
        // The length is passed on because PNG data holds zero bytes, at which a plain C string
        // would end.
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(s);
  return bytes;
}

// The asset root, limits and hosts are set through free functions and outlive a scene. Resetting
// them on both sides of a test keeps one test's missing files or short limit out of the next.
class ScriptRunner : public ::testing::Test {
 protected:
  void SetUp() override { use_source_assets(); }
  // Some hosts set below capture a test's locals by reference. They are replaced here, after the
  // test body has ended and before another test can run a script.
  void TearDown() override { use_source_assets(); }
};

TEST_F(ScriptRunner, WithoutAssetRootNothingRunsAndTheSceneIsUntouched) {
  set_script_asset_root("", "");
  ScriptScene doc(kLayeredDocument);
  // Documents are compared as serialized text throughout, so "untouched" means byte for byte and
  // not merely the same elements.
  const std::string before = doc.scene->to_xml();
  JsxResult r = doc.run("__scene.setAttr(__scene.getElementById('r'), 'fill', 'blue')", "Step");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "scripting asset root not set");
  EXPECT_FALSE(r.committed);
  EXPECT_EQ(r.changes, 0);
  // The label comes back in the result even when nothing ran, so a caller can name the step that
  // failed.
  EXPECT_EQ(r.label, "Step");
  EXPECT_EQ(doc.scene->to_xml(), before);
  EXPECT_TRUE(doc.scene->history.empty());
}

// Two kinds of write, one through the object model and one through __scene directly, must end up
// in the same undo step.
TEST_F(ScriptRunner, ARunThatChangedSomethingIsOneLabelledUndoStepAndUndoRedoAreByteIdentical) {
  ScriptScene doc(kLayeredDocument);
  const std::string before = doc.scene->to_xml();
  // The script's last expression, 42, becomes the run's value, while $.writeln goes to the output
  // and to the log callback.
  JsxResult r = doc.run(
      "var d = app.activeDocument; var p = d.pathItems.rectangle(-10, 20, 30, 40);"
      "var c = new RGBColor(); c.red = 0; c.green = 128; c.blue = 255; p.fillColor = c;"
      "$.writeln('made'); __scene.setAttr(__scene.getElementById('r'), 'stroke', '#000000'); 42",
      "Run Script: Boxes");
  // This is an ASSERT so that a failed run stops the test with its error, before the history is
  // examined.
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.committed);
  EXPECT_GT(r.changes, 0);
  EXPECT_EQ(r.output, "made");
  EXPECT_EQ(r.value, "42");
  // The size is asserted before history[0] is read, since an empty history has no first element.
  ASSERT_EQ(doc.scene->history.size(), 1u);
  EXPECT_EQ(doc.scene->history[0].label, "Run Script: Boxes");
  const std::string after = doc.scene->to_xml();
  // The components 0, 128 and 255 are 00, 80 and ff in hexadecimal, which gives #0080ff.
  EXPECT_NE(after.find("fill=\"#0080ff\""), std::string::npos) << after;
  doc.scene->undo();
  EXPECT_EQ(doc.scene->to_xml(), before);
  doc.scene->redo();
  EXPECT_EQ(doc.scene->to_xml(), after);
  // One $.writeln makes one log entry without a line break, the same text the result carries as
  // output.
  ASSERT_EQ(doc.log.size(), 1u);
  EXPECT_EQ(doc.log[0], "made");
}

TEST_F(ScriptRunner, ReadingScriptsLeaveNoStepAndAnEmptyLabelIsRunScript) {
  ScriptScene doc(kLayeredDocument);
  // No label is passed, so the helper's default empty string reaches the runner, and the result
  // must name the step "Run script".
  JsxResult r = doc.run("__scene.getAttr(__scene.getElementById('r'), 'fill')");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.value, "#ff0000");
  EXPECT_FALSE(r.committed);
  EXPECT_EQ(r.changes, 0);
  EXPECT_EQ(r.label, "Run script");
  EXPECT_TRUE(doc.scene->history.empty());
}

TEST_F(ScriptRunner, AFailureAfterChangesIsRolledBackWhole) {
  // Three attribute writes and one new rectangle make at least four changes, the number the loop
  // below expects to be counted before the failure.
  constexpr const char* kThreeWritesAndANewNode =
      "var r = __scene.getElementById('r'); __scene.setAttr(r, 'a', '1'); __scene.setAttr(r, 'b', '2');"
      "__scene.setAttr(r, 'c', '3'); app.activeDocument.pathItems.rectangle(-1, 1, 5, 5);";
  struct Failure {
    const char* ending;
    const char* error;  // a part of the reported sentence
  } cases[] = {
      {"undefinedFunction();", "ReferenceError"},
      {"throw new RangeError('too far');", "RangeError: too far"},
      {"throw 'plain text';", "plain text"},
      {"null.x;", "TypeError"},
  };
  // A new scene for each ending keeps the cases independent, so a rollback that left something
  // behind shows up in its own case.
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.ending);
    ScriptScene doc(kLayeredDocument);
    const std::string before = doc.scene->to_xml();
    // The ending is joined to the writes in one source text, so it fails only after they have been
    // made.
    JsxResult r = doc.run(std::string(kThreeWritesAndANewNode) + c.ending);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_FALSE(r.committed);
    // The count tells what the script did before it failed, not what was kept. It stays at four or
    // more although committed is false.
    EXPECT_GE(r.changes, 4);
    EXPECT_EQ(doc.scene->to_xml(), before);
    EXPECT_TRUE(doc.scene->history.empty());
  }
  // The same changes without the failure are one step.
  ScriptScene doc(kLayeredDocument);
  const std::string before = doc.scene->to_xml();
  // This is the counterpart that gives the loop its meaning: the same writes do commit when
  // nothing throws, so the unchanged documents above come from the rollback.
  JsxResult r = doc.run(kThreeWritesAndANewNode);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.committed);
  ASSERT_EQ(doc.scene->history.size(), 1u);
  doc.scene->undo();
  EXPECT_EQ(doc.scene->to_xml(), before);
}

// A promise that fails with nothing to handle it fails the run as a throw
// does, whenever its job runs; the rejections a script handles do not.
TEST_F(ScriptRunner, ARejectionNothingHandlesFailsTheRunAndRollsItBackWhole) {
  // The variable r is declared here because one ending uses it again after an await, to show that
  // a write made in a later job is still part of the run.
  constexpr const char* kChanges =
      "var r = __scene.getElementById('r'); __scene.setAttr(r, 'a', '1');"
      "app.activeDocument.pathItems.rectangle(-1, 1, 5, 5);";
  const struct {
    const char* ending;
    const char* error;  // empty: the run succeeds
  } cases[] = {
      {"Promise.reject(new Error('late')); 'queued'", "Unhandled promise rejection: Error: late (line 1)"},
      {"Promise.resolve().then(function () { throw new RangeError('in then'); });",
       "Unhandled promise rejection: RangeError: in then"},
      {"(async function () { await 0; await 1; null.member; })();", "Unhandled promise rejection: TypeError: null is"},
      {"Promise.reject('plain');", "Unhandled promise rejection: plain"},
      {"var p = Promise.reject(new Error('later caught')); p.then(null, function () {});", ""},
      {"Promise.reject(new Error('caught')).catch(function () {});", ""},
      {"(async function () { try { await Promise.reject(new Error('x')); } catch (e) {} })();", ""},
      {"(async function () { await 0; __scene.setAttr(r, 'b', '2'); })();", ""},
      // A reason whose message never ends is stopped as a job would be.
      {"Promise.reject({ get message() { for (;;) {} } });", "script stopped: its promise jobs were still running"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    ScriptScene doc(kLayeredDocument);
    const std::string before = doc.scene->to_xml();
    JsxResult r = doc.run(std::string(kChanges) + c.ending);
    // An empty error marks a case that must succeed. Only the commit is checked for it, and the
    // failure checks below are skipped.
    if (*c.error == 0) {
      EXPECT_TRUE(r.ok) << r.error;
      EXPECT_TRUE(r.committed);
      continue;
    }
    EXPECT_FALSE(r.ok);
    // Only the beginning is compared, so an entry may leave out what follows, such as the line
    // number after "in then".
    EXPECT_EQ(r.error.substr(0, std::string(c.error).size()), c.error) << r.error;
    EXPECT_FALSE(r.committed);
    EXPECT_EQ(doc.scene->to_xml(), before);
    EXPECT_TRUE(doc.scene->history.empty());
  }
}

// The parameters come from a comment line of JSON inside the script itself. With count 4 and name
// "x", the script computes 4 * 2 + "x", which JavaScript joins to "8x".
TEST_F(ScriptRunner, ParametersLineReachesTheScriptAsWexoParams) {
  ScriptScene doc(kLayeredDocument);
  JsxResult r = doc.run("Wexo_PARAMS.count * 2 + Wexo_PARAMS.name\n//__Wexo_JSX_ARGS__:{\"count\":4,\"name\":\"x\"}\n");
  EXPECT_EQ(r.value, "8x") << r.error;
}

// One set of object-model files, each member holding a file's whole text. A null member leaves
// that file unwritten, which is how a case makes it missing.
struct LoaderCase {
  const char* name;
  const char* shim;      // null: the file is missing
  const char* dom;
  const char* runner;
  // The one case that writes this file calls an x() that none of its files defines and still
  // expects success, so a run must not fail because of it.
  const char* hooks;
  const char* expected;  // start of the error; "" for success
};

TEST_F(ScriptRunner, ObjectModelFilesLoadInOrderAndTheFirstFailureIsReported) {
  // A load error must win even over a runner that answers ok, as in the cases with the broken dom
  // and the missing shim. When all files load, the runner's own error is passed on unchanged.
  const LoaderCase cases[] = {
      {"all present", "var s=1;", "var d=1;", "function AI_runJsx(t){return {ok:true,value:'v'};}", "x();", ""},
      {"dom syntax error, runner still loaded", "var s=1;", "var (;",
       "function AI_runJsx(t){return {ok:true};}", nullptr, "SyntaxError"},
      {"runner missing", "var s=1;", "var d=1;", nullptr, nullptr, "cannot read "},
      {"shim missing", nullptr, "var d=1;", "function AI_runJsx(t){return {ok:true};}", nullptr, "cannot read "},
      {"entry missing", "var s=1;", "var d=1;", "var nothing=1;", nullptr, "TypeError"},
      {"answer error wins", "var s=1;", "var d=1;", "function AI_runJsx(t){return {ok:false,error:'mine'};}",
       nullptr, "mine"},
  };
  for (const LoaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder of its own for each case makes sure that no file of the previous case fills a gap
    // this one leaves on purpose.
    korvi::testing::TempDir dir;
    auto write = [&](const char* name, const char* text) {
      // The temporary stream is closed at the end of the statement, so the text is complete on
      // disk before the run reads it.
      if (text) std::ofstream(dir / name) << text;
    };
    write("shim.js", c.shim);
    // The paint file is present in every case, so it is never the cause of a reported failure.
    write("ai-paint.js", "var paint=1;");
    write("ai-dom.js", c.dom);
    write("ai-runner.js", c.runner);
    write("test-hooks.js", c.hooks);
    // The root is passed with its trailing slash, as use_source_assets does, while the shim is
    // named by its full path.
    set_script_asset_root(dir.path().string() + "/", (dir / "shim.js").string());
    ScriptScene doc(kLayeredDocument);
    JsxResult r = doc.run("1");
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(r.ok) << r.error;
      EXPECT_EQ(r.error, "");
      EXPECT_EQ(r.value, "v");
    } else {
      EXPECT_FALSE(r.ok);
      // Searching backwards from position 0 can only match at the start, so this checks a prefix
      // and allows further details after it.
      EXPECT_EQ(r.error.rfind(c.expected, 0), 0u) << r.error;
    }
    if (!c.runner) {
      // A missing file must be named by its full path, so here the whole sentence is compared and
      // not only its start.
      EXPECT_EQ(r.error, "cannot read " + (dir / "ai-runner.js").string());
    }
  }
}

TEST_F(ScriptRunner, EveryRunSeesTheObjectModelFilesAsTheyAreNowInAGlobalOfItsOwn) {
  korvi::testing::TempDir dir;
  auto write = [&](const char* name, const std::string& text) { std::ofstream(dir / name) << text; };
  write("shim.js", "var s=1;");
  write("ai-paint.js", "var paint=1;");
  // The runner notes whether leaked exists and then creates it as a global. A global object kept
  // from the last run would turn "undefined" into "number" from the second round on.
  write("ai-runner.js",
        "function AI_runJsx(t){var seen=typeof leaked; leaked=1; return {ok:true,value:model+' '+seen};}");
  set_script_asset_root(dir.path().string() + "/", (dir / "shim.js").string());
  ScriptScene doc(kLayeredDocument);
  // Rewritten at once with the same size: the next run reads the new text.
  for (const char* model : {"var model='one';", "var model='two';", "var model='six';"}) {
    // The three texts have the same length and follow each other within moments, so a cache that
    // went by size or a coarse time stamp would return the old model.
    write("ai-dom.js", model);
    const JsxResult r = doc.run("1");
    ASSERT_TRUE(r.ok) << r.error;
    // The prefix var model=' is 11 characters long, so substr(11, 3) takes the word between the
    // quotes, and the first round expects "one undefined".
    EXPECT_EQ(r.value, std::string(model).substr(11, 3) + " undefined") << "nothing of the last run is seen";
  }
}

TEST_F(ScriptRunner, APhotoHostNeedsThePhotoshopModel) {
  // Setting this host makes a run load the other object model. Its answer does not matter here, as
  // each run fails while loading.
  set_divuz_host([](const std::string&) { return std::string("{\"ok\":true}"); });
  set_photoshop_dom_path("");
  ScriptScene doc(kLayeredDocument);
  JsxResult r = doc.run("1");
  EXPECT_EQ(r.error, "Scripting DOM failed to load: photoshop_dom.js path not set");
  set_photoshop_dom_path("/nonexistent/photoshop_dom.js");
  r = doc.run("1");
  EXPECT_EQ(r.error, "Scripting DOM failed to load: cannot read /nonexistent/photoshop_dom.js");
  // Its type layers' file lies beside it and is as needed.
  korvi::testing::TempDir dir;
  // With the first two files in place, the type layers' file is the one left to report. Its path
  // is built from the folder of the configured file.
  std::ofstream(dir / "photoshop_dom.js") << "var d=1;";
  std::ofstream(dir / "photoshop_actions.js") << "var a=1;";
  set_photoshop_dom_path((dir / "photoshop_dom.js").string());
  r = doc.run("1");
  EXPECT_EQ(r.error, "Scripting DOM failed to load: cannot read " + (dir / "photoshop_type.js").string());
}

TEST_F(ScriptRunner, HostileScriptsEndWithASentenceAndLeaveTheDocumentAsItWas) {
  // One second instead of the usual 30 keeps the endless loops short, and the number appears in
  // the expected sentence.
  set_script_time_limit(1);
  // The cases share one scene, so a script that left something behind would also spoil the
  // comparison for those after it.
  ScriptScene doc(kLayeredDocument);
  const std::string before = doc.scene->to_xml();
  struct Hostile {
    const char* script;
    const char* error;  // a part of the sentence
  } cases[] = {
      {"__scene.setAttr(__scene.getElementById('r'), 'fill', 'blue'); while (true) {}", "script timed out after 1 s"},
      {"function f(n) { return f(n + 1) + 1; } f(0)", "RangeError"},
      {"'x'.repeat(Math.pow(2, 31))", "RangeError"},
      {"var s = 'x'; while (true) s = s + s;", ""},
  };
  for (const Hostile& h : cases) {
    SCOPED_TRACE(h.script);
    JsxResult r = doc.run(h.script);
    EXPECT_FALSE(r.ok);
    // The doubling string may be stopped in more than one way, so its expected part is empty and
    // matches any text. This line still demands that some sentence is given.
    EXPECT_FALSE(r.error.empty());
    EXPECT_NE(r.error.find(h.error), std::string::npos) << r.error;
    EXPECT_FALSE(r.committed);
    EXPECT_EQ(doc.scene->to_xml(), before);
  }
  EXPECT_TRUE(doc.scene->history.empty());
}

// The user is told the line of the script that failed, whether it threw
// while running or could not be read at all.
TEST_F(ScriptRunner, AnErrorNamesTheScriptsLine) {
  // None of these scripts writes to the scene, so one document serves all of them.
  ScriptScene doc(kLayeredDocument);
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"var a = 1;\nvar b = 2;\nnull.x;", "TypeError: null is not an object (evaluating 'null.x') (line 3)"},
      {"var a = 1;\nvar b = ;\nvar c = 2;", "SyntaxError: Unexpected token ';' (line 2)"},
      {"#target illustrator\nvar a = 1;\nvar b = (;", "SyntaxError: Unexpected token ';' (line 3)"},
      {"var a = 1;\nvar b = 1 +", "SyntaxError: Unexpected end of script (line 2)"},
      {"JSON.parse('{');", "SyntaxError: JSON Parse error: Expected '}' (line 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    JsxResult r = doc.run(c.script);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
}

TEST_F(ScriptRunner, NothingBeyondTheSceneAndTheHostsIsReachable) {
  ScriptScene doc(kLayeredDocument);
  // typeof gives "undefined" for a name that was never declared instead of throwing, so a single
  // expression can ask for all eight names.
  JsxResult r = doc.run(
      "[typeof load, typeof readFile, typeof print, typeof require, typeof XMLHttpRequest, typeof fetch,"
      " typeof __PS_host, typeof __Wexo_host].join(',')");
  EXPECT_EQ(r.value, "undefined,undefined,undefined,undefined,undefined,undefined,undefined,undefined") << r.error;
  r = doc.run(
      "var i = __scene.create('image'); __scene.setAttr(i, 'href', '/etc/passwd');"
      "__scene.setAttr(i, 'width', '10'); __scene.setAttr(i, 'height', '10');"
      "__scene.append(__scene.getElementById('svgcontent'), i); JSON.stringify(__scene.rasterSize(i))");
  // rasterSize answers null for a picture that may not be read, and JSON.stringify turns that into
  // the text "null". Writing the link is allowed; only reading through it is not.
  EXPECT_EQ(r.value, "null");
}

// A run reads pictures inside the document's folder and at the links the
// user placed; a link a script wrote stays unread in every later run.
TEST_F(ScriptRunner, RastersAreReadOnlyInTheFolderAndAtTheUsersLinks) {
  korvi::testing::TempDir dir;
  // The document's folder lies one level below the temporary one, so "../outside.png" is a real
  // file just beyond it. A null size then means refused, not absent.
  std::filesystem::create_directory(dir / "doc");
  const std::string png = one_pixel_png();
  for (const char* name : {"placed.png", "outside.png", "doc/beside.png"}) std::ofstream(dir / name) << png;
  const std::string placed = (dir / "placed.png").string(), outside = (dir / "outside.png").string();
  ScriptScene doc("<svg xmlns=\"http://www.w3.org/2000/svg\"><image id=\"placed\" href=\"" + placed +
                  "\" width=\"1\" height=\"1\"/></svg>");
  // Relative links are resolved against this folder, and files inside it may be read.
  doc.place.base_dir = (dir / "doc").string();
  // Each call is a run of its own that adds another image to the same scene, so the links pile up
  // for the second half of the test. Dumping the path as JSON gives a correctly quoted JavaScript
  // string.
  const auto size_of = [&](const std::string& href) {
    return doc.run("var i = __scene.create('image'); __scene.setAttr(i, 'href', " + nlohmann::json(href).dump() +
                   "); __scene.setAttr(i, 'width', '1'); __scene.setAttr(i, 'height', '1');"
                   "__scene.append(__scene.getElementById('svgcontent'), i); JSON.stringify(__scene.rasterSize(i))")
        .value;
  };
  struct Case {
    std::string href;
    const char* size;
  } cases[] = {
      {"beside.png", "[1,1]"},
      {"../outside.png", "null"},
      {outside, "null"},
      {"FILE://" + outside, "null"},
      {placed, "[1,1]"},
      {"file://" + placed, "[1,1]"},
      {(dir / "doc" / "beside.png").string(), "[1,1]"},
  };
  // The same file is tried by its plain path and by file links, once in capitals, since the
  // spelling must not change the answer.
  for (const Case& c : cases) EXPECT_EQ(size_of(c.href), c.size) << c.href;
  // The outside links the runs above wrote are in the document now; later
  // runs still do not read them, and the user's link still reads.
  const std::string read_all =
      "JSON.stringify(__scene.descendants(__scene.getElementById('svgcontent'), 'image').map(function (i) {"
      "  return [__scene.getAttr(i, 'href'), __scene.rasterSize(i)]; }))";
  const nlohmann::json seen = nlohmann::json::parse(doc.run(read_all).value);
  // Counting the refused links guards against a loop that passes only because the images are no
  // longer in the document.
  int outside_links = 0;
  for (const nlohmann::json& pair : seen) {
    const std::string href = pair[0].get<std::string>();
    if (href.find("outside.png") == std::string::npos) {
      EXPECT_EQ(pair[1].dump(), "[1,1]") << href;
    } else {
      ++outside_links;
      EXPECT_TRUE(pair[1].is_null()) << href;
    }
  }
  EXPECT_EQ(outside_links, 3);
}

// The record of what the user placed travels with the document: written out
// and read again (as a save and a later open do), the link a script wrote
// stays unread, also when a later run took its mark away, while the user's
// link still reads.
TEST_F(ScriptRunner, ALinkAScriptWroteStaysUnreadOnceTheDocumentIsSavedAndOpenedAgain) {
  korvi::testing::TempDir dir;
  const std::string png = one_pixel_png();
  for (const char* name : {"placed.png", "outside.png"}) std::ofstream(dir / name) << png;
  const std::string placed = (dir / "placed.png").string(), outside = (dir / "outside.png").string();
  ScriptScene first("<svg xmlns=\"http://www.w3.org/2000/svg\"><image id=\"placed\" href=\"" + placed +
                    "\" width=\"1\" height=\"1\"/></svg>");
  const JsxResult wrote = first.run(
      "var i = __scene.create('image'); __scene.setAttr(i, 'id', 'written'); __scene.setAttr(i, 'href', " +
      nlohmann::json(outside).dump() +
      "); __scene.setAttr(i, 'width', '1'); __scene.setAttr(i, 'height', '1');"
      "__scene.append(__scene.getElementById('svgcontent'), i); JSON.stringify(__scene.rasterSize(i))");
  // The later rounds need the written image in the saved text, so the test stops here if the run
  // did not commit.
  ASSERT_TRUE(wrote.committed) << wrote.error;
  EXPECT_EQ(wrote.value, "null");

  const std::string sizes =
      "JSON.stringify([__scene.rasterSize(__scene.getElementById('placed')),"
      " __scene.rasterSize(__scene.getElementById('written'))])";
  // Removing the mark and measuring happen in the same run, so the link must already be refused
  // before any save in between.
  const std::string unmark = "__scene.removeAttr(__scene.getElementById('written'), 'script-link');" + sizes;
  std::string saved = first.scene->to_xml();
  // The rounds measure, remove the mark and measure, then measure once more. Each starts from the
  // text the previous one saved, so a loss of the record would carry over and show.
  for (const std::string& run : {sizes, unmark, sizes}) {
    SCOPED_TRACE(run);
    ScriptScene reopened(saved);
    const JsxResult r = reopened.run(run);
    EXPECT_EQ(r.value, "[[1,1],null]") << r.error;
    saved = reopened.scene->to_xml();
    // The link must still be in the file. Otherwise the null above could come from an image that
    // had lost its href.
    EXPECT_NE(saved.find(outside), std::string::npos);
  }
}

TEST_F(ScriptRunner, ARunInsideARunIsRefused) {
  ScriptScene doc(kLayeredDocument);
  ScriptScene other(kLayeredDocument);
  JsxResult inner;
  // alert() calls this host while the outer script is still running. The inner run has a scene of
  // its own, so the refusal holds for the engine and not just for one document.
  set_dialog_host([&](const DialogRequest&) {
    inner = other.run("1");
    return DialogResponse{true, false, ""};
  });
  JsxResult r = doc.run("alert('hi'); 2");
  // The outer run goes on after the dialog and reaches its last value, so refusing the inner run
  // does not disturb it.
  EXPECT_EQ(r.value, "2") << r.error;
  EXPECT_FALSE(inner.ok);
  EXPECT_EQ(inner.error, "another script is running");
}

TEST_F(ScriptRunner, AScriptThatMayReachTheObjectModelsGetsThemAndNoRunSeesAnothersGlobals) {
  struct Case {
    const char* script;
    const char* value;
  };
  // Each names a model's global, or reaches one by a computed name.
  const Case vector_cases[] = {
      {"app.name", "Korvi"},
      {"this['ap' + 'p'].name", "Korvi"},
      {"globalThis['ap' + 'p'].name", "Korvi"},
      {"$.global['ap' + 'p'].name", "Korvi"},
      {"(0, eval)('ap' + 'p').name", "Korvi"},
      {"Function('return ap' + 'p')().name", "Korvi"},
      {"[].constructor.constructor('return ap' + 'p')().name", "Korvi"},
      {"\\u0061pp.name", "Korvi"},
      {"typeof RGBColor", "function"},
      {"40 + 2", "42"},
  };
  // These run with the other host set, where SolidColor is a global. The plain sum checks that a
  // script naming no model works there too.
  const Case raster_cases[] = {
      {"typeof SolidColor", "function"},
      {"typeof this['Solid' + 'Color']", "function"},
      {"6 * 7", "42"},
  };
  for (int round = 0; round < 2; ++round) {
    // The first round is the models' first load; the second knows their globals.
    for (const Case& c : vector_cases) {
      ScriptScene doc(kLayeredDocument);
      const JsxResult r = doc.run(c.script);
      EXPECT_TRUE(r.ok) << c.script << ": " << r.error;
      EXPECT_EQ(r.value, c.value) << c.script << " in round " << round;
    }
    set_divuz_host([](const std::string&) { return std::string("{\"ok\":true}"); });
    for (const Case& c : raster_cases) {
      ScriptScene doc(kLayeredDocument);
      const JsxResult r = doc.run(c.script);
      EXPECT_TRUE(r.ok) << c.script << ": " << r.error;
      EXPECT_EQ(r.value, c.value) << c.script << " in round " << round;
    }
    // Taking the host away returns the second round's vector cases to the vector model.
    set_divuz_host({});
  }
  // What one run leaves in its globals and in the engine's objects, with or
  // without the models, the next run does not see.
  ScriptScene doc(kLayeredDocument);
  // One script names a model's global and the other does not. Each is followed by a look of both
  // kinds, which covers all four orders.
  for (const char* leave : {"var leaked = 1; Array.prototype.extra = 2; 0", "var leaked = app; Array.prototype.extra = 2; 0"}) {
    ASSERT_TRUE(doc.run(leave).ok) << leave;
    for (const char* look : {"typeof leaked + ' ' + typeof [].extra", "typeof leaked + ' ' + typeof [].extra + ' ' + app.name"}) {
      const JsxResult r = doc.run(look);
      // "undefined undefined" is 19 characters long. Cutting there ignores the model's name that
      // the second look appends.
      EXPECT_EQ(r.value.substr(0, 19), "undefined undefined") << leave << " / " << look << ": " << r.error;
    }
  }
}

}  // namespace
}  // namespace svgscene::testing
