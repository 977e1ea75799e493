// Smart-object placement: sniffing at the window's edges, the facts read
// from each kind, fit matrices, pixel boxes, refit on replace, the plane
// limit and working-file names.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "raster-formats/smart-object/smart_object_placement.h"
#include "raster-formats/smart-object/smart_object_sources.h"
#include "smart_object_test_support.h"

namespace {

using namespace photodoc;
using smart_fixtures::Bytes;
using smart_fixtures::bytes_of;

// Puts the text at offset `before`, behind filler that is neither blank nor part of a marker.
Bytes padded(std::size_t before, const std::string& text) {
  Bytes b(before, 'x');
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

TEST(SmartObjectSniffing, pdf_marker_counts_only_wholly_inside_the_first_4096_bytes) {
  EXPECT_TRUE(looks_like_pdf(padded(4000, "%PDF-1.4")));
  // The marker is the five bytes "%PDF-": from 4091 it ends at 4096 and just fits, from 4092 its
  // last byte falls outside. The last case lacks the dash.
  EXPECT_TRUE(looks_like_pdf(padded(4091, "%PDF-1.4")));
  EXPECT_FALSE(looks_like_pdf(padded(4092, "%PDF-1.4")));
  EXPECT_FALSE(looks_like_pdf(bytes_of("%PDF")));
}

TEST(SmartObjectSniffing, svg_test_follows_bom_blanks_and_window) {
  struct Case {
    Bytes bytes;
    bool svg;
  };
  // Only a whole byte order mark and blanks may come before the markup; a word or two bytes of the
  // mark rule it out. The comment case fills 5 + 4088 + 3 = 4096 bytes, which pushes the tag just
  // out of the window. A PDF marker wins over an SVG tag.
  const Case cases[] = {
      {bytes_of("\xEF\xBB\xBF  <?xml version=\"1.0\"?><svg/>"), true},
      {bytes_of("  word <svg/>"), false},
      {bytes_of("\xEF\xBB<svg/>"), false},
      {bytes_of("<svg"), true},
      {bytes_of(""), false},
      {bytes_of("   "), false},
      {padded(0, "<!-- " + std::string(4088, ' ') + "--><svg/>"), false},
      {bytes_of("<svg/>%PDF-1.4"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(looks_like_svg(c.bytes), c.svg) << std::string(c.bytes.begin(), c.bytes.begin() + std::min<std::size_t>(c.bytes.size(), 20));
}

TEST(SmartObjectSniffing, kind_by_signature_then_extension) {
  const Bytes pdf = bytes_of("%PDF-1.4 rest");
  struct Case {
    Bytes bytes;
    const char* name;
    smart_object::Kind kind;
  };
  // A signature beats the extension, except that ".ai" turns a PDF into AI. Without a signature
  // the extension decides in either case of letters, and an unknown one ends up as SVG. The TIFF
  // strings give their length of 16 because they contain a zero byte.
  const Case cases[] = {
      {pdf, "drawing.ai", smart_object::AI},
      {pdf, "drawing.pdf", smart_object::PDF},
      {pdf, "drawing.AI", smart_object::AI},
      {bytes_of(std::string("II*\0rest of tiff", 16)), "x.png", smart_object::TIFF},
      {bytes_of(std::string("MM\0*rest of tiff", 16)), "x", smart_object::TIFF},
      {bytes_of("<svg/>"), "x.png", smart_object::SVG},
      {smart_fixtures::make_png(2, 2, 0xff0000ff), "x.svg", smart_object::Image},
      {bytes_of("plain"), "x.ai", smart_object::AI},
      {bytes_of("plain"), "x.TIFF", smart_object::TIFF},
      {bytes_of("plain"), "a.b/x.heic", smart_object::Image},
      {bytes_of("plain"), "notes.txt", smart_object::SVG},
  };
  for (const Case& c : cases) EXPECT_EQ(smart_object::sniff_kind(c.bytes, c.name), c.kind) << c.name;
  // A dot in a directory name does not start an extension.
  EXPECT_EQ(smart_object::lower_extension("/a.b/c"), "");
  EXPECT_EQ(smart_object::lower_extension("/tmp/Divuz.JPEG"), ".jpeg");
}

TEST(SmartObjectPlace, reads_facts_of_each_kind_and_refuses_with_the_name) {
  // One info is reused for all calls, so each call has to replace what the previous one left.
  smart_object::SourceInfo info;
  std::string error;
  ASSERT_TRUE(smart_object::place(bytes_of("<svg width=\"2in\" height=\"1in\"><title> Logo </title></svg>"), "l.svg",
                                  info, &error));
  EXPECT_EQ(info.kind, smart_object::SVG);
  // Sizes are in points, 72 to the inch: 2 in is 144 and 1 in is 72. The blanks around the title
  // are dropped.
  EXPECT_DOUBLE_EQ(info.width_pt, 144);
  EXPECT_DOUBLE_EQ(info.height_pt, 72);
  EXPECT_EQ(info.title, "Logo");

  ASSERT_TRUE(smart_object::place(smart_fixtures::make_png(100, 50, 0x00ff00ff, 144), "a.png", info, &error));
  EXPECT_EQ(info.kind, smart_object::Image);
  // PNG keeps pixels per metre (5669 for 144 dpi): read as the 144 meant.
  EXPECT_DOUBLE_EQ(info.width_pt, 50);
  EXPECT_DOUBLE_EQ(info.height_pt, 25);
  EXPECT_EQ(info.pixel_width, 100);
  EXPECT_DOUBLE_EQ(info.dpi_x, 144);
  ASSERT_TRUE(smart_object::place(smart_fixtures::make_png(100, 50, 0x00ff00ff), "b.png", info, &error));
  // Without a stored resolution one pixel counts as one point.
  EXPECT_DOUBLE_EQ(info.width_pt, 100);
  // One pixel per metre is no resolution: the picture is placed at 72.
  ASSERT_TRUE(smart_object::place(smart_fixtures::make_png(100, 50, 0x00ff00ff, 0.0254), "c.png", info, &error));
  EXPECT_DOUBLE_EQ(info.width_pt, 100);
  EXPECT_DOUBLE_EQ(info.dpi_x, 72);

  const Bytes pdf = smart_fixtures::make_pdf({"0 0 m 1 1 l S", "", ""}, 0, 0, 300, 150, "Plan");
  ASSERT_TRUE(smart_object::place(pdf, "p.pdf", info, &error)) << error;
  EXPECT_EQ(info.kind, smart_object::PDF);
  EXPECT_EQ(info.page_count, 3);
  EXPECT_DOUBLE_EQ(info.width_pt, 300);
  EXPECT_EQ(info.title, "Plan");

  struct Refusal {
    Bytes bytes;
    const char* name;
    const char* message;
  };
  // Only the start of each message is compared, so "z.pdf: " checks the file name and leaves the
  // reason open.
  const Refusal refusals[] = {
      {{}, "e.svg", "e.svg: empty file"},
      {bytes_of("%!PS-Adobe-3.0 EPSF"), "f.eps", "f.eps: PostScript-only Illustrator/EPS file"},
      {bytes_of("hello"), "n.dat", "n.dat: not an SVG, PDF or PDF-based Illustrator file"},
      {bytes_of("hello"), "n.pdf", "n.pdf: not a readable PDF"},
      {bytes_of("garbage"), "n.png", "n.png: not a readable image"},
      {smart_fixtures::make_pdf({}, 0, 0, 0, 0), "z.pdf", "z.pdf: "},
      {smart_fixtures::make_pdf({""}, 0, 0, 0, 10), "m.pdf", "m.pdf: empty MediaBox"},
  };
  for (const Refusal& r : refusals) {
    error.clear();
    EXPECT_FALSE(smart_object::place(r.bytes, r.name, info, &error));
    EXPECT_EQ(error.rfind(r.message, 0), 0u) << error;
    // A refusal must clear the size left by the last good call, or a caller could go on with old
    // measures.
    EXPECT_EQ(info.width_pt, 0);
  }
  // The same EPS bytes carrying a PDF inside are read as PDF.
  const auto inner = smart_fixtures::make_pdf({""});
  // The PostScript line comes first, yet the PDF marker a few bytes later is what decides.
  const std::string eps_pdf = "%!PS\n" + std::string(inner.begin(), inner.end());
  EXPECT_TRUE(smart_object::place(bytes_of(eps_pdf), "g.eps", info, &error)) << error;
}

TEST(SmartObjectPlace, uses_the_embedded_source_svg_of_pdf_based_files) {
  const auto outer = smart_fixtures::make_pdf({""}, 0, 0, 500, 500, "Outer");
  std::string pdf(outer.begin(), outer.end());
  pdf += "%WEXO-SOURCE-SVG-BEGIN\n% PHN2ZyB3aWR0aD0iMTAwIiBoZWlnaHQ9IjUwIi8\n%WEXO-SOURCE-SVG-END\n";
  // Base64 cut short of a whole group: the section is refused, the PDF read.
  smart_object::SourceInfo info;
  // A bad embedded section is not an error: the size falls back to the 500-point page. No error
  // string is passed here.
  ASSERT_TRUE(smart_object::place(bytes_of(pdf), "x.ai", info, nullptr));
  EXPECT_FALSE(info.has_embedded_source);
  EXPECT_DOUBLE_EQ(info.width_pt, 500);
  std::string clean(outer.begin(), outer.end());
  // The encoded text may be broken over several lines, which are joined before decoding.
  clean += "%WEXO-SOURCE-SVG-BEGIN\nPHN2ZyB3aWR0aD0iMTAw\nIiBoZWlnaHQ9IjUwIi8+\n%WEXO-SOURCE-SVG-END\n";
  ASSERT_TRUE(smart_object::place(bytes_of(clean), "x.ai", info, nullptr));
  EXPECT_EQ(info.kind, smart_object::AI);
  EXPECT_TRUE(info.has_embedded_source);
  // The size now comes from the embedded source and not from the page of 500 × 500, while the
  // title is still the PDF's own.
  EXPECT_DOUBLE_EQ(info.width_pt, 100);
  EXPECT_DOUBLE_EQ(info.height_pt, 50);
  EXPECT_EQ(info.title, "Outer");
}

TEST(SmartObjectPlacement, fit_matrices_centre_and_never_enlarge) {
  struct Case {
    double w, h;
    std::int64_t rows, cols;
    double dpi;
    std::array<double, 6> m;
  };
  // The scale is the smaller of the two ratios and at most 1, and what is left over is split
  // evenly. For 1000 × 800 on 600 × 400 pixels that is min(0.6, 0.5) = 0.5, leaving (600 - 500) /
  // 2 = 50 at the side. The matrix is in points: 300 pixels at 300 dpi are 72 points, so the last
  // case fits exactly.
  const Case cases[] = {
      {1000, 800, 400, 600, 72, {0.5, 0, 0, 0.5, 50, 0}},
      {10, 10, 400, 600, 72, {1, 0, 0, 1, 295, 195}},
      {200, 100, 100, 100, 72, {0.5, 0, 0, 0.5, 0, 25}},
      {72, 72, 300, 300, 300, {1, 0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    smart_object::SourceInfo info;
    info.width_pt = c.w;
    info.height_pt = c.h;
    double m[6];
    ASSERT_TRUE(smart_object::place_size(info, c.rows, c.cols, m, c.dpi));
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], c.m[static_cast<std::size_t>(i)], 1e-9) << i;
  }
  smart_object::SourceInfo bad;
  bad.width_pt = std::numeric_limits<double>::infinity();
  bad.height_pt = 1;
  // The sevens show that a refused size leaves the caller's matrix untouched.
  double m[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_FALSE(smart_object::place_size(bad, 10, 10, m, 72));
  EXPECT_EQ(m[0], 7);
}

TEST(SmartObjectPlacement, pixel_boxes_snap_and_cover_at_least_a_pixel) {
  struct Case {
    std::array<double, 4> r;
    IRect box;
  };
  // The input is x0, y0, x1, y1 and the box top, left, bottom, right. Values within a tiny
  // distance of a whole number snap to it, the rest round outwards: -0.5 becomes -1 and 3.2
  // becomes 4, but 9.0000001 stays 9. In the first case both x values snap to 10, so the right
  // edge moves to 11.
  const Case cases[] = {
      {{10.0000004, 5.2, 10.0000005, 5.3}, {5, 10, 6, 11}},
      {{0, 25, 100, 75}, {25, 0, 75, 100}},
      {{-0.5, -0.0000001, 9.0000001, 3.2}, {0, -1, 4, 9}},
  };
  for (const Case& c : cases) EXPECT_EQ(smart_object::pixel_box(c.r.data()), c.box);
  const double identity[6] = {1, 0, 0, 1, 0, 0};
  double r[4];
  EXPECT_TRUE(placed_size_px(identity, 10, 20, 144, r));
  // 10 points at 144 dpi are 20 pixels, and 20 points are 40.
  EXPECT_DOUBLE_EQ(r[2], 20);
  EXPECT_DOUBLE_EQ(r[3], 40);
  // The size is ordinary, but the offset of 2e9 alone makes the placement refused.
  const double far[6] = {1, 0, 0, 1, 2e9, 0};
  EXPECT_FALSE(placed_size_px(far, 10, 20, 72, r));
  EXPECT_FALSE(placed_size_px(identity, 0, 20, 72, r));
  // Boxes that only share an edge have no common pixel, and the result is the zero box and not an
  // empty one at row 10.
  EXPECT_EQ(photodoc::intersect({0, 0, 10, 10}, {10, 0, 20, 10}), (IRect{0, 0, 0, 0}));
  EXPECT_EQ(photodoc::intersect({0, 0, 10, 10}, {5, 5, 20, 20}), (IRect{5, 5, 10, 10}));
}

TEST(SmartObjectReplace, refits_into_the_old_frame_and_refuses_without_change) {
  auto layer = smart_fixtures::make_layer(bytes_of("<svg width=\"100\" height=\"50\"/>"), smart_object::SVG, "old.svg",
                                          {2, 0, 0, 2, 10, 20});
  layer->id = 9;
  std::string error;
  ASSERT_TRUE(smart_object::replace(*layer, bytes_of("<svg width=\"50\" height=\"50\"/>"), "new.svg", "/d/new.svg", true,
                                    &error, 72));
  // The new 50 × 50 picture fits the old 100 × 50 frame at scale 1, centred with 25 points on each
  // side. The old matrix is applied after that: 2 × 25 + 10 = 60.
  const PlacementMatrix expected{2, 0, 0, 2, 2 * 25.0 + 10, 20};
  EXPECT_EQ(layer->placement_matrix, expected);
  // At 72 dpi the 50 × 50 points doubled make 100 × 100 pixels with the top at 20 and the left at
  // 60.
  EXPECT_EQ(layer->placement_bounds, (IRect{20, 60, 120, 160}));
  EXPECT_EQ(layer->source_name, "new.svg");
  EXPECT_EQ(layer->source_path, "/d/new.svg");

  // Compared after all the refusals below, to show that none of them replaced the source.
  const auto before = layer->source_bytes;
  // NaN has its own entry because every ordering comparison with it is false, so a plain test for
  // dpi <= 0 would let it through.
  const std::array<std::pair<double, const char*>, 2> bad_dpi{{{0, "dpi must be > 0"}, {std::nan(""), "dpi must be > 0"}}};
  for (const auto& [dpi, message] : bad_dpi) {
    EXPECT_FALSE(smart_object::replace(*layer, bytes_of("<svg/>"), "x", "", true, &error, dpi));
    EXPECT_EQ(error, message);
  }
  EXPECT_FALSE(smart_object::replace(*layer, {}, "", "", true, &error, 72));
  // With no name given, the message says "replacement" in its place.
  EXPECT_EQ(error, "replacement: empty file");
  // The call passes false, so the matrix is used without refitting: 100 × 400 = 40000 pixels, over
  // the limit.
  layer->placement_matrix = {400, 0, 0, 1, 0, 0};
  EXPECT_FALSE(smart_object::replace(*layer, bytes_of("<svg width=\"100\" height=\"50\"/>"), "w", "", false, &error, 72));
  EXPECT_EQ(error, "the replacement would be wider than a plane can be (40000 > 30720 px)");
  EXPECT_EQ(layer->source_bytes, before);
}

TEST(SmartObjectNames, temp_names_and_kind_table) {
  struct Case {
    std::uint64_t id;
    std::int32_t kind;
    const char* source;
    const char* name;
  };
  // A name is the id, a dash, the cleaned stem and an extension. An extension that suits the kind
  // is kept in lower case, otherwise the kind's own is used. A leading dot is part of the stem,
  // outer blanks go, and colons, backslashes and control characters become underscores.
  const Case cases[] = {
      {3, smart_object::Image, "/tmp/Divuz.JPEG", "3-Divuz.jpeg"},
      {3, smart_object::SVG, ".hidden", "3-.hidden.svg"},
      {12, smart_object::SVG, "Logo.svg", "12-Logo.svg"},
      {7, smart_object::PDF, "", "7-Smart Object.pdf"},
      {4, smart_object::Image, "shot.jpeg", "4-shot.jpeg"},
      {5, smart_object::Image, "noext", "5-noext.png"},
      {6, smart_object::TIFF, " a:b\\c\x01.tif ", "6-a_b_c_.tif"},
      {8, 99, "x.ai", "8-x.svg"},
  };
  for (const Case& c : cases) {
    auto layer = smart_fixtures::make_layer({}, c.kind, c.source);
    layer->id = c.id;
    EXPECT_EQ(smart_object::temp_name(*layer), c.name);
  }
  const char* names[] = {"SVG", "PDF", "AI", "TIFF", "Image", "SVG"};
  const char* exts[] = {".svg", ".pdf", ".ai", ".tif", ".png", ".svg"};
  // Index 5 is past the last kind and must give the SVG entries, just as kind 99 does above.
  for (int k = 0; k <= 5; ++k) {
    EXPECT_STREQ(smart_object_kind_name(k), names[k]);
    EXPECT_STREQ(smart_object_kind_extension(k), exts[k]);
  }
}

TEST(SmartObjectPlacement, layer_sizes_and_bounds_by_road) {
  // A width in percent gives no absolute size, so the 200 × 100 of the viewBox is used.
  auto svg = smart_fixtures::make_layer(bytes_of("<svg viewBox=\"0 0 200 100\" width=\"50%\"/>"), smart_object::SVG, "",
                                        {0.5, 0, 0, 0.5, 10, 10});
  double w = 0, h = 0;
  ASSERT_TRUE(smart_object_placement(*svg, 0, w, h, nullptr));
  EXPECT_DOUBLE_EQ(w, 200);
  EXPECT_DOUBLE_EQ(h, 100);
  IRect box;
  ASSERT_TRUE(smart_object_bounds(*svg, 0, box, nullptr, 144));
  // In points the layer spans 10 to 110 across and 10 to 60 down; 144 dpi doubles both.
  EXPECT_EQ(box, (IRect{20, 20, 120, 220}));
  // Pages of another size than page 1 measure as the page asked for.
  auto pdf = smart_fixtures::make_layer(smart_fixtures::make_pdf({"", ""}, 0, 0, 300, 150), smart_object::PDF);
  ASSERT_TRUE(smart_object_placement(*pdf, 1, w, h, nullptr));
  EXPECT_DOUBLE_EQ(w, 300);
  auto broken = smart_fixtures::make_layer(bytes_of("broken"), smart_object::Image, "scan");
  std::string error;
  EXPECT_FALSE(smart_object_bounds(*broken, 0, box, &error, 72));
  // A failed call sets the box to zero, so the earlier result does not survive. The message starts
  // with the layer's source name.
  EXPECT_EQ(box, IRect{});
  EXPECT_EQ(error, "scan: not a readable image");
}

}  // namespace
