// Our layered TIFF and PSD saves against other programs: vips and PIL read
// a 16-bit TIFF's composite with its true low bytes, Krita reads the
// layered TIFF's layers and shows a 16-bit PSD as we do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "korvi_build_paths.h"
#include "platform/main_queue.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/import/import_dispatcher.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

constexpr std::int32_t kWidth = 8, kHeight = 6;
const char* const kPython = "/usr/bin/python3";  // Debian's, with PIL

// Samples whose low bytes differ from their high bytes; the top layer
// covers the right half.
std::uint16_t bottom_sample(int c, int y, int x) { return static_cast<std::uint16_t>(c * 9000 + y * 1000 + x * 37 + 5); }
std::uint16_t top_sample(int c, int y, int x) { return static_cast<std::uint16_t>(60000 - c * 7000 - y * 500 - x * 11); }
std::uint16_t composite_sample(int c, int y, int x) {
  return x >= kWidth / 2 ? top_sample(c, y, x) : bottom_sample(c, y, x);
}

// A 16-bit document (mode 1 grey, 3 RGB) of a background and a layer
// "Top" opaque over the right half.
std::shared_ptr<WexoDivuzModel> deep_document(int mode) {
  auto model = WexoDivuzModel::create();
  std::string error;
  EXPECT_TRUE(model->files().newDocumentWithWidth(kWidth, kHeight, 72, mode, 1, 0xFFFFFF, &error)) << error;
  photodoc::DivuzDocument& doc = *model->divuzDocument();
  const std::string name = "Top";
  const std::uint64_t top = model->layers().duplicateLayer(doc.layers.roots.front()->id, &name, &error);
  EXPECT_NE(top, 0u) << error;
  EXPECT_TRUE(photodoc::convert_depth(doc, 16));
  for (const auto& owned : doc.layers.roots) {
    auto& layer = static_cast<photodoc::PixelLayer&>(*owned);
    const bool is_top = layer.id == top;
    EXPECT_TRUE(layer.has_deep_planes()) << layer.name;
    if (is_top && !(layer.deep_alpha && layer.deep_alpha->has_data())) {
      EXPECT_TRUE(
          layer.allocate_planes(layer.bounds, static_cast<std::int32_t>(layer.planes.size()), true, 0, 255));
      EXPECT_TRUE(layer.promote_to_deep());
    }
    for (std::size_t c = 0; c < layer.deep_planes.size(); ++c)
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          layer.deep_planes[c].row(y)[x] = is_top ? top_sample(int(c), y, x) : bottom_sample(int(c), y, x);
    if (is_top) {
      EXPECT_TRUE(layer.deep_alpha && layer.deep_alpha->has_data());
      if (!layer.deep_alpha || !layer.deep_alpha->has_data()) return model;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) layer.deep_alpha->row(y)[x] = x >= kWidth / 2 ? 65535 : 0;
    }
    layer.proxy_from_deep(layer.bounds);
  }
  return model;
}

// Numbers a program printed, read locale-free.
std::vector<double> numbers_in(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  std::vector<double> out;
  for (double v; in >> v;) out.push_back(v);
  return out;
}

struct Pixel {
  int x, y;
};
constexpr Pixel kProbes[] = {{0, 0}, {3, 2}, {4, 2}, {7, 5}};

TEST(LayeredSavesOutsideCheck, vips_and_pil_read_a_16_bit_tiff_composite_with_its_low_bytes) {
  platform::mark_main_thread();
  const bool vips = korvi::testing::program_on_path("vips");
  const bool pil = std::filesystem::exists(kPython) && korvi::testing::run_program({kPython, "-c", "import PIL"});
  if (!vips && !pil) GTEST_SKIP() << "neither vips nor PIL is installed";
  korvi::testing::TempDir dir;
  struct Case {
    int mode, colours;
    const char* file;
  };
  for (const Case& c : {Case{1, 1, "grey16.tif"}, Case{3, 3, "rgb16.tif"}}) {
    auto model = deep_document(c.mode);
    std::string error;
    ASSERT_TRUE(model->files().writeTIFFToURL(dir / c.file, &error)) << c.file << ": " << error;
    const std::string path = (dir / c.file).string();
    for (const Pixel& p : kProbes) {
      std::vector<double> want;
      for (int k = 0; k < c.colours; ++k) want.push_back(composite_sample(k, p.y, p.x));
      if (vips) {
        std::string out;
        ASSERT_TRUE(korvi::testing::run_program_output(
            {"vips", "getpoint", path, std::to_string(p.x), std::to_string(p.y)}, &out, {}, &error))
            << error;
        std::vector<double> got = numbers_in(out);
        if (got.size() > want.size()) got.resize(want.size());  // an alpha sample, if any
        EXPECT_EQ(got, want) << "vips " << c.file << " at " << p.x << "," << p.y;
      }
      // PIL keeps 16 bits for grey only; it reduces 16-bit RGB to 8 bits.
      if (pil && c.colours == 1) {
        std::string out;
        ASSERT_TRUE(korvi::testing::run_program_output(
            {kPython, "-c",
             "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
             "print(im.mode.startswith('I;16'), im.getpixel((int(sys.argv[2]), int(sys.argv[3]))))\n",
             path, std::to_string(p.x), std::to_string(p.y)},
            &out, {}, &error))
            << error;
        EXPECT_EQ(out, "True " + std::to_string(static_cast<int>(want[0])) + "\n") << c.file;
      }
    }
  }
}

// Krita's export of `input` as `output`, run as a new user on a display of
// its own; false with `why` when it made nothing.
bool krita_export(const std::filesystem::path& home, const std::filesystem::path& input,
                  const std::filesystem::path& output, std::string* why) {
  const std::vector<std::string> environment = {"HOME=" + home.string(), "PATH=/usr/bin:/bin"};
  const auto exported = [&] {
    return korvi::testing::run_program({std::string(KORVI_SOURCE_DIR) + "/testing/xvfb-exec", "krita", "--export",
                                        "--export-filename", output.string(), input.string()},
                                       environment, why) &&
           std::filesystem::exists(output);
  };
  // On a loaded machine Krita now and then aborts before it reaches its
  // display; a second start tells that apart from a file it cannot read.
  return exported() || exported();
}

TEST(LayeredSavesOutsideCheck, krita_reads_the_layers_of_our_tiff_and_shows_our_16_bit_psd_as_we_do) {
  platform::mark_main_thread();
  if (!korvi::testing::program_on_path("krita") || !korvi::testing::program_on_path("Xvfb"))
    GTEST_SKIP() << "Krita or Xvfb is not installed";
  korvi::testing::TempDir dir;
  auto model = deep_document(3);
  std::string error;
  ASSERT_TRUE(model->files().writeTIFFToURL(dir / "layered.tif", &error)) << error;
  ASSERT_TRUE(model->files().writePSDToURL(dir / "deep.psd", false, &error)) << error;

  // Krita's own OpenRaster file of our TIFF names its layers.
  ASSERT_TRUE(krita_export(dir.path(), dir / "layered.tif", dir / "k.ora", &error)) << error;
  auto layered = photodoc::open_file((dir / "k.ora").string(), &error);
  ASSERT_TRUE(layered) << error;
  std::vector<std::string> names;
  for (const auto& layer : layered->layers.roots) names.push_back(layer->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Background", "Top"}));

  // Its rendering of our 16-bit PSD, as 8-bit levels.
  ASSERT_TRUE(krita_export(dir.path(), dir / "deep.psd", dir / "k.png", &error)) << error;
  auto shown = photodoc::open_file((dir / "k.png").string(), &error);
  ASSERT_TRUE(shown) << error;
  ASSERT_EQ(shown->width, kWidth);
  ASSERT_EQ(shown->height, kHeight);
  const auto& flat = static_cast<const photodoc::PixelLayer&>(*shown->layers.roots.front());
  ASSERT_GE(flat.planes.size(), 3u);
  int worst = 0;
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int want = (composite_sample(c, y, x) * 255 + 32767) / 65535;
        worst = std::max(worst, std::abs(int(flat.planes[c].row(y - flat.bounds.top)[x - flat.bounds.left]) - want));
      }
  EXPECT_LE(worst, 2);
}

}  // namespace
}  // namespace skiabridge
