// The lens records liblensfun's reading gives: names, mounts, crop factors,
// calibration entries, damaged files and the file list.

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

// liblensfun takes a lens only with a mount and a crop factor.
const std::string kFits = "<mount>M</mount><cropfactor>1</cropfactor>";

// Lenses in one database document, each given its mount and crop factor.
std::string lenses(std::initializer_list<std::string> bodies) {
  std::string xml = "<lensdatabase>";
  for (const std::string& body : bodies) xml += "<lens>" + body + kFits + "</lens>";
  return xml + "</lensdatabase>";
}

// A plain text, then its translations: the English one is kept apart, the
// English maker names the company, a later plain text replaces an earlier.
TEST(LensDatabase, names_take_the_plain_text_and_the_english_one_apart) {
  struct Case {
    const char* xml;
    const char* maker;
    const char* model;
    const char* model_en;
  };
  const Case cases[] = {
      {"<model>X</model><model lang='en'>fixed lens</model>", "", "X", "fixed lens"},
      {"<maker>NIKON CORPORATION</maker><maker lang=\"en\">Nikon</maker><model>M</model>", "Nikon", "M", ""},
      {"<maker>A</maker><maker>B</maker><model>M</model>", "B", "M", ""},
      {"<maker>A</maker><model>First</model><model>Second</model>", "A", "Second", ""},
      {"<model>Plain</model><model lang='de'>Deutsch</model><model lang='en'>English</model>", "", "Plain", "English"},
      {"<model>Optix &amp; Co</model>", "", "Optix & Co", ""},
      {"<model>&#x41;&#233; AT&amp;T</model>", "", "A\xc3\xa9 AT&T", ""},
      {"<maker> Acme </maker><model>  spaced\t</model>", "Acme", "spaced", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const HeskLensDatabase db = parse(lenses({c.xml}));
    ASSERT_EQ(db.lenses.size(), 1u);
    EXPECT_EQ(db.lenses[0].maker, c.maker);
    EXPECT_EQ(db.lenses[0].model, c.model);
    EXPECT_EQ(db.lenses[0].modelEn, c.model_en);
  }
  // liblensfun takes a translation before the plain text for the plain one
  // and ends its list early; reading it stays inside the list.
  for (const char* first : {"<model lang='en'>Only</model>", "<maker lang='en'>E</maker><model lang='de'>D</model>"})
    EXPECT_LE(parse(lenses({first})).lenses.size(), 1u) << first;
  // Only an English model, or no model: no lens.
  EXPECT_TRUE(parse(lenses({"<maker>A</maker>"})).lenses.empty());
  EXPECT_TRUE(parse("<lensdatabase><lens/></lensdatabase>").lenses.empty());
}

TEST(LensDatabase, mounts_crop_factors_and_aspect_ratios_are_read) {
  const HeskLensDatabase db = parse(
      "<lensdatabase><camera><maker>Brandt</maker><model>B1</model><mount>One</mount><mount>Two</mount>"
      "<cropfactor>1.5</cropfactor></camera>"
      "<lens><model>L</model><mount>One</mount><mount>Two</mount><cropfactor>1.6</cropfactor>"
      "<aspect-ratio>4:3</aspect-ratio></lens>"
      "<lens><model>K</model><mount>M</mount><cropfactor>1</cropfactor><aspect-ratio>1.777</aspect-ratio></lens>"
      "<lens><model>J</model><mount>M</mount><cropfactor>2</cropfactor></lens>"
      "</lensdatabase>");
  ASSERT_EQ(db.cameras.size(), 1u);
  EXPECT_EQ(db.cameras[0].mount, "Two");
  EXPECT_FLOAT_EQ(db.cameras[0].cropFactor, 1.5f);
  // In liblensfun's order: by maker, then model.
  ASSERT_EQ(db.lenses.size(), 3u);
  EXPECT_EQ(db.lenses[2].model, "L");
  EXPECT_EQ(db.lenses[2].mounts, (std::vector<std::string>{"One", "Two"}));
  EXPECT_FLOAT_EQ(db.lenses[2].cropFactor, 1.6f);
  EXPECT_NEAR(db.lenses[2].aspectRatio, 4.0 / 3.0, 1e-6);
  EXPECT_NEAR(db.lenses[1].aspectRatio, 1.777, 1e-6);
  EXPECT_FLOAT_EQ(db.lenses[0].aspectRatio, 1.5f);
  // Without a crop factor liblensfun refuses the lens, and the file ends there.
  const HeskLensDatabase refused = parse(
      "<lensdatabase><lens><model>Before</model>" + kFits + "</lens><lens><model>L</model><mount>M</mount>"
      "<cropfactor>n/a</cropfactor></lens><lens><model>After</model>" + kFits + "</lens></lensdatabase>");
  ASSERT_EQ(refused.lenses.size(), 1u);
  EXPECT_EQ(refused.lenses[0].model, "Before");
}

TEST(LensDatabase, calibration_entries_take_their_models_and_defaults) {
  const HeskLensDatabase db = parse(
      "<lensdatabase><lens><model>L</model>" + kFits + "<calibration>"
      "<distortion model='poly3' focal='24' k1='-0.01'/>"
      "<distortion model=\"poly5\" focal='35' k1=\"0.1\" k2 = '0.2'/>"
      "<distortion model='ptlens' focal='50' a='0.01' b='-0.02' c='0.03'/>"
      "<distortion model='poly3' focal='70' k1=''/>"
      "<tca focal='50'/>"
      "<tca model='linear' focal='24' kr='1.0004' kb='1.0002'/>"
      "<tca model='poly3' focal='35' vr='1.001' cr='0.1' br='0.2' vb='0.999' cb='0.3' bb='0.4'/>"
      "<vignetting model='pa' focal='50' aperture='2.8' k1='-0.5' k2='0.1' k3='-0.02'/>"
      "</calibration></lens>"
      "<camera><maker>K</maker><model>C</model><mount>M</mount><cropfactor>1</cropfactor></camera></lensdatabase>");
  ASSERT_EQ(db.lenses.size(), 1u);
  const HeskLensRecord& l = db.lenses[0];
  // liblensfun keeps the entries by focal length.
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
  const auto tca_at = [&](float focal) {
    for (const HeskTCAEntry& e : l.tca)
      if (e.focal == focal) return e;
    ADD_FAILURE() << "no TCA entry at " << focal;
    return HeskTCAEntry{};
  };
  // Without a model: the identity.
  EXPECT_EQ(tca_at(50).vr, 1);
  EXPECT_EQ(tca_at(50).vb, 1);
  EXPECT_EQ(tca_at(50).cr, 0);
  // A linear entry scales red and blue by its constants.
  EXPECT_FLOAT_EQ(tca_at(24).vr, 1.0004f);
  EXPECT_FLOAT_EQ(tca_at(24).vb, 1.0002f);
  EXPECT_EQ(tca_at(24).br, 0);
  EXPECT_FLOAT_EQ(tca_at(35).vr, 1.001f);
  EXPECT_FLOAT_EQ(tca_at(35).cr, 0.1f);
  EXPECT_FLOAT_EQ(tca_at(35).br, 0.2f);
  EXPECT_FLOAT_EQ(tca_at(35).cb, 0.3f);
  EXPECT_FLOAT_EQ(tca_at(35).bb, 0.4f);
  ASSERT_EQ(l.vignetting.size(), 1u);
  EXPECT_FLOAT_EQ(l.vignetting[0].distance, 1000);
  EXPECT_FLOAT_EQ(l.vignetting[0].k3, -0.02f);
  ASSERT_EQ(db.cameras.size(), 1u);
  // A distortion model liblensfun does not know refuses the file from there.
  const HeskLensDatabase unknown = parse(
      "<lensdatabase><lens><model>A</model>" + kFits + "</lens><lens><model>B</model>" + kFits +
      "<calibration><distortion model='acm' focal='30' k1='1'/></calibration></lens></lensdatabase>");
  ASSERT_EQ(unknown.lenses.size(), 1u);
  EXPECT_EQ(unknown.lenses[0].model, "A");
}

TEST(LensDatabase, damaged_markup_keeps_what_was_closed_before_it) {
  const std::string a = "<lens><model>A</model>" + kFits + "</lens>";
  const std::string b = "<lens><model>B</model>" + kFits + "</lens>";
  // An unterminated comment ends the file; the lens before it stays.
  HeskLensDatabase db = parse("<lensdatabase>" + a + "<!-- never closed " + b);
  ASSERT_EQ(db.lenses.size(), 1u);
  EXPECT_EQ(db.lenses[0].model, "A");
  // A lens inside a lens is refused and ends the file there.
  db = parse("<lensdatabase>" + a + "<lens><model>X</model>" + b + "</lens>" + b);
  ASSERT_EQ(db.lenses.size(), 1u);
  EXPECT_EQ(db.lenses[0].model, "A");
  db = parse("<?xml version='1.0'?><!DOCTYPE lensdatabase><lensdatabase>" + a + "</lensdatabase>");
  ASSERT_EQ(db.lenses.size(), 1u);
  // Unclosed attribute quotes, truncated tags and bare text end quietly.
  for (const char* broken : {"<lensdatabase><lens><model>A</model><tca focal='50", "<lens", "<", "<lens><model>X",
                             "&amp;", "", "<lensdatabase><lens><model lang='en'>Only</model></lens>"})
    EXPECT_TRUE(parse(broken).lenses.empty()) << broken;
}

TEST(LensDatabase, text_and_attributes_decode_as_xml_defines_them) {
  HeskLensDatabase db = parse(
      "<lensdatabase><lens><model>a&lt;b&gt;c&amp;d&quot;e&apos;f &#65;&#x42;&#233;</model>" + kFits +
      "<calibration><distortion model='poly3' focal='2&#52;' k1='&#45;0.5'/></calibration></lens></lensdatabase>");
  ASSERT_EQ(db.lenses.size(), 1u);
  EXPECT_EQ(db.lenses[0].model, "a<b>c&d\"e'f AB\xc3\xa9");
  ASSERT_EQ(db.lenses[0].distortion.size(), 1u);
  EXPECT_FLOAT_EQ(db.lenses[0].distortion[0].focal, 24);
  EXPECT_FLOAT_EQ(db.lenses[0].distortion[0].p1, -0.5f);
  // An entity XML does not define damages the file where it stands.
  db = parse(lenses({"<model>A</model>", "<model>B&nbsp;</model>"}));
  ASSERT_EQ(db.lenses.size(), 1u);
  EXPECT_EQ(db.lenses[0].model, "A");
}

TEST(LensDatabase, files_that_cannot_be_read_are_skipped_and_the_rest_loads) {
  const std::filesystem::path dir = rawtest::scratch_dir() / "lensdb";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "lensfun-a.xml") << "<lensdatabase><lens><maker>Acme</maker><model>Acme AB 50mm</model>" + kFits +
                                              "</lens><camera><maker>Acme</maker><model>Q-200</model>" + kFits +
                                              "</camera></lensdatabase>";
  std::ofstream(dir / "lensfun-empty.xml");
  std::ofstream(dir / "lensfun-b.xml") << lenses({"<model>Second</model>"});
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
