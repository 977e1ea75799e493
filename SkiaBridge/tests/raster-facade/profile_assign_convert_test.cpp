// Assign Profile and Convert to Profile through the raster facade: one step
// each, undone to the same bytes at 8 and 16 bits, the intents reaching
// Little CMS, refusals that change nothing, and the installed-profile list's
// rules over private ICC folders.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/installed_profiles.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "raster-colour/lcms_objects.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/preview_canvas.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An Adobe RGB (1998) compatible profile, described as `name`; with
// `paper_white` its media white is a warm paper's instead of D50.
Bytes wide_profile(const char* name = "Wide test RGB", bool paper_white = false) {
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
  // All three channels share one curve. Little CMS copies the curves into the profile, so the
  // curve is freed once, right after the profile is made.
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  photodoc::color::lcms::Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(gamma);
  // This description replaces the one Little CMS gives a new profile. Writing a tag copies its
  // value, so the text object can be freed straight away.
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", name);
  cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
  // The D50 white is about (0.964, 1.0, 0.825); the lower Z makes this one yellowish. Absolute
  // colorimetric takes the media white into account and relative does not, which the intent test
  // relies on.
  const cmsCIEXYZ paper{0.93, 0.97, 0.70};
  if (paper_white) cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, &paper);
  return photodoc::color::lcms::profile_bytes(profile.get());
}

bool write_bytes(const std::filesystem::path& path, const Bytes& bytes) {
  return platform::write_file_atomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Bytes gray_profile() {
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  photodoc::color::lcms::Profile profile(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
  cmsFreeToneCurve(gamma);
  return photodoc::color::lcms::profile_bytes(profile.get());
}

// Every colour plane and twin of every pixel layer, in layer order.
struct Pixels {
  // One entry per plane, so a test can compare single planes as well as the whole. The deep list
  // stays empty for an 8-bit document, and the defaulted comparison covers both lists.
  std::vector<Bytes> planes;
  std::vector<std::vector<std::uint16_t>> deep;
  bool operator==(const Pixels&) const = default;
};

Pixels pixels_of(photodoc::DivuzDocument& doc) {
  Pixels out;
  doc.layers.for_each([&](photodoc::Layer& layer) {
    if (!layer.is_pixel()) return;
    auto& p = static_cast<photodoc::PixelLayer&>(layer);
    for (auto& plane : p.planes) {
      Bytes bytes;
      // Samples are copied row by row through row(), so nothing is assumed about how rows lie in
      // memory. The layer's alpha is not collected.
      for (int r = 0; r < plane.rows; ++r) bytes.insert(bytes.end(), plane.row(r), plane.row(r) + plane.cols);
      out.planes.push_back(std::move(bytes));
    }
    for (auto& plane : p.deep_planes) {
      std::vector<std::uint16_t> samples;
      for (int r = 0; r < plane.rows; ++r) samples.insert(samples.end(), plane.row(r), plane.row(r) + plane.cols);
      out.deep.push_back(std::move(samples));
    }
  });
  return out;
}

class ProfileCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
  }
  void TearDown() override { platform::drain_main_queue(); }

  // An RGB document of five pixel layers, each a different ramp.
  void open_five_layers(int depth) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(16, 8, 72, 3, 1, 0xFFFFFF, &error)) << error;
    // The background is a pixel layer too, so four new layers make five.
    for (int i = 0; i < 4; ++i) ASSERT_NE(model_->layers().newLayer("L" + std::to_string(i), "norm", 255, &error), 0u) << error;
    int index = 0;
    doc().layers.for_each([&](photodoc::Layer& layer) {
      if (!layer.is_pixel()) return;
      auto& p = static_cast<photodoc::PixelLayer&>(layer);
      // The rectangle is top, left, bottom, right: 8 rows by 16 columns. A failed assertion in
      // here leaves only the lambda and skips the count, so the check for 5 after the loop stops
      // the helper.
      ASSERT_TRUE(p.allocate_planes(photodoc::IRect{0, 0, 8, 16}, 3, true, 0, 200));
      // The sum may pass 255 and wraps on the cast. The last sample of layer 4 in plane 2 is 160 +
      // 120 + 63 + 75 = 418, stored as 162.
      for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 8; ++r)
          for (int c = 0; c < 16; ++c) p.planes[k].row(r)[c] = std::uint8_t(index * 40 + k * 60 + r * 9 + c * 5);
      ++index;
    });
    ASSERT_EQ(index, 5);
    // The depth changes only after the ramps are written, so the 16-bit twins are derived from
    // them.
    if (depth == 16) {
      ASSERT_TRUE(model_->modes().convertToBitDepth(16, &error)) << error;
    }
  }
  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }

  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(ProfileCommandsTest, assign_is_one_step_that_undoes_to_the_same_profile_and_name) {
  open_five_layers(8);
  const Bytes wide = wide_profile();
  const Pixels before = pixels_of(doc());
  const std::size_t steps = model_->historyLabels().size();
  std::string error;
  ASSERT_TRUE(model_->modes().assignICCProfile(wide, "Wide", &error)) << error;
  EXPECT_EQ(model_->iccProfileData(), wide);
  EXPECT_EQ(model_->iccProfileName(), "Wide");
  EXPECT_EQ(model_->undoLabel(), "Assign Profile");
  // Assigning changes what the numbers mean, not the numbers, so each plane must stay the same
  // byte for byte.
  EXPECT_EQ(pixels_of(doc()), before);

  // The same bytes again only rename.
  ASSERT_TRUE(model_->modes().assignICCProfile(wide, "Renamed", &error));
  // Still only the first assignment's step: a rename alone is not recorded.
  EXPECT_EQ(model_->historyLabels().size(), steps + 1);
  EXPECT_EQ(model_->iccProfileName(), "Renamed");

  // Empty bytes untag in one step; again they add none.
  ASSERT_TRUE(model_->modes().assignICCProfile({}, "ignored", &error));
  EXPECT_TRUE(model_->iccProfileData().empty());
  EXPECT_EQ(model_->titleProfileName(), "Untagged RGB");
  ASSERT_TRUE(model_->modes().assignICCProfile({}, "", &error));
  // Four calls have made two steps, the assignment and the removal.
  EXPECT_EQ(model_->historyLabels().size(), steps + 2);

  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(model_->iccProfileData(), wide);
  // The removal recorded the name as it stood when it ran, so undoing it brings back the later
  // name, not the one first assigned.
  EXPECT_EQ(model_->iccProfileName(), "Renamed");
  ASSERT_TRUE(model_->undo());
  EXPECT_TRUE(model_->iccProfileData().empty());
  EXPECT_EQ(pixels_of(doc()), before);
}

TEST_F(ProfileCommandsTest, assign_after_a_preview_records_the_profile_from_before_it) {
  open_five_layers(8);
  const Bytes wide = wide_profile();
  std::string error;
  ASSERT_TRUE(model_->modes().assignICCProfile(wide, "Wide", &error));
  model_->modes().beginICCProfilePreview(gray_profile());
  // A second preview starts on top of the first. The state to return to must stay the one from
  // before the first, not the grey profile shown in between.
  model_->modes().beginICCProfilePreview({});
  // Assigning ends the preview, and its step must start from the wide profile. Had it recorded the
  // previewed state, the undo below would give an untagged document.
  ASSERT_TRUE(model_->modes().assignICCProfile(ModesAndProfiles::workingRGBProfileData(), "sRGB", &error));
  EXPECT_FALSE(model_->modes().iccProfilePreviewArmed());
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(model_->iccProfileData(), wide);
  EXPECT_EQ(model_->iccProfileName(), "Wide");
}

TEST_F(ProfileCommandsTest, convert_is_one_step_undone_byte_identically_at_8_and_16_bits) {
  for (int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    // A new model for each depth, so neither the profile nor the history of the 8-bit round
    // reaches the 16-bit one.
    model_ = WexoDivuzModel::create();
    open_five_layers(depth);
    const Bytes wide = wide_profile();
    const Pixels before = pixels_of(doc());
    ASSERT_EQ(before.deep.empty(), depth == 8);
    std::string error;
    ASSERT_TRUE(model_->modes().convertToICCProfile(wide, "Wide", 0, &error)) << error;
    EXPECT_EQ(model_->undoLabel(), "Convert to Profile");
    EXPECT_EQ(model_->iccProfileData(), wide);
    EXPECT_EQ(model_->iccProfileName(), "Wide");
    const Pixels after = pixels_of(doc());
    // The conversion has to change the samples, or the undo check below would pass without proving
    // anything.
    EXPECT_NE(after.planes, before.planes);
    EXPECT_EQ(after.planes.size(), before.planes.size());
    if (depth == 16) {
      // The 8-bit planes follow the converted twins.
      const auto& p = after.deep[0];
      // Scales 0..65535 to 0..255, with half the divisor added to round to nearest: 32768 gives
      // (8355840 + 32767) / 65535 = 128.
      EXPECT_EQ(after.planes[0][5], std::uint8_t((p[5] * 255 + 32767) / 65535));
    }
    ASSERT_TRUE(model_->undo());
    EXPECT_TRUE(model_->iccProfileData().empty());
    EXPECT_EQ(pixels_of(doc()), before);
    ASSERT_TRUE(model_->redo());
    EXPECT_EQ(pixels_of(doc()), after);
    EXPECT_EQ(model_->iccProfileData(), wide);
  }
}

// What Little CMS itself makes of one pixel from sRGB through an ICC intent.
Bytes lcms_pixel(const Bytes& dest, cmsUInt32Number intent, Bytes rgb) {
  // The source is sRGB because the documents compared with this result are untagged, and their
  // conversion is expected to start from sRGB.
  photodoc::color::lcms::Profile s = photodoc::color::lcms::make_srgb_profile();
  photodoc::color::lcms::Profile d = photodoc::color::lcms::open_profile(dest);
  // Source and destination are both packed 8-bit RGB, so the three bytes can be compared directly
  // with samples of an 8-bit layer.
  cmsHTRANSFORM t = cmsCreateTransform(s.get(), TYPE_RGB_8, d.get(), TYPE_RGB_8, intent, cmsFLAGS_NOCACHE);
  Bytes out(3);
  cmsDoTransform(t, rgb.data(), out.data(), 1);
  cmsDeleteTransform(t);
  return out;
}

TEST_F(ProfileCommandsTest, each_intent_argument_reaches_little_cms_as_its_icc_intent) {
  // A paper white, so that absolute colorimetric differs from relative.
  const Bytes wide = wide_profile("Wide on paper", true);
  // Checks the test's own ground: if both intents gave the same pixel, a mix-up between arguments
  // 2 and 3 would go unnoticed.
  ASSERT_NE(lcms_pixel(wide, INTENT_ABSOLUTE_COLORIMETRIC, {200, 200, 200}),
            lcms_pixel(wide, INTENT_RELATIVE_COLORIMETRIC, {200, 200, 200}));
  // The arguments are not the ICC numbers. Argument 1 means saturation, which ICC numbers 2, and
  // argument 2 means relative colorimetric, which ICC numbers 1. Values out of range, such as 7
  // and -1, fall back to relative colorimetric.
  const struct {
    std::int64_t argument;
    cmsUInt32Number intent;
  } cases[] = {{0, INTENT_PERCEPTUAL},
               {1, INTENT_SATURATION},
               {2, INTENT_RELATIVE_COLORIMETRIC},
               {3, INTENT_ABSOLUTE_COLORIMETRIC},
               {7, INTENT_RELATIVE_COLORIMETRIC},
               {-1, INTENT_RELATIVE_COLORIMETRIC}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    model_ = WexoDivuzModel::create();
    open_five_layers(8);
    const Pixels before = pixels_of(doc());
    std::string error;
    ASSERT_TRUE(model_->modes().convertToICCProfile(wide, "Wide", c.argument, &error)) << error;
    const Pixels after = pixels_of(doc());
    // In rows of 16 these are the first pixel, row 2 column 5, and the last pixel of the first
    // layer.
    for (std::size_t at : {0u, 37u, 127u}) {
      const Bytes expected = lcms_pixel(wide, c.intent, {before.planes[0][at], before.planes[1][at], before.planes[2][at]});
      EXPECT_EQ((Bytes{after.planes[0][at], after.planes[1][at], after.planes[2][at]}), expected) << at;
    }
  }
}

TEST_F(ProfileCommandsTest, a_failure_on_the_third_of_five_layers_leaves_all_five) {
  open_five_layers(8);
  // The third layer's green plane no longer matches its red one.
  int index = 0;
  doc().layers.for_each([&](photodoc::Layer& layer) {
    // The counter moves only for pixel layers, because the && stops before it on others; the value
    // 2 is therefore the third pixel layer. Its green plane becomes 4 by 4 beside an 8 by 16 red
    // one.
    if (layer.is_pixel() && index++ == 2)
      static_cast<photodoc::PixelLayer&>(layer).planes[1] = photodoc::Plane8::allocate_unwritten(4, 4);
  });
  // Taken after the damage, so the comparison at the end includes the odd plane.
  const Pixels before = pixels_of(doc());
  const std::size_t steps = model_->historyLabels().size();
  std::string error;
  EXPECT_FALSE(model_->modes().convertToICCProfile(wide_profile(), "Wide", 2, &error));
  EXPECT_EQ(error, "The layer's colour planes have inconsistent sizes.");
  // The two layers ahead of the broken one could already have been converted when the failure
  // shows, so their samples must be the old ones as well.
  EXPECT_EQ(pixels_of(doc()), before);
  EXPECT_TRUE(model_->iccProfileData().empty());
  EXPECT_EQ(model_->historyLabels().size(), steps);
}

TEST_F(ProfileCommandsTest, convert_refusals_change_nothing) {
  const Bytes wide = wide_profile();
  std::string error;
  // No document is open yet, and both commands must refuse with the same words.
  EXPECT_FALSE(model_->modes().convertToICCProfile(wide, "Wide", 2, &error));
  EXPECT_EQ(error, "No raster document.");
  EXPECT_FALSE(model_->modes().assignICCProfile(wide, "Wide", &error));
  EXPECT_EQ(error, "No raster document.");

  open_five_layers(8);
  const Pixels before = pixels_of(doc());
  const std::size_t steps = model_->historyLabels().size();
  // The last case is 300 bytes of value 7: longer than an ICC header, yet not a profile. It gets
  // the same refusal as a valid grey profile.
  const struct {
    Bytes profile;
    const char* refusal;
  } cases[] = {
      {{}, "No destination profile."},
      {gray_profile(), "The destination is not an RGB profile."},
      {Bytes(300, 7), "The destination is not an RGB profile."},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(model_->modes().convertToICCProfile(c.profile, "x", 2, &error));
    EXPECT_EQ(error, c.refusal);
  }
  // Its own profile converts to nothing.
  ASSERT_TRUE(model_->modes().assignICCProfile(wide, "Wide", &error));
  // Converting to the profile already in place reports success but records nothing; the one added
  // step is the assignment just above.
  EXPECT_TRUE(model_->modes().convertToICCProfile(wide, "Wide", 2, &error));
  EXPECT_EQ(model_->historyLabels().size(), steps + 1);
  EXPECT_EQ(pixels_of(doc()), before);

  std::string gray_error;
  model_ = WexoDivuzModel::create();
  // The fourth argument picks the colour mode: 1 makes a grey document, 3 an RGB one.
  ASSERT_TRUE(model_->files().newDocumentWithWidth(4, 4, 72, 1, 1, 0xFFFFFF, &gray_error));
  EXPECT_FALSE(model_->modes().convertToICCProfile(wide, "Wide", 2, &gray_error));
  EXPECT_EQ(gray_error, "Convert to Profile works on RGB documents (convert the mode first).");
}

// A header-only profile of `size` bytes naming `space`: no description.
Bytes header_profile(const char* space, std::size_t size = 132) {
  // An ICC header is 128 bytes and a four-byte tag count follows, so the default 132 bytes are a
  // header and a count of zero. The colour space signature sits at bytes 16 to 19, padded with a
  // space when shorter, as in "RGB ".
  Bytes bytes(size, 0);
  for (int i = 0; i < 4; ++i) bytes[16 + i] = std::uint8_t(space[i]);
  return bytes;
}

TEST_F(ProfileCommandsTest, the_title_names_the_profile_only_when_it_fits_the_mode) {
  using M = photodoc::Mode;
  const Bytes wide = wide_profile("Wide title");
  // A profile counts only when its space suits the mode: an RGB one suits Indexed but not
  // Grayscale. One that fits but has no description reads "Embedded profile". At 127 bytes the
  // header is incomplete, so the profile is treated as absent.
  const struct {
    M mode;
    Bytes profile;
    const char* title;
  } cases[] = {
      {M::Bitmap, wide, "Untagged Bitmap"},
      {M::Grayscale, header_profile("GRAY"), "Embedded profile"},
      {M::Grayscale, wide, "Untagged Gray"},
      {M::Indexed, wide, "Wide title"},
      {M::RGB, {}, "Untagged RGB"},
      {M::RGB, header_profile("CMYK"), "Untagged RGB"},
      // 128 bytes still give their space, though no name.
      {M::RGB, header_profile("RGB ", 128), "Embedded profile"},
      {M::RGB, header_profile("RGB ", 127), "Untagged RGB"},
      {M::CMYK, header_profile("CMYK"), "Embedded profile"},
      {M::CMYK, {}, "Untagged CMYK"},
      {M::Lab, {}, "Lab"},
      {M::Lab, header_profile("Lab "), "Embedded profile"},
      {M::Multichannel, wide, "Untagged Multichannel"},
  };
  EXPECT_EQ(model_->titleProfileName(), "");
  std::string error;
  ASSERT_TRUE(model_->files().newDocumentWithWidth(4, 4, 72, 3, 1, 0xFFFFFF, &error)) << error;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Mode and profile are set directly, without converting pixels, since the title depends only
    // on these fields. The stored name is cleared so that it cannot stand in for the profile's own
    // description.
    doc().mode = c.mode;
    doc().icc_profile = c.profile;
    doc().icc_name.clear();
    EXPECT_EQ(model_->titleProfileName(), c.title);
  }
}

// The installed list over private folders standing in for the user's and
// the system's.
TEST(InstalledRGBProfiles, lists_rgb_icc_and_icm_files_once_per_name_in_the_given_order) {
  korvi::testing::TempDir dir;
  // The user's folder is icc under the data home, and the shared one is color/icc under each data
  // directory. The variables set below point at the parents of these.
  const std::filesystem::path user = dir.path() / "data-home" / "icc", system = dir.path() / "share" / "color" / "icc";
  std::filesystem::create_directories(user);
  std::filesystem::create_directories(system);
  // Each file tests one rule. Two share a description, one has an upper-case extension, one is
  // grey, one is a byte shorter than header and tag count, and one is a good profile under the
  // wrong extension.
  ASSERT_TRUE(write_bytes(user / "wide.icc", wide_profile("Profile 10")));
  ASSERT_TRUE(write_bytes(system / "wide copy.icc", wide_profile("Profile 10")));
  ASSERT_TRUE(write_bytes(system / "UPPER.ICM", wide_profile("Profile 9")));
  ASSERT_TRUE(write_bytes(system / "gray.icc", gray_profile()));
  ASSERT_TRUE(write_bytes(system / "short.icc", Bytes(131, 0)));
  ASSERT_TRUE(write_bytes(system / "notes.txt", wide_profile("Not a profile file")));
  // With an empty description the list falls back on the file name without its extension, expected
  // below as "Nameless".
  Bytes nameless = wide_profile("");
  ASSERT_TRUE(write_bytes(system / "Nameless.icc", nameless));

  // getenv returns null for an unset variable, hence the test, and the values are copied because
  // setenv may invalidate the pointers. An unset variable is put back as empty, which the XDG
  // rules treat the same way.
  const std::string saved_home = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  const std::string saved_dirs = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
  setenv("XDG_DATA_HOME", (dir.path() / "data-home").c_str(), 1);
  setenv("XDG_DATA_DIRS", (dir.path() / "share").c_str(), 1);
  // Names by length, then as bytes: not the default order.
  const auto found = installed_rgb_profiles([](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  setenv("XDG_DATA_HOME", saved_home.c_str(), 1);
  setenv("XDG_DATA_DIRS", saved_dirs.c_str(), 1);

  std::vector<std::string> names, paths;
  for (const auto& p : found) {
    // Finding the folder's path at position 0 means that the profile's path starts with it.
    if (p.path.rfind(dir.path().string(), 0) != 0) continue;  // the application's own
    names.push_back(p.name);
    paths.push_back(p.path);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Nameless", "Profile 9", "Profile 10"}));
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[1], (system / "UPPER.ICM").string());
  // The user's copy is met first and kept.
  EXPECT_EQ(paths[2], (user / "wide.icc").string());
}


// Display P3 primaries on a 1.8 gamma: unlike the wide profile in both.
Bytes p3_like_profile() {
  const cmsCIExyYTRIPLE primaries{{0.68, 0.32, 1.0}, {0.265, 0.69, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  photodoc::color::lcms::Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(gamma);
  return photodoc::color::lcms::profile_bytes(profile.get());
}

// Convert to Profile's live preview on a canvas: the layer's pixels shown
// converted from the real profile, the document shown through the
// destination, and nothing of it in the document's own bytes or its saves.
class ConvertPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    canvas_ = std::make_shared<PreviewCanvas>();
    // The visible area matches the 40 by 30 document that open makes, so the pixel read back at
    // (5, 5) lies within it.
    canvas_->visible[2] = 40;
    canvas_->visible[3] = 30;
  }
  void TearDown() override { platform::drain_main_queue(); }
  void open(int mode) {
    std::string error;
    // The fill colour 0xC86432 is (200, 100, 50), the source pixel the preview test converts by
    // itself.
    ASSERT_TRUE(model_->files().newDocumentWithWidth(40, 30, 72, mode, 1, 0xC86432, &error)) << error;
    model_->bindToSkiaView(canvas_);
  }
  // The pixel at (5, 5) as the canvas shows it once a job has landed.
  Bytes shown_when(const Bytes& expected) {
    Bytes shown;
    // Preview jobs finish elsewhere and hand their result to the main queue, so each round drains
    // it before looking. After 400 rounds of 5 ms, about two seconds, the last pixel seen is
    // returned and the caller's comparison shows it.
    for (int i = 0; i < 400; ++i) {
      platform::drain_main_queue();
      photodoc::RgbaBitmap flat = photodoc::view_flatten_with_previews(canvas_->compositor, *model_->divuzDocument());
      if (!flat.empty()) {
        // Four bytes per pixel, row by row: at width 40 the pixel starts at byte 4 * (5 * 40 + 5)
        // = 820.
        const std::uint8_t* p = &flat.pixels[4 * (5 * static_cast<std::size_t>(flat.width) + 5)];
        shown = {p[0], p[1], p[2]};
        if (shown == expected) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return shown;
  }

  std::shared_ptr<WexoDivuzModel> model_;
  std::shared_ptr<PreviewCanvas> canvas_;
};

TEST_F(ConvertPreviewTest, previews_convert_from_the_real_profile_and_end_where_they_began) {
  open(3);
  const Bytes wide = wide_profile("Wide");
  const Bytes other = p3_like_profile();
  const Bytes source{200, 100, 50};
  ASSERT_TRUE(model_->modes().previewConvertToICCProfile(wide));
  EXPECT_TRUE(model_->modes().iccProfilePreviewArmed());
  EXPECT_EQ(model_->iccProfileData(), wide) << "the document shows through the destination";
  const Bytes to_wide = lcms_pixel(wide, INTENT_RELATIVE_COLORIMETRIC, source);
  // If the conversion left the colour alone, the wait below would succeed without any preview
  // having run.
  ASSERT_NE(to_wide, source);
  EXPECT_EQ(shown_when(to_wide), to_wide);

  // A second destination still converts from the untagged original.
  ASSERT_TRUE(model_->modes().previewConvertToICCProfile(other));
  // The expected value starts from the source pixel, not from to_wide, so a preview built on the
  // previous preview would not match.
  const Bytes to_other = lcms_pixel(other, INTENT_RELATIVE_COLORIMETRIC, source);
  ASSERT_NE(to_other, to_wide);
  EXPECT_EQ(shown_when(to_other), to_other);

  model_->modes().endConvertProfilePreview();
  EXPECT_FALSE(model_->modes().iccProfilePreviewArmed());
  EXPECT_FALSE(model_->tonal().previewArmed());
  EXPECT_TRUE(model_->iccProfileData().empty());
  // The canvas must return to the untouched colour too, not only the profile fields, so the pixel
  // is waited for once more.
  EXPECT_EQ(shown_when(source), source);
  EXPECT_TRUE(model_->historyLabels().size() <= 1) << "a preview is no step";
}

TEST_F(ConvertPreviewTest, only_rgb_documents_with_a_pixel_layer_and_usable_bytes_preview) {
  const struct {
    const char* name;
    int mode;
    Bytes profile;
  } cases[] = {
      {"CMYK document", 4, wide_profile()},
      {"Grayscale document", 1, wide_profile()},
      {"no bytes", 3, {}},
      {"bytes that are no profile", 3, Bytes(300, 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each case leaves no preview or profile behind from the one before; open then
    // binds it to the shared canvas.
    model_ = WexoDivuzModel::create();
    open(c.mode);
    const Bytes before = model_->iccProfileData();
    EXPECT_FALSE(model_->modes().previewConvertToICCProfile(c.profile));
    EXPECT_FALSE(model_->modes().iccProfilePreviewArmed());
    EXPECT_EQ(model_->iccProfileData(), before);
  }
}

TEST_F(ConvertPreviewTest, saves_during_a_profile_preview_write_the_real_profile) {
  open(3);
  const Bytes real = wide_profile("Real");
  std::string error;
  ASSERT_TRUE(model_->modes().assignICCProfile(real, "Real", &error)) << error;
  // Both kinds of preview replace the profile the document shows, by different calls, and a save
  // must look past either one.
  for (bool converting : {false, true}) {
    SCOPED_TRACE(converting ? "convert preview" : "assign preview");
    const Bytes previewed = wide_profile("Previewed on paper", true);
    if (converting) {
      ASSERT_TRUE(model_->modes().previewConvertToICCProfile(previewed));
    } else {
      model_->modes().beginICCProfilePreview(previewed);
    }
    std::vector<std::uint8_t> tiff;
    ASSERT_TRUE(model_->files().encodeTIFF(&tiff, &error)) << error;
    EXPECT_EQ(model_->iccProfileData(), previewed) << "the preview goes on after the save";
    EXPECT_TRUE(model_->modes().iccProfilePreviewArmed());

    // A separate model reads the file, so the profile compared is the one written in it and not
    // one held by the previewing model.
    auto reader = WexoDivuzModel::create();
    ASSERT_TRUE(reader->files().openTIFFData(std::string(tiff.begin(), tiff.end()), &error)) << error;
    EXPECT_EQ(reader->iccProfileData(), real);
    // The same call ends both kinds of preview and puts the assigned profile back, which the
    // second round needs as its start.
    model_->modes().endConvertProfilePreview();
    EXPECT_EQ(model_->iccProfileData(), real);
  }
}

}  // namespace
}  // namespace skiabridge
