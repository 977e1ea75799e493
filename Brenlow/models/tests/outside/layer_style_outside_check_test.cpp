// Layer styles set through the Layer Style dialog against outside programs:
// a drop shadow against ImageMagick's -shadow of the same layer and a colour
// overlay against numpy's overlay; and a vector-masked and a shape layer saved as PSD against
// psd-tools' composite and GIMP's merge of the file. A missing program
// skips its check; one that is there and fails fails it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoLayerStyleCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

namespace brenlow {
namespace {

using Section = WexoLayerStyleDialogView::Section;

constexpr const char* kPython = "/usr/bin/python3";  // Debian's, with PIL, numpy and psd-tools
constexpr int kWidth = 64, kHeight = 48;

std::string style_check() { return std::string(KORVI_SOURCE_DIR) + "/Brenlow/models/tests/layer_style_check.py"; }
std::string merge_check() { return std::string(KORVI_SOURCE_DIR) + "/SkiaBridge/tests/layer_merge_check.py"; }

// `modules` is pasted behind "import ", so a comma-separated list passes only when every module in
// it loads. The answer isn't kept: each call starts a new interpreter.
bool importable(const char* modules) {
  return std::filesystem::exists(kPython) && korvi::testing::run_program({kPython, "-c", std::string("import ") + modules});
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  // The stream is a temporary that closes at the end of this statement, so the bytes are in the
  // file before a program is started to read it.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each style test follows one path: add_shape() makes a known layer and keeps its RGBA, the dialog
// puts a style on it, and check() flattens and gives both images to the Python helper. The helper
// builds its reference from the kept RGBA, so that copy must match the layer's own pixels exactly.
class LayerStyleOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(kWidth, kHeight, 72, 3, 1, 0xFFFFFF, &error)) << error;
    WexoLayerStyleCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    // An error from any command fails the running test at once, so the tests keep no error list of
    // their own.
    hooks.frame.reportError = [this](const std::string& text) { ADD_FAILURE() << text; };
    hooks.present = [this](std::shared_ptr<WexoLayerStyleDialogView> d, std::function<void()>) {
      dialog = std::move(d);
    };
    commands = std::make_shared<WexoLayerStyleCommands>(std::move(hooks));
  }
  void TearDown() override { platform::drain_main_queue(); }

  // A blue square with a soft round corner patch on a transparent layer,
  // active; its RGBA is kept for the references.
  std::uint64_t add_shape() {
    photodoc::DivuzDocument& doc = *model->divuzDocument();
    photodoc::PixelLayer* layer = photodoc::add_empty_pixel_layer(doc, "Shape", {}, 0);
    EXPECT_TRUE(layer);
    layer_rgba.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, '\0');
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // The opaque square covers x 18 to 41 and y 12 to 31, which is 24 x 20 pixels.
        int a = x >= 18 && x < 42 && y >= 12 && y < 32 ? 255 : 0;
        const double d = std::hypot(x - 46.0, y - 34.0);
        // Alpha falls linearly from 255 at (46, 34) to 0 at a distance of 8: at (46, 30) the
        // distance is 4 and alpha is 127.5, rounded to 128. The patch overlaps the square's
        // corner; at (41, 31) it would give only 69, and max keeps the square's 255 there.
        if (d < 8) a = std::max(a, static_cast<int>(std::lround(255 * (1 - d / 8))));
        const unsigned char rgb[3] = {30, 60, 200};
        for (int k = 0; k < 3; ++k) {
          // The colour is written at every pixel, clear ones included, and the same bytes go into
          // the reference copy, so the layer varies in alpha alone.
          layer->planes[static_cast<std::size_t>(k)].row(y)[x] = rgb[k];
          layer_rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4 + k] = static_cast<char>(rgb[k]);
        }
        layer->alpha->row(y)[x] = static_cast<std::uint8_t>(a);
        layer_rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4 + 3] = static_cast<char>(a);
      }
    model->layers().setActiveLayer(layer->id);
    return layer->id;
  }
  // The flattened image as raw RGB.
  std::string flattened() {
    // Flattening changes the document for good. Call this after the dialog is committed and after
    // any PSD is saved, or the layers are already merged.
    std::string error;
    EXPECT_TRUE(model->layers().flatten(&error)) << error;
    const auto& flat = static_cast<const photodoc::PixelLayer&>(*model->divuzDocument()->layers.roots.front());
    std::string rgb(static_cast<std::size_t>(kWidth) * kHeight * 3, '\0');
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int k = 0; k < 3; ++k)
          rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3 + k] =
              static_cast<char>(flat.planes[static_cast<std::size_t>(k)].row(y)[x]);
    return rgb;
  }
  // The helper's answer for `what` with the layer and Korvi's flattened image.
  std::string check(const std::string& what, const std::vector<std::string>& extra) {
    // Both files are raw samples without a header, which is why the width and height travel as
    // arguments. The values in `extra` come last, after the fixed ones.
    write_bytes(dir / "layer.rgba", layer_rgba);
    write_bytes(dir / "korvi.rgb", flattened());
    std::vector<std::string> argv = {kPython, style_check(), what, (dir / "layer.rgba").string(),
                                     (dir / "korvi.rgb").string(), std::to_string(kWidth), std::to_string(kHeight)};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::string output, error;
    EXPECT_TRUE(korvi::testing::run_program_output(argv, &output, {}, &error)) << what << ": " << error;
    return output;
  }

  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<WexoLayerStyleCommands> commands;
  std::shared_ptr<WexoLayerStyleDialogView> dialog;
  std::string layer_rgba;
  korvi::testing::TempDir dir;
};

TEST_F(LayerStyleOutsideCheck, drop_shadow_matches_convert_shadow) {
  if (!importable("PIL, numpy") || !korvi::testing::program_on_path("convert"))
    GTEST_SKIP() << "ImageMagick or Debian's python3 with PIL and numpy is not installed";
  const std::uint64_t id = add_shape();
  commands->showLayerStyle(id, Section::dropShadow, true);
  ASSERT_TRUE(dialog);
  dialog->editPercent("ds.opacity", "100");
  dialog->editAngle("ds.angle", "90");
  dialog->editNumber("ds.distance", "4", 0, 250);
  dialog->editNumber("ds.size", "9", 0, 250);  // σ 3
  dialog->ok();
  // These repeat the dialog's settings in the helper's terms. Size 9 is a sigma of 3, and light
  // from 90 degrees, straight above, at distance 4 moves the shadow by 0 across and 4 down.
  const std::string psnr = check("shadow", {"3", "0", "4"});
  // The two programs blur differently, so the images are compared by PSNR and not sample by
  // sample. For 8-bit samples 25 dB is a root-mean-square difference of about 255 / 17.8 = 14.3
  // levels.
  EXPECT_GE(korvi::testing::leading_number(psnr), 25.0) << psnr;
  std::printf("drop shadow against convert -shadow: %s dB\n", psnr.substr(0, psnr.find('\n')).c_str());
}

TEST_F(LayerStyleOutsideCheck, color_overlay_matches_numpy_exactly_where_the_layer_is_opaque_or_clear) {
  if (!importable("PIL, numpy")) GTEST_SKIP() << "Debian's python3 with PIL and numpy is not installed";
  const std::uint64_t id = add_shape();
  commands->showLayerStyle(id, Section::colorOverlay, true);
  ASSERT_TRUE(dialog);
  // The dialog takes fractions of 1 and the helper takes bytes, so 250.0 / 255 here and "250"
  // below are the same red.
  dialog->setColor("co.r", "co.g", "co.b", 250.0 / 255, 120.0 / 255, 10.0 / 255);
  dialog->ok();
  // Where the layer's alpha is partial the overlay is drawn over what the
  // content already showed instead of replacing its colour; that
  // difference is logged, not held against the check.
  const std::string worst = check("overlay", {"250", "120", "10"});
  // The answer is two fields split by a space. The first, the worst difference at fully opaque or
  // clear pixels, must be exactly 0; the rest is only printed. Without a space, npos + 1 wraps to
  // 0 and the whole answer is printed.
  EXPECT_EQ(worst.substr(0, worst.find(' ')), "0") << worst;
  std::printf("colour overlay at partial alpha differs from numpy by up to %s", worst.substr(worst.find(' ') + 1).c_str());
}

TEST_F(LayerStyleOutsideCheck, vector_masked_and_shape_layers_saved_as_psd_look_the_same_elsewhere) {
  if (!importable("PIL, numpy")) GTEST_SKIP() << "Debian's python3 with PIL and numpy is not installed";
  const std::uint64_t id = add_shape();
  std::string error;
  // The mask rectangle spans x 10 to 36 and y 8 to 40. Of the square it leaves x 18 to 35, and the
  // soft patch, which begins beyond x 38, falls outside it. An empty return value means the path
  // wasn't made.
  ASSERT_NE(model->pathsJob().createVectorMaskPath(id, "M10,8L36,8L36,40L10,40z", "Vector Mask", "Add Vector Mask",
                                                   &error),
            "")
      << error;
  // This rectangle, x 30 to 60 and y 20 to 44, overlaps what the mask leaves of the square, so the
  // order of the layers shows in the result. Its edges lie on whole pixels, as the mask's do,
  // which leaves no room for differences in edge smoothing.
  ASSERT_NE(model->pathsJob().createShapeLayerWithPathData("M30,20L60,20L60,44L30,44z", 0x20A050, "Shape"), "");
  const std::filesystem::path psd = dir / "masked.psd";
  // The file must be written before flattened() runs below; afterwards there would be neither a
  // vector mask nor a shape layer to save.
  ASSERT_TRUE(model->files().writePSDToURL(psd, false, &error)) << error;
  const std::string ours = flattened();
  struct Reader {
    const char* what;
    const char* needs;  // a module, or a program
    bool module;
  };
  const Reader readers[] = {{"composite", "psd_tools", true}, {"gimpmerge", "gimp-console", false}};
  for (const Reader& r : readers) {
    // Each reader is tested for separately, so one that isn't installed is passed over and the
    // other still runs.
    if (r.module ? !importable(r.needs) : !korvi::testing::program_on_path(r.needs)) {
      std::printf("skipping %s: %s is not installed\n", r.what, r.needs);
      continue;
    }
    const std::filesystem::path out = dir / (std::string(r.what) + ".rgb");
    ASSERT_TRUE(korvi::testing::run_program({kPython, merge_check(), r.what, psd.string(), out.string()}, {}, &error))
        << r.what << ": " << error;
    const std::string theirs = read_bytes(out);
    // Has to stop the test, because the loop below indexes `theirs` by the length of `ours`. It
    // also catches output that couldn't be read, which arrives as an empty string.
    ASSERT_EQ(theirs.size(), ours.size()) << r.what;
    int worst = 0;
    for (std::size_t i = 0; i < ours.size(); ++i)
      worst = std::max(worst, std::abs(static_cast<unsigned char>(ours[i]) - static_cast<unsigned char>(theirs[i])));
    // One level of difference is allowed for rounding when the programs blend.
    EXPECT_LE(worst, 1) << r.what;
  }
}

}  // namespace
}  // namespace brenlow
