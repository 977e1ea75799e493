/*
 * Compares the undo label that attr_undo_label derives from an attribute name with a fixed text,
 * row by row.
 */
#include "vector-engine/scene/attribute_labels.h"

#include <gtest/gtest.h>

namespace svgscene {
namespace {

// Case and surrounding whitespace don't count. Separators become spaces, and xml:space loses its
// prefix, but a colon with nothing after it stays.
TEST(AttrUndoLabel, names_from_the_table_or_title_cased_words) {
  struct Case {
    const char* name;
    const char* label;
  } cases[] = {
      {"fill", "Fill Color"},
      {"FILL", "Fill Color"},
      {" \tstroke\n", "Stroke Color"},
      {"stroke-width", "Stroke Weight"},
      {"stroke-linecap", "Line Cap"},
      {"xlink:href", "Link"},
      {"data-wexo-tracking", "Tracking"},
      {"display", "Visibility"},
      {"data-wexo-inset", "Inset"},
      {"font-kerning", "Font Kerning"},
      {"xml:space", "Space"},
      {"data-wexo-", "Data Wexo"},
      {"-abc", " Abc"},
      {"a_b.c d", "A B C D"},
      {"name:", "Name:"},
      {"   ", "Change"},
      {"", "Change"},
  };
  // Brackets make blank names visible in failures.
  for (const Case& c : cases) EXPECT_EQ(attr_undo_label(c.name), c.label) << "[" << c.name << "]";
}

}  // namespace
}  // namespace svgscene
