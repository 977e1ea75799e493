// The selection's description read from the scene's records equals the one
// read from the engine's whole JSON record, for single and multiple
// selections and the texts and numbers JSON carries differently.
#include "Brenlow/models/engine/selected_panel_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/worker_pool.h"
#include "vector-engine/commands/selection_state.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace brenlow {
namespace {

// Every element below the root, in document order.
std::vector<std::uint64_t> elements_of(const svgscene::Node& root) {
  // Ids come out parent first, then that element's subtree, then its next sibling. The nodes
  // directly under the given root are only walked into and never listed, so for a parsed document
  // the svg element is not part of a selection.
  std::vector<std::uint64_t> ids;
  // The lambda is held in a std::function so that it can call itself by name. It captures by
  // reference, which is fine because it never leaves this call.
  const std::function<void(const svgscene::Node&)> walk = [&](const svgscene::Node& node) {
    for (const svgscene::Node& child : node.children) {
      // Character data, such as the "hi" inside a text element, is a child node too but not an
      // element, so it gets no entry.
      if (child.type != svgscene::NodeType::element) continue;
      ids.push_back(child.id);
      walk(child);
    }
  };
  for (const svgscene::Node& top : root.children) walk(top);
  return ids;
}

// Each body is read along both paths: selected_panel_of straight from the scene, and
// selected_panel_json followed by from_json_text. The JSON path is the reference, so a field added
// to the panel must be filled the same way by both.
TEST(SelectedPanelReport, the_records_read_as_the_whole_json_record) {
  struct Case {
    const char* what;
    const char* body;
  } cases[] = {
      {"shapes", R"~(<rect id="a" x="1.25" y="2" width="10" height="20" fill="#f00" stroke="blue" stroke-width="2.5"/>)~"
                 R"~(<circle id="b" cx="30" cy="30" r="5" fill="none" style="opacity:0.5"/>)~"
                 R"~(<line x1="-3" y1="0.0000004" x2="1e3" y2="7" stroke="#000"/>)~"},
      {"texts JSON escapes", R"~(<rect id="q&quot;\" x="0" y="0" width="1" height="1" fill="url(#g)"/>)~"
                             R"~(<ellipse id="tab&#9;nl&#10;end" cx="1" cy="1" rx="2" ry="3"/>)~"},
      {"numbers with units and junk", R"~(<text id="t" x="3" y="4" font-size="12px" font-family="A, 'B'">hi</text>)~"
                                      R"~(<rect width="5" height="5" stroke-width="abc" rx="1.5" ry="-2.5"/>)~"},
      {"tiny and huge boxes", R"~(<path d="M-0.0000001 0 L0.0000002 0.0000003"/><path d="M0 0 L123456789.123 1e-7"/>)~"},
      {"groups and transforms", R"~(<g id="g" transform="rotate(30)"><rect width="4" height="4"/></g>)~"
                                R"~(<g><path d="M0 0"/></g><text x="1" y="1" text-anchor="middle">x</text>)~"},
      {"siblings under nested transforms, repeated and prefixed names",
       R"~(<g transform="translate(5,5)"><g transform="scale(2)"><rect width="1" height="1"/>)~"
       R"~(<rect x="2" width="1" height="1" fill="#111" fill="#222" stroke-width="3" stroke="red"/></g>)~"
       R"~(<rect y="3" width="2" height="2" transform="rotate(10)"/><circle r="1"/></g>)~"
       R"~(<rect xlink:fill="#333" fill="#444" width="1" height="1"/><polygon points="0,0 4,0 2,3"/>)~"},
      {"one element", R"~(<rect id="only" width="3" height="4" fill="#0f0"/>)~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    // The wrapper declares the xlink prefix because one body uses xlink:fill next to a plain fill.
    // The parser's message is kept so that a body yielding no elements fails with its reason.
    svgscene::Scene scene(svgscene::parse_svg(std::string("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>") + c.body +
                                                  "</svg>",
                                              &error));
    const std::vector<std::uint64_t> ids = elements_of(scene.root);
    ASSERT_FALSE(ids.empty()) << error;
    for (const bool path_edit : {false, true}) {
      const std::optional<SVGSelectedPanel> whole =
          SVGSelectedPanel::from_json_text(svgscene::selected_panel_json(scene, ids, path_edit));
      // This must hold before the comparison, since two empty optionals would compare equal and
      // prove nothing.
      ASSERT_TRUE(whole);
      EXPECT_EQ(selected_panel_of(scene, ids, path_edit), whole);
      // Each element alone, and each pair.
      for (std::size_t i = 0; i < ids.size(); ++i) {
        // The pair wraps round at the end: with three ids it gives 0 and 1, 1 and 2, then 2 and 0.
        // With a single id the pair is that id twice, so a repeated selection is compared as well.
        for (const std::vector<std::uint64_t>& some :
             {std::vector<std::uint64_t>{ids[i]}, std::vector<std::uint64_t>{ids[i], ids[(i + 1) % ids.size()]}}) {
          EXPECT_EQ(selected_panel_of(scene, some, path_edit),
                    SVGSelectedPanel::from_json_text(svgscene::selected_panel_json(scene, some, path_edit)));
        }
      }
    }
    // A selection of several gives one entry for each id, nested ones included: a group and the
    // rect inside it are both listed. The single-element case is left out of this count.
    if (ids.size() > 1) EXPECT_EQ(selected_panel_of(scene, ids, false)->svgMultiElements.size(), ids.size());
  }
}

// Selections large enough to be described in bands on the pool: texts,
// filter references and siblings under transformed groups among shapes,
// whole, thinned, reversed and with a text JSON cannot carry, read the same
// however the work is cut.
TEST(SelectedPanelReport, large_selections_read_the_same_in_any_number_of_bands) {
  // These definitions add five elements of their own: defs, filter, feGaussianBlur, linearGradient
  // and stop. The circles below refer to the filter and the gradient by id.
  std::string body = R"~(<defs><filter id="f"><feGaussianBlur stdDeviation="2.5"/></filter>)~"
                     R"~(<linearGradient id="lg"><stop offset="0" stop-color="#f00"/></linearGradient></defs>)~";
  for (int group = 0; group < 36; ++group) {
    // Every group has its own transform, for example translate(15,1) rotate(35) for group 5, so an
    // element given its neighbour group's transform would show up as a difference.
    body += "<g transform=\"translate(" + std::to_string(group * 3) + ",1) rotate(" + std::to_string(group * 7) + ")\">";
    for (int i = 0; i < 120; ++i) {
      // With i below 120, group * 1000 + i never repeats: group 2, element 6 gives 2006. The
      // number also goes into coordinates or text, so most neighbours differ in value and not only
      // in kind.
      const std::string n = std::to_string(group * 1000 + i);
      // The six kinds take turns, 20 of each in a group, so any long stretch of the list mixes
      // texts, filtered circles and plain shapes.
      switch (i % 6) {
        case 0: body += "<rect id=\"r" + n + "\" x=\"" + n + "\" width=\"3\" height=\"2\" fill=\"#c00\"/>"; break;
        case 1: body += "<path d=\"M0 0 C1 " + n + " 2 2 3 0 Z\" stroke=\"#00f\" stroke-width=\"1.5\"/>"; break;
        case 2: body += "<circle cx=\"1\" cy=\"" + n + "\" r=\"2\" filter=\"url(#f)\" fill=\"url(#lg)\"/>"; break;
        case 3: body += "<text x=\"1\" y=\"" + n + "\" font-size=\"9\">t" + n + "</text>"; break;
        case 4: body += "<ellipse cx=\"2\" cy=\"3\" rx=\"1\" ry=\"4\" transform=\"scale(1.5)\" opacity=\"0.5\"/>"; break;
        default: body += "<line x1=\"0\" y1=\"0\" x2=\"" + n + "\" y2=\"1\" stroke=\"#000\"/>"; break;
      }
    }
    body += "</g>";
  }
  svgscene::Scene scene(svgscene::parse_svg("<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>"));
  const std::vector<std::uint64_t> every = elements_of(scene.root);
  // The exact count is 5 + 36 * (1 + 120) = 4361. The check keeps the selection large if the
  // markup above is changed.
  ASSERT_GT(every.size(), 4300u);
  std::vector<std::uint64_t> thinned;
  // A group spans 121 elements, which is one more than a multiple of three, so the kinds kept
  // change from group to group: rects and texts in the first, circles and lines in the second,
  // paths and ellipses in the third.
  for (std::size_t i = 0; i < every.size(); i += 3) thinned.push_back(every[i]);
  const std::vector<std::uint64_t> reversed(every.rbegin(), every.rend());
  // The entries refer to the three lists without copying them, so the lists must outlive this
  // table.
  const struct {
    const char* what;
    const std::vector<std::uint64_t>& ids;
  } selections[] = {{"every element", every}, {"every third", thinned}, {"reversed", reversed}};
  for (const auto& selection : selections) {
    SCOPED_TRACE(selection.what);
    // The expected panel is built once for each selection, before any band count is set, and every
    // count is then held against that same value.
    const std::optional<SVGSelectedPanel> whole =
        SVGSelectedPanel::from_json_text(svgscene::selected_panel_json(scene, selection.ids, false));
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->svgMultiElements.size(), selection.ids.size());
    for (const int bands : {1, 2, 3, 8}) {
      SCOPED_TRACE(bands);
      platform::set_band_budget(bands);
      EXPECT_EQ(selected_panel_of(scene, selection.ids, false), whole);
    }
    // The budget is set through a free function and belongs to no object here, so it is put back
    // before other work runs. Only non-fatal checks stand between setting and resetting it, so a
    // mismatch still reaches this line.
    platform::set_band_budget(0);
  }
  // One element late in the list that JSON cannot carry fails the whole.
  svgscene::Node* last = scene.root.find(every[every.size() - 2]);
  ASSERT_NE(last, nullptr);
  // The bytes 0xff and 0xfe never occur in UTF-8, which JSON text has to be. The attribute is
  // added to the parsed node directly, so the source text stays well formed.
  last->attrs.push_back(svgscene::make_attr("stroke", "\xff\xfe"));
  // The failure has to come through both when one band does all the work and when only one of
  // several bands meets the bad text.
  for (const int bands : {1, 8}) {
    platform::set_band_budget(bands);
    EXPECT_FALSE(selected_panel_of(scene, every, false));
  }
  platform::set_band_budget(0);
}

// 2,400 equal rects with one element changed at the start, in the middle or
// at the end, for each value the record compares: the values shared are
// gathered per band and merged, and read as the whole record however the
// work is cut. Whether the selection holds a text is told beside.
TEST(SelectedPanelReport, one_differing_element_anywhere_reads_as_the_whole_record) {
  // Twelve changes at three places on three tags make 108 scenes, each read with three band
  // counts. A newly compared value needs its own entry here to be covered.
  const char* changes[] = {
      R"~(fill="#00f")~",          R"~(stroke="#0f0")~",           R"~(opacity="0.5")~",
      R"~(data-wexo-blend="screen")~", R"~(data-knockout="on")~",  R"~(stroke-width="3")~",
      R"~(stroke-dasharray="2 1")~",   R"~(stroke-linecap="round")~", R"~(stroke-linejoin="bevel")~",
      R"~(stroke-miterlimit="9")~",    R"~(data-wexo-stroke-align="inside")~",
      R"~(vector-effect="non-scaling-stroke")~",
  };
  constexpr int kCount = 2400;
  for (const char* change : changes) {
    // The places are 0, 1207 and 2399. The first and last have equal neighbours on one side only,
    // and the middle one lies a little past the halfway mark.
    for (const int at : {0, kCount / 2 + 7, kCount - 1}) {
      for (const char* tag : {"rect", "circle", "text"}) {
        SCOPED_TRACE(std::string(change) + " on a " + tag + " at " + std::to_string(at));
        std::string body;
        for (int i = 0; i < kCount; ++i) {
          const std::string n = std::to_string(i);
          const bool changed = i == at;
          const std::string name = changed ? tag : "rect";
          // All elements carry the same geometry attributes, r for circles and width and height
          // for rects, so one string serves the three tags. Only the element at the chosen index
          // gets the change and, perhaps, another tag.
          body += "<" + name + " id=\"r" + n + "\" x=\"" + n + "\" width=\"2\" height=\"1\" r=\"1\" fill=\"#c00\" " +
                  (changed ? change : "") + ">" + (name == "text" ? "t" : "") + "</" + name + ">";
        }
        svgscene::Scene scene(svgscene::parse_svg("<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>"));
        const std::vector<std::uint64_t> ids = elements_of(scene.root);
        ASSERT_EQ(ids.size(), static_cast<std::size_t>(kCount));
        const std::optional<SVGSelectedPanel> whole =
            SVGSelectedPanel::from_json_text(svgscene::selected_panel_json(scene, ids, false));
        ASSERT_TRUE(whole);
        for (const int bands : {1, 3, 8}) {
          SCOPED_TRACE(bands);
          platform::set_band_budget(bands);
          // Starting from false means that the true expected for rect and circle must have been
          // written by the call.
          bool no_texts = false;
          EXPECT_EQ(selected_panel_of(scene, ids, false, &no_texts), whole);
          EXPECT_EQ(no_texts, std::string(tag) != "text");
        }
        platform::set_band_budget(0);
      }
    }
  }
}

// Texts are told apart only for a selection of several elements.
TEST(SelectedPanelReport, a_selection_without_texts_is_told_only_for_several_elements) {
  svgscene::Scene scene(svgscene::parse_svg(
      "<svg xmlns='http://www.w3.org/2000/svg'><rect width='1' height='1'/><circle r='2'/><text x='1'>a</text></svg>"));
  const std::vector<std::uint64_t> ids = elements_of(scene.root);
  ASSERT_EQ(ids.size(), 3u);
  // The flag is true only when at least two ids are given, all are found and none is a text. A
  // lone rect and an empty list give false, and so does a list with the unknown id 987654. The
  // same rect given twice counts as several and gives true.
  const struct {
    std::vector<std::uint64_t> ids;
    bool no_texts;
  } cases[] = {
      {{ids[0], ids[1]}, true}, {{ids[0], ids[2]}, false}, {{ids[0]}, false}, {{ids[2]}, false}, {{}, false},
      {{ids[0], 987654}, false}, {{ids[0], ids[0]}, true},
  };
  for (const auto& c : cases) {
    // The flag starts as the opposite of what is expected, so a call that left it untouched would
    // fail in every case, the empty selection included.
    bool no_texts = !c.no_texts;
    (void)selected_panel_of(scene, c.ids, false, &no_texts);
    EXPECT_EQ(no_texts, c.no_texts) << c.ids.size();
  }
}

// A text JSON cannot carry fails the whole record, as reading it always did.
TEST(SelectedPanelReport, a_text_json_cannot_carry_fails_as_before) {
  svgscene::Scene scene(svgscene::parse_svg(
      "<svg xmlns='http://www.w3.org/2000/svg'><rect id='a' width='1' height='1'/><rect width='2' height='2'/></svg>"));
  const std::vector<std::uint64_t> ids = elements_of(scene.root);
  ASSERT_EQ(ids.size(), 2u);
  svgscene::Node* rect = scene.root.find(ids[1]);
  ASSERT_NE(rect, nullptr);
  rect->attrs.push_back(svgscene::make_attr("fill", "\xff\xfe"));
  // Both paths must refuse the selection, even though only its second rect holds the bad text.
  EXPECT_FALSE(SVGSelectedPanel::from_json_text(svgscene::selected_panel_json(scene, ids, false)));
  EXPECT_FALSE(selected_panel_of(scene, ids, false));
  // The first rect alone still reads, so the refusal depends on the selected elements and not on
  // the whole scene.
  EXPECT_TRUE(selected_panel_of(scene, {ids[0]}, false));
}

}  // namespace
}  // namespace brenlow
