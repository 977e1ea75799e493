/*
 * Draws small SVG documents with the scene renderer and reads back pixels, per-kind counters and
 * cache contents. The path is the same throughout: text goes through parse_svg into a Scene, a
 * renderer built on that scene paints a cairo image surface, and the test looks at chosen pixels
 * in ARGB order. Some tests use the shared render helpers; those that need several frames, a
 * subset or the caches hold a renderer and a surface of their own. The last tests draw one scene
 * twice, in bands and through a cairo group, and compare the frames.
 */
#include "vector-engine/render/scene_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/tests/render_support.h"
#include "vector-engine/tests/test_trees.h"
#include "korvi_build_paths.h"

namespace svgscene {
namespace {

using testing::render_body;
using testing::render_scene;
using testing::Rendered;

// The body is pasted in as it stands, so it must be well-formed markup. The default size of 20 by
// 20 matches the surfaces that the callers draw on, so one user unit is one pixel unless a test
// scales the context.
std::string svg_doc(const std::string& body, int w = 20, int h = 20) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
         std::to_string(h) + "\">" + body + "</svg>";
}

// A missing id is a non-fatal failure and gives 0, so the test goes on to its later checks instead
// of crashing on a null node.
std::uint64_t id_of(const Scene& scene, const char* element_id) {
  const Node* n = testing::by_element_id(scene.root, element_id);
  EXPECT_NE(n, nullptr) << element_id;
  return n ? n->id : 0;
}

// Two ways to have no work: a document whose top element is not an svg, which leaves the surface
// transparent, and a null cairo context, which must return before anything is counted even though
// the scene has a rectangle.
TEST(SceneRenderer, nothing_to_draw_gives_zero_counters) {
  Scene no_svg(parse_svg("<g><rect width='5' height='5'/></g>"));
  const Rendered r = render_scene(no_svg, 10, 10);
  EXPECT_EQ(r.result.elements, 0);
  EXPECT_EQ(r.alpha(2, 2), 0);
  Scene scene(parse_svg(svg_doc("<rect width='5' height='5'/>")));
  SceneRenderer renderer(scene);
  EXPECT_EQ(renderer.render(nullptr, Rect{}).elements, 0);
}

// The style declaration hides its element in upper case too, while the display attribute written
// in upper case does not, so the lime rectangle is the one shape that shows.
TEST(SceneRenderer, walk_skips_hidden_guides_and_resources) {
  const Rendered r = render_body(
      "<rect id='a' style='DISPLAY: NONE' width='10' height='10' fill='red'/>"
      "<rect id='b' display='NONE' x='10' width='10' height='10' fill='lime'/>"
      "<g id='wexo_guides_layer'><rect width='20' height='20' fill='blue'/></g>"
      "<rect data-wexo-guides-layer='' width='20' height='20' fill='blue'/>"
      "<clipPath><rect width='20' height='20'/></clipPath>"
      "<linearGradient><stop offset='0' stop-color='red'/></linearGradient>");
  // The hidden red rectangle, both guide layers and the clip path's rectangle all cover this
  // pixel, so zero alpha rules out every one of them at once.
  EXPECT_EQ(r.alpha(5, 5), 0);
  EXPECT_EQ(r.pixel(15, 5), 0xFF00FF00u);
  EXPECT_EQ(r.result.shapes, 1);
  // The body has six direct children. The counter reaches 6 with one shape drawn, so elements that
  // are passed over still count as visited.
  EXPECT_EQ(r.result.elements, 6);
}

TEST(SceneRenderer, unknown_elements_draw_as_groups_and_stray_text_paths_are_noted) {
  const Rendered r = render_body(
      "<layer><rect width='5' height='5' fill='lime'/></layer>"
      "<textPath/><symbol><rect width='20' height='20' fill='red'/></symbol><text>Hi</text>"
      // Elements of other namespaces are not drawn, nor is what they hold.
      "<foo:layer xmlns:foo='urn:x'><rect x='15' width='5' height='5' fill='red'/></foo:layer>"
      "<rect xmlns='urn:y' x='15' y='15' width='5' height='5' fill='red'/>"
      "<bar:rect x='15' y='7' width='5' height='5' fill='red'/>"
      "<svg:rect xmlns:svg='http://www.w3.org/2000/svg' x='7' y='15' width='5' height='5' fill='lime'/>");
  // The unknown layer element is drawn as a group, so its lime rectangle shows.
  EXPECT_EQ(r.pixel(2, 2), 0xFF00FF00u);
  // A symbol that no use refers to stays undrawn; its rectangle would have covered the whole
  // canvas.
  EXPECT_EQ(r.alpha(10, 10), 0);
  EXPECT_EQ(r.alpha(17, 2), 0);
  EXPECT_EQ(r.alpha(17, 17), 0);
  // The bar prefix is never declared, and its rectangle is left out just as the ones bound to
  // other namespaces are.
  EXPECT_EQ(r.alpha(17, 9), 0);
  // A prefix bound to the SVG namespace counts as SVG: the namespace decides, not the way the name
  // is written.
  EXPECT_EQ(r.pixel(9, 17), 0xFF00FF00u);
  // The textPath outside a text element is the one thing noted here. The foreign elements are
  // dropped without a note, which is why the total below is also 1.
  EXPECT_EQ(r.result.unresolved_kinds.at("text-advanced"), 1);
  EXPECT_EQ(r.result.unresolved, 1);
  EXPECT_EQ(r.result.texts, 1);
}

// A switch draws its first child whose conditions pass, and only that one.
TEST(SceneRenderer, switch_draws_the_first_passing_child) {
  // In the first switch the default language matches the EN-us entry, whatever its letter case and
  // its place in the list. In the second, desc is no candidate, an empty requiredExtensions fails
  // and the Shape feature passes, so navy is drawn.
  const std::string doc = svg_doc(
      "<switch>"
      "<rect systemLanguage='fr' width='20' height='20' fill='red'/>"
      "<rect systemLanguage='de, EN-us' width='20' height='20' fill='lime'/>"
      "<rect width='20' height='20' fill='blue'/></switch>"
      "<switch><desc>d</desc><rect requiredExtensions='' y='15' width='20' height='5' fill='red'/>"
      "<rect requiredFeatures='http://www.w3.org/TR/SVG11/feature#Shape' y='15' width='20' height='5' fill='navy'/>"
      "</switch>");
  Scene scene(parse_svg(doc));
  const Rendered en = render_scene(scene, 20, 20);
  EXPECT_EQ(en.pixel(5, 5), 0xFF00FF00u);
  EXPECT_EQ(en.pixel(5, 17), 0xFF000080u);
  // One shape for each switch: children that lose are not counted as shapes.
  EXPECT_EQ(en.result.shapes, 2);
  // A longer language tag matches its shorter form: fr-CA takes the child marked fr.
  const Rendered fr = render_scene(scene, 20, 20, [](SceneRenderer& r) { r.language = "fr-CA"; });
  EXPECT_EQ(fr.pixel(5, 5), 0xFFFF0000u);
  // No listed language fits, so the choice falls to the last child, which has no condition.
  const Rendered ja = render_scene(scene, 20, 20, [](SceneRenderer& r) { r.language = "ja"; });
  EXPECT_EQ(ja.pixel(5, 5), 0xFF0000FFu);
}

// Mode 2 draws the listed nodes alone and mode 1 draws all but them. The set holds node ids, not
// element ids, hence the lookup.
TEST(SceneRenderer, subset_renders_isolate_or_skip_listed_nodes) {
  Scene scene(
      parse_svg(svg_doc("<g opacity='0.5'><rect id='t' width='10' height='10' fill='#00f'/></g>"
                        "<rect id='o' x='10' width='10' height='10' fill='#0f0'/>")));
  const std::unordered_set<std::uint64_t> ids{id_of(scene, "t")};
  auto render = [&](int mode) {
    Rendered out;
    out.surface = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20));
    const cairo::Context context(cairo_create(out.surface.get()));
    cairo_t* cr = context.get();
    SceneRenderer renderer(scene);
    // No order map is given, so the window 0 to 0 leaves nothing out.
    out.result = renderer.render_subset(cr, &ids, mode, Rect{}, nullptr, 0, 0);
    return out;
  };
  const Rendered only = render(2);
  // The listed rectangle is opaque, but its group's opacity of 0.5 still applies: 255 × 0.5 is
  // about 128. Isolating a node keeps the effects of its ancestors.
  EXPECT_NEAR(only.alpha(5, 5), 128, 1);
  EXPECT_EQ(only.alpha(15, 5), 0);
  const Rendered skip = render(1);
  EXPECT_EQ(skip.alpha(5, 5), 0);
  EXPECT_EQ(skip.alpha(15, 5), 255);
}

// Numbers are given in document order, a container before its content: the three small rectangles
// take 0 to 2, the group 3 and its rectangle 4. The group's range therefore runs from 3 up to, but
// not including, 5.
TEST(SceneRenderer, paint_order_windows) {
  Scene scene(parse_svg(
      svg_doc("<rect width='1' height='1'/><rect width='1' height='1'/><rect width='1' height='1'/>"
              "<g id='g'><rect id='r' width='20' height='20' fill='#f00'/></g><rect width='1' height='1'/>")));
  SceneRenderer renderer(scene);
  const PaintOrderMap order = renderer.paint_order();
  const PaintOrderRange g = order.at(id_of(scene, "g"));
  EXPECT_EQ(g.first, 3);
  EXPECT_EQ(g.end, 5);
  // Draws with a window of order numbers and tells whether the big rectangle appeared. The small
  // rectangles cover only the top left pixel, so the pixel at (10, 10) depends on the big one
  // alone.
  auto drawn = [&](int lo, int hi) {
    ImageRef surface = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20));
    cairo::Context context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    renderer.render_subset(cr, nullptr, 0, Rect{}, &order, lo, hi);
    // The context goes and the surface is flushed before the raw bytes are read, since cairo may
    // still hold drawing back.
    context.reset();
    cairo_surface_flush(surface.get());
    const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get()) +
                                                            10 * cairo_image_surface_get_stride(surface.get()));
    return px[10] != 0;
  };
  // The rectangle inside the group has the range {4, 5}.
  EXPECT_TRUE(drawn(0, 5));
  // The window begins after the group's own number, 3, yet the group is still entered because its
  // range reaches into the window.
  EXPECT_TRUE(drawn(4, 9));
  EXPECT_FALSE(drawn(5, 9));
  // The upper bound is exclusive: the window ends at 4, the rectangle's own number, so it is left
  // out.
  EXPECT_FALSE(drawn(0, 4));
}

// Numbering starts at 0 below the root. The first group takes 0 and its two rectangles 1 and 2, so
// the group ends at 3, where the next rectangle begins. Text and defs each take one number as
// leaves, 4 and 5; what lies inside them has no entry in the map.
TEST(SceneRenderer, paint_order_numbers_containers_and_leaves) {
  Scene scene(
      parse_svg(svg_doc("<g id='g1'><rect id='r2'/><rect id='r3'/></g><rect id='r4'/>"
                        "<text id='t'><tspan id='ts'/></text><defs id='d'><rect id='inner'/></defs>")));
  SceneRenderer renderer(scene);
  const PaintOrderMap m = renderer.paint_order();
  auto range = [&](const char* id) { return m.at(id_of(scene, id)); };
  EXPECT_EQ(range("g1").first, 0);
  EXPECT_EQ(range("g1").end, 3);
  EXPECT_EQ(range("r2").first, 1);
  EXPECT_EQ(range("r3").end, 3);
  EXPECT_EQ(range("r4").first, 3);
  EXPECT_EQ(range("t").end, 5);
  EXPECT_EQ(m.count(id_of(scene, "ts")), 0u);
  EXPECT_EQ(range("d").first, 5);
  EXPECT_EQ(m.count(id_of(scene, "inner")), 0u);
}

// A commit must drop the cached path of the changed node and keep the others. The first render
// fills the cache, the transaction edits one path, and the second render builds again only what is
// gone.
TEST(SceneRenderer, path_cache_follows_commits) {
  Scene scene(
      parse_svg(svg_doc("<path id='p' d='M0 0H10V10H0Z' fill='#f00'/><rect id='r' x='12' width='5' height='5'/>")));
  SceneRenderer renderer(scene);
  // Without this the renderer would not hear of the commit and would go on using the old path.
  scene.observers.push_back(&renderer);
  ImageRef surface = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20));
  cairo::Context context(cairo_create(surface.get()));
  cairo_t* cr = context.get();
  renderer.render(cr, Rect{});
  const std::uint64_t p = id_of(scene, "p");
  const std::uint64_t r = id_of(scene, "r");
  ASSERT_EQ(renderer.path_cache.count(p), 1u);
  // The address of the cached data is kept to prove reuse: if the rectangle's entry were built
  // again, equal contents alone would not show it.
  const auto* rect_data = renderer.path_cache.at(r).path.data.data();

  Transaction txn = scene.begin("edit");
  ASSERT_TRUE(txn.set_attr(p, "d", std::string_view("M0 0H20V20H0Z")));
  scene.commit(txn);
  // The entry goes at the commit, before the next frame, and is not replaced until something draws
  // the path.
  EXPECT_EQ(renderer.path_cache.count(p), 0u);
  EXPECT_EQ(renderer.path_cache.count(r), 1u);
  renderer.render(cr, Rect{});
  // The new path reaches x 20 where the old one ended at 10, so the bounds show that the entry was
  // built from the edited data.
  EXPECT_DOUBLE_EQ(renderer.path_cache.at(p).bounds.x1, 20);
  EXPECT_EQ(renderer.path_cache.at(r).path.data.data(), rect_data);
  renderer.invalidate(r);
  EXPECT_EQ(renderer.path_cache.count(r), 0u);
  context.reset();
  // The scene holds a plain pointer to the renderer, which is declared later and so destroyed
  // first. Taking it out keeps the scene from being left with a dangling observer.
  scene.observers.clear();
}

// Priming makes an entry for each image, even for one whose file does not exist, so a failed load
// is remembered too.
TEST(SceneRenderer, texture_cache_maintenance) {
  Scene scene(
      parse_svg(svg_doc("<image id='a' width='4' height='4' href='DATA:image/png;base64,AAAA'/>"
                        "<image id='b' width='4' height='4' href='missing.png'/>")));
  SceneRenderer renderer(scene);
  EXPECT_EQ(renderer.texture_stats_log(), "");
  renderer.prime_image_textures();
  EXPECT_EQ(renderer.texture_cache.size(), 2u);
  EXPECT_EQ(renderer.may_be_stale(), 1);
  EXPECT_EQ(renderer.texture_cache.count(id_of(scene, "a")), 1u);
  EXPECT_EQ(renderer.release_gpu(), 0);

  Transaction txn = scene.begin("remove");
  ASSERT_TRUE(txn.remove(id_of(scene, "a")));
  scene.commit(txn);
  // The renderer was not added to the scene's observers, so it is this second priming that sheds
  // the entry of the removed image.
  renderer.prime_image_textures();
  EXPECT_EQ(renderer.texture_cache.size(), 1u);
}

// The mapper returns blue with a zero top byte, yet the result is half opaque: the alpha comes
// from the element's fill-opacity and the mapper supplies the colour only. The second rectangle
// has the same red but lies outside the listed group, so it stays red.
TEST(SceneRenderer, recolor_preview_maps_solid_colours_of_listed_subtrees) {
  Scene scene(
      parse_svg(svg_doc("<g id='g'><rect width='10' height='10' fill='#f00' fill-opacity='0.5'/></g>"
                        "<rect x='10' width='10' height='10' fill='#f00'/>")));
  const Rendered r = render_scene(scene, 20, 20, [&](SceneRenderer& renderer) {
    renderer.set_recolor_preview({id_of(scene, "g")}, [](std::uint32_t) { return 0x000000FFu; });
  });
  EXPECT_NEAR(r.alpha(5, 5), 128, 1);
  EXPECT_EQ(r.red(5, 5), 0);
  EXPECT_NEAR(r.blue(5, 5), 128, 1);
  EXPECT_EQ(r.pixel(15, 5), 0xFFFF0000u);
}

// The fill, the mask and the opacity are all ignored: the middle stays empty, no mask or layer is
// counted, and the edge at x 2 is a black line. The line covers its pixels only in part, so its
// alpha has just a lower bound.
TEST(SceneRenderer, outline_mode_draws_black_outlines_only) {
  const Rendered r = render_body(
      "<defs><mask id='m'><rect width='20' height='20' fill='white'/></mask>"
      "<linearGradient id='g'><stop offset='0' stop-color='red'/></linearGradient></defs>"
      "<rect x='2' y='2' width='16' height='16' fill='url(#g)' mask='url(#m)' opacity='0.5'/>",
      20, 20, [](SceneRenderer& renderer) { renderer.outline_mode = true; });
  EXPECT_EQ(r.alpha(10, 10), 0);
  EXPECT_EQ(r.red(2, 10), 0);
  EXPECT_GT(r.alpha(2, 10), 100);
  EXPECT_EQ(r.result.masks, 0);
  EXPECT_EQ(r.result.layers, 0);
  EXPECT_EQ(r.result.shapes, 1);
}

// Nesting and references are bounded: cycles and fan-out end, and the frame
// completes.
TEST(SceneRenderer, nesting_and_references_are_bounded) {
  // Plain nesting of 250 groups is within the bound and must draw in full, with nothing noted.
  std::string deep;
  for (int i = 0; i < 250; ++i) deep += "<g>";
  deep += "<rect width='20' height='20' fill='#0f0'/>";
  for (int i = 0; i < 250; ++i) deep += "</g>";
  const Rendered nested = render_body(deep);
  EXPECT_EQ(nested.pixel(5, 5), 0xFF00FF00u);
  EXPECT_EQ(nested.result.unresolved, 0);

  // From the use in the body to the rectangle u33 the chain passes 33 use elements, one more than
  // the 32 that are counted. The use that refers to itself must end as well; the whole picture
  // notes use-recursive once.
  std::string chain = "<defs><rect id='u33' width='1' height='1'/>";
  for (int i = 32; i >= 1; --i) {
    chain += "<use id='u" + std::to_string(i) + "' href='#u" + std::to_string(i + 1) + "'/>";
  }
  chain += "</defs><use href='#u1'/><use id='self' href='#self'/>";
  const Rendered uses = render_body(chain);
  EXPECT_EQ(uses.result.uses, 32);
  EXPECT_EQ(uses.result.unresolved_kinds.at("use-recursive"), 1);

  // Each level shows the one below ten times: 10^8 instances without a bound.
  std::string fan = "<defs><g id='l0'><rect width='1' height='1'/></g>";
  for (int level = 1; level <= 8; ++level) {
    fan += "<g id='l" + std::to_string(level) + "'>";
    for (int k = 0; k < 10; ++k) fan += "<use href='#l" + std::to_string(level - 1) + "'/>";
    fan += "</g>";
  }
  fan += "</defs><use href='#l8'/>";
  const auto start = std::chrono::steady_clock::now();
  const Rendered wide = render_body(fan);
  // The limit is generous on purpose: it tells a bounded walk from an endless one and does not
  // measure speed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_EQ(wide.result.unresolved_kinds.count("reference-limit"), 1u);
  // The object box of a filtered group follows the same references, within
  // a bound of its own.
  const auto boxed_start = std::chrono::steady_clock::now();
  std::string boxed = fan;
  // The 17 is the length of the use element being replaced. It is the last one in the text,
  // outside the defs, and now sits in a filtered group so that its box has to be measured.
  boxed.replace(boxed.rfind("<use href='#l8'/>"), 17,
                "<filter id='f'><feOffset/></filter><g filter='url(#f)'><use href='#l8'/></g>");
  render_body(boxed);
  EXPECT_LT(std::chrono::steady_clock::now() - boxed_start, std::chrono::seconds(60));

  // Towers of 200 groups, each with a use of the previous tower at its top:
  // over a thousand levels in all, cut at the nesting bound.
  std::string tower = "<defs><rect id='t0' width='1' height='1'/>";
  // Each tower is 201 groups deep with its outer one, so five make 1005, plus the uses that join
  // them. No single tower exceeds the 250 levels drawn above; only following the references does.
  for (int i = 1; i <= 5; ++i) {
    tower += "<g id='t" + std::to_string(i) + "'>";
    for (int k = 0; k < 200; ++k) tower += "<g>";
    tower += "<use href='#t" + std::to_string(i - 1) + "'/>";
    for (int k = 0; k < 200; ++k) tower += "</g>";
    tower += "</g>";
  }
  tower += "</defs><use href='#t5'/>";
  const Rendered towered = render_body(tower);
  EXPECT_EQ(towered.result.unresolved_kinds.count("reference-limit"), 1u);
  // The towers form one line without branches, so the cut happens in one place and is noted once.
  EXPECT_EQ(towered.result.unresolved, 1);
}

}  // namespace
}  // namespace svgscene

namespace svgscene {
namespace {

// A frame drawn in row bands at once, each band leaving out what lies
// outside its rows, gives the pixels and the counters of one drawn in one go.
TEST(SceneRenderer, banded_frames_match_serial_frames) {
  // The surface is 360 by 300 and scaled by 3, so a fixture's area of 120 by 100 units fills it.
  // One renderer draws both frames, the banded one first.
  std::string text;
  for (const char* name : {"masks", "patterns", "radial_gradients", "markers", "transforms", "opacity_groups",
                           "fill_stroke", "clip_paths", "use_symbol", "dashes", "blend_modes", "paths"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(platform::read_file(std::filesystem::path(KORVI_TEST_DATA_DIR) / "render" / (std::string(name) + ".svg"),
                                    &text));
    Scene scene(parse_svg(text));
    SceneRenderer renderer(scene);
    RenderResult counts[2];
    auto draw = [&](bool through_group) {
      ImageRef surface = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 360, 300));
      cairo::Context context(cairo_create(surface.get()));
      cairo_t* cr = context.get();
      cairo_scale(cr, 3, 3);
      // Drawing into a group keeps the frame on one thread.
      if (through_group) cairo_push_group(cr);
      // The flag serves as the index: 0 holds the banded counters and 1 the serial ones.
      counts[through_group] = renderer.render(cr, Rect{});
      if (through_group) {
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
      }
      context.reset();
      cairo_surface_flush(surface.get());
      return surface;
    };
    const ImageRef banded = draw(false);
    const ImageRef serial = draw(true);
    const int stride = cairo_image_surface_get_stride(banded.get());
    int worst = 0;
    // Every byte is compared, so worst is the largest difference in a single channel, not in a
    // whole pixel.
    for (int i = 0; i < stride * 300; ++i) {
      worst = std::max(worst, std::abs(cairo_image_surface_get_data(banded.get())[i] -
                                       cairo_image_surface_get_data(serial.get())[i]));
    }
    EXPECT_LE(worst, 2);  // pattern sampling rounds by the band's origin
    // The counters go into a vector so that one comparison covers them and a failure prints the
    // values.
    const auto fields = [](const RenderResult& r) {
      return std::vector<std::int32_t>{r.elements, r.shapes, r.images, r.texts, r.groups, r.uses,
                                       r.clips, r.gradients, r.patterns, r.markers, r.masks, r.layers, r.unresolved};
    };
    // A shape that crosses several bands is drawn in each of them but must be counted once.
    EXPECT_EQ(fields(counts[0]), fields(counts[1]));
    EXPECT_EQ(counts[0].unresolved_kinds, counts[1].unresolved_kinds);
  }
}

// Elements turned about their transform-origin, in both of its spellings,
// are measured where they are drawn: no band leaves them out.
TEST(SceneRenderer, banded_frames_place_elements_by_their_whole_transform) {
  // Each element lands away from where its own coordinates put it. The group's rectangle, at y 70
  // to 75, turns about (20, 80) to y 85 to 90; the nested one, at 90..100 × 10..20, grows about
  // (95, 15) to 80..110 × 0..30. A band that measured them without the origin would leave them
  // out.
  Scene scene(parse_svg(
      "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='100'>"
      "<rect x='50' y='40' width='20' height='20' fill='#c00' transform='scale(2)' transform-origin='60 50'/>"
      "<g style='transform-origin: 20px 80px' transform='rotate(180)'>"
      "<rect x='10' y='70' width='20' height='5' fill='#0c0'/></g>"
      "<svg x='0' y='0' width='120' height='100'><rect x='90' y='10' width='10' height='10' fill='#00c'"
      " transform='scale(3)' transform-origin='95 15'/></svg></svg>"));
  SceneRenderer renderer(scene);
  auto draw = [&](bool through_group) {
    ImageRef surface = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 360, 300));
    cairo::Context context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    cairo_scale(cr, 3, 3);
    if (through_group) cairo_push_group(cr);
    renderer.render(cr, Rect{});
    if (through_group) {
      cairo_pop_group_to_source(cr);
      cairo_paint(cr);
    }
    context.reset();
    cairo_surface_flush(surface.get());
    return surface;
  };
  const ImageRef banded = draw(false);
  const ImageRef serial = draw(true);
  // No difference is allowed here: the edges of these solid rectangles fall on whole pixels.
  EXPECT_EQ(testing::surface_difference(banded.get(), serial.get(), 0).max, 0);
  // The scaled square covers 40..80 × 30..70 in user units.
  cairo_surface_flush(banded.get());
  // Row 105 and column 150 are the point (50, 35) in user units. It is inside the scaled square
  // but above the unscaled one, which starts at y 40, and outside a square scaled about the
  // origin, which would start at (100, 80).
  const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(banded.get()) +
                                                           105 * cairo_image_surface_get_stride(banded.get()));
  EXPECT_EQ(row[150], 0xFFCC0000u);
}

}  // namespace
}  // namespace svgscene
