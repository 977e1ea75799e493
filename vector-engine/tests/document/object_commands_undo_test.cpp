// Every object command is one undo step: undo gives back the document byte
// for byte, and redo the command's result byte for byte.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "vector-engine/commands/recolouring.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/objects/blends.h"
#include "vector-engine/objects/convert_to_path.h"
#include "vector-engine/objects/crop_marks.h"
#include "vector-engine/objects/distortions.h"
#include "vector-engine/objects/expand.h"
#include "vector-engine/objects/expand_appearance.h"
#include "vector-engine/objects/flatten_transparency.h"
#include "vector-engine/objects/object_mosaic.h"
#include "vector-engine/objects/outline_stroke.h"
#include "vector-engine/objects/scissors.h"
#include "vector-engine/objects/symbols.h"
#include "vector-engine/scene/svg_reader.h"

namespace svgscene {
namespace {

// Commands below pick their targets by these id strings, so renaming one here makes id_of return 0
// for it. Paint is written in two ways on purpose of coverage: "r" and "p" use attributes, while
// "c" uses an inline style with an opacity. The crop marks group has no id, and crop_marks_release
// gets none; it is called with the scene alone.
constexpr const char* kDocument = R"~(<svg xmlns="http://www.w3.org/2000/svg">
  <defs><filter id="ds"><feDropShadow dx="2" dy="3" stdDeviation="1" flood-color="#333"/></filter><symbol id="sym" viewBox="0 0 10 10"><title>S</title><rect width="10" height="10"/></symbol></defs>
  <g id="layer">
    <rect id="r" x="1" y="2" width="30" height="20" rx="3" fill="red" stroke="#00f" se:fill-swatch="sw"/>
    <polyline id="p" points="0,0 10,5 20,0" fill="none" stroke="black" stroke-width="2"/>
    <circle id="c" cx="40" cy="40" r="5" style="fill:#123456;stroke:#654321;opacity:0.5"/>
    <use id="u" href="#sym" x="3" y="4" width="20" height="20"/>
    <ellipse id="sh" cx="60" cy="10" rx="6" ry="4" fill="#0a0" filter="url(#ds)"/>
    <image id="img" href="a.png" x="0" y="50" width="40" height="20"/>
    <g id="b" data-wexo-blendobj="1" data-wexo-blendobj-steps="2"><rect width="2" height="2"/><rect x="10" width="2" height="2"/></g>
  </g>
  <g data-wexo-crop-marks="1"><line x1="-21" y1="0" x2="-3" y2="0" stroke="#000000"/></g>
</svg>)~";

// Turns the id attribute in the markup into the numeric node id that commands take. A name that no
// element has gives 0 instead of dereferencing a null node.
std::uint64_t id_of(const Scene& scene, const char* id) {
  const Node* node = find_element_by_id(scene.root, id);
  return node ? node->id : 0;
}

// Runs each command on its own parse of kDocument and compares whole serialisations, so that a
// leftover attribute, a changed order or a lost element anywhere in the document shows up, not
// only in the edited elements.
TEST(ObjectCommandsUndo, each_command_undoes_and_redoes_byte_for_byte) {
  using Run = std::function<bool(Scene&)>;
  // Builds the id source from the scene at the moment of the call, so the allocator starts from
  // the document as the command finds it. The lambdas below hold this helper by reference, which
  // works because they run within this function.
  auto ids = [](Scene& s) { return id_source(make_id_allocator(s)); };
  // The first member is the exact history label the command must record, and it also names the
  // command in failure messages. Run reduces the differing results (an ok flag, a plain bool, a
  // new id compared with 0) to one bool.
  const std::pair<const char*, Run> commands[] = {
      {"Adjust Colors", [](Scene& s) { return adjust_colors(s, {id_of(s, "layer")}, {120, 10, 5}).ok; }},
      {"Invert Colors", [](Scene& s) { return filter_colors(s, {id_of(s, "r")}, ColorFilter::invert).ok; }},
      {"Convert to Grayscale", [](Scene& s) { return filter_colors(s, {id_of(s, "r")}, ColorFilter::grayscale).ok; }},
      {"Create Symbol", [](Scene& s) { return symbol_create(s, {id_of(s, "r"), id_of(s, "c")}, "s2", "u2", "").ok; }},
      {"Delete Symbol", [](Scene& s) { return symbol_delete(s, id_of(s, "sym")); }},
      {"Duplicate Symbol", [](Scene& s) { return symbol_duplicate(s, id_of(s, "sym"), "sym2", "Copy") != 0; }},
      {"Symbol Options", [](Scene& s) { return symbol_rename(s, id_of(s, "sym"), "Renamed"); }},
      {"Break Link to Symbol", [](Scene& s) { return break_link_to_symbol(s, {id_of(s, "u")}).ok; }},
      {"Convert to Path", [&](Scene& s) { return convert_to_path(s, {id_of(s, "r"), id_of(s, "c")}, ids(s)).ok; }},
      {"Outline Stroke", [&](Scene& s) { return outline_stroke(s, {id_of(s, "p")}, ids(s)).ok; }},
      {"Expand", [&](Scene& s) { return expand_selection(s, {id_of(s, "layer")}, ids(s), true).ok; }},
      {"Cut path", [&](Scene& s) { return scissor_begin(s, id_of(s, "r"), 3, ids(s), 0.5, 1).ok; }},
      {"Make Blend", [&](Scene& s) { return blend_make(s, {id_of(s, "r"), id_of(s, "c")}, ids(s), 3).ok; }},
      {"Blend Options", [&](Scene& s) { return blend_set_steps(s, {id_of(s, "b")}, ids(s), 5).ok; }},
      {"Release Blend", [](Scene& s) { return blend_release(s, {id_of(s, "b")}).ok; }},
      {"Expand Appearance", [&](Scene& s) { return expand_appearance(s, {id_of(s, "sh")}, ids(s)).ok; }},
      {"Flatten Transparency", [](Scene& s) { return flatten_transparency(s, {id_of(s, "c")}, "#fff").ok; }},
      {"Object Mosaic", [&](Scene& s) {
         return object_mosaic(s, id_of(s, "img"), {2, 2, 1, 1, true}, {"#111111", "", "#333333", "#444444"}, ids(s)).ok;
       }},
      {"Make Crop Marks", [&](Scene& s) { return crop_marks_make(s, {0, 0, 50, 40}, ids(s)).ok; }},
      {"Release Crop Marks", [](Scene& s) { return crop_marks_release(s); }},
      {"Punk & Bloat", [](Scene& s) { return punk_bloat_selection(s, {id_of(s, "layer")}, 40).ok; }},
      {"Twirl", [](Scene& s) { return twirl_selection(s, {id_of(s, "r"), id_of(s, "c")}, 90).ok; }},
      {"Free Distort", [](Scene& s) { return free_distort_selection(s, {id_of(s, "r")}, {0.1, 0, 0, 0.2, 0, 0, 0, 0}).ok; }},
      {"Zig Zag", [](Scene& s) { return zigzag_selection(s, {id_of(s, "p")}, 2, 3, true).ok; }},
      {"Scribble and Tweak", [](Scene& s) { return tweak_selection(s, {id_of(s, "layer")}, {2, 2, true, true, true, 5}).ok; }},
  };
  for (const auto& [label, run] : commands) {
    // A new scene for each command keeps its history empty beforehand, which the size check below
    // relies on, and keeps one command's edits out of the next one's input.
    Scene scene(parse_svg(kDocument));
    // Taken from the writer and not from kDocument, so that any difference between the source text
    // and its serialised form cannot count as an undo failure.
    const std::string before = scene.to_xml();
    // ASSERT ends the whole test at the first refused command, so later rows do not run; a
    // mismatch in an EXPECT lets the loop go on.
    ASSERT_TRUE(run(scene)) << label;
    // With no step, back() below would read an empty vector; with two, the single undo would take
    // back only part of the command.
    ASSERT_EQ(scene.history.size(), 1u) << label;
    EXPECT_EQ(scene.history.back().label, label);
    const std::string after = scene.to_xml();
    // A command that reports success but changes nothing would pass both comparisons below, so a
    // visible change is required first.
    EXPECT_NE(after, before) << label;
    scene.undo();
    EXPECT_EQ(scene.to_xml(), before) << label;
    scene.redo();
    // Redo has to restore the text of the first run, including ids the command generated, so
    // drawing new ones here would fail.
    EXPECT_EQ(scene.to_xml(), after) << label;
  }
}

}  // namespace
}  // namespace svgscene
