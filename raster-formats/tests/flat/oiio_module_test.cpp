// The OpenImageIO reader module: found where Korvi keeps it, and a clear
// sentence when it is missing or is not a module.
#include "raster-decode/oiio_module.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace {

// A second call must return the same table, and a null error pointer is allowed.
TEST(OiioModule, the_process_finds_its_module) {
  std::string error;
  const KorviOiioReaderApi* api = photodoc::oiio_reader(&error);
  ASSERT_NE(api, nullptr) << error;
  EXPECT_EQ(photodoc::oiio_reader(nullptr), api);
}

TEST(OiioModule, a_missing_or_broken_module_gives_a_sentence) {
  korvi::testing::TempDir empty;
  korvi::testing::TempDir broken;
  // A text file under the module's own name: the search finds it, but it cannot be loaded.
  std::ofstream(broken / KORVI_OIIO_READER_FILE) << "not a shared object\n";
  const struct {
    const char* name;
    std::vector<std::filesystem::path> folders;
    const char* sentence_start;
  } cases[] = {
      {"no folder", {}, "Korvi's OpenImageIO reader module (korvi-oiio-reader.so) is not installed."},
      {"empty folder", {empty.path()}, "Korvi's OpenImageIO reader module (korvi-oiio-reader.so) is not installed."},
      {"not a module", {empty.path(), broken.path()}, "Korvi's OpenImageIO reader module could not be loaded: "},
  };
  // The last case lists the empty folder first, so the search must go on to the next folder and
  // report the load failure rather than a missing module.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(photodoc::load_oiio_reader(c.folders, &error), nullptr);
    // rfind from position 0 tests for a prefix. The load failure goes on with a reason that
    // varies, so only its start and the closing full stop are fixed.
    EXPECT_EQ(error.rfind(c.sentence_start, 0), 0u) << error;
    EXPECT_EQ(error.back(), '.');
  }
}

}  // namespace
