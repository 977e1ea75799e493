/*
 * Builds a small folder tree and asks four reference scopes about the same list of references,
 * comparing whether each one yields a file. One scope is made by document, two by confined, and
 * one by document and then narrowed through its bound and placed fields. Afterwards it checks
 * which path comes back and how inside_folder treats its edge cases.
 */
#include "platform/reference_scope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "testing/temp_dir.h"

namespace {

using platform::ReferenceScope;

// One folder "art" with a file, a sub-folder, a link out of it and a sibling
// whose name starts like it; every scope asked about every reference.
TEST(ReferenceScope, each_scope_reads_only_what_it_names) {
  korvi::testing::TempDir dir;
  std::filesystem::create_directories(dir / "art" / "sub");
  std::filesystem::create_directories(dir / "art2");
  for (const char* name : {"art/a.png", "art/sub/b.png", "art2/c.png", "out.png"}) std::ofstream(dir / name) << "x";
  std::filesystem::create_symlink(dir / "out.png", dir / "art" / "link.png");
  const std::string root = dir.path().string(), art = (dir / "art").string();
  const std::set<std::string> placed = {root + "/out.png"};

  ReferenceScope document = ReferenceScope::document(art);
  ReferenceScope confined = ReferenceScope::confined(art);
  ReferenceScope nowhere = ReferenceScope::confined("");
  ReferenceScope script = ReferenceScope::document(art);
  script.bound = art;
  // The scope holds a pointer to the set, so the set has to live as long as the scope is asked.
  script.placed = &placed;
  struct Case {
    std::string reference;
    bool document, confined, nowhere, script;
  } cases[] = {
      {"a.png", true, true, false, true},
      {"sub/b.png", true, true, false, true},
      {"sub/../a.png", true, true, false, true},
      {"../out.png", true, false, false, false},
      {"../art2/c.png", true, false, false, false},
      {"link.png", true, false, false, false},
      {root + "/out.png", true, false, false, true},
      {"file://" + root + "/out.png", true, false, false, true},
      {"FILE://" + art + "/a.png", true, false, false, true},
      {root + "/art2/c.png", true, false, false, false},
      {root + "/art/../out.png", true, false, false, false},
      {"data:image/png;base64,AAAA", false, false, false, false},
      {"https://example.com/a.png", false, false, false, false},
      {"", false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::reference_file(c.reference, document).has_value(), c.document) << c.reference;
    EXPECT_EQ(platform::reference_file(c.reference, confined).has_value(), c.confined) << c.reference;
    EXPECT_EQ(platform::reference_file(c.reference, nowhere).has_value(), c.nowhere) << c.reference;
    EXPECT_EQ(platform::reference_file(c.reference, script).has_value(), c.script) << c.reference;
  }
  // What a bounded scope hands out is the file it checked, links resolved.
  EXPECT_EQ(platform::reference_file("sub/../a.png", confined),
            std::filesystem::weakly_canonical(dir / "art" / "a.png"));
  // A folder does not count as inside itself, and a trailing slash on the folder's name makes no
  // difference.
  EXPECT_FALSE(platform::inside_folder(dir / "art", dir / "art"));
  EXPECT_TRUE(platform::inside_folder(dir / "art" / "a.png", art + "/"));
}

}  // namespace
