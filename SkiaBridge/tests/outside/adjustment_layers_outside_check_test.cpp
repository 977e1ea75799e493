// Adjustment layers against other programs, on JPEG photographs GIMP
// exported (8-bit RGB and Grayscale): the PNG export, the TIFF and the PSD
// composite of a document with a masked, half-opaque adjustment layer equal
// the command applied to a duplicate, as ImageMagick and GIMP read them;
// GIMP's and Krita's layered PSD readers, which read no adjustment we write,
// give the picture without the layer; Color Lookup layers of ociobakelut's
// .cube and .3dl files stay within 1 of ffmpeg's lut3d.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/values/WexoDivuzConvertOptions.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/photo_source.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

namespace skiabridge {
namespace {

// With 96 × 64 pixels a gray picture has 6144 samples and an RGB one 18432. pnm_samples depends on
// these sizes, so GIMP must keep them unchanged.
constexpr int kWidth = 96;
constexpr int kHeight = 64;

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which pnm_samples and differing turn into a failed comparison.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Passed beside a HOME inside the temporary directory, so GIMP and Krita are still found while
// their settings stay out of the user's own.
std::string environment_path() {
  const char* path = std::getenv("PATH");
  return std::string("PATH=") + (path ? path : "/usr/bin:/bin");
}

// The samples of a file as ImageMagick reads it: 8-bit gray or RGB, no alpha.
std::string magick_samples(const std::string& file, bool gray, std::string* error) {
  // A failed conversion returns an empty string with the reason in `error`; differing answers -1
  // for it, so it cannot pass as a match.
  std::string out;
  if (!korvi::testing::run_program_output(
          {"convert", file, "-alpha", "off", "-depth", "8", gray ? "gray:-" : "rgb:-"}, &out, {}, error))
    return {};
  return out;
}

// The samples of the last `count` bytes of a binary PNM GIMP wrote.
std::string pnm_samples(const std::filesystem::path& file, std::size_t count) {
  // The header's length varies, for instance with a comment line, so the samples are counted back
  // from the end. A file shorter than `count` gives an empty string.
  const std::string text = read_file(file);
  return text.size() >= count ? text.substr(text.size() - count) : std::string();
}

// Samples where two pictures differ by more than `tolerance`; -1 for sizes that differ.
long differing(const std::string& a, const std::string& b, int tolerance) {
  // Two empty strings also give -1, so two failed reads do not count as equal pictures.
  if (a.size() != b.size() || a.empty()) return -1;
  long n = 0;
  // Counts samples, not pixels: one RGB pixel can add three. The casts matter where char is
  // signed: 0x80 against 0x7F must differ by 1, not by 255. A difference equal to the tolerance
  // still passes.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])) > tolerance) ++n;
  return n;
}

class AdjustmentLayersOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    WexoDivuzModel::initializeClass();
  }
  // Runs after the test body's models are gone but before `dir` is destroyed, so work still queued
  // finishes within its own test.
  void TearDown() override { platform::drain_main_queue(); }

  // GIMP's everyday JPEG export of the photograph, in colour and in grey.
  bool makePhotos(std::string* error) {
    if (!korvi::testing::write_photo_ppm(dir / "photo.ppm", kWidth, kHeight)) {
      *error = "the photograph could not be written";
      return false;
    }
    const std::string in = (dir / "photo.ppm").string();
    // One GIMP process runs both export scripts, without interface, brushes or fonts, which saves
    // a second start.
    std::vector<std::string> args = {"gimp-console", "-i", "-d", "-f"};
    // Each script loads the PPM afresh, so the grayscale conversion of the second turn cannot
    // reach the colour export of the first.
    for (const bool gray : {false, true}) {
      const std::string out = (dir / (gray ? "gray.jpg" : "rgb.jpg")).string();
      args.push_back("-b");
      args.push_back("(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"" + in + "\" \"" + in + "\")))) " +
                     (gray ? "(gimp-image-convert-grayscale img) " : "") +
                     "(gimp-image-convert-precision img PRECISION-U8-GAMMA) "
                     "(file-jpeg-save RUN-NONINTERACTIVE img (car (gimp-image-get-active-drawable img)) \"" +
                     out + "\" \"" + out + "\" 0.9 0 1 0 \"\" 2 1 0 0))");
    }
    args.push_back("-b");
    // Must stay the last command: GIMP otherwise keeps running after its batch scripts and the
    // call would not return.
    args.push_back("(gimp-quit 0)");
    return korvi::testing::run_program(args, {"HOME=" + dir.path().string(), environment_path()}, error);
  }

  // The photograph opened, then `build` run on it.
  std::shared_ptr<WexoDivuzModel> openPhoto(bool gray, const std::function<void(WexoDivuzModel&)>& build) {
    // The function returns a value, so it can only use EXPECT. When opening fails, `build` is
    // skipped and the caller still gets a model, without a document. An ASSERT inside `build`
    // leaves only that lambda or helper; the test itself goes on.
    auto model = WexoDivuzModel::create();
    std::string error;
    EXPECT_TRUE(model->files().openImageAtPath((dir / (gray ? "gray.jpg" : "rgb.jpg")).string(), &error)) << error;
    if (model->hasDocument()) build(*model);
    return model;
  }

  korvi::testing::TempDir dir;
};

// One adjustment written twice: `params` is the JSON block for the layer and `command` runs the
// same settings directly on pixels. Change both together, or the tests compare two different
// adjustments.
struct KindCase {
  const char* name;
  bool gray;
  const char* kind;
  const char* params;
  std::function<bool(WexoDivuzModel&, std::string*)> command;
};

// "mode" in the JSON goes with the document: 3 for the RGB cases, 1 for the gray one. The gray
// curves block starts with a band 0,0,255,255 that the command does not pass.
const KindCase kCases[] = {
    {"levels", false, "levels",
     R"({"kind":"levels","mode":3,"bands":[[12,128,235,0,255,120],[0,128,255,10,255,100],[0,128,255,0,255,100],[0,128,255,0,240,90]]})",
     [](WexoDivuzModel& m, std::string* e) {
       // The empty third band pairs with 0,128,255,0,255,100 in the JSON, so the comparison needs
       // an empty band to leave its channel as it is.
       return m.adjustments().levelsWithPlaneBands(
           {{12, 128, 235, 0, 255, 120}, {0, 128, 255, 10, 255, 100}, {}, {0, 128, 255, 0, 240, 90}}, e);
     }},
    {"hue-saturation", false, "hue-saturation",
     R"({"kind":"hue-saturation","mode":3,"hue":25,"saturation":-30,"lightness":5,"colorize":false,"rangeHue":[0,0,0,0,40,0],"rangeSaturation":[0,0,0,0,0,0],"rangeLightness":[0,0,0,0,0,0]})",
     [](WexoDivuzModel& m, std::string* e) {
       // Fields not set here must default to the zeros and the false of the JSON; index 4 is the
       // fifth entry of "rangeHue", the 40.
       photodoc::pixel_ops::HueSaturationParams p;
       p.hue = 25;
       p.saturation = -30;
       p.lightness = 5;
       p.range_hue[4] = 40;
       return m.adjustments().hueSaturation(p, e);
     }},
    {"curves gray", true, "curves", R"({"kind":"curves","mode":1,"bands":[[0,0,255,255],[0,20,120,90,255,235]]})",
     [](WexoDivuzModel& m, std::string* e) { return m.adjustments().curvesWithBands({{0, 20, 120, 90, 255, 235}}, e); }},
};

// The layer over the photograph with a mask of the left part and half opacity.
void addLayer(WexoDivuzModel& m, const KindCase& c) {
  std::string error;
  // The selection has to exist before the layer is made, since it is what becomes the mask. Its
  // right edge is 96 × 0.6 = 57.6, inside a pixel column and not on a border.
  ASSERT_TRUE(m.selection().selectRect({0, 0, kWidth * 0.6, kHeight}, 0, 0, false, &error)) << error;
  const std::uint64_t id = m.adjustments().newAdjustmentLayer(c.kind, bytes(c.params), "", &error);
  ASSERT_NE(id, 0u) << error;
  // Opacity runs to 255, so 128 is about 50.2 %. applyToDuplicate must use the same number.
  ASSERT_TRUE(m.layers().setLayerOpacity(id, 128, &error)) << error;
}

// The command on a duplicate with the same mask and opacity, flattened.
void applyToDuplicate(WexoDivuzModel& m, const KindCase& c) {
  std::string error;
  // The copy is taken from the photograph's own layer, which stays underneath and shows through
  // the mask and the half opacity, as it does under an adjustment layer.
  const std::uint64_t copy = m.layers().duplicateLayer(m.divuzDocument()->layers.roots[0]->id, nullptr, &error);
  ASSERT_NE(copy, 0u) << error;
  ASSERT_TRUE(m.layers().setActiveLayer(copy));
  // The command works on the active layer and runs before anything is selected, so the whole copy
  // changes and only the mask limits it. With the selection made first, an edge pixel covered by
  // 0.6 would be weakened twice, to 0.36.
  ASSERT_TRUE(c.command(m, &error)) << error;
  ASSERT_TRUE(m.selection().selectRect({0, 0, kWidth * 0.6, kHeight}, 0, 0, false, &error)) << error;
  ASSERT_TRUE(m.channelsAndMasks().addMask(copy, 2, &error)) << error;
  ASSERT_TRUE(m.selection().deselect(&error)) << error;
  ASSERT_TRUE(m.layers().setLayerOpacity(copy, 128, &error)) << error;
  // Leaves a single layer, which ink_samples requires.
  ASSERT_TRUE(m.layers().flatten(&error)) << error;
}

TEST_F(AdjustmentLayersOutsideCheck, exports_and_saved_composites_hold_the_applied_adjustment) {
  if (!korvi::testing::program_on_path("gimp-console")) GTEST_SKIP() << "GIMP is not installed";
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  std::string error;
  ASSERT_TRUE(makePhotos(&error)) << error;

  // Collects the scripts of the three cases, so one GIMP start does nine loads: three loaders for
  // each case.
  std::vector<std::string> gimp = {"gimp-console", "-i", "-d", "-f"};
  // What a GIMP output must hold. The samples are copied because the checks run after the loop,
  // when `picture` and `reference` no longer exist.
  struct Expected {
    std::string name, file;
    bool gray;
    std::string samples;
    int tolerance;
  };
  std::vector<Expected> expected;
  for (const KindCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string stem = (dir / c.name).string();
    std::string picture, reference;
    {
      // The unadjusted picture takes the same road as the others, through our JPEG reader, our PNG
      // writer and ImageMagick, so differences can come only from the adjustment.
      auto plain = openPhoto(c.gray, [](WexoDivuzModel&) {});
      ASSERT_TRUE(plain->files().writeImageToURL(stem + "-plain.png", "public.png", 1, false, false, &error)) << error;
      picture = magick_samples(stem + "-plain.png", c.gray, &error);
      auto command = openPhoto(c.gray, [&](WexoDivuzModel& m) { applyToDuplicate(m, c); });
      ASSERT_TRUE(command->files().writeImageToURL(stem + "-command.png", "public.png", 1, false, false, &error)) << error;
      reference = magick_samples(stem + "-command.png", c.gray, &error);
    }
    ASSERT_FALSE(reference.empty()) << error;
    // Without this, an adjustment that did nothing in either form would pass the comparisons
    // below.
    ASSERT_NE(reference, picture) << "the adjustment changes the photograph";

    auto layered = openPhoto(c.gray, [&](WexoDivuzModel& m) { addLayer(m, c); });
    ASSERT_TRUE(layered->files().writeImageToURL(stem + ".png", "public.png", 1, false, false, &error)) << error;
    ASSERT_TRUE(layered->files().writeTIFFToURL(stem + ".tif", &error)) << error;
    ASSERT_TRUE(layered->files().writePSDToURL(stem + ".psd", false, &error)) << error;
    // "[0]" takes the first image of the file, which for a PSD is the merged composite and not a
    // layer. These must match to the last bit.
    for (const std::string& file : {stem + ".png", stem + ".tif[0]", stem + ".psd[0]"})
      EXPECT_EQ(differing(magick_samples(file, c.gray, &error), reference, 0), 0) << file << " " << error;

    // GIMP's merged TIFF and PSD composites, and its layered PSD reader,
    // which reads our adjustment layer as an empty one.
    for (const auto& [loader, suffix, samples, tolerance] :
         {std::tuple{"file-tiff-load", ".tif", reference, 0}, std::tuple{"file-psd-load-merged", ".psd", reference, 0},
          std::tuple{"file-psd-load", ".psd", picture, 1}}) {
      const std::string in = stem + suffix;
      // The loader's name is part of the output name because two loaders read the same PSD.
      const std::string out = stem + "-" + loader + ".pnm";
      gimp.push_back("-b");
      // Flattening gives the saver one drawable even when the reader returned several layers. The
      // final 1 asks for binary PNM, which pnm_samples relies on.
      gimp.push_back(std::string("(let* ((img (car (") + loader + " RUN-NONINTERACTIVE \"" + in + "\" \"" + in +
                     "\"))) (d (car (gimp-image-flatten img)))) (file-pnm-save RUN-NONINTERACTIVE img d \"" + out +
                     "\" \"" + out + "\" 1))");
      expected.push_back({std::string(c.name) + " " + loader, out, c.gray, samples, tolerance});
    }
  }
  gimp.push_back("-b");
  gimp.push_back("(gimp-quit 0)");
  ASSERT_TRUE(korvi::testing::run_program(gimp, {"HOME=" + dir.path().string(), environment_path()}, &error)) << error;
  for (const Expected& e : expected) {
    const std::size_t count = static_cast<std::size_t>(kWidth) * kHeight * (e.gray ? 1 : 3);
    // EXPECT, not ASSERT, so one reader's mismatch does not hide the results of the others.
    EXPECT_EQ(differing(pnm_samples(e.file, count), e.samples, e.tolerance), 0) << e.name;
  }
}

// The one layer of a flattened CMYK document as ink amounts, interleaved
// C, M, Y, K as ImageMagick writes "cmyk:" (our planes hold 255 for no ink).
std::string ink_samples(const WexoDivuzModel& m) {
  std::string out;
  const photodoc::DivuzDocument& doc = *m.divuzDocument();
  const auto* layer = doc.layers.roots.size() == 1
                          ? dynamic_cast<const photodoc::PixelLayer*>(doc.layers.roots[0].get())
                          : nullptr;
  // Anything but one pixel layer with four planes gives an empty string, so callers check the
  // reference for emptiness first.
  if (!layer || layer->planes.size() != 4) return out;
  // Rows, then columns, then planes gives the interleaved order. A plane value of 255 becomes 0
  // ink and 55 becomes 200; the photograph yields 96 × 64 × 4 = 24576 bytes.
  for (std::int32_t y = 0; y < doc.height; ++y)
    for (std::int32_t x = 0; x < doc.width; ++x)
      for (const photodoc::Plane8& plane : layer->planes) out.push_back(static_cast<char>(255 - plane.row(y)[x]));
  return out;
}

// CMYK documents draw the layer on their four channels: the TIFF and PSD
// composites ImageMagick reads equal the command on a duplicate, Black's
// own band included.
TEST_F(AdjustmentLayersOutsideCheck, cmyk_saved_composites_hold_the_adjustment_on_the_inks) {
  if (!korvi::testing::program_on_path("gimp-console")) GTEST_SKIP() << "GIMP is not installed";
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  std::string error;
  ASSERT_TRUE(makePhotos(&error)) << error;
  // Five bands: one for the channels together, then one for each ink. Black's is the last, 30 to
  // 255 with 80.
  const KindCase c = {
      "levels cmyk", false, "levels",
      R"({"kind":"levels","mode":4,"bands":[[10,128,240,0,255,110],[0,128,255,25,255,100],[0,128,255,0,255,100],[0,128,255,0,230,100],[30,128,255,0,255,80]]})",
      [](WexoDivuzModel& m, std::string* e) {
        return m.adjustments().levelsWithPlaneBands({{10, 128, 240, 0, 255, 110},
                                                     {0, 128, 255, 25, 255, 100},
                                                     {},
                                                     {0, 128, 255, 0, 230, 100},
                                                     {30, 128, 255, 0, 255, 80}},
                                                    e);
      }};
  // Run first in each of the three models, so the adjustment meets the same inks; mode 4 matches
  // "mode":4 in the JSON.
  const auto cmyk = [&](WexoDivuzModel& m) {
    std::string why;
    ASSERT_TRUE(m.modes().convertToMode(4, {}, &why)) << why;
  };
  // Flattened only so that ink_samples finds the single layer it needs.
  auto plain = openPhoto(false, [&](WexoDivuzModel& m) {
    cmyk(m);
    std::string why;
    ASSERT_TRUE(m.layers().flatten(&why)) << why;
  });
  auto command = openPhoto(false, [&](WexoDivuzModel& m) {
    cmyk(m);
    applyToDuplicate(m, c);
  });
  // Read straight from the model's planes, so no file writer takes part in the reference.
  const std::string reference = ink_samples(*command);
  ASSERT_FALSE(reference.empty());
  ASSERT_NE(reference, ink_samples(*plain)) << "the adjustment changes the photograph";
  auto layered = openPhoto(false, [&](WexoDivuzModel& m) {
    cmyk(m);
    addLayer(m, c);
  });
  const std::string stem = (dir / "cmyk").string();
  ASSERT_TRUE(layered->files().writeTIFFToURL(stem + ".tif", &error)) << error;
  ASSERT_TRUE(layered->files().writePSDToURL(stem + ".psd", false, &error)) << error;
  for (const std::string& file : {stem + ".tif[0]", stem + ".psd[0]"}) {
    std::string samples;
    // magick_samples knows only gray and RGB, so the four inks are asked for here directly.
    ASSERT_TRUE(korvi::testing::run_program_output({"convert", file, "-alpha", "off", "-depth", "8", "cmyk:-"},
                                                   &samples, {}, &error))
        << error;
    EXPECT_EQ(differing(samples, reference, 0), 0) << file;
  }
}

TEST_F(AdjustmentLayersOutsideCheck, krita_reads_our_psd_as_the_picture_without_the_layer) {
  if (!korvi::testing::program_on_path("gimp-console")) GTEST_SKIP() << "GIMP is not installed";
  if (!korvi::testing::program_on_path("krita") || !korvi::testing::program_on_path("Xvfb"))
    GTEST_SKIP() << "Krita is not installed";
  std::string error;
  ASSERT_TRUE(makePhotos(&error)) << error;
  // Only the RGB levels case is tried.
  const KindCase& c = kCases[0];
  auto plain = openPhoto(false, [](WexoDivuzModel&) {});
  ASSERT_TRUE(plain->files().writeImageToURL(dir / "plain.png", "public.png", 1, false, false, &error)) << error;
  const std::string picture = magick_samples((dir / "plain.png").string(), false, &error);
  auto layered = openPhoto(false, [&](WexoDivuzModel& m) { addLayer(m, c); });
  ASSERT_TRUE(layered->files().writePSDToURL(dir / "layered.psd", false, &error)) << error;
  const std::string xvfb = std::string(KORVI_SOURCE_DIR) + "/testing/xvfb-exec";
  const std::filesystem::path out = dir / "krita.png";
  // Krita now and then aborts on a loaded machine; a second run decides.
  for (int attempt = 0; attempt < 2 && !std::filesystem::exists(out); ++attempt)
    korvi::testing::run_program({xvfb, "krita", (dir / "layered.psd").string(), "--export", "--export-filename",
                                 out.string()},
                                {"HOME=" + dir.path().string(), environment_path()}, &error);
  // The result of the run is not looked at; the PNG's existence decides, which works because the
  // temporary directory starts without one.
  ASSERT_TRUE(std::filesystem::exists(out)) << "Krita wrote no PNG: " << error;
  EXPECT_EQ(differing(magick_samples(out.string(), false, &error), picture, 1), 0);
}

TEST_F(AdjustmentLayersOutsideCheck, color_lookup_layers_of_baked_luts_match_ffmpeg_lut3d) {
  for (const char* program : {"gimp-console", "ociobakelut", "ffmpeg", "convert"})
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  std::string error;
  ASSERT_TRUE(makePhotos(&error)) << error;
  auto plain = openPhoto(false, [](WexoDivuzModel&) {});
  const std::string picture = (dir / "plain.png").string();
  // This PNG is both ffmpeg's input and the unadjusted baseline, so both programs grade the same
  // pixels.
  ASSERT_TRUE(plain->files().writeImageToURL(picture, "public.png", 1, false, false, &error)) << error;
  // A grade with every kind of step: slope, offset, power and saturation.
  const std::vector<std::string> grade = {"ociobakelut", "--slope",  "1.1",   "0.9", "1.0", "--offset", "0.02", "0",
                                          "-0.01",       "--power",  "1.2",   "1",   "0.8", "--sat",    "0.8"};
  for (const auto& [file, format] : {std::pair{"look.cube", "resolve_cube"}, std::pair{"look.3dl", "flame"}}) {
    SCOPED_TRACE(file);
    const std::string lut = (dir / file).string();
    // A fresh copy each turn, so the options of the first format do not pile up in the second
    // command.
    std::vector<std::string> bake = grade;
    // 17 grid points a side put them 255 / 16 ≈ 15.9 levels apart, so most 8-bit values fall
    // between points and the interpolation is tested too.
    bake.insert(bake.end(), {"--format", format, "--cubesize", "17", lut});
    ASSERT_TRUE(korvi::testing::run_program(bake, {}, &error)) << error;
    std::string title;
    const auto block = AdjustmentsJob::colorLookupParamsFromLUTData(bytes(read_file(lut)), file, &title, &error);
    ASSERT_TRUE(block.has_value()) << error;
    EXPECT_EQ(title, "look");
    // Added with no selection and its opacity untouched, unlike addLayer, because ffmpeg grades
    // the whole frame.
    auto graded = openPhoto(false, [&](WexoDivuzModel& m) {
      ASSERT_NE(m.adjustments().newAdjustmentLayer("color-lookup", *block, title, &error), 0u) << error;
    });
    const std::string ours = (dir / (std::string(file) + ".png")).string();
    ASSERT_TRUE(graded->files().writeImageToURL(ours, "public.png", 1, false, false, &error)) << error;
    const std::string theirs = (dir / (std::string(file) + "-ffmpeg.png")).string();
    // Trilinear is named outright because ffmpeg's own default is tetrahedral, which gives other
    // values between grid points.
    ASSERT_TRUE(korvi::testing::run_program({"ffmpeg", "-v", "error", "-y", "-i", picture, "-vf",
                                             "lut3d=file=" + lut + ":interp=trilinear", "-pix_fmt", "rgb24", theirs},
                                            {}, &error))
        << error;
    const std::string a = magick_samples(ours, false, &error), b = magick_samples(theirs, false, &error);
    EXPECT_EQ(differing(a, b, 1), 0);
    // Uses the same tolerance as the match above, so a lookup that moved samples by no more than 1
    // would not count as a grade.
    EXPECT_NE(differing(a, magick_samples(picture, false, &error), 1), 0) << "the grade changes the picture";
  }
}

}  // namespace
}  // namespace skiabridge
