/*
 * Checks that the owning Cairo handles count references correctly and that image_surface gives an
 * empty handle for a size Cairo refuses. The first test keeps a raw second reference past the end
 * of each handle and reads the count that is left. The second reads format and size back from the
 * surfaces that were made.
 */
#include "vector-engine/render/cairo_objects.h"

#include <gtest/gtest.h>

#include <functional>

namespace svgscene::cairo {
namespace {

// Each handle gives back the one reference it holds, no more: an object
// another owner still references stays alive and usable.
TEST(CairoObjects, a_handle_releases_exactly_its_own_reference) {
  const Surface target = image_surface(CAIRO_FORMAT_ARGB32, 4, 4);
  ASSERT_TRUE(target);
  struct Case {
    const char* kind;
    // Makes a handle, takes a second reference, drops the handle and
    // returns the count left then; releases the second reference itself.
    std::function<unsigned()> count_after_release;
  };
  const Case cases[] = {
      {"surface",
       [] {
         cairo_surface_t* raw;
         {
           // The handle and the raw pointer hold one reference each, so the count falls from 2 to
           // 1 at the closing brace.
           Surface s = image_surface(CAIRO_FORMAT_A8, 3, 2);
           raw = cairo_surface_reference(s.get());
         }
         // Read before the destroy call, which drops the last reference and frees the object.
         const unsigned left = cairo_surface_get_reference_count(raw);
         cairo_surface_destroy(raw);
         return left;
       }},
      {"context",
       [&] {
         cairo_t* raw;
         {
           Context cr(cairo_create(target.get()));
           raw = cairo_reference(cr.get());
         }
         const unsigned left = cairo_get_reference_count(raw);
         cairo_destroy(raw);
         return left;
       }},
      {"pattern",
       [] {
         cairo_pattern_t* raw;
         {
           Pattern p(cairo_pattern_create_rgb(1, 0, 0));
           raw = cairo_pattern_reference(p.get());
         }
         const unsigned left = cairo_pattern_get_reference_count(raw);
         cairo_pattern_destroy(raw);
         return left;
       }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.count_after_release(), 1u) << c.kind;
  // The context made above held a reference to this surface too, so a count of 1 shows that it was
  // let go with the context.
  EXPECT_EQ(cairo_surface_get_reference_count(target.get()), 1u) << "the contexts gave the target back";
}

TEST(CairoObjects, image_surface_is_null_for_sizes_cairo_refuses) {
  struct Case {
    cairo_format_t format;
    int width, height;
    bool made;
  };
  // Cairo limits image surfaces to 32767 pixels a side, so 40000 is refused although its height is
  // only 2.
  const Case cases[] = {
      {CAIRO_FORMAT_ARGB32, 7, 5, true},  {CAIRO_FORMAT_A8, 1, 1, true},
      {CAIRO_FORMAT_ARGB32, -1, 5, false}, {CAIRO_FORMAT_A8, 5, -3, false},
      {CAIRO_FORMAT_ARGB32, 40000, 2, false},
  };
  for (const Case& c : cases) {
    const Surface s = image_surface(c.format, c.width, c.height);
    ASSERT_EQ(static_cast<bool>(s), c.made) << c.width << " x " << c.height;
    // A refused size leaves no surface to question.
    if (!s) continue;
    EXPECT_EQ(cairo_image_surface_get_format(s.get()), c.format);
    EXPECT_EQ(cairo_image_surface_get_width(s.get()), c.width);
    EXPECT_EQ(cairo_image_surface_get_height(s.get()), c.height);
  }
}

}  // namespace
}  // namespace svgscene::cairo
