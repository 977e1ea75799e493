// The lens file reader: the grammar it accepts and the records it builds.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "raw/raw_engine.h"
#include "raw/tests/support/dng_fixtures.h"

using namespace korvi::raw;

namespace {

HeskLensDatabase parse(const std::string& xml) {
  HeskLensDatabase db;
  HeskLensDBParseDocument(xml, &db);
  return db;
}

TEST(LensDatabase, names_take_the_first_plain_text_and_the_english_one_apart) {
  struct Case {
    const char* xml;
    const char* maker;
    const char* model;
    const char* model_en;
  };
  const Case cases[] = {
      {"<lens><model>X</model><model lang='en'>fixed lens</model></lens>", "", "X", "fixed lens"},
      {"<lens><maker>A</maker><maker lang=\"en\">B</maker><model>M</model></lens>", "B", "M", ""},
      {"<lens><maker>A</maker><maker>B</maker><model>M</model></lens>", "A", "M", ""},
      {"<lens><model lang='de'>Deutsch</model><model>Plain</model></lens>", "", "Deutsch", ""},
      {"<lens><model>Optix &amp; Co</model></lens>", "", "Optix & Co", ""},
      {"<lens><model>&#x41;&#233; AT&amp;T</model></lens>", "", "A\xc3\xa9 AT&T", ""},
      {"<lens><model>  spaced\t</model></lens>", "", "spaced", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const HeskLensDatabase db = parse(c.xml);
    ASSERT_EQ(db.lenses.size(), 1u);
    EXPECT_EQ(db.lenses[0].maker, c.maker);
    EXPECT_EQ(db.lenses[0].model, c.model);
    EXPECT_EQ(db.lenses[0].modelEn, c.model_en);
  }
  // Only an English model: no plain model, no lens.
  EXPECT_TRUE(parse("<lens><model lang='en'>Only</model></lens>").lenses.empty());
}

TEST(LensDatabase, mounts_crop_factors_and_aspect_ratios_are_read) {
  const HeskLensDatabase db = parse(
      "<lensdatabase><camera><maker>Brandt</maker><model>B1</model><mount>One</mount><mount>Two</mount>"
      "<cropfactor>1.5</cropfactor></camera>"
      "<lens><model>L</model><mount>One</mount><mount>Two</mount><cropfactor>n/a</cropfactor>"
      "<aspect-ratio>4:3</aspect-ratio></lens>"
      "<lens><model>K</model><aspect-ratio>1.777</aspect-ratio></lens><lens><model>J</model></lens>"
      "</lensdatabase>");
  ASSERT_EQ(db.cameras.size(), 1u);
  EXPECT_EQ(db.cameras[0].mount, "Two");
  EXPECT_FLOAT_EQ(db.cameras[0].cropFactor, 1.5f);
  ASSERT_EQ(db.lenses.size(), 3u);
  EXPECT_EQ(db.lenses[0].mounts, (std::vector<std::string>{"One", "Two"}));
  EXPECT_FLOAT_EQ(db.lenses[0].cropFactor, 0.0f);
  EXPECT_NEAR(db.lenses[0].aspectRatio, 4.0 / 3.0, 1e-6);
  EXPECT_NEAR(db.lenses[1].aspectRatio, 1.777, 1e-6);
  EXPECT_FLOAT_EQ(db.lenses[2].aspectRatio, 1.5f);
}

TEST(LensDatabase, calibration_entries_take_their_models_and_defaults) {
  const HeskLensDatabase db = parse(
      "<lensdatabase><lens><model>L</model><calibration>"
      "<distortion model='poly3' focal='24' k1='-0.01'/>"
      "<distortion model='acm' focal='30' k1='1'/>"
      "<distortion model=\"poly5\" focal='35' k1=\"0.1\" k2 = '0.2'/>"
      "<distortion model='ptlens' focal='50' a='0.01' b='-0.02' c='0.03'/>"
      "<distortion model='poly3' focal='70' k1=''/>"
      "<tca focal='50'/>"
      "<tca model='linear' focal='24' kr='1.0004' kb='1.0002'/>"
      "<tca model='poly3' focal='35' vr='1.001' cr='0.1' br='0.2' vb='0.999' cb='0.3' bb='0.4'/>"
      "<vignetting model='pa' focal='50' aperture='2.8' k1='-0.5' k2='0.1' k3='-0.02'/>"
      "</calibration></lens>"
      "<camera><model>C</model><distortion model='poly3' focal='10' k1='1'/></camera>"
      "<distortion model='poly3' focal='11' k1='1'/></lensdatabase>");
  ASSERT_EQ(db.lenses.size(), 1u);
  const HeskLensRecord& l = db.lenses[0];
  ASSERT_EQ(l.distortion.size(), 4u);
  const HeskDistortionEntry& d0 = l.distortion[0];
  EXPECT_EQ(d0.model, kHeskPoly3);
  EXPECT_FLOAT_EQ(d0.focal, 24);
  EXPECT_FLOAT_EQ(d0.p1, -0.01f);
  EXPECT_EQ(d0.p2, 0);
  EXPECT_EQ(l.distortion[1].model, kHeskPoly5);
  EXPECT_FLOAT_EQ(l.distortion[1].p2, 0.2f);
  EXPECT_EQ(l.distortion[2].model, kHeskPTLens);
  EXPECT_FLOAT_EQ(l.distortion[2].p3, 0.03f);
  EXPECT_EQ(l.distortion[3].p1, 0);
  ASSERT_EQ(l.tca.size(), 3u);
  EXPECT_FLOAT_EQ(l.tca[0].focal, 50);
  EXPECT_EQ(l.tca[0].vr, 1);
  EXPECT_EQ(l.tca[0].vb, 1);
  EXPECT_EQ(l.tca[0].cr, 0);
  // A linear entry scales red and blue by its constants.
  EXPECT_FLOAT_EQ(l.tca[1].vr, 1.0004f);
  EXPECT_FLOAT_EQ(l.tca[1].vb, 1.0002f);
  EXPECT_EQ(l.tca[1].br, 0);
  EXPECT_FLOAT_EQ(l.tca[2].bb, 0.4f);
  ASSERT_EQ(l.vignetting.size(), 1u);
  EXPECT_FLOAT_EQ(l.vignetting[0].distance, 1000);
  EXPECT_FLOAT_EQ(l.vignetting[0].k3, -0.02f);
  ASSERT_EQ(db.cameras.size(), 1u);
}

TEST(LensDatabase, damaged_markup_keeps_what_was_closed_before_it) {
  // An unterminated comment ends the file; the lens before it stays.
  HeskLensDatabase db = parse("<lens><model>A</model></lens><!-- never closed <lens><model>B</model></lens>");
  ASSERT_EQ(db.lenses.size(), 1u);
  EXPECT_EQ(db.lenses[0].model, "A");
  // A second start tag discards the first lens; an unclosed lens is dropped.
  db = parse("<lens><model>A</model><lens><model>B</model></lens><lens><model>C</model>");
  ASSERT_EQ(db.lenses.size(), 1u);
  EXPECT_EQ(db.lenses[0].model, "B");
  db = parse("<?xml version='1.0'?><!DOCTYPE lensdatabase><lensdatabase><lens/><lens><model>Z</model></lens>");
  ASSERT_EQ(db.lenses.size(), 1u);
  // Unclosed attribute quotes and truncated tags end quietly.
  for (const char* broken : {"<lens><model>A</model><tca focal='50", "<lens", "<", "<lens><model>X", "&amp;"})
    EXPECT_NO_FATAL_FAILURE(parse(broken)) << broken;
}

TEST(LensDatabase, text_and_attributes_decode_as_xml_defines_them) {
  HeskLensDatabase db = parse(
      "<lens><model>a&lt;b&gt;c&amp;d&quot;e&apos;f &#65;&#x42;&#233;</model>"
      "<calibration><distortion model='poly3' focal='2&#52;' k1='&#45;0.5'/></calibration></lens>");
  ASSERT_EQ(db.lenses.size(), 1u);
  EXPECT_EQ(db.lenses[0].model, "a<b>c&d\"e'f AB\xc3\xa9");
  ASSERT_EQ(db.lenses[0].distortion.size(), 1u);
  EXPECT_FLOAT_EQ(db.lenses[0].distortion[0].focal, 24);
  EXPECT_FLOAT_EQ(db.lenses[0].distortion[0].p1, -0.5f);
  // An entity XML does not define damages the file where it stands.
  db = parse("<lensdatabase><lens><model>A</model></lens><lens><model>B&nbsp;</model></lens></lensdatabase>");
  ASSERT_EQ(db.lenses.size(), 1u);
  EXPECT_EQ(db.lenses[0].model, "A");
}

TEST(LensDatabase, files_that_cannot_be_read_are_skipped_and_the_rest_loads) {
  const std::filesystem::path dir = rawtest::scratch_dir() / "lensdb";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "lensfun-a.xml") << "<lensdatabase><lens><maker>Acme</maker><model>Acme AB 50mm</model></lens>"
                                          "<camera><maker>Acme</maker><model>Q-200</model></camera></lensdatabase>";
  std::ofstream(dir / "lensfun-empty.xml");
  std::ofstream(dir / "lensfun-b.xml") << "<lens><model>Second</model></lens>";
  HeskLensDBSetFolder(dir.string());
  HeskLensDBSetFiles({(dir / "lensfun-a.xml").string(), (dir / "lensfun-empty.xml").string(),
                      (dir / "missing.xml").string(), (dir / "lensfun-b.xml").string()});
  EXPECT_FALSE(HeskLensDBLoadAttempted());
  EXPECT_TRUE(HeskLensDBEnsureLoaded());
  EXPECT_TRUE(HeskLensDBLoadAttempted());
  EXPECT_EQ(HeskLensDBLensCount(), 2);
  EXPECT_EQ(HeskLensDBCameraCount(), 1);
  EXPECT_EQ(HeskLensDBFolder(), dir.string());
  // Installing the same list again changes nothing; another list resets.
  HeskLensDBSetFiles({(dir / "lensfun-b.xml").string()});
  EXPECT_FALSE(HeskLensDBLoadAttempted());
  EXPECT_EQ(HeskLensDBLensCount(), 1);
}

}  // namespace
