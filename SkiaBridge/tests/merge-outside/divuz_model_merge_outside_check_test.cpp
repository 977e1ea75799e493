// Flatten of layered files that GIMP, Krita, ImageMagick and psd-tools
// wrote, against the writer's own flatten, psd-tools' composite and Krita's
// own flattened export; and PSD files saved after merges, read back by
// psd-tools.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/programs.h"
#include "testing/shared_fixtures.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

namespace skiabridge {

namespace {

const char* const kPython = "/usr/bin/python3";  // Debian's, with PIL, numpy and psd-tools

std::string helper() { return std::string(KORVI_SOURCE_DIR) + "/SkiaBridge/tests/layer_merge_check.py"; }

// The scripts that make the peers' files: a change of either makes them anew.
std::string helper_text() {
  std::string text;
  for (const std::string& path :
       {helper(), std::string(KORVI_SOURCE_DIR) + "/raster-formats/tests/real_files.py"}) {
    std::ifstream in(path, std::ios::binary);
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return text;
}

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How the flattened Background differs from raw RGB: the largest difference,
// how many samples differ by more than 1, and where the first of them is.
struct Difference {
  int worst = 0;
  int over_one = 0;
  std::string first;
};

// With `other`, a second program's result: a sample where the two programs
// differ by more than 1 counts when ours is more than 1 away from both.
Difference compare(const photodoc::DivuzDocument& doc, const std::string& rgb, const std::string& other = {}) {
  Difference d;
  const std::size_t size = static_cast<std::size_t>(doc.width) * doc.height * 3;
  if (rgb.size() != size || (!other.empty() && other.size() != size)) return {256, 0, "size"};
  const auto& flat = static_cast<const photodoc::PixelLayer&>(*doc.layers.roots[0]);
  for (int y = 0; y < doc.height; ++y)
    for (int x = 0; x < doc.width; ++x)
      for (int k = 0; k < 3; ++k) {
        const int theirs = static_cast<unsigned char>(rgb[(static_cast<std::size_t>(y) * doc.width + x) * 3 + k]);
        const int ours = flat.planes[static_cast<std::size_t>(k)].row(y)[x];
        int diff = std::abs(ours - theirs);
        if (!other.empty()) {
          const int second = static_cast<unsigned char>(other[(static_cast<std::size_t>(y) * doc.width + x) * 3 + k]);
          diff = std::min(diff, std::abs(ours - second));
        }
        d.worst = std::max(d.worst, diff);
        if (diff > 1 && d.over_one++ == 0)
          d.first = std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(k) + ": ours " +
                    std::to_string(ours) + ", theirs " + std::to_string(theirs);
      }
  return d;
}

// Debian's python3 with psd-tools importable.
bool psd_tools_installed() {
  static const bool importable =
      std::filesystem::exists(kPython) && korvi::testing::run_program({kPython, "-c", "import psd_tools"});
  return importable;
}

// A writer's file and what the helper needs to make it.
struct Source {
  const char* maker;
  std::vector<const char*> programs;  // what the helper needs to make the file
  const char* file;
  const char* writers_flatten;  // the helper's reading by the writer itself, when it is not psd-tools
  const char* own_export;       // the maker's flattened export, when it has one
  int layers;                   // at least
  // Against psd-tools' float composite: the canvas keeps layers as 8-bit
  // premultiplied surfaces, so where GIMP's test layers fade to an alpha
  // of 3 to 20 a Screen over them lands 2 levels away (about 0.4% of the
  // samples), and so do a few samples of 16-bit layers over each other.
  int slack;
};

const std::vector<Source>& sources() {
  static const std::vector<Source> all = {
      {"gimp", {"gimp-console"}, "gimp.psd", "gimpmerge", nullptr, 3, 2},
      {"krita", {"krita", "Xvfb"}, "krita.psd", nullptr, "krita.png", 3, 1},
      {"imagemagick", {"convert"}, "imagemagick.psd", "imflatten", nullptr, 2, 1},
      {"psdtools", {"gimp-console", "psd-tools"}, "psdtools.psd", nullptr, nullptr, 3, 2},
      {"psdtools16", {"convert", "psd-tools"}, "psdtools16.psd", nullptr, nullptr, 1, 2},
  };
  return all;
}

bool installed(const Source& source) {
  for (const char* program : source.programs) {
    if (std::string_view(program) == "psd-tools" ? !psd_tools_installed() : !korvi::testing::program_on_path(program)) {
      return false;
    }
  }
  return true;
}

std::filesystem::path fixture_folder(const std::string& maker) {
  return korvi::testing::shared_fixture_folder("merge-check-" + maker, helper_text());
}

bool make_fixture(const std::string& maker, std::string* error) {
  const std::filesystem::path folder = fixture_folder(maker);
  return korvi::testing::make_fixture_once(folder, maker, [&](std::string* reason) {
    return korvi::testing::run_program({kPython, helper(), maker, folder.string()}, {}, reason);
  }, error);
}

// How many tests this process runs: CTest runs each alone.
int selected_tests() {
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  int count = 0;
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) count += suite.GetTestInfo(j)->should_run() ? 1 : 0;
  }
  return count;
}

class MergeOutsideCheck : public ::testing::Test {
 protected:
  // Each writer takes seconds to start: a process that runs several tests
  // has them make their files side by side. A test run alone waits for its
  // own writer only (make() below), not for the slowest of them all.
  static void SetUpTestSuite() {
    if (!std::filesystem::exists(kPython) || selected_tests() <= 1) return;
    std::vector<std::thread> makers;
    for (const Source& source : sources()) {
      if (!installed(source)) continue;
      makers.emplace_back([maker = std::string(source.maker)] {
        std::string ignored;  // each test reports its own writer's failure
        make_fixture(maker, &ignored);
      });
    }
    for (std::thread& maker : makers) maker.join();
  }
  void SetUp() override {
    platform::mark_main_thread();
    if (!std::filesystem::exists(kPython)) GTEST_SKIP() << kPython << " is not installed";
  }
  // `file`, which the helper makes with `maker` once for the test run, in a
  // folder of the maker's own; empty when one of the programs it needs is
  // missing. A program that is there and fails fails the test.
  std::filesystem::path make(const std::string& maker, const std::vector<const char*>& programs,
                             const std::string& file) {
    if (!installed({maker.c_str(), programs, file.c_str(), nullptr, nullptr, 0, 0})) return {};
    std::string error;
    EXPECT_TRUE(make_fixture(maker, &error)) << maker << " could not write its file: " << error;
    return fixture_folder(maker) / file;
  }
  // A program's reading of `source` into `out`; its failure fails the test.
  bool reference(const char* what, const std::filesystem::path& source, const std::filesystem::path& out) {
    std::string error;
    const bool ok = korvi::testing::run_program({kPython, helper(), what, source.string(), out.string()}, {}, &error);
    EXPECT_TRUE(ok) << what << " failed on " << source.filename() << ": " << error;
    return ok;
  }

  korvi::testing::TempDir dir_;
};

class MergeOutsideCheckOfWriter : public MergeOutsideCheck, public ::testing::WithParamInterface<Source> {};

TEST_P(MergeOutsideCheckOfWriter, flatten_matches_the_writers_flatten_and_psd_tools_composite) {
  const Source& s = GetParam();
  const std::filesystem::path psd = make(s.maker, s.programs, s.file);
  if (psd.empty()) {
    std::string missing;
    for (const char* program : s.programs) missing += std::string(missing.empty() ? "" : ", ") + program;
    GTEST_SKIP() << "needs " << missing;
  }
  auto model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().openPSDData(read_bytes(psd), &error)) << s.maker << ": " << error;
  ASSERT_GE(model->layerCount(), s.layers) << s.maker;
  ASSERT_TRUE(model->layers().flatten(&error)) << s.maker << ": " << error;
  const photodoc::DivuzDocument& doc = *model->divuzDocument();
  ASSERT_EQ(doc.layers.roots.size(), 1u);
  if (s.writers_flatten != nullptr) {
    const std::filesystem::path own = dir_ / (std::string(s.maker) + ".writer.rgb");
    ASSERT_TRUE(reference(s.writers_flatten, psd, own));
    const Difference writer = compare(doc, read_bytes(own));
    EXPECT_LE(writer.worst, 2) << s.maker << " against its writer's flatten: " << writer.over_one
                               << " samples, first " << writer.first;
  }
  // The writer's own flatten is compared above; psd-tools' composite needs psd-tools.
  if (!psd_tools_installed()) GTEST_SKIP() << "psd-tools is not installed: its composite was not compared";
  const std::filesystem::path composite = dir_ / (std::string(s.maker) + ".composite.rgb");
  ASSERT_TRUE(reference("composite", psd, composite));
  const Difference tools = compare(doc, read_bytes(composite));
  EXPECT_LE(tools.worst, s.slack) << s.maker << " against psd-tools: " << tools.over_one << " samples, first "
                                << tools.first;
  EXPECT_LT(tools.over_one, doc.width * doc.height * 3 / 100) << s.maker;
  if (s.own_export != nullptr) {
    const std::filesystem::path own = dir_ / (std::string(s.maker) + ".export.rgb");
    ASSERT_TRUE(reference("flat", psd.parent_path() / s.own_export, own));
    const Difference exported = compare(doc, read_bytes(own), read_bytes(composite));
    EXPECT_LE(exported.worst, 1) << s.maker << " against its own export: " << exported.over_one << " samples, first "
                                 << exported.first;
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, MergeOutsideCheckOfWriter, ::testing::ValuesIn(sources()),
                         [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.maker); });

TEST_F(MergeOutsideCheck, a_psd_saved_after_merges_reads_back_in_psd_tools) {
  if (!psd_tools_installed()) GTEST_SKIP() << "psd-tools is not installed";
  const std::filesystem::path psd = make("gimp", {"gimp-console"}, "gimp.psd");
  if (psd.empty()) GTEST_SKIP() << "GIMP is not installed";
  auto model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().openPSDData(read_bytes(psd), &error)) << error;
  const std::vector<WexoDivuzLayerInfo> rows = model->layers().layerTree();
  std::uint64_t top = 0, group = 0, base = 0;
  for (const WexoDivuzLayerInfo& row : rows) {
    if (row.name == "Top half") top = row.layerId;
    if (row.name == "Group") group = row.layerId;
    if (row.name == "Base") base = row.layerId;
  }
  ASSERT_TRUE(top != 0 && group != 0 && base != 0);
  ASSERT_TRUE(model->layers().mergeLayers({group, top}, &error)) << error;
  ASSERT_TRUE(model->layers().mergeDown(top == 0 ? 0 : model->layers().layerAbove(base), &error)) << error;
  ASSERT_EQ(model->layerCount(), 1);
  ASSERT_TRUE(model->layers().newLayer("Fresh", "screen", 128, &error)) << error;
  const std::filesystem::path saved = dir_ / "merged.psd";
  ASSERT_TRUE(model->files().writePSDToURL(saved, false, &error)) << error;
  const std::filesystem::path tree = dir_ / "merged.json";
  ASSERT_TRUE(reference("tree", saved, tree));
  const nlohmann::json read = nlohmann::json::parse(read_bytes(tree));
  const photodoc::DivuzDocument& doc = *model->divuzDocument();
  EXPECT_EQ(read["width"].get<int>(), doc.width);
  ASSERT_EQ(read["layers"].size(), doc.layers.roots.size());
  for (std::size_t i = 0; i < doc.layers.roots.size(); ++i) {
    EXPECT_EQ(read["layers"][i]["name"].get<std::string>(), doc.layers.roots[i]->name);
    EXPECT_EQ(read["layers"][i]["kind"].get<std::string>(), doc.layers.roots[i]->is_group() ? "group" : "pixel");
  }
}

}  // namespace
}  // namespace skiabridge
