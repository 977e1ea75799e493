// OpenRaster: our archives read back with their tree, checked by unzip,
// zipinfo's layout, xmllint, pngcheck and Krita; archives Python's zipfile
// writes read as their stack.xml says; hostile archives refused cleanly.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/group_layer.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/krita/kra_reader.h"
#include "raster-formats/openraster/ora_format.h"
#include "raster-formats/openraster/ora_reader.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/openraster/ora_writer.h"
#include "raster-formats/tests/allocation_meter.h"
#include "raster-formats/tests/layered_fixtures.h"
#include "raster-formats/zip/zip_reader.h"
#include "raster-formats/zip/zip_writer.h"
#include "testing/shared_fixtures.h"
#include "korvi_build_paths.h"

namespace {

using fixtures::Bytes;
using photodoc::DivuzDocument;
using photodoc::GroupLayer;
using photodoc::IRect;
using photodoc::LayerBlend;
using photodoc::PixelLayer;

// Fills a layer with the shared test pattern, counted from the layer's own corner. `shift` slides
// the pattern sideways so that layers differ from one another. The transparency starts at 0 in the
// first pixel and wraps past 255, at x = 7 of the first row to 3, so clear and partly clear pixels
// both occur.
std::unique_ptr<PixelLayer> pattern_layer(const std::string& name, const IRect& rect, int shift, bool transparent) {
  auto layer = std::make_unique<PixelLayer>();
  layer->name = name;
  EXPECT_TRUE(layer->allocate_planes(rect, 3, transparent, 0, 255));
  for (std::int32_t y = 0; y < rect.height(); ++y) {
    for (std::int32_t x = 0; x < rect.width(); ++x) {
      for (int c = 0; c < 3; ++c) layer->planes[c].row(y)[x] = fixtures::pattern(x + shift, y, c);
      if (transparent) layer->alpha->row(y)[x] = static_cast<std::uint8_t>((x * 37 + y * 11) % 256);
    }
  }
  return layer;
}

// A background, a group (80 %) holding a multiply layer placed off the
// corner, a hidden layer, and a pass-through group holding a screen layer.
std::unique_ptr<DivuzDocument> layered_document() {
  // Rows come before columns: the canvas is 40 high and 60 wide, at 150 pixels per inch.
  auto document = DivuzDocument::create(photodoc::Mode::RGB, 40, 60, false, 150);
  auto& background = static_cast<PixelLayer&>(*document->layers.roots.front());
  for (std::int32_t y = 0; y < 40; ++y) {
    for (std::int32_t x = 0; x < 60; ++x) {
      for (int c = 0; c < 3; ++c) background.planes[c].row(y)[x] = fixtures::pattern(x, y, c);
    }
  }
  auto group = std::make_unique<GroupLayer>();
  // The name holds characters that XML has to escape, so it comes back whole only if stack.xml is
  // written and read with the right entities.
  group->name = "Shapes & <things>";
  // 204 is exactly 0.8 of 255, and 153 below exactly 0.6, so neither value needs rounding when it
  // is expressed as a fraction.
  group->opacity = 204;
  // insert returns the id under which the group can take children, so the group must go in before
  // its layer. A parent of 0 means the root.
  const std::uint64_t group_id = document->layers.insert(std::move(group), 0, -1);
  // The rectangle is top, left, bottom, right: 3 rows lie above the canvas and 10 columns beyond
  // its right edge at 60. A writer that cropped layers to the canvas would fail the comparison of
  // bounds.
  auto multiply = pattern_layer("Multiply", IRect{-3, 25, 17, 70}, 5, true);
  multiply->blend = static_cast<LayerBlend>(photodoc::kBlendMultiply);
  multiply->opacity = 153;
  document->layers.insert(std::move(multiply), group_id, -1);
  auto hidden = pattern_layer("Hidden", IRect{0, 0, 10, 10}, 9, false);
  hidden->visible = false;
  document->layers.insert(std::move(hidden), 0, -1);
  auto pass = std::make_unique<GroupLayer>();
  pass->name = "Pass";
  pass->passThrough = true;
  const std::uint64_t pass_id = document->layers.insert(std::move(pass), 0, -1);
  auto screen = pattern_layer("Screen", IRect{10, 10, 30, 30}, 2, true);
  screen->blend = static_cast<LayerBlend>(photodoc::kBlendScreen);
  const std::uint64_t screen_id = document->layers.insert(std::move(screen), pass_id, -1);
  // The active layer is one inside a group, so restoring it takes more than a look at the root
  // layers.
  document->active_layer = screen_id;
  return document;
}

// Written as Save does: the composite by the raster compositor.
Bytes encode(const DivuzDocument& document) {
  Bytes archive;
  std::string error;
  photodoc::OraWriteOptions options;
  // A fixed time instead of the clock's: krita_exports names its shared folder after the archive's
  // bytes, and these should not change from one call to the next.
  options.timestamp = 1700000000;
  options.flatten = phototiff::flatten_with_compositor;
  EXPECT_TRUE(photodoc::encode_ora(document, &archive, options, &error)) << error;
  return archive;
}

// Opens the archive afresh and unpacks one entry. A failure is recorded but does not stop the
// test, which then goes on with whatever `out` holds.
Bytes entry(const Bytes& archive, const std::string& name) {
  photodoc::ZipReader zip;
  Bytes out;
  std::string error;
  EXPECT_TRUE(zip.open(archive.data(), archive.size(), &error)) << error;
  EXPECT_TRUE(zip.extract(name, &out, &error)) << error;
  return out;
}

// Colours under fully transparent pixels are not compared: PNG decoders
// may drop them.
void expect_same_pixels(const PixelLayer& a, const PixelLayer& b) {
  // The ASSERTs leave this helper alone, not the test that called it; the failure still counts
  // there.
  ASSERT_EQ(a.bounds, b.bounds);
  ASSERT_EQ(a.planes.size(), b.planes.size());
  // A transparency plane that exists but holds no data counts as none, so an opaque layer may be
  // represented either way.
  const bool a_alpha = a.alpha && a.alpha->has_data(), b_alpha = b.alpha && b.alpha->has_data();
  ASSERT_EQ(a_alpha, b_alpha) << a.name;
  for (std::int32_t y = 0; y < a.bounds.height(); ++y) {
    for (std::int32_t x = 0; x < a.bounds.width(); ++x) {
      if (a_alpha) {
        ASSERT_EQ(a.alpha->row(y)[x], b.alpha->row(y)[x]) << x << "," << y;
      }
      // Skipped only after the transparency itself was found equal, so a pixel that is clear on
      // one side alone still fails.
      if (a_alpha && a.alpha->row(y)[x] == 0) continue;
      for (std::size_t c = 0; c < a.planes.size(); ++c) {
        ASSERT_EQ(a.planes[c].row(y)[x], b.planes[c].row(y)[x]) << "plane " << c << " at " << x << "," << y;
      }
    }
  }
}

TEST(OpenRaster, round_trip_keeps_the_tree_and_the_pixels) {
  const auto original = layered_document();
  const Bytes archive = encode(*original);
  fixtures::keep_for_fuzzing("ours.ora", archive);
  ASSERT_TRUE(photodoc::is_ora(archive.data(), archive.size()));
  std::string error;
  // decode_ora takes the function that opens the layers' images as an argument; the tests here
  // pass the program's own.
  auto read = photodoc::decode_ora(archive.data(), archive.size(), photodoc::open_embedded_image, &error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->width, 60);
  EXPECT_EQ(read->height, 40);
  EXPECT_DOUBLE_EQ(read->dpi, 150);
  // Four at the root, since the multiply and the screen layer sit inside groups. The list runs
  // from the bottom layer up.
  ASSERT_EQ(read->layers.roots.size(), 4u);
  const char* names[] = {"Background", "Shapes & <things>", "Hidden", "Pass"};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(read->layers.roots[k]->name, names[k]);
  const auto& group = static_cast<const GroupLayer&>(*read->layers.roots[1]);
  EXPECT_EQ(group.opacity, 204);
  EXPECT_FALSE(group.passThrough);
  EXPECT_TRUE(static_cast<const GroupLayer&>(*read->layers.roots[3]).passThrough);
  EXPECT_FALSE(read->layers.roots[2]->visible);
  const PixelLayer* multiply = fixtures::find_pixel_layer(*read, "Multiply");
  ASSERT_TRUE(multiply);
  EXPECT_EQ(fixtures::parent_name(*read, "Multiply"), "Shapes & <things>");
  EXPECT_EQ(multiply->blend, static_cast<LayerBlend>(photodoc::kBlendMultiply));
  EXPECT_EQ(multiply->opacity, 153);
  // The background is an ordinary image in the archive, so the reader has to set this flag again
  // on its own.
  EXPECT_TRUE(static_cast<const PixelLayer&>(*read->layers.roots[0]).background);
  for (const char* name : {"Background", "Multiply", "Hidden", "Screen"}) {
    SCOPED_TRACE(name);
    expect_same_pixels(*fixtures::find_pixel_layer(*original, name), *fixtures::find_pixel_layer(*read, name));
  }
  // The id is looked up in the document that was read, by name, because ids need not survive the
  // trip through the file.
  EXPECT_EQ(read->active_layer, fixtures::find_layer(*read, "Screen")->id);
}

TEST(OpenRaster, archive_passes_the_outside_checks) {
  const Bytes archive = encode(*layered_document());
  // The stored mimetype first, with no extra field, where sniffers look.
  ASSERT_GE(archive.size(), 54u);
  // A local zip header takes 30 bytes; the name follows with 8 and, with no extra field between
  // them, the 16 bytes of content. That makes the 24 compared here and the 54 asked for above.
  EXPECT_EQ(0, std::memcmp(archive.data() + 30, "mimetypeimage/openraster", 24));
  EXPECT_EQ(archive[8], 0);   // stored
  EXPECT_EQ(archive[28], 0);  // no extra field
  korvi::testing::TempDir dir;
  fixtures::write(dir / "a.ora", archive);
  // All four tools are looked for before the first is used. The byte checks above have run by
  // then, so they count even on a machine where the rest is skipped.
  for (const char* tool : {"unzip", "zipinfo", "xmllint", "pngcheck"}) {
    if (!korvi::testing::program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  std::string error, listing;
  EXPECT_TRUE(korvi::testing::run_program({"unzip", "-t", "-q", (dir / "a.ora").string()}, {}, &error)) << error;
  ASSERT_TRUE(korvi::testing::run_program_output({"zipinfo", "-1", (dir / "a.ora").string()}, &listing, {}, &error));
  // zipinfo -1 prints bare names, one to a line, in the order of the central directory. This
  // checks the directory's order, where the bytes above checked the order in the file.
  EXPECT_EQ(listing.substr(0, listing.find('\n')), "mimetype");
  fixtures::write(dir / "stack.xml", entry(archive, "stack.xml"));
  EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", (dir / "stack.xml").string()}, {}, &error)) << error;
  photodoc::ZipReader zip;
  ASSERT_TRUE(zip.open(archive.data(), archive.size()));
  int pngs = 0;
  for (const auto& e : zip.entries()) {
    if (!e.name.ends_with(".png")) continue;
    // Entry names may contain folders, so the images are written out under running numbers.
    const std::filesystem::path png = dir / ("p" + std::to_string(pngs++) + ".png");
    fixtures::write(png, entry(archive, e.name));
    EXPECT_TRUE(korvi::testing::run_program({"pngcheck", "-v", png.string()}, {}, &error)) << e.name << ": " << error;
  }
  EXPECT_EQ(pngs, 6);  // four layers, the merged image and the thumbnail
}

TEST(OpenRaster, write_ora_file_replaces_the_file_only_when_complete) {
  korvi::testing::TempDir dir;
  const auto document = layered_document();
  std::string error;
  ASSERT_TRUE(photodoc::write_ora_file(*document, (dir / "a.ora").string(), {}, &error)) << error;
  const Bytes written = fixtures::read(dir / "a.ora");
  EXPECT_TRUE(photodoc::decode_ora(written.data(), written.size(), photodoc::open_embedded_image, &error)) << error;
  // The folder "missing" does not exist, and the writer must fail rather than create it.
  EXPECT_FALSE(photodoc::write_ora_file(*document, (dir / "missing" / "a.ora").string(), {}, &error));
  EXPECT_FALSE(error.empty());
  // One entry may be left, a.ora itself: no temporary file beside it from the write that
  // succeeded, and no folder made by the one that failed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A write that the folder refuses says why, in the system's own words.
TEST(OpenRaster, a_refused_write_names_its_cause) {
  korvi::testing::TempDir dir;
  const auto document = layered_document();
  fixtures::write(dir / "plain", Bytes{1});
  std::filesystem::create_directory(dir / "locked");
  // Without the owner's write bit no file can be created in the folder, while it can still be
  // listed and entered. The refusal therefore concerns the writing and not the lookup of the path.
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  struct Case {
    const char* name;
    std::filesystem::path file;
    const char* cause;
  };
  // Each case runs into a different system error: a folder that is absent, a plain file standing
  // where a folder is needed, and a folder closed to writing. The causes are the system's English
  // messages.
  std::vector<Case> cases = {
      {"missing folder", dir / "missing" / "a.ora", "No such file or directory"},
      {"folder is a file", dir / "plain" / "a.ora", "Not a directory"},
  };
  // The superuser writes into any folder.
  if (::geteuid() != 0) cases.push_back({"read-only folder", dir / "locked" / "a.ora", "Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // The message has to hold both the cause and the full path, so that a user can see which file
    // was refused and why.
    EXPECT_FALSE(photodoc::write_ora_file(*document, c.file.string(), {}, &error));
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;
    EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
  }
  // Write access comes back before `dir` goes out of scope, since entries cannot be removed from a
  // folder without it. The checks in the loop are EXPECTs, so this line is reached after a failure
  // too.
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
}

// An archive as another program writes it: Python's zipfile, PNGs by
// ImageMagick, the tree in stack.xml.
TEST(OpenRaster, python_zipfile_archive_reads_as_its_stack_says) {
  korvi::testing::TempDir dir;
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  std::string error;
  const auto ppm = fixtures::write_ppm(dir, "a.ppm");
  const auto pam = fixtures::write_pam_rgba(dir, "b.pam");
  // PNG24 makes ImageMagick write plain RGB, so a.png has no transparency, while b.png below keeps
  // the one of its RGBA source.
  ASSERT_TRUE(korvi::testing::run_program({"/usr/bin/convert", ppm.string(), "PNG24:" + (dir / "a.png").string()}, {}, &error)) << error;
  ASSERT_TRUE(korvi::testing::run_program({"/usr/bin/convert", pam.string(), (dir / "b.png").string()}, {}, &error)) << error;
  // stack.xml lists the topmost layer first and the document the bottom one, so Outer, Off, Base
  // come back as Base, Off, Outer. The attributes are left out here and there on purpose of the
  // checks below: "Off" has no position and "Base" no operator.
  const std::string stack =
      "<?xml version=\"1.0\"?>\n<image w=\"40\" h=\"30\" xres=\"300\">\n <stack>\n"
      "  <stack name=\"Outer\" opacity=\"0.5\">\n"
      "   <layer name=\"Top &amp; more\" src=\"data/b.png\" x=\"-4\" y=\"20\" composite-op=\"svg:multiply\"/>\n"
      "  </stack>\n"
      "  <layer name=\"Off\" src=\"data/a.png\" visibility=\"hidden\" composite-op=\"svg:add\"/>\n"
      "  <layer name=\"Base\" src=\"data/a.png\" x=\"3\" y=\"2\"/>\n"
      " </stack>\n</image>\n";
  std::string why;
  // The mimetype goes first and stored. The other entries leave the flag at its default and are
  // deflated, so both ways of packing are read.
  const Bytes archive = fixtures::python_zip({{"mimetype", Bytes(photodoc::kOraMimetype.begin(), photodoc::kOraMimetype.end()), false},
                                              {"stack.xml", Bytes(stack.begin(), stack.end())},
                                              {"data/a.png", fixtures::read(dir / "a.png")},
                                              {"data/b.png", fixtures::read(dir / "b.png")}},
                                             &why);
  // Empty bytes mean that python3 is absent or failed; in the second case python_zip has already
  // recorded a failure, which the skip does not undo.
  if (archive.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(photodoc::is_ora(archive.data(), archive.size()));
  // Goes through the general import entry with a file name, where the other tests call decode_ora
  // directly.
  auto document = photodoc::open_bytes(archive.data(), archive.size(), "p.ora", &error, true);
  ASSERT_TRUE(document) << error;
  EXPECT_DOUBLE_EQ(document->dpi, 300);
  ASSERT_EQ(document->layers.roots.size(), 3u);
  EXPECT_EQ(document->layers.roots[0]->name, "Base");
  EXPECT_EQ(document->layers.roots[1]->name, "Off");
  EXPECT_FALSE(document->layers.roots[1]->visible);
  EXPECT_EQ(document->layers.roots[1]->blend, static_cast<LayerBlend>(photodoc::kBlendLinearDodge));
  // Half of 255 is 127.5, which has to round up to 128.
  EXPECT_EQ(document->layers.roots[2]->opacity, 128);
  const PixelLayer* top = fixtures::find_pixel_layer(*document, "Top & more");
  ASSERT_TRUE(top);
  // x and y are the left and top edge, and IRect takes the top first: x = -4, y = 20 becomes top
  // 20, left -4. The size comes from the image, not from stack.xml.
  EXPECT_EQ(top->bounds, (IRect{20, -4, 20 + fixtures::kHeight, -4 + fixtures::kWidth}));
  EXPECT_EQ(top->blend, static_cast<LayerBlend>(photodoc::kBlendMultiply));
  ASSERT_TRUE(top->alpha && top->alpha->has_data());
  for (int y = 0; y < fixtures::kHeight; ++y) {
    for (int x = 0; x < fixtures::kWidth; ++x) {
      ASSERT_EQ(top->alpha->row(y)[x], fixtures::pattern_alpha(x, y));
      // Colours are compared where the pixel is not fully clear, since the PNG's way through
      // ImageMagick may change the others.
      if (fixtures::pattern_alpha(x, y) != 0) {
        ASSERT_EQ(top->planes[1].row(y)[x], fixtures::pattern(x, y, 1));
      }
    }
  }
  const PixelLayer* base = fixtures::find_pixel_layer(*document, "Base");
  ASSERT_TRUE(base);
  EXPECT_EQ(base->bounds, (IRect{2, 3, 2 + fixtures::kHeight, 3 + fixtures::kWidth}));
}

// Builds an archive with our writer from (name, bytes, stored) entries.
Bytes zip_of(const std::vector<fixtures::ZipItem>& items) {
  photodoc::ZipWriter zip;
  // The third field of an item is `deflate`: true packs the entry, false stores its bytes as they
  // are. Entries land in the archive in list order, so callers put the mimetype first.
  for (const auto& item : items) EXPECT_TRUE(zip.add(item.name, item.bytes.data(), item.bytes.size(), item.deflate));
  Bytes out;
  EXPECT_TRUE(zip.finish(&out));
  return out;
}

// Takes the characters alone, with no closing zero byte.
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(OpenRaster, hostile_archives_fail_with_a_sentence) {
  const Bytes mimetype = text(photodoc::kOraMimetype);
  const Bytes good = encode(*layered_document());
  const Bytes png = entry(good, "mergedimage.png");
  // Wraps one layer element in a valid 60 x 40 image, so that a case is wrong in nothing but that
  // element or the entry it names.
  const auto stack_of = [](const std::string& layer) {
    return text("<image w=\"60\" h=\"40\"><stack>" + layer + "</stack></image>");
  };
  // A zip whose directory declares a size far beyond what its bytes can
  // inflate to, patched into both headers.
  Bytes lying = zip_of({{"mimetype", mimetype, false},
                        {"stack.xml", stack_of("<layer src=\"a.png\"/>"), true},
                        {"a.png", png, false}});
  // Looks at every offset for a local or central header signature, then for the name at its fixed
  // place, 30 or 46 bytes on. Checking the name keeps the headers of the other entries as they
  // are.
  for (std::size_t at = 0; at + 4 <= lying.size(); ++at) {
    const bool local = std::memcmp(lying.data() + at, "PK\x03\x04", 4) == 0;
    const bool central = std::memcmp(lying.data() + at, "PK\x01\x02", 4) == 0;
    const std::size_t name_at = at + (local ? 30 : 46);
    if ((local || central) && name_at + 5 <= lying.size() && std::memcmp(lying.data() + name_at, "a.png", 5) == 0) {
      // The uncompressed size stands at 22 in a local header and at 24 in a central one. Four
      // bytes of 0xF0 make it 4,042,322,160, and as both headers say the same, comparing them with
      // each other does not give the lie away.
      const std::size_t size_at = at + (local ? 22 : 24);
      for (int k = 0; k < 4; ++k) lying[size_at + k] = 0xF0;
    }
  }
  struct Case {
    const char* label;
    Bytes archive;
    const char* sentence;  // a part of the expected sentence
  };
  // Every case is broken in one respect. 90000 x 4 is refused for its width, as it has a mere
  // 360,000 pixels. The archive cut in half has lost its central directory, which a zip keeps at
  // the end.
  const std::vector<Case> cases = {
      {"nested_ora_as_a_layer", zip_of({{"mimetype", mimetype, false},
                                        {"stack.xml", stack_of("<layer src=\"inner.ora\"/>"), true},
                                        {"inner.ora", good, false}}),
       "cannot be opened inside another file"},
      {"huge_offset", zip_of({{"mimetype", mimetype, false},
                              {"stack.xml", stack_of("<layer src=\"a.png\" x=\"2000000\"/>"), true},
                              {"a.png", png, false}}),
       "too far outside the canvas"},
      {"missing_image", zip_of({{"mimetype", mimetype, false},
                                {"stack.xml", stack_of("<layer src=\"b.png\"/>"), true}}),
       "b.png"},
      {"no_stack", zip_of({{"mimetype", mimetype, false}}), "stack.xml"},
      {"canvas_too_wide", zip_of({{"mimetype", mimetype, false},
                                  {"stack.xml", text("<image w=\"90000\" h=\"4\"><stack/></image>"), true}}),
       "size out of range"},
      {"lying_sizes", lying, "zip: "},
      {"cut_short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    EXPECT_FALSE(photodoc::decode_ora(c.archive.data(), c.archive.size(), photodoc::open_embedded_image, &error));
    EXPECT_FALSE(error.empty());
    // The empty sentence of "cut_short" is found in any text, so for that case the check above,
    // that there is a message at all, does the work.
    EXPECT_NE(error.find(c.sentence), std::string::npos) << error;
  }
}

// xres counts above 1 and up to 10,000 pixels per inch; about zero, and
// anything outside, leaves 72.
TEST(OpenRaster, a_resolution_about_zero_or_out_of_range_leaves_72) {
  const Bytes png = entry(encode(*layered_document()), "mergedimage.png");
  // 10000 is the last value that counts; 1 and 10001 lie just outside the range on either side.
  const std::pair<const char*, double> cases[] = {{"300", 300}, {"10000", 10000}, {"0.0001", 72}, {"1", 72},
                                                  {"10001", 72}, {"-5", 72}};
  for (const auto& [xres, dpi] : cases) {
    SCOPED_TRACE(xres);
    const Bytes archive =
        zip_of({{"mimetype", text(photodoc::kOraMimetype), false},
                {"stack.xml", text(std::string("<image w=\"60\" h=\"40\" xres=\"") + xres + "\"><stack><layer src=\"a.png\"/></stack></image>"), true},
                {"a.png", png, false}});
    std::string error;
    auto document = photodoc::decode_ora(archive.data(), archive.size(), photodoc::open_embedded_image, &error);
    // A resolution out of range must not cost the user the picture: the file still opens, and only
    // the figure falls back.
    ASSERT_TRUE(document) << error;
    EXPECT_DOUBLE_EQ(document->dpi, dpi);
  }
}

// A picture of one colour, which deflates to almost nothing.
Bytes flat_png(std::int32_t side, int channels) {
  // The bytes are R, G, B and, with 4 channels, transparency, all of them 200. A side of 4096
  // gives 64 MiB of pixels from a very small file.
  const Bytes rows(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * static_cast<std::size_t>(channels), 200);
  Bytes png;
  EXPECT_TRUE(photodoc::encode_png(rows.data(), side, side, static_cast<std::uint32_t>(channels),
                                   static_cast<std::uint64_t>(side) * static_cast<std::uint64_t>(channels), {}, &png));
  return png;
}

// An archive of the mimetype, a deflated stack.xml and the given entries.
Bytes ora_of(const std::string& stack, std::vector<fixtures::ZipItem> entries) {
  // `entries` is a copy, so the two leading items can be put in front without touching the
  // caller's list.
  entries.insert(entries.begin(), {{"mimetype", text(photodoc::kOraMimetype), false}, {"stack.xml", text(stack), true}});
  return zip_of(entries);
}

// All the layers name the same p.png, and layer k is moved k pixels to the right. The first
// written is the topmost: placements(3, 40) lists L0, L1 and L2 from the top down, at x = 0, 1 and
// 2.
std::string placements(int count, std::int32_t side) {
  std::string stack = "<image w=\"" + std::to_string(side) + "\" h=\"" + std::to_string(side) + "\"><stack>";
  for (int k = 0; k < count; ++k) stack += "<layer name=\"L" + std::to_string(k) + "\" src=\"p.png\" x=\"" + std::to_string(k) + "\"/>";
  return stack + "</stack></image>";
}

// Raises the uncompressed size of entry `name` in both of its headers.
void claim_size(Bytes& archive, const std::string& name, std::uint32_t size) {
  // Overwrites four bytes in place, so the archive keeps its length and all the offsets in its
  // directory still hold. The name is matched as a prefix, so no other entry's name may begin with
  // it.
  for (std::size_t at = 0; at + 4 <= archive.size(); ++at) {
    const bool local = std::memcmp(archive.data() + at, "PK\x03\x04", 4) == 0;
    const bool central = std::memcmp(archive.data() + at, "PK\x01\x02", 4) == 0;
    const std::size_t name_at = at + (local ? 30 : 46);
    if ((local || central) && name_at + name.size() <= archive.size() &&
        std::memcmp(archive.data() + name_at, name.data(), name.size()) == 0) {
      // Zip numbers are little-endian: 1 << 30 is written as 00 00 00 40.
      for (int k = 0; k < 4; ++k) archive[at + (local ? 22 : 24) + k] = static_cast<std::uint8_t>(size >> (8 * k));
    }
  }
}

// Small files that would open into gigabytes: each is refused with a
// sentence, in memory in proportion to its bytes (a few hundred megabytes
// at most, the pixels any small file may carry).
TEST(OpenRaster, small_hostile_files_are_refused_in_proportion_to_their_bytes) {
  // Without the sanitizer there is no peak to compare, and the limits are what this test is about.
  if (!fixtures::AllocationMeter::available()) GTEST_SKIP() << "allocations are counted under AddressSanitizer only";
  // 1.1 MB that do not deflate hold 1 GB of zeros as far as the ratio goes.
  Bytes claims_a_gigabyte = ora_of(placements(1, 64), {{"p.png", fixtures::incompressible(1100000)}});
  claim_size(claims_a_gigabyte, "p.png", 1u << 30);
  std::string blank_text(std::size_t(64) << 20, ' ');
  // The loop below repeats a four-byte element up to 8 MiB, which makes about two million
  // elements, where the blank text has none at all.
  std::string dense_text = "<image w=\"8\" h=\"8\"><stack>";
  while (dense_text.size() < (std::size_t(8) << 20)) dense_text += "<a/>";
  dense_text += "</stack></image>";
  struct Case {
    const char* label;
    Bytes file;
    const char* sentence;
    // The limit for the peak while the file is being opened, chosen per case.
    std::size_t most_bytes;
  };
  // One 4096 x 4096 picture takes 64 MiB, so 16 copies need 1 GiB. A 360 x 360 picture takes
  // 518,400 bytes, and 2000 copies again come to about a gigabyte. Few large layers and many small
  // ones must thus meet the same limit.
  const std::vector<Case> cases = {
      // 16 layers of one 4096 x 4096 picture: a gigabyte before.
      {"one_picture_in_16_layers", ora_of(placements(16, 4096), {{"p.png", flat_png(4096, 4)}}),
       "need more memory than its", std::size_t(300) << 20},
      {"two_thousand_placements", ora_of(placements(2000, 360), {{"p.png", flat_png(360, 4)}}),
       "need more memory than its", std::size_t(300) << 20},
      {"stack_xml_of_64_megabytes", ora_of(blank_text, {}), "more than a description of its kind can need",
       std::size_t(16) << 20},
      // 8 MB of "<a/>" read as a tree of 750 MB before.
      {"stack_xml_of_dense_markup", ora_of(dense_text, {}), "describes more than a file of its size can hold",
       std::size_t(32) << 20},
      {"layer_image_claiming_a_gigabyte", claims_a_gigabyte, "zip: entry 'p.png'", std::size_t(16) << 20},
  };
  blank_text = {};
  dense_text = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fixtures::keep_for_fuzzing(std::string(c.label) + ".ora", c.file);
    std::string error;
    // Created after the archive was built and kept, right before the call it is to measure.
    fixtures::AllocationMeter meter;
    EXPECT_FALSE(photodoc::open_bytes(c.file.data(), c.file.size(), "x.ora", &error, true));
    EXPECT_LT(meter.peak_bytes(), c.most_bytes) << c.file.size() << " bytes";
    EXPECT_NE(error.find(c.sentence), std::string::npos) << error;
  }
}

// A picture several layers place is decoded once; each layer holds its own
// copy of the pixels at its own place.
TEST(OpenRaster, a_picture_placed_by_several_layers_is_decoded_once_and_copied) {
  // Interleaved RGBA, four bytes to a pixel with no padding between rows, which is the stride of
  // kWidth * 4 given to the encoder.
  Bytes rows;
  for (int y = 0; y < fixtures::kHeight; ++y) {
    for (int x = 0; x < fixtures::kWidth; ++x) {
      for (int c = 0; c < 3; ++c) rows.push_back(fixtures::pattern(x, y, c));
      rows.push_back(fixtures::pattern_alpha(x, y));
    }
  }
  Bytes png;
  ASSERT_TRUE(photodoc::encode_png(rows.data(), fixtures::kHeight, fixtures::kWidth, 4,
                                   static_cast<std::uint64_t>(fixtures::kWidth) * 4, {}, &png));
  const Bytes file = ora_of(placements(3, 40), {{"p.png", png, false}});
  std::string error;
  auto document = photodoc::decode_ora(file.data(), file.size(), photodoc::open_embedded_image, &error);
  ASSERT_TRUE(document) << error;
  ASSERT_EQ(document->layers.roots.size(), 3u);
  const auto& first = static_cast<const PixelLayer&>(*document->layers.roots[0]);
  // k counts from the bottom, while L0 was listed first and so lies on top. For k = 0 the layer is
  // L2 with its left edge at 2, for k = 2 it is L0 at 0.
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const auto& layer = static_cast<const PixelLayer&>(*document->layers.roots[static_cast<std::size_t>(k)]);
    EXPECT_EQ(layer.name, "L" + std::to_string(2 - k));
    EXPECT_EQ(layer.bounds, (IRect{0, 2 - k, fixtures::kHeight, 2 - k + fixtures::kWidth}));
    ASSERT_EQ(layer.planes.size(), 3u);
    ASSERT_TRUE(layer.alpha && layer.alpha->has_data());
    if (k > 0) {
      // Different addresses show that the layers do not share one buffer, so changing one leaves
      // the bottom layer as it is. Layers 1 and 2 are each held against layer 0.
      EXPECT_NE(layer.planes[0].data, first.planes[0].data);
      EXPECT_NE(layer.alpha->data, first.alpha->data);
    }
    for (int y = 0; y < fixtures::kHeight; ++y) {
      for (int x = 0; x < fixtures::kWidth; ++x) {
        ASSERT_EQ(layer.alpha->row(y)[x], fixtures::pattern_alpha(x, y));
        if (fixtures::pattern_alpha(x, y) != 0) ASSERT_EQ(layer.planes[2].row(y)[x], fixtures::pattern(x, y, 2));
      }
    }
  }
}

// Compares the first three planes of the two bottom layers, so it suits flattened pictures;
// transparency is left out.
int largest_difference(const DivuzDocument& first, const DivuzDocument& second) {
  const auto& a = static_cast<const PixelLayer&>(*first.layers.roots.front());
  const auto& b = static_cast<const PixelLayer&>(*second.layers.roots.front());
  // 1000 is more than any 8-bit difference, so pictures of unlike shape fail the callers' upper
  // limit. A -1, as the fixtures' function of this name returns, would pass it.
  if (a.bounds != b.bounds || a.planes.size() < 3 || b.planes.size() < 3) return 1000;
  int worst = 0;
  for (int c = 0; c < 3; ++c) {
    for (std::int32_t y = 0; y < a.bounds.height(); ++y) {
      for (std::int32_t x = 0; x < a.bounds.width(); ++x) {
        worst = std::max(worst, std::abs(a.planes[c].row(y)[x] - b.planes[c].row(y)[x]));
      }
    }
  }
  return worst;
}

// Every layer's name, bottom first, a group's children after it in brackets.
std::string layer_names(const std::vector<std::unique_ptr<photodoc::Layer>>& layers) {
  // For layered_document this gives "Background, Shapes & <things> [Multiply], Hidden, Pass
  // [Screen]", so one comparison of strings covers names, order and nesting.
  std::string names;
  for (const auto& layer : layers) {
    names += (names.empty() ? "" : ", ") + layer->name;
    if (layer->kind() == photodoc::kGroupLayer) {
      names += " [" + layer_names(static_cast<const GroupLayer&>(*layer).children) + "]";
    }
  }
  return names;
}
std::string layer_names(const DivuzDocument& document) { return layer_names(document.layers.roots); }

// Krita's exports of our layered archive, made once for the test run: its
// rendering ("k.png"), its own document ("k.kra") and its own OpenRaster file
// ("k.ora"). Empty with `why` when Krita or xvfb-run is not installed; a
// Krita that is there and cannot read our file is a failure of our writer.
std::filesystem::path krita_exports(const Bytes& archive, std::string* why) {
  // Krita needs a display even for an export, hence the second program.
  if (!korvi::testing::program_on_path("krita") || !korvi::testing::program_on_path("Xvfb")) {
    if (why) *why = "Krita or Xvfb is not installed";
    return {};
  }
  // The archive's own bytes serve as the key, so exports belong to exactly the file they were made
  // from.
  const std::filesystem::path dir =
      korvi::testing::shared_fixture_folder("krita-exports", std::string(archive.begin(), archive.end()));
  std::string failure;
  const bool made = korvi::testing::make_fixture_once(dir, "exports", [&](std::string* reason) {
    fixtures::write(dir / "a.ora", archive);
    // HOME is the fixture folder, so Krita finds none of the user's own settings and leaves its
    // files there.
    const std::vector<std::string> environment = {"HOME=" + dir.string(), "PATH=/usr/bin:/bin"};
    for (const char* out : {"k.png", "k.kra", "k.ora"}) {
      std::string error;
      // Both are asked for, a successful exit and the file itself, since either alone could hide a
      // failed export.
      const auto exported = [&] {
        return korvi::testing::run_program({std::string(KORVI_SOURCE_DIR) + "/testing/xvfb-exec", "krita", "--export",
                                            "--export-filename", (dir / out).string(), (dir / "a.ora").string()},
                                           environment, &error) &&
               std::filesystem::exists(dir / out);
      };
      // On a loaded machine Krita now and then aborts before it reaches its
      // display; a second start tells that apart from a file it cannot read.
      if (!exported() && !exported()) {
        *reason = "Krita could not export our archive as " + std::string(out) + ": " + error;
        return false;
      }
    }
    return true;
  }, &failure);
  // The folder is returned even after a failure: an empty path would make the caller skip, whereas
  // this way it goes on to find the files missing and stops there.
  if (!made) ADD_FAILURE() << failure;
  return dir;
}

// Krita opens our archive: its rendering matches our merged image, and the
// Krita document it saves from it opens as that image.
TEST(OpenRaster, krita_renders_our_archive_as_our_composite) {
  // Modes both programs compute alike: normal, multiply and screen.
  const Bytes archive = encode(*layered_document());
  std::string why;
  const std::filesystem::path dir = krita_exports(archive, &why);
  if (dir.empty()) GTEST_SKIP() << why;
  for (const char* out : {"k.png", "k.kra", "k.ora"}) ASSERT_TRUE(std::filesystem::exists(dir / out)) << out;
  std::string error;
  // The merged image is the composite made by our compositor when the archive was encoded. It goes
  // through the same import as Krita's picture, so any difference comes from the rendering.
  const Bytes ours_png = entry(archive, "mergedimage.png");
  auto ours = photodoc::open_bytes(ours_png.data(), ours_png.size(), "m.png", &error, true);
  ASSERT_TRUE(ours) << error;
  const Bytes theirs_png = fixtures::read(dir / "k.png");
  auto theirs = photodoc::open_bytes(theirs_png.data(), theirs_png.size(), "k.png", &error, true);
  ASSERT_TRUE(theirs) << error;
  // Both stack 8-bit premultiplied pixels through a group at 80 % and a
  // multiply at 60 %; their roundings part by up to 2 levels.
  EXPECT_LE(largest_difference(*theirs, *ours), 2);

  error.clear();
  const Bytes kra = fixtures::read(dir / "k.kra");
  ASSERT_TRUE(photodoc::is_kra(kra.data(), kra.size()));
  auto krita_document = photodoc::open_bytes(kra.data(), kra.size(), "k.kra", &error, true);
  ASSERT_TRUE(krita_document) << error;
  EXPECT_NEAR(krita_document->dpi, 150, 0.01);
  // Six counts the groups as well: four pixel layers and two groups.
  EXPECT_EQ(krita_document->open_note,
            "Krita layers are not read: the 6 layers open flattened, as the document's merged image");
  EXPECT_LE(largest_difference(*krita_document, *ours), 2);

  // Krita's own OpenRaster file of the same document opens as its stack.xml
  // says, and composes like Krita's merged image in it.
  const Bytes krita_ora = fixtures::read(dir / "k.ora");
  auto reread = photodoc::open_bytes(krita_ora.data(), krita_ora.size(), "k.ora", &error, true);
  ASSERT_TRUE(reread) << error;
  // The expected string is built from a fresh layered_document, so a change to that function
  // carries over to this check.
  EXPECT_EQ(layer_names(*reread), layer_names(*layered_document()));
  const PixelLayer* multiply = fixtures::find_pixel_layer(*reread, "Multiply");
  ASSERT_TRUE(multiply);
  EXPECT_EQ(multiply->blend, static_cast<LayerBlend>(photodoc::kBlendMultiply));
  EXPECT_EQ(multiply->opacity, 153);
  // A negative top shows that the position above the canvas came through Krita's own file as well.
  EXPECT_EQ(multiply->bounds.top, -3);
  EXPECT_EQ(fixtures::parent_name(*reread, "Multiply"), "Shapes & <things>");
  EXPECT_EQ(fixtures::find_layer(*reread, "Shapes & <things>")->opacity, 204);
  EXPECT_FALSE(fixtures::find_layer(*reread, "Hidden")->visible);
  // Encoding the reread document makes our compositor render Krita's layers. The result can then
  // be compared with the merged image that Krita stored in the same file.
  photodoc::OraWriteOptions options;
  options.flatten = phototiff::flatten_with_compositor;
  Bytes again;
  ASSERT_TRUE(photodoc::encode_ora(*reread, &again, options, &error)) << error;
  const Bytes our_merged = entry(again, "mergedimage.png"), their_merged = entry(krita_ora, "mergedimage.png");
  auto a = photodoc::open_bytes(our_merged.data(), our_merged.size(), "a.png", &error, true);
  auto b = photodoc::open_bytes(their_merged.data(), their_merged.size(), "b.png", &error, true);
  ASSERT_TRUE(a && b) << error;
  // The same limit of 2 levels as above, since the same group and multiply opacities are at work.
  EXPECT_LE(largest_difference(*a, *b), 2);
}

}  // namespace
