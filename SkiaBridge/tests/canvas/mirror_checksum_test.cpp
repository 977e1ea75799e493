// Node signatures across the canvas and the page, the report of a write-back
// the page answered, and the controller's selection by nids.
#include <gtest/gtest.h>

#include <memory>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/mirror_checksum.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/tests/comma_locale.h"

namespace skiabridge {

namespace {

// Checks the signature strings that compare a node's values in the scene with those on the page,
// the report lines built from them, and selecting nodes by nid in a view. A signature lists
// name=value pairs in a normalised form; MirrorChecksum holds the expected ones until a page text
// is verified against them. first_element returns a copy, since its document is local, and throws
// if the svg has no child. The selection test runs a view against a host that counts frames, and
// drains the main queue before it reads counters that queued work could change.
svgscene::Node first_element(std::string_view svg) {
  svgscene::Document doc = svgscene::parse_svg(svg);
  return doc.root.children.at(0).children.at(0);
}

constexpr const char* kDoc =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
    "<g id='layer1' data-wexo-layer='1'><title>Layer 1</title>"
    "<rect data-wexo-nid='1' x='10' y='10' width='30' height='20' fill='#FF0000'/>"
    "<rect data-wexo-nid='2' x='60' y='10' width='30' height='20'/></g></svg>";

}  // namespace

TEST(MirrorChecksum, signatures_normalise_numbers_and_case_and_skip_empty_values) {
  struct Case {
    const char* element;
    std::vector<std::string> names;
    const char* signature;
  };
  // Pairs follow the order of the names asked for, and absent or empty values leave no trace. A
  // value that is wholly a number gets three decimals, so 10.0004 becomes 10.000 and 1e2 becomes
  // 100.000; "10px" is not one and stays as text.
  const std::vector<Case> cases = {
      {"<svg><rect fill='#FF0000' opacity='0.5'/></svg>", {"fill", "opacity"}, "fill=#ff0000|opacity=0.500|"},
      {"<svg><rect opacity='10.0004'/></svg>", {"opacity"}, "opacity=10.000|"},
      {"<svg><rect fill='Red'/></svg>", {"fill"}, "fill=red|"},
      {"<svg><rect fill='' stroke='blue'/></svg>", {"fill", "stroke", "opacity"}, "stroke=blue|"},
      {"<svg><rect opacity='1e2'/></svg>", {"opacity"}, "opacity=100.000|"},
      {"<svg><rect width='10px'/></svg>", {"width"}, "width=10px|"},
  };
  // A decimal comma is in force for the whole test, so formatting or parsing that followed the
  // locale would turn 0.500 into 0,500 or misread the input.
  svgscene::testing::CommaLocale comma;
  for (const Case& c : cases) {
    EXPECT_EQ(attribute_signature(first_element(c.element), c.names), c.signature) << c.element;
  }
  EXPECT_EQ(attribute_signature(first_element("<svg><rect fill='red'/></svg>"), {"fill"}),
            attribute_signature(first_element("<svg><rect fill='Red'/></svg>"), {"fill"}));
  // The geometry signature picks its own attributes, so the fill is left out.
  EXPECT_EQ(geometry_signature(first_element("<svg><rect x='10' y='2' width='3' height='4' fill='red'/></svg>")),
            "x=10.000|y=2.000|width=3.000|height=4.000|");
}

TEST(MirrorChecksum, a_write_back_the_page_answered_in_part_reports_each_divergence_and_the_counts) {
  MirrorChecksum check;
  EXPECT_TRUE(check.verify(kDoc).empty()) << "nothing expected, nothing logged";
  const svgscene::Node moved = first_element("<svg><rect x='15' y='10' width='30' height='20'/></svg>");
  // With no attribute names given, the geometry is compared. Node 1 will match the page, while
  // node 2 expects x 65 where the page has 60.
  check.expect({{"1", geometry_signature(moved)}, {"2", "x=65.000|y=10.000|width=30.000|height=20.000|"}}, {});
  ASSERT_TRUE(check.pending());
  const std::string page =
      "<svg><rect data-wexo-nid='1' x='15' y='10' width='30' height='20'/>"
      "<rect data-wexo-nid='2' x='60' y='10' width='30' height='20'/></svg>";
  std::vector<std::string> lines = check.verify(page);
  // A matching node gets no line of its own and shows up just in the closing count, so one
  // divergence gives two lines.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "[SkiaProto][CHECKSUM] *** DIVERGENCE nid=2 ***\n  native: x=65.000|y=10.000|width=30.000|height=20.000|\n"
            "  js    : x=60.000|y=10.000|width=30.000|height=20.000|");
  EXPECT_EQ(lines[1], "[SkiaProto][CHECKSUM] 1 node(s) DIVERGED / 1 ok — resynced from JS (source of truth)");
  // Verifying uses up the expectations, so each comparison needs its own expect() call first.
  EXPECT_FALSE(check.pending());
  EXPECT_TRUE(check.verify(page).empty()) << "verified once";

  // Named attributes switch the comparison from geometry to those attributes, and no element
  // carries nid 9.
  check.expect({{"9", "fill=red|"}}, {"fill"});
  lines = check.verify(page);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "[SkiaProto][CHECKSUM] *** nid=9 MISSING in JS mirror ***");
  check.expect({{"1", "fill=red|"}}, {"fill"});
  lines = check.verify("<svg><rect data-wexo-nid='1' fill='RED'/></svg>");
  // "RED" is lowered before comparing. When every node agrees there is a single line, marked attr
  // for the named-attribute comparison.
  EXPECT_EQ(lines, std::vector<std::string>{"[SkiaProto][CHECKSUM] OK — 1 node(s) value-identical native vs JS (attr)"});
}

TEST(SelectionByNids, sets_the_selection_without_a_report_and_skips_what_it_cannot_find) {
  testing::CanvasTestHost host;
  auto model = std::make_shared<WexoSkiaModel>();
  model->loadMasterSVG(kDoc);
  auto canvas = WexoSkiaView::create(&host);
  int reports = 0;
  canvas->onNativeSelectionChanged = [&](const std::vector<std::string>&) { ++reports; };
  canvas->setMasterModel(model);
  // Work queued by attaching the model runs now, so the frame count taken next covers only what
  // the selection calls draw.
  platform::drain_main_queue();
  const int frames = host.frames;
  canvas->selectionHost().setSelectionByNids({"2", "", "missing", "1"});
  ASSERT_EQ(canvas->selection().size(), 2u);
  EXPECT_EQ(canvas->scene()->find(canvas->selection()[0])->attr("data-wexo-nid"), "2") << "in the given order";
  EXPECT_EQ(model->masterScene()->selection, canvas->selection()) << "the scene's own selection follows";
  EXPECT_EQ(host.frames, frames + 1) << "drawn at once";
  canvas->selectionHost().setSelectionByNids({"2", "1"});
  EXPECT_EQ(host.frames, frames + 1) << "the same selection does not draw";
  canvas->selectionHost().setSelectionByNids({});
  EXPECT_TRUE(canvas->selection().empty());
  // A report waiting in the queue would be missed if the counter were read before this drain.
  platform::drain_main_queue();
  EXPECT_EQ(reports, 0) << "the controller hears no echo";

  auto display = WexoSkiaView::create(&host);
  // This view gets its drawing as a string and has no master model, so there is no scene whose
  // selection could be set.
  display->loadSVGString(kDoc);
  display->selectionHost().setSelectionByNids({"1"});
  EXPECT_TRUE(display->selection().empty()) << "outside scene mode nothing happens";
  canvas->setMasterModel(nullptr);
}

}  // namespace skiabridge
