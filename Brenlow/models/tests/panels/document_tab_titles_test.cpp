// A document tab's title and the detail steps cut from its window title.
#include "Brenlow/models/window-state/document_tab_titles.h"

#include <gtest/gtest.h>

namespace brenlow {

namespace {

// Each source gives way only when it is blank after trimming: a title of spaces falls to the last
// part of the path, and "/" has no last part, so it ends at "Untitled" like an empty path.
TEST(DocumentTabTitles, titles_fall_back_to_the_file_name_then_untitled) {
  EXPECT_EQ(document_tab_title("  Poster \n", "/tmp/a.svg"), "Poster");
  EXPECT_EQ(document_tab_title("   ", "/tmp/photos/coffee.png"), "coffee.png");
  EXPECT_EQ(document_tab_title("", ""), "Untitled");
  EXPECT_EQ(document_tab_title("", "/"), "Untitled");
}

// The first step is the trimmed text after the title. The next drops the last part, and the final
// one keeps only the last part of what remains: (L, RGB/16, P3, Proof), then (L, RGB/16, P3), then
// (P3). A list of two skips the middle step.
TEST(DocumentTabTitles, detail_steps_shorten_the_parenthesised_list) {
  struct Case {
    const char* name;
    const char* title;
    const char* window_title;
    std::vector<std::string> steps;
  } cases[] = {
      {"three parts", "coffee.png", "coffee.png @ 50% (Layer 1, RGB/8, sRGB)",
       {"@ 50% (Layer 1, RGB/8, sRGB)", "@ 50% (Layer 1, RGB/8)", "@ 50% (RGB/8)"}},
      {"four parts", "a", "a @ 25% (L, RGB/16, P3, Proof)", {"@ 25% (L, RGB/16, P3, Proof)", "@ 25% (L, RGB/16, P3)",
                                                           "@ 25% (P3)"}},
      {"two parts: the last", "a", "a @ 25% (L, RGB/8)", {"@ 25% (L, RGB/8)", "@ 25% (RGB/8)"}},
      {"one part: the rest alone", "a", "a @ 25% (RGB/8)", {"@ 25% (RGB/8)"}},
      {"a vector title without parentheses", "Poster", "Poster @ 100%", {"@ 100%"}},
      {"a title the window text does not begin with", "b", "a @ 25% (L, RGB/8)", {}},
      {"nothing after the title", "a", "a  ", {}},
      {"an empty title", "", "a @ 25%", {}},
  };
  // An empty steps list is a required result too, so a title that does not match must yield
  // nothing rather than the whole window text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(document_tab_detail_steps(c.title, c.window_title), c.steps);
  }
}

}  // namespace

}  // namespace brenlow
