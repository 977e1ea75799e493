// Flatten of layered files that GIMP and Krita wrote, against psd-tools'
// composite and Krita's own flattened export; and PSD files saved after
// merges, read back by psd-tools.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

const char* const kPython = "/usr/bin/python3";  // Debian's, with PIL, numpy and psd-tools

std::string helper() { return std::string(KORVI_SOURCE_DIR) + "/SkiaBridge/tests/layer_merge_check.py"; }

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

class MergeOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    if (!std::filesystem::exists(kPython)) GTEST_SKIP() << kPython << " is not installed";
  }
  // The file the helper makes for `maker` ("gimp" or "krita"); empty with a
  // skip reason when the program is missing.
  std::filesystem::path make(const std::string& maker, const char* program, std::string* why) {
    if (!korvi::testing::program_on_path(program)) {
      *why = std::string(program) + " is not installed";
      return {};
    }
    std::string error;
    if (!korvi::testing::run_program({kPython, helper(), maker, dir_.path().string()}, {}, &error)) {
      *why = maker + " could not write its file: " + error;
      return {};
    }
    return dir_ / (maker + ".psd");
  }
  bool reference(const char* what, const std::filesystem::path& source, const std::filesystem::path& out,
                 std::string* why) {
    std::string error;
    if (korvi::testing::run_program({kPython, helper(), what, source.string(), out.string()}, {}, &error)) return true;
    *why = std::string(what) + " failed (python3-psd-tools missing?): " + error;
    return false;
  }

  korvi::testing::TempDir dir_;
};

TEST_F(MergeOutsideCheck, flatten_of_gimp_and_krita_files_matches_their_composites) {
  struct Source {
    const char* maker;
    const char* program;
    const char* own_export;  // the maker's flattened export, when it has one
    bool low_alpha_slack;
  };
  const Source sources[] = {{"gimp", "gimp-console", nullptr, true}, {"krita", "krita", "krita.png", false}};
  int checked = 0;
  for (const Source& s : sources) {
    std::string why;
    const std::filesystem::path psd = make(s.maker, s.program, &why);
    if (psd.empty()) {
      std::printf("skipping %s: %s\n", s.maker, why.c_str());
      continue;
    }
    auto model = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->openPSDData(read_bytes(psd), &error)) << s.maker << ": " << error;
    ASSERT_GT(model->layerCount(), 2) << s.maker;
    ASSERT_TRUE(model->flatten(&error)) << s.maker << ": " << error;
    const photodoc::DivuzDocument& doc = *model->divuzDocument();
    ASSERT_EQ(doc.layers.roots.size(), 1u);
    const std::filesystem::path composite = dir_ / (std::string(s.maker) + ".composite.rgb");
    if (!reference("composite", psd, composite, &why)) GTEST_SKIP() << why;
    const Difference tools = compare(doc, read_bytes(composite));
    // The canvas keeps layers as 8-bit premultiplied surfaces: where GIMP's
    // test layers fade to an alpha of 3 to 20, a Screen over them lands 2
    // levels from psd-tools' float composite (about 0.4% of the samples).
    EXPECT_LE(tools.worst, s.low_alpha_slack ? 2 : 1) << s.maker << " against psd-tools: " << tools.over_one
                                                      << " samples, first " << tools.first;
    EXPECT_LT(tools.over_one, doc.width * doc.height * 3 / 100) << s.maker;
    if (s.own_export != nullptr) {
      const std::filesystem::path own = dir_ / (std::string(s.maker) + ".export.rgb");
      ASSERT_TRUE(reference("flat", dir_ / s.own_export, own, &why)) << why;
      const Difference exported = compare(doc, read_bytes(own), read_bytes(composite));
      EXPECT_LE(exported.worst, 1) << s.maker << " against its own export: " << exported.over_one << " samples, first "
                                   << exported.first;
    }
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "neither GIMP nor Krita is installed";
}

TEST_F(MergeOutsideCheck, a_psd_saved_after_merges_reads_back_in_psd_tools) {
  std::string why;
  const std::filesystem::path psd = make("gimp", "gimp-console", &why);
  if (psd.empty()) GTEST_SKIP() << why;
  auto model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->openPSDData(read_bytes(psd), &error)) << error;
  const std::vector<WexoDivuzLayerInfo> rows = model->layerTree();
  std::uint64_t top = 0, group = 0, base = 0;
  for (const WexoDivuzLayerInfo& row : rows) {
    if (row.name == "Top half") top = row.layerId;
    if (row.name == "Group") group = row.layerId;
    if (row.name == "Base") base = row.layerId;
  }
  ASSERT_TRUE(top != 0 && group != 0 && base != 0);
  ASSERT_TRUE(model->mergeLayers({group, top}, &error)) << error;
  ASSERT_TRUE(model->mergeDown(top == 0 ? 0 : model->layerAbove(base), &error)) << error;
  ASSERT_EQ(model->layerCount(), 1);
  ASSERT_TRUE(model->newLayer("Fresh", "screen", 128, &error)) << error;
  const std::filesystem::path saved = dir_ / "merged.psd";
  ASSERT_TRUE(model->writePSDToURL(saved, false, &error)) << error;
  const std::filesystem::path tree = dir_ / "merged.json";
  if (!reference("tree", saved, tree, &why)) GTEST_SKIP() << why;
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
