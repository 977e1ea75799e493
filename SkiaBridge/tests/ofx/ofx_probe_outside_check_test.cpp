// The probe and applying a plug-in, checked against ImageMagick: an Invert
// dump read back as PFM and an applied gain match what convert makes of the
// same picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/ofx_job.h"
#include "SkiaBridge/tests/ofx_bundle_fixture.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "SkiaBridge/wexoofx/probe.h"
#include "SkiaBridge/wexoofx/trace.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/selection.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

// Returns the file's bytes unaltered. A file that cannot be opened gives an empty string rather
// than an error, so a dump that was not written shows up in the size check of the caller.
std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The status starts at -1, which is none of the statuses 0, 1 and 2 that the tests expect.
struct ProbeRun {
  int status = -1;
  std::string out, err;
};

// Runs the probe inside the test process with two files in place of the standard streams. Mode w+
// empties both files, so a second run in the same folder does not see the text of the first.
ProbeRun probe(const std::vector<std::string>& args, const korvi::testing::TempDir& temp) {
  ProbeRun run;
  std::FILE* out = std::fopen((temp / "out.txt").c_str(), "w+");
  std::FILE* err = std::fopen((temp / "err.txt").c_str(), "w+");
  run.status = wexoofx::run_probe(args, out, err);
  // Both streams are closed before the files are read back; text still in their buffers would
  // otherwise be lacking.
  std::fclose(out);
  std::fclose(err);
  run.out = read_all(temp / "out.txt");
  run.err = read_all(temp / "err.txt");
  return run;
}

// An ImageMagick picture as 8-bit RGB bytes, rows top down.
std::string magick_rgb(const std::vector<std::string>& args, const korvi::testing::TempDir& temp) {
  std::vector<std::string> argv = {"convert"};
  argv.insert(argv.end(), args.begin(), args.end());
  // The RGB: prefix makes convert write bare interleaved bytes without a header, three per pixel,
  // so the 70 × 46 rose gives 9660 bytes.
  argv.insert(argv.end(), {"-depth", "8", "RGB:" + (temp / "magick.rgb").string()});
  std::string error;
  EXPECT_TRUE(korvi::testing::run_program(argv, {}, &error)) << error;
  // Each call overwrites the same magick.rgb but returns its bytes as a copy, so two calls can be
  // compared in one expression.
  return read_all(temp / "magick.rgb");
}

}  // namespace

TEST(OfxProbe, refuses_unknown_arguments_and_a_missing_picture) {
  korvi::testing::TempDir temp;
  ProbeRun run = probe({"--ofx-probe", "--bogus"}, temp);
  EXPECT_EQ(run.status, 2);
  // rfind with position 0 can match only at the start of the text, so this is a prefix test: the
  // error has to come first, followed by the usage line.
  EXPECT_EQ(run.err.rfind("Korvi --ofx-probe: unknown argument '--bogus'\nusage: Korvi --ofx-probe [--image <file>]", 0), 0u)
      << run.err;
  run = probe({"--no-trace", "--image", (temp / "absent.png").string()}, temp);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no real image to render"), std::string::npos);
  EXPECT_EQ(run.out, "");
  // The width counts characters, not bytes: three letters and the ellipsis fill four columns,
  // although the ellipsis takes three bytes in UTF-8. Shorter text is padded with spaces.
  EXPECT_EQ(wexoofx::fit_column("abcdef", 4), "abc…");
  EXPECT_EQ(wexoofx::fit_column("ab", 4), "ab  ");
}

TEST(OfxProbe, an_invert_dump_read_as_pfm_equals_imagemagick_negate) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  korvi::testing::TempDir temp;
  OfxBundleFolder plugins;
  plugins.add_plugin("Inverter", "Inverter");
  plugins.add_plugin("Stubborn", "Stubborn");
  const std::string rose = (temp / "rose.png").string();
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"convert", "rose:", rose}, {}, &error)) << error;
  const auto dumps = temp / "dumps";
  ProbeRun run = probe({"--image", rose, "--dump", dumps.string(), "--no-trace", "--nudge", "0"}, temp);
  // A plug-in that refuses to render does not fail the probe: the status is 0 although Stubborn
  // gives no picture.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("image     " + rose + "  →  70 × 46 RGBA float"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("org.korvi.test.Inverter                  changed"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("FAILED — the plug-in refused CreateInstance"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("2 plug-ins: 1 render and change the picture, 0 render a NO-OP, 1 never rendered, 0 never touched."),
            std::string::npos)
      << run.out;

  const std::string dump = read_all(dumps / "org.korvi.test.Inverter.f32");
  // The dump is a 12-byte header and four floats for each pixel: 12 + 3220 × 16 = 51532 bytes.
  ASSERT_EQ(dump.size(), 12u + 70u * 46u * 16u);
  ASSERT_EQ(dump.substr(0, 4), "OFXF");
  // PFM holds RGB floats with the bottom row first, as the dump does.
  std::string pfm = "PF\n70 46\n-1.0\n";
  // Takes the first 12 of the 16 bytes of each pixel, which drops alpha. The scale of -1.0 in the
  // header tells the reader that the floats are little-endian, so the bytes can be copied as they
  // are.
  for (std::size_t p = 0; p < 70u * 46u; ++p) pfm.append(dump, 12 + p * 16, 12);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before convert opens it.
  std::ofstream(temp / "dump.pfm", std::ios::binary) << pfm;
  EXPECT_EQ(magick_rgb({(temp / "dump.pfm").string()}, temp), magick_rgb({rose, "-negate"}, temp));
  // The defaults outlast the test, so the verdict on Stubborn is removed here; otherwise a later
  // test could find the plug-in already marked as unusable.
  platform::UserDefaults::shared().remove("WexoOFXUnusableVerdicts");
  platform::UserDefaults::shared().remove("WexoOFXUnusablePlugins");
}

// The stage and status columns of a traced probe come from the actions the
// render sent, which run in the render's child program: a plug-in that
// renders (in General, its inputs all optional) reaches Render, one that
// refuses CreateInstance stops there.
TEST(OfxProbe, a_traced_probe_shows_the_stage_each_render_reached) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  korvi::testing::TempDir temp;
  OfxBundleFolder plugins;
  plugins.add_plugin("Picker", "Picker");
  plugins.add_plugin("Stubborn", "Stubborn");
  const std::string rose = (temp / "rose.png").string();
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"convert", "rose:", rose}, {}, &error)) << error;
  ProbeRun run = probe({"--image", rose, "--dump", (temp / "dumps").string(), "--nudge", "0"}, temp);
  // Tracing is a switch for the whole process, and this run leaves out --no-trace. It is turned
  // off, and the verdicts removed, before the first check of the run, so that a failed probe does
  // not skip the cleanup.
  wexoofx::set_trace_enabled(false);
  platform::UserDefaults::shared().remove("WexoOFXUnusableVerdicts");
  platform::UserDefaults::shared().remove("WexoOFXUnusablePlugins");
  ASSERT_EQ(run.status, 0) << run.err;
  // Finds the line that begins with the identifier. The newline before it and the space after it
  // keep a longer name or a mention inside another line from matching. With newlines at 100 and
  // 180 it returns the 79 characters from 101 on; without a match it returns an empty string,
  // which fails the checks below.
  auto row = [&](const std::string& identifier) {
    const std::size_t at = run.out.find("\n" + identifier + " ");
    return at == std::string::npos ? std::string() : run.out.substr(at + 1, run.out.find('\n', at + 1) - at - 1);
  };
  struct Case {
    const char* plugin;
    std::string stage, status;
  };
  // The spaces around each word make it match as a whole column entry and not as a part of a
  // longer name.
  for (const Case& c : {Case{"Picker", " Render ", " OK "}, Case{"Stubborn", " CreateInstance ", " Failed "}}) {
    const std::string line = row(std::string("org.korvi.test.") + c.plugin);
    EXPECT_NE(line.find(c.stage), std::string::npos) << line << "\n" << run.out;
    EXPECT_NE(line.find(c.status), std::string::npos) << line;
  }
}

// Plug-ins that ask more of the host than one Source into one Output: one
// whose region of definition is the picture less a pixel all round, whose
// dump is that size, and one that needs a second input, which renders in
// General. Read as PFM, each dump equals what ImageMagick makes of the same
// picture.
TEST(OfxProbe, a_region_of_definition_sizes_the_dump_and_a_second_input_renders_in_general) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  korvi::testing::TempDir temp;
  OfxBundleFolder plugins;
  plugins.add_plugin("Cropper", "Cropper");
  plugins.add_plugin("Mixer", "Mixer");
  const std::string rose = (temp / "rose.png").string();
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"convert", "rose:", rose}, {}, &error)) << error;
  const auto dumps = temp / "dumps";
  ProbeRun run = probe({"--image", rose, "--dump", dumps.string(), "--no-trace", "--nudge", "0"}, temp);
  ASSERT_EQ(run.status, 0) << run.err;
  struct Case {
    const char* plugin;
    std::uint32_t width, height;
    std::vector<std::string> magick;
  };
  // A pixel less on every side turns 70 × 46 into 68 × 44, cut at offset 1,1. +repage drops the
  // canvas offset that -crop leaves behind.
  for (const Case& c : {Case{"Cropper", 68, 44, {rose, "-crop", "68x44+1+1", "+repage", "-negate"}},
                        Case{"Mixer", 70, 46, {rose, "-negate"}}}) {
    SCOPED_TRACE(c.plugin);
    // The identifier column is 40 wide and the common prefix takes 15 of it. Cropper has 7
    // letters, so 18 spaces fill the column and one more separates it from the status.
    EXPECT_NE(run.out.find(std::string("org.korvi.test.") + c.plugin + std::string(40 - 15 - std::strlen(c.plugin), ' ') +
                           " changed"),
              std::string::npos)
        << run.out;
    const std::string dump = read_all(dumps / (std::string("org.korvi.test.") + c.plugin + ".f32"));
    ASSERT_EQ(dump.size(), 12u + c.width * c.height * 16u);
    std::uint32_t size[2];
    // The width and height follow the four-byte tag as two 32-bit integers; memcpy reads them
    // without asking for aligned data.
    std::memcpy(size, dump.data() + 4, 8);
    EXPECT_EQ(size[0], c.width);
    EXPECT_EQ(size[1], c.height);
    std::string pfm = "PF\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n-1.0\n";
    for (std::size_t p = 0; p < std::size_t{c.width} * c.height; ++p) pfm.append(dump, 12 + p * 16, 12);
    std::ofstream(temp / "dump.pfm", std::ios::binary) << pfm;
    EXPECT_EQ(magick_rgb({(temp / "dump.pfm").string()}, temp), magick_rgb(c.magick, temp));
  }
}

TEST(OfxProbe, applied_invert_and_gain_equal_imagemagick) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  platform::mark_main_thread();
  korvi::testing::TempDir temp;
  OfxBundleFolder plugins;
  plugins.add_plugin("Inverter", "Inverter");
  // Applying names the plug-in by its identifier, so the scan has to come first, once the bundle
  // is in its folder.
  wexoofx::scan_plugins();
  const std::string rose = (temp / "rose.png").string();
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"convert", "rose:", rose}, {}, &error)) << error;
  struct Case {
    nlohmann::json params;
    std::vector<std::string> magick;
  };
  // The first case relies on the defaults, which invert at gain 1. The second turns the inversion
  // off and doubles: a byte of 100 becomes 200, while 128 and above must stop at 255 as they do in
  // convert.
  for (const Case& c : {Case{nlohmann::json::object(), {rose, "-channel", "RGB", "-negate"}},
                        Case{{{"invert", {0}}, {"gain", {2.0}}}, {rose, "-evaluate", "multiply", "2"}}}) {
    // Each case opens the picture in a new model, so the gain is not applied on top of the
    // inverted result.
    auto model = skiabridge::WexoDivuzModel::create();
    ASSERT_TRUE(model->files().openImageAtPath(rose, &error)) << error;
    ASSERT_TRUE(model->ofx().applyOFXPlugin("org.korvi.test.Inverter", c.params, &error)) << error;
    auto* layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
    ASSERT_EQ(layer->planes.size(), 3u);
    std::string ours;
    // The layer keeps one plane per channel; the loops interleave them, top row first, into the
    // byte order that magick_rgb returns.
    for (int r = 0; r < layer->planes[0].rows; ++r)
      for (int x = 0; x < layer->planes[0].cols; ++x)
        for (int k = 0; k < 3; ++k) ours.push_back(static_cast<char>(layer->planes[k].row(r)[x]));
    EXPECT_EQ(ours, magick_rgb(c.magick, temp)) << c.params.dump();
  }
}

TEST(OfxProbe, an_invert_through_a_feathered_selection_matches_imagemagick_composite) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  platform::mark_main_thread();
  korvi::testing::TempDir temp;
  OfxBundleFolder plugins;
  plugins.add_plugin("Inverter", "Inverter");
  wexoofx::scan_plugins();
  const std::string rose = (temp / "rose.png").string();
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"convert", "rose:", rose}, {}, &error)) << error;
  auto model = skiabridge::WexoDivuzModel::create();
  ASSERT_TRUE(model->files().openImageAtPath(rose, &error)) << error;
  ASSERT_TRUE(model->selection().selectRect({12, 8, 40, 26}, 0, 4, true, &error)) << error;
  // The mask is read from the document and handed to convert, so the test checks how the effect is
  // blended through the selection, not the shape of the feather itself.
  const photodoc::DivuzDocument& doc = *model->divuzDocument();
  ASSERT_TRUE(doc.selection.mask.has_value());
  std::string mask = "P5\n70 46\n255\n";
  for (int r = 0; r < 46; ++r)
    for (int c = 0; c < 70; ++c) mask.push_back(static_cast<char>(photodoc::selection_value_at(doc.selection, r, c)));
  std::ofstream(temp / "mask.pgm", std::ios::binary) << mask;
  ASSERT_TRUE(korvi::testing::run_program({"convert", rose, "-channel", "RGB", "-negate", (temp / "negated.png").string()},
                                          {}, &error))
      << error;
  ASSERT_TRUE(model->ofx().applyOFXPlugin("org.korvi.test.Inverter", nlohmann::json::object(), &error)) << error;
  auto* layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
  // The mask weighs the negated picture against the original. For a byte of 100 under a mask of
  // 128 that is 155 × 128/255 + 100 × 127/255, about 127.6.
  const std::string theirs =
      magick_rgb({rose, (temp / "negated.png").string(), (temp / "mask.pgm").string(), "-composite"}, temp);
  ASSERT_EQ(theirs.size(), 70u * 46u * 3u);
  int worst = 0;
  // The bytes of convert are interleaved, so row 1, column 2, red is at (70 + 2) × 3 = 216. They
  // go through unsigned char because a plain char may be signed and would make 200 negative.
  for (int r = 0; r < 46; ++r)
    for (int x = 0; x < 70; ++x)
      for (int k = 0; k < 3; ++k)
        worst = std::max(worst, std::abs(static_cast<int>(layer->planes[k].row(r)[x]) -
                                         static_cast<unsigned char>(theirs[(r * 70 + x) * 3 + k])));
  // One step of difference is allowed, since the two sides may round a blended value differently.
  EXPECT_LE(worst, 1);
}

