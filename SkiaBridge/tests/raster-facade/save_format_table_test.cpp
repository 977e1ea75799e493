// The raster save-format table, the type a save writes, and what a save in
// each row loses of a document.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "SkiaBridge/WexoDivuzSaveWarning.h"
#include "raster-engine/document/alpha_channel.h"
#include "raster-decode/system_formats.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/encode/flat_writers.h"

namespace skiabridge {

namespace {

using photodoc::Mode;

// The table holds every row whether or not this system can write it, while lookup hides the rows
// that have no writer. The test therefore checks the full list by its size and the lookups row by
// row.
TEST(SaveFormatTable, rows_lists_and_lookups) {
  EXPECT_EQ(WexoDivuzSaveFormat::all().size(), 35u);
  // The first row has a job of its own: effective_save_type falls back on it when neither the
  // extension nor the type is known, so a row put in front of TIFF would change that default.
  EXPECT_EQ(WexoDivuzSaveFormat::all().front().uti, "public.tiff");
  // Layered writers are always there; the encoder rows follow the system.
  for (const char* uti : {"public.tiff", "com.adobe.photoshop-image", "com.adobe.photoshop-large-image",
                          "org.openraster.ora", "public.png", "public.jpeg", "com.compuserve.gif"}) {
    EXPECT_NE(WexoDivuzSaveFormat::lookup(uti), nullptr) << uti;
  }
  // For rows written through imageIO, lookup must find the row exactly when flat_type_writable
  // accepts its type. Rows of other writer kinds pass through this loop unchecked.
  for (const WexoDivuzSaveFormat& row : WexoDivuzSaveFormat::all()) {
    const bool listed = WexoDivuzSaveFormat::lookup(row.uti) != nullptr;
    if (row.writer.kind == WexoDivuzWriterKind::imageIO) {
      EXPECT_EQ(listed, photodoc::flat_type_writable(row.uti)) << row.uti;
    }
  }
  // The own encoders are part of every build.
  EXPECT_NE(WexoDivuzSaveFormat::lookup("org.webmproject.webp"), nullptr);
  EXPECT_NE(WexoDivuzSaveFormat::lookup("public.jpeg-xl"), nullptr);
  // Lookup ignores the case of the type. The assertion stops the test here on null, because the
  // next line dereferences the result.
  ASSERT_NE(WexoDivuzSaveFormat::lookup("PUBLIC.TIFF"), nullptr);
  EXPECT_EQ(WexoDivuzSaveFormat::lookup("PUBLIC.TIFF")->title, "TIFF");
  EXPECT_EQ(WexoDivuzSaveFormat::lookup(""), nullptr);
  EXPECT_EQ(WexoDivuzSaveFormat::lookup("public.image"), nullptr);
  EXPECT_EQ(WexoDivuzSaveFormat::title_for("public.jpeg"), "JPEG");
  EXPECT_FALSE(WexoDivuzSaveFormat::title_for("com.example.nothing"));
  // This checks one direction only: a listed row must carry the flag, but a flagged row left off
  // the list would go unnoticed.
  for (const WexoDivuzSaveFormat& row : WexoDivuzSaveFormat::inPlaceFormats()) EXPECT_TRUE(row.inPlace) << row.uti;
}

// The table's rows are the format catalogue's saved formats, each once,
// with the catalogue's title, type and extensions, preferred first.
TEST(SaveFormatTable, rows_are_the_catalogues_saved_formats) {
  std::map<std::string, const photodoc::SystemFormat*> saved;
  for (const photodoc::SystemFormat& f : photodoc::system_formats()) {
    // A format without a save title is not one that can be saved. Since emplace keeps the first
    // entry for a type, the size compared below counts distinct saved types.
    if (f.save.title) saved.emplace(photodoc::saved_type(f), &f);
  }
  EXPECT_EQ(WexoDivuzSaveFormat::all().size(), saved.size());
  for (const WexoDivuzSaveFormat& row : WexoDivuzSaveFormat::all()) {
    const auto it = saved.find(row.uti);
    // Each matched entry is erased at the end of the loop, so a second row with the same type
    // fails here as well. The failure ends the test before the leftovers are reported.
    ASSERT_NE(it, saved.end()) << row.uti << " (" << row.title << ") is no saved format of the catalogue";
    const photodoc::SystemFormat& f = *it->second;
    EXPECT_EQ(row.title, f.save.title) << row.uti;
    // The row's spellings are joined with single spaces, preferred one first, so ext "a" with
    // altExts "b" and "c" gives "a b c". The catalogue string must match in order as well as in
    // content.
    std::string spellings = row.ext;
    for (const std::string& ext : row.altExts) spellings += " " + ext;
    EXPECT_EQ(spellings, f.save.extensions) << row.uti;
    saved.erase(it);
  }
  // Whatever was not erased above is a format the catalogue saves but the table lacks, and each is
  // reported by name.
  for (const auto& [uti, f] : saved) ADD_FAILURE() << uti << " is saved by no row of the table";
}

TEST(SaveFormatTable, the_file_name_extension_decides_the_type_written) {
  struct Case {
    const char* extension;
    const char* type;
    const char* written;
  };
  // The cases fix an order of precedence: an extension that names a row wins, then the chosen
  // type, then the first row. With "j2k" and TIFF the result is JPEG 2000; with "xyz" and an
  // unknown but non-empty type, that type comes back unchanged.
  const Case cases[] = {
      {"png", "public.tiff", "public.png"},          // TIFF chosen, .png typed: PNG
      {"PNG", "public.png", "public.png"},           // case ignored
      {"", "public.jpeg", "public.jpeg"},            // no extension: the type
      {"pgm", "public.pbm", "public.pbm"},           // a further extension of the row
      {"j2k", "public.tiff", "public.jpeg-2000"},    // a further extension decides too
      {"xyz", "com.adobe.photoshop-image", "com.adobe.photoshop-image"},
      {"xyz", "com.example.private", "com.example.private"},
      {"xyz", "", "public.tiff"},                    // nothing known: the first row
      {"psd", "com.adobe.photoshop-image", "com.adobe.photoshop-image"},
      // Every usual spelling of a format names it, whatever type was chosen.
      {"tif", "public.jpeg", "public.tiff"},
      {"TIF", "public.png", "public.tiff"},
      {"tiff", "public.jpeg", "public.tiff"},
      {"jpeg", "public.tiff", "public.jpeg"},
      {"jpe", "public.tiff", "public.jpeg"},
      {"JPG", "public.png", "public.jpeg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(effective_save_type(c.extension, c.type), c.written) << c.extension << " " << c.type;
  }
}

TEST(SaveFormatTable, every_extension_names_one_row_only) {
  std::map<std::string, std::string> owner;
  for (const WexoDivuzSaveFormat& row : WexoDivuzSaveFormat::all()) {
    std::vector<std::string> spellings = row.altExts;
    // The preferred extension joins the alternatives so that all spellings go through the same
    // check. A row that repeats its own extension fails too.
    spellings.insert(spellings.begin(), row.ext);
    for (const std::string& ext : spellings) {
      // When the extension is already taken, emplace inserts nothing and returns the earlier
      // entry, which lets the message name both rows.
      const auto [it, fresh] = owner.emplace(ext, row.uti);
      EXPECT_TRUE(fresh) << "." << ext << " names both " << it->second << " and " << row.uti;
      // An extension may find no row at all, but if it finds one it must be the row that lists it.
      if (const WexoDivuzSaveFormat* found = WexoDivuzSaveFormat::for_extension(ext)) {
        EXPECT_EQ(found->uti, row.uti) << ext;
      }
    }
  }
}

TEST(SaveFormatTable, psd_becomes_psb_only_past_what_psd_holds) {
  auto model = WexoDivuzModel::create();
  const WexoDivuzSaveFormat& psd = *WexoDivuzSaveFormat::lookup("com.adobe.photoshop-image");
  const WexoDivuzSaveFormat& png = *WexoDivuzSaveFormat::lookup("public.png");
  // Without a model there is no size to judge by, so the PSD row is returned as it is.
  EXPECT_EQ(psd_or_psb(psd, nullptr).uti, psd.uti);
  std::string error;
  // A width of 30000 is the last that stays PSD, and 30001 below is the first that becomes PSB.
  // Only the width is tried at the limit; the height stays at 100.
  ASSERT_TRUE(model->files().newDocumentWithWidth(30000, 100, 72, 3, 0, 0, &error)) << error;
  EXPECT_EQ(psd_or_psb(psd, model.get()).uti, psd.uti);
  ASSERT_TRUE(model->files().newDocumentWithWidth(30001, 100, 72, 3, 0, 0, &error)) << error;
  EXPECT_EQ(psd_or_psb(psd, model.get()).uti, "com.adobe.photoshop-large-image");
  // The model still holds the document 30001 pixels wide, which shows that rows other than PSD are
  // passed through whatever the size.
  EXPECT_EQ(psd_or_psb(png, model.get()).uti, "public.png");
}

// A document made to order: mode, layers, masks, alpha channels, paths,
// transparency, depth.
struct Shape {
  // The cases below fill these members by position, so their order matters: {Mode::RGB, 2, true,
  // 1, 2, true, 16} means two layers, a mask, one alpha channel, two paths, transparency and 16
  // bits.
  Mode mode = Mode::RGB;
  int layers = 1;
  bool mask = false;
  int alphas = 0;
  int paths = 0;
  bool transparent = false;
  int depth = 8;
};

std::shared_ptr<WexoDivuzModel> model_of(const Shape& shape) {
  auto model = WexoDivuzModel::create();
  std::string error;
  // This is an EXPECT because the ASSERT macros return without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(model->files().newDocumentWithWidth(8, 6, 72, static_cast<int>(shape.mode), shape.transparent ? 2 : 0, 0,
                                          &error))
      << error;
  photodoc::DivuzDocument& doc = *model->divuzDocument();
  // Counting starts at 1 because the new document already has its first layer.
  for (int i = 1; i < shape.layers; ++i) photodoc::add_empty_pixel_layer(doc, "L" + std::to_string(i), {0, 0, 4, 4}, 0);
  if (shape.mask) {
    photodoc::LayerMask mask;
    mask.bounds = {0, 0, 4, 4};
    mask.plane = photodoc::Plane8::allocate(4, 4, 255);
    doc.layers.roots.back()->mask = std::move(mask);
  }
  for (int i = 0; i < shape.alphas; ++i) {
    photodoc::AlphaChannel channel;
    channel.name = "Alpha " + std::to_string(i + 1);
    // The plane is 6 by 8, height before width, to cover the whole document of 8 by 6 pixels.
    channel.plane = photodoc::Plane8::allocate(6, 8, 0);
    doc.alpha_channels.push_back(std::move(channel));
  }
  for (int i = 0; i < shape.paths; ++i) doc.paths_svg += "<path id=\"p" + std::to_string(i) + "\" d=\"M0 0L1 1\"/>";
  // Only the depth field changes; the planes are not converted here. That is enough for a model
  // that is only asked what a save would lose.
  doc.depth = shape.depth;
  return model;
}

TEST(SaveLosses, each_row_lists_what_it_cannot_hold_and_nothing_else) {
  // The counts are part of the text, so these strings fit only shapes with exactly two layers, one
  // alpha channel or two paths.
  const std::string layers2 = "The 2 layers will be flattened into one image.";
  const std::string masks = "Layer masks will be applied and discarded.";
  const std::string white = "Transparency will be filled with white.";
  const std::string alphas = "The 1 alpha channels will be discarded.";
  const std::string paths = "The 2 saved paths will be discarded.";
  const std::string gray = "The image will be converted from Grayscale to RGB.";
  const std::string depth = "The 16-bit channels will be reduced to 8 bits per channel.";
  const std::string lossy = "The pixels will be recompressed (lossy).";
  const std::string palette = "Colours will be reduced to a 256-colour palette.";
  struct Case {
    const char* name;
    Shape shape;
    const char* uti;
    std::vector<std::string> losses;
  };
  // The order of the expected losses counts, since whole vectors are compared. The lossy and
  // palette notes come last and appear only beside another loss: a flat RGB document as JPEG lists
  // nothing, while two layers as JPEG list the flattening and then the recompression.
  const std::vector<Case> cases = {
      {"flat opaque RGB as JPEG: lossy alone is no loss", {}, "public.jpeg", {}},
      {"two layers as JPEG", {Mode::RGB, 2}, "public.jpeg", {layers2, lossy}},
      {"two layers as TIFF", {Mode::RGB, 2, true, 1, 2, true, 16}, "public.tiff", {}},
      {"everything as PNG", {Mode::RGB, 2, true, 1, 2, true}, "public.png", {layers2, masks, alphas, paths}},
      {"transparent as BMP", {Mode::RGB, 1, false, 0, 0, true}, "com.microsoft.bmp", {white}},
      {"transparent as GIF keeps it", {Mode::RGB, 1, false, 0, 0, true}, "com.compuserve.gif", {}},
      {"layers as GIF", {Mode::RGB, 2}, "com.compuserve.gif", {layers2, palette}},
      {"gray as JPEG", {Mode::Grayscale}, "public.jpeg", {gray, lossy}},
      {"gray as PNG", {Mode::Grayscale}, "public.png", {}},
      {"CMYK as PNG", {Mode::CMYK}, "public.png", {"The image will be converted from CMYK to RGB."}},
      {"CMYK as PSD", {Mode::CMYK}, "com.adobe.photoshop-image", {}},
      {"16-bit RGB as PNG", {Mode::RGB, 1, false, 0, 0, false, 16}, "public.png", {}},
      {"16-bit RGB as JPEG", {Mode::RGB, 1, false, 0, 0, false, 16}, "public.jpeg", {depth, lossy}},
      {"16-bit Lab as PNG",
       {Mode::Lab, 1, false, 0, 0, false, 16},
       "public.png",
       {"The image will be converted from Lab to RGB.", depth}},
      {"16-bit RGB as PNM", {Mode::RGB, 1, false, 0, 0, false, 16}, "public.pbm", {}},
      {"16-bit RGB as AVIF: this encoder writes 8 bits", {Mode::RGB, 1, false, 0, 0, false, 16}, "public.avif",
       {depth, lossy}},
      {"layers as OpenRaster keep, alpha channels go", {Mode::RGB, 2, false, 1}, "org.openraster.ora", {alphas}},
      {"layer masks as OpenRaster are applied", {Mode::RGB, 2, true}, "org.openraster.ora", {masks}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WexoDivuzSaveFormat* row = WexoDivuzSaveFormat::lookup(c.uti);
    // Lookup returns null where this system has no writer for the type, so the case is skipped
    // with a printed note instead of failing.
    if (!row) {
      std::printf("skipped \"%s\": no writer for %s\n", c.name, c.uti);
      continue;
    }
    auto model = model_of(c.shape);
    EXPECT_EQ(divuz_save_losses(*model, *row).losses, c.losses);
  }
  auto empty = WexoDivuzModel::create();
  // A model in which no document was ever made has nothing to lose, even in a lossy format.
  EXPECT_TRUE(divuz_save_losses(*empty, *WexoDivuzSaveFormat::lookup("public.jpeg")).losses.empty());
}

TEST(SaveLosses, the_warning_reads_as_the_alert_shows_it) {
  WexoDivuzSaveWarning warning;
  warning.format = *WexoDivuzSaveFormat::lookup("public.jpeg");
  // Placeholder sentences keep the check on layout alone: one bullet per loss, a blank line, then
  // the closing advice.
  warning.losses = {"One.", "Two."};
  EXPECT_EQ(warning.title(), "Saving as JPEG will change this document.");
  EXPECT_EQ(warning.message(), "• One.\n• Two.\n\nSave a copy to keep the full document, or save anyway.");
}

TEST(SaveInfo, first_line_prints_whole_and_fractional_resolutions) {
  auto model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(8, 6, 72, 3, 0, 0, &error));
  std::string info = divuz_save_info(*model, {});
  // Only the text before the first line break is compared. The mode and depth part is taken from
  // the model, so its wording is not fixed here.
  EXPECT_EQ(info.substr(0, info.find('\n')), "8 × 6 px @ 72 ppi — " + model->modeDepthLabel());
  // The leading line break in the search text makes sure the entry starts a line of its own.
  EXPECT_NE(info.find("\nTransparency: No"), std::string::npos) << info;
  EXPECT_NE(info.find("\nDoc: "), std::string::npos) << info;
  // The fifth argument is 2 here instead of 0, which makes the document transparent and turns the
  // entry below to Yes, while 72.5 must keep its fraction.
  ASSERT_TRUE(model->files().newDocumentWithWidth(8, 6, 72.5, 3, 2, 0, &error));
  info = divuz_save_info(*model, {});
  EXPECT_NE(info.find("@ 72.5 ppi"), std::string::npos) << info;
  EXPECT_NE(info.find("Transparency: Yes"), std::string::npos) << info;
}

}  // namespace

}  // namespace skiabridge
