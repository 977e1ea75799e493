// The EXIF, XMP and IPTC that a flat file carries from the file it replaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_metadata.h"
#include "raster-formats/encode/webp_encoder.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using photodoc::FlatMetadata;

// Builds a small EXIF block byte by byte, has the encoders write it with XMP and IPTC into JPEG,
// PNG, WebP and TIFF files, and compares what read_flat_metadata finds in the results. The append
// helpers feed exif_block, whose fixed layout lets the refresh test address single fields by
// offset, so a change to the block means changing those offsets too. The last test takes IPTC
// written by exiftool through xmp_with_iptc into a WebP and asks exiftool for the texts.
void put16(std::vector<std::uint8_t>& b, std::uint32_t v) { platform::append_uint(&b, v, 2, true); }
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) { platform::append_uint(&b, v, 4, true); }
// Appends one 12-byte IFD entry with a count of 1. The value goes in as four little-endian bytes
// even for a SHORT (type 3), which puts its two bytes first in the field, where load_u16 finds
// them: 6 becomes 06 00 00 00.
void entry(std::vector<std::uint8_t>& b, std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
  put16(b, tag);
  put16(b, type);
  put32(b, 1);
  put32(b, value);
}

// A little-endian EXIF block: IFD0 with Orientation 6 and the EXIF IFD,
// which records 40 x 30 pixels (one SHORT, one LONG).
std::vector<std::uint8_t> exif_block() {
  // The header takes bytes 0 to 7. IFD0 starts at 8, with entries at 10 and 22 and its link to the
  // next directory at 34. The EXIF IFD starts at 38 with its values at 48 and 60, IFD1 at 68, and
  // the block ends at 86 bytes.
  std::vector<std::uint8_t> b = {'I', 'I', 42, 0};
  put32(b, 8);
  put16(b, 2);
  entry(b, 0x0112, 3, 6);
  // 8 + 2 + 24 + 4 = 38: header, entry count, two entries and link. The EXIF IFD must be appended
  // exactly there.
  entry(b, 0x8769, 4, 8 + 2 + 2 * 12 + 4);
  put32(b, 8 + 2 + 2 * 12 + 4 + 2 + 2 * 12 + 4);  // IFD1, the thumbnail
  put16(b, 2);
  entry(b, 0xA002, 4, 40);
  entry(b, 0xA003, 3, 30);
  put32(b, 0);
  put16(b, 1);
  entry(b, 0x0103, 3, 6);  // Compression: JPEG
  put32(b, 0);
  return b;
}

// Reads four bytes, so it suits LONG values and directory links; the SHORT fields are read with
// load_u16.
std::uint32_t value_of(const std::vector<std::uint8_t>& b, std::size_t at) { return platform::load_u32(b.data() + at, true); }

// IPTC stays empty here, because the round trip adds it for JPEG and PNG alone.
FlatMetadata sample_metadata() {
  FlatMetadata m;
  m.exif = exif_block();
  m.xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><dc:title>Harbour</dc:title></x:xmpmeta>";
  return m;
}

// Encodes a 6 x 4 picture of one tone in the named format. The JPEG, PNG and TIFF branches pass a
// pointer to m, which must stay alive until the encoder returns; the WebP branch hands over EXIF
// and XMP only.
std::vector<std::uint8_t> encoded(const char* format, const FlatMetadata& m) {
  std::vector<std::uint8_t> pixels(6 * 4 * 3, 90);
  photodoc::FlatImage image;
  image.width = 6;
  image.height = 4;
  image.channels = 3;
  image.samples = pixels.data();
  image.metadata = &m;
  std::vector<std::uint8_t> out;
  std::string error;
  const std::string kind = format;
  bool ok = false;
  if (kind == "webp") {
    photoanim::WebPOptions options;
    options.exif = m.exif;
    options.xmp = m.xmp;
    std::vector<std::uint8_t> rgba(6 * 4 * 4, 90);
    ok = photoanim::write_webp(rgba.data(), 6, 4, 24, options, out, error);
  } else if (kind == "tiff") {
    auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 4, 6, false);
    phototiff::TiffWriteOptions options;
    options.metadata = &m;
    ok = phototiff::write_tiff(*doc, out, options, &error);
  } else {
    ok = kind == "jpeg" ? photodoc::encode_jpeg(image, 0.9, &out, &error) : photodoc::encode_png_image(image, 1, &out, &error);
  }
  // A gtest ASSERT needs a function that returns void, so a failed encode is only recorded here
  // and the caller still gets whatever out holds.
  EXPECT_TRUE(ok) << error;
  return out;
}

TEST(FlatMetadata, jpeg_and_png_files_carry_what_they_were_given) {
  FlatMetadata given = sample_metadata();
  std::vector<std::uint8_t> iptc = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0, '8', 'B', 'I', 'M'};
  for (const char* format : {"jpeg", "png", "webp", "tiff"}) {
    SCOPED_TRACE(format);
    FlatMetadata m = given;
    const bool tiff = std::string(format) == "tiff";
    // For WebP and TIFF the IPTC stays empty, and the comparison below then checks that the reader
    // reports none.
    if (std::string(format) == "jpeg" || std::string(format) == "png") m.iptc = iptc;
    const std::vector<std::uint8_t> file = encoded(format, m);
    const FlatMetadata back = photodoc::read_flat_metadata(file);
    if (tiff) {
      // The file holds the EXIF directory, not the block: the same entries come back.
      EXPECT_FALSE(back.exif.empty());
      // Both blocks pass through the same conversion with the same arguments, so equal results
      // mean equal entries even where the blocks are laid out differently.
      EXPECT_EQ(photodoc::exif_directory_for_tiff(back.exif, false, 100), photodoc::exif_directory_for_tiff(m.exif, false, 100));
    } else {
      EXPECT_EQ(back.exif, m.exif);
    }
    EXPECT_EQ(back.xmp, m.xmp);
    EXPECT_EQ(back.iptc, m.iptc);
    // Nothing given: nothing written but, in WebP, the resolution's block.
    const FlatMetadata none = photodoc::read_flat_metadata(encoded(format, {}));
    if (std::string(format) == "webp") {
      EXPECT_EQ(none.exif, photoanim::resolution_exif(72));
      EXPECT_TRUE(none.xmp.empty() && none.iptc.empty());
    } else {
      EXPECT_TRUE(none.empty());
    }
    // Cut anywhere, the reading stops inside the bytes.
    for (std::size_t n = 0; n < file.size(); n += 7) {
      photodoc::read_flat_metadata(std::span<const std::uint8_t>(file.data(), n));
    }
  }
}

TEST(FlatMetadata, the_exif_block_is_made_true_of_the_written_picture) {
  std::vector<std::uint8_t> exif = exif_block();
  // The block says 40 x 30 with orientation 6, a quarter turn. Once the pixels are turned upright
  // the sides swap, hence 30 x 40.
  photodoc::refresh_exif(exif, 30, 40);
  EXPECT_EQ(platform::load_u16(exif.data() + 8 + 2 + 8, true), 1) << "orientation: the pixels are upright";
  const std::size_t sub = 8 + 2 + 2 * 12 + 4;
  EXPECT_EQ(value_of(exif, sub + 2 + 8), 30u);
  EXPECT_EQ(platform::load_u16(exif.data() + sub + 2 + 12 + 8, true), 40);
  EXPECT_EQ(value_of(exif, 8 + 2 + 2 * 12), 0u) << "the old thumbnail is unlinked";
  // A height that a SHORT cannot hold leaves that entry as it was.
  photodoc::refresh_exif(exif, 30, 70000);
  EXPECT_EQ(platform::load_u16(exif.data() + sub + 2 + 12 + 8, true), 40);
  // Damaged blocks are left alone, never read past.
  std::vector<std::uint8_t> cut = exif_block();
  // Cuts at each length from 0 to 85 bytes. Each cut is copied into its own vector, so a read past
  // n leaves that vector instead of landing in the rest of the block.
  for (std::size_t n = 0; n < cut.size(); ++n) {
    std::vector<std::uint8_t> part(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(n));
    photodoc::refresh_exif(part, 1, 1);
  }
  std::vector<std::uint8_t> looping = exif_block();
  // Offset 30 is the value field of the second IFD0 entry. Pointing it at 8 makes a cycle, and the
  // test passes if the call returns.
  platform::store_uint(looping.data() + 8 + 2 + 12 + 8, 8, 4, true);  // the EXIF IFD is IFD0 again
  photodoc::refresh_exif(looping, 1, 1);
}

// IPTC records exiftool wrote into a JPEG without XMP, in Latin-1 or in
// declared UTF-8, become the XMP packet of a WebP, which exiftool reads
// back as the same texts.
TEST(FlatMetadata, iptc_records_become_xmp_properties_exiftool_reads) {
  for (const char* tool : {"convert", "exiftool"}) {
    if (!korvi::testing::program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  struct Case {
    const char* name;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"latin-1", {"-charset", "iptc=Latin", "-IPTC:City=Genève"}},
      {"utf-8", {"-IPTC:CodedCharacterSet=UTF8", "-IPTC:City=Genève"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    korvi::testing::TempDir dir;
    const auto jpeg = dir / "a.jpg", webp = dir / "a.webp";
    std::string error;
    ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "8x8", "xc:gray", jpeg.string()}, {}, &error)) << error;
    std::vector<std::string> argv = {"exiftool", "-q", "-overwrite_original"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    // The angle brackets and the ampersand have to be escaped in the packet's XML, and the
    // repeated Keywords must become one list.
    argv.insert(argv.end(), {"-IPTC:ObjectName=Pier <4> & more", "-IPTC:Keywords=harbour", "-IPTC:Keywords=quay",
                             "-IPTC:CopyrightNotice=Ada Tester", jpeg.string()});
    ASSERT_TRUE(korvi::testing::run_program(argv, {}, &error)) << error;
    std::string bytes;
    ASSERT_TRUE(platform::read_file(jpeg, &bytes));
    const FlatMetadata m = photodoc::read_flat_metadata(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // These two conditions make the final check meaningful: with no XMP in the JPEG, the
    // properties found in the WebP can only come from the IPTC records.
    ASSERT_FALSE(m.iptc.empty());
    ASSERT_TRUE(m.xmp.empty());
    photoanim::WebPOptions options;
    options.xmp = photodoc::xmp_with_iptc(m.xmp, m.iptc);
    std::vector<std::uint8_t> rgba(8 * 8 * 4, 128), out;
    ASSERT_TRUE(photoanim::write_webp(rgba.data(), 8, 8, 32, options, out, error)) << error;
    ASSERT_TRUE(platform::write_file_atomically(webp, std::string_view(reinterpret_cast<const char*>(out.data()), out.size())));
    std::string tags;
    ASSERT_TRUE(korvi::testing::run_program_output({"exiftool", "-S", "-sep", ",", "-XMP:Title", "-XMP:Subject", "-XMP:City",
                                                    "-XMP:Rights", webp.string()},
                                                   &tags, {}, &error))
        << error;
    EXPECT_EQ(tags, "Title: Pier <4> & more\nSubject: harbour,quay\nCity: Genève\nRights: Ada Tester\n");
  }
}

}  // namespace
