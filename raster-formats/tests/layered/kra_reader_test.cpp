// Krita documents assembled as Krita lays them out (a stored mimetype,
// maindoc.xml, mergedimage.png); Krita's own output is checked in the
// OpenRaster tests, where Krita saves one from our archive.

#include <gtest/gtest.h>

#include <cstring>

#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/krita/kra_reader.h"
#include "raster-formats/tests/allocation_meter.h"
#include "raster-formats/tests/layered_fixtures.h"
#include "raster-formats/zip/zip_writer.h"

namespace {

using fixtures::Bytes;

// Encodes the common test pattern as PNG. With 3 channels it is opaque, and with 4 the pattern's
// alpha follows each pixel's colour; the row stride passed on is the width times the channels,
// without padding.
Bytes png_of(int channels) {
  Bytes rows;
  for (int y = 0; y < fixtures::kHeight; ++y) {
    for (int x = 0; x < fixtures::kWidth; ++x) {
      for (int c = 0; c < 3; ++c) rows.push_back(fixtures::pattern(x, y, c));
      if (channels == 4) rows.push_back(fixtures::pattern_alpha(x, y));
    }
  }
  Bytes png;
  EXPECT_TRUE(photodoc::encode_png(rows.data(), fixtures::kHeight, fixtures::kWidth, static_cast<std::uint32_t>(channels),
                                   static_cast<std::uint64_t>(fixtures::kWidth * channels), {}, &png));
  return png;
}

// Packs the parts in the order Krita uses, with the mimetype first and stored uncompressed. The
// merged part is taken as raw bytes, so a test can put in something that is no PNG, or leave the
// entry out with with_merged false.
Bytes kra(const std::string& maindoc, const Bytes& merged, bool with_merged = true) {
  photodoc::ZipWriter zip;
  const std::string mime(photodoc::kKraMimetype);
  EXPECT_TRUE(zip.add_stored("mimetype", reinterpret_cast<const std::uint8_t*>(mime.data()), mime.size()));
  EXPECT_TRUE(zip.add_deflated("maindoc.xml", reinterpret_cast<const std::uint8_t*>(maindoc.data()), maindoc.size()));
  if (with_merged) {
    EXPECT_TRUE(zip.add_deflated("mergedimage.png", merged.data(), merged.size()));
  }
  Bytes out;
  EXPECT_TRUE(zip.finish(&out));
  return out;
}

// An empty xres leaves the attribute out altogether, which differs from giving it an unusable
// value.
std::string maindoc(const std::string& xres) {
  return "<?xml version=\"1.0\"?><DOC xmlns=\"http://www.calligra.org/DTD/krita\"><IMAGE width=\"16\" height=\"12\"" +
         (xres.empty() ? std::string() : " x-res=\"" + xres + "\"") + "/></DOC>";
}

TEST(KraReader, resolution_and_layer_name_follow_the_document) {
  struct Case {
    const char* label;
    std::string xml;
    int channels;
    double dpi;
    const char* name;
  };
  // 300 and 150.5 are taken as they stand; too large, too small, negative and unreadable values
  // fall back to 72, and so does a maindoc that is not XML. The layer's name follows the alpha of
  // the merged image: "Background" for 3 channels, "Merged image" for 4.
  const Case cases[] = {
      {"x_res_300", maindoc("300"), 3, 300, "Background"},
      {"x_res_10000_is_out", maindoc("10000"), 3, 72, "Background"},
      {"x_res_about_zero", maindoc("0.0001"), 3, 72, "Background"},
      {"x_res_one", maindoc("1"), 3, 72, "Background"},
      {"x_res_negative", maindoc("-5"), 3, 72, "Background"},
      {"x_res_no_digits", maindoc("abc"), 3, 72, "Background"},
      {"not_xml", "not xml at all", 4, 72, "Merged image"},
      {"transparent_merged", maindoc("150.5"), 4, 150.5, "Merged image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes file = kra(c.xml, png_of(c.channels));
    fixtures::keep_for_fuzzing(std::string(c.label) + ".kra", file);
    ASSERT_TRUE(photodoc::is_kra(file.data(), file.size()));
    std::string error;
    // The neutral extension forces the dispatcher to know the format from the bytes.
    auto document = photodoc::open_bytes(file.data(), file.size(), "x.bin", &error, true);
    ASSERT_TRUE(document) << error;
    EXPECT_DOUBLE_EQ(document->dpi, c.dpi);
    ASSERT_EQ(document->layers.roots.size(), 1u);
    EXPECT_EQ(document->layers.roots[0]->name, c.name);
    EXPECT_EQ(document->width, fixtures::kWidth);
  }
}

// Goes to decode_kra directly, below the dispatcher. open_embedded_image is passed in as the
// function that opens the merged image, so refusals of that inner image come back through the same
// error string.
TEST(KraReader, missing_parts_are_named) {
  std::string error;
  const Bytes no_merged = kra(maindoc("72"), {}, false);
  EXPECT_FALSE(photodoc::decode_kra(no_merged.data(), no_merged.size(), photodoc::open_embedded_image, &error));
  // rfind with start 0 can match only at the beginning, so this asks for a prefix and leaves the
  // rest of the sentence free. The next case uses it because the inner decoder's own reason
  // follows the colon.
  EXPECT_EQ(error.rfind("this Krita document has no merged image (mergedimage.png)", 0), 0u) << error;
  const Bytes bad_merged = kra(maindoc("72"), Bytes{1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_FALSE(photodoc::decode_kra(bad_merged.data(), bad_merged.size(), photodoc::open_embedded_image, &error));
  EXPECT_EQ(error.rfind("the Krita merged image could not be decoded: ", 0), 0u) << error;
  // A Krita document inside a Krita document is not opened as its image.
  const Bytes nested = kra(maindoc("72"), kra(maindoc("72"), png_of(3)));
  // The inner archive is a complete, readable Krita document. It is refused for being nested, and
  // that reason has to reach the outer error.
  EXPECT_FALSE(photodoc::decode_kra(nested.data(), nested.size(), photodoc::open_embedded_image, &error));
  EXPECT_NE(error.find("cannot be opened inside another file"), std::string::npos) << error;
  const Bytes text = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_FALSE(photodoc::decode_kra(text.data(), text.size(), photodoc::open_embedded_image, &error));
  EXPECT_FALSE(error.empty());
}

// Krita's layers are not read: a document of several opens as its merged
// image with a note that says so, the way a PSD whose layers cannot be read
// does; a document of one layer loses nothing and opens without one.
TEST(KraReader, a_document_of_several_layers_opens_with_a_note) {
  // Wraps the given elements in a layer list. There is no x-res, as these cases look only at the
  // note.
  const auto with_layers = [](const std::string& layers) {
    return "<?xml version=\"1.0\"?><DOC><IMAGE width=\"16\" height=\"12\"><layers>" + layers +
           "</layers></IMAGE></DOC>";
  };
  const std::string paint = "<layer name=\"Paint\" nodetype=\"paintlayer\" filename=\"layer2\"/>";
  struct Case {
    const char* label;
    std::string xml;
    const char* note;
  };
  // Groups count as layers and so does what they hold: one group with two paint layers makes 3.
  // Masks do not count, so two paint layers with a mask on one make 2. A note appears only when
  // more than one layer is counted.
  const Case cases[] = {
      {"no_layer_list", maindoc("72"), ""},
      {"one_paint_layer", with_layers(paint), ""},
      {"a_group_of_two", with_layers("<layer name=\"Group\" nodetype=\"grouplayer\"><layers>" + paint + paint +
                                     "</layers></layer>"),
       "Krita layers are not read: the 3 layers open flattened, as the document's merged image"},
      {"two_with_a_mask", with_layers(paint + "<layer name=\"B\" nodetype=\"paintlayer\"><masks><mask "
                                              "name=\"M\" nodetype=\"transparencymask\"/></masks></layer>"),
       "Krita layers are not read: the 2 layers open flattened, as the document's merged image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes file = kra(c.xml, png_of(3));
    std::string error;
    auto document = photodoc::open_bytes(file.data(), file.size(), "x.kra", &error, true);
    ASSERT_TRUE(document) << error;
    EXPECT_EQ(document->open_note, c.note);
    // Whatever the count says, the document has a single root, the merged image.
    EXPECT_EQ(document->layers.roots.size(), 1u);
  }
}

TEST(KraReader, small_hostile_files_are_refused_in_proportion_to_their_bytes) {
  if (!fixtures::AllocationMeter::available()) GTEST_SKIP() << "allocations are counted under AddressSanitizer only";
  // Grown to 8 MiB of nine-byte elements, which makes more than 900,000 of them. Such repetition
  // deflates to very little, so a small file would turn into a huge tree if each element became a
  // node.
  std::string dense = "<DOC><IMAGE x-res=\"72\">";
  while (dense.size() < (std::size_t(8) << 20)) dense += "<a b=\"\"/>";
  dense += "</IMAGE></DOC>";
  // 1.1 MB that do not deflate hold 1 GB of zeros as far as the ratio goes.
  Bytes claims = kra(maindoc("72"), fixtures::incompressible(1100000));
  // Searches for the ZIP headers by signature and changes the size claimed for mergedimage.png. It
  // stands in the local header and again in the central directory, and both are changed so that
  // they agree.
  for (std::size_t at = 0; at + 4 <= claims.size(); ++at) {
    const bool local = std::memcmp(claims.data() + at, "PK\x03\x04", 4) == 0;
    const bool central = std::memcmp(claims.data() + at, "PK\x01\x02", 4) == 0;
    // The name starts 30 bytes into a local header and 46 into a central one. For any other
    // position the value means nothing, and the test below discards it before the name is read.
    const std::size_t name_at = at + (local ? 30 : 46);
    if ((local || central) && name_at + 15 <= claims.size() &&
        std::memcmp(claims.data() + name_at, "mergedimage.png", 15) == 0) {
      // The uncompressed size is a little-endian 32-bit field, at bytes 22 to 25 of the local
      // header and 24 to 27 of the central one. Setting its highest byte to 0x40 adds 0x40000000,
      // or 1 GiB, to the real size.
      claims[at + (local ? 25 : 27)] = 0x40;  // 1 GB
    }
  }
  struct Case {
    const char* label;
    Bytes file;
    const char* sentence;
  };
  const std::vector<Case> cases = {
      {"maindoc_of_dense_markup", kra(dense, png_of(3)), "maindoc.xml describes more than a file of its size can hold"},
      {"merged_image_claiming_a_gigabyte", claims, "this Krita document has no merged image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    fixtures::AllocationMeter meter;
    EXPECT_FALSE(photodoc::decode_kra(c.file.data(), c.file.size(), photodoc::open_embedded_image, &error));
    // 32 MiB leaves room for the 8 MiB of markup but not for a tree of all its elements, nor for a
    // buffer of the claimed gigabyte. The refusal must therefore come before such memory is taken.
    EXPECT_LT(meter.peak_bytes(), std::size_t(32) << 20);
    EXPECT_NE(error.find(c.sentence), std::string::npos) << error;
  }
}

}  // namespace
