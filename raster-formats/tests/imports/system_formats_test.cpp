// The one format catalogue: its rows are well formed, and the sets and
// orders the open road, the own readers and the system decoder read from it.
#include "raster-decode/system_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using photodoc::SystemFormat;

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    if (end > 0) out.emplace_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return out;
}

bool lower_case(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

TEST(FormatCatalogue, rows_are_well_formed_and_named_once) {
  std::set<std::string> identifiers;
  for (const SystemFormat& f : photodoc::system_formats()) {
    EXPECT_TRUE(identifiers.insert(f.type_identifier).second) << f.type_identifier;
    for (const std::string& id : words(f.identifiers)) EXPECT_TRUE(identifiers.insert(id).second) << id;
    EXPECT_NE(std::string_view(f.name), "") << f.type_identifier;
    for (const std::string& ext : words(f.extensions)) {
      EXPECT_EQ(ext.front(), '.') << f.name << " " << ext;
      EXPECT_TRUE(lower_case(ext)) << f.name << " " << ext;
    }
    for (const char* list : {f.road_extensions, f.historical_extensions}) {
      for (const std::string& ext : words(list)) {
        EXPECT_NE(ext.front(), '.') << f.name << " " << ext;
        EXPECT_TRUE(lower_case(ext)) << f.name << " " << ext;
      }
    }
    // Only rows the system decoder reads are sniffed; they say how.
    if (f.open) EXPECT_TRUE(f.signature || !words(f.extensions).empty()) << f.name;
    if (f.oiio_format) EXPECT_NE(f.open, nullptr) << f.name;
    EXPECT_EQ(photodoc::format_with_identifier(f.type_identifier), &f) << f.name;
  }
}

TEST(FormatCatalogue, the_open_roads_extension_sets_are_the_designed_ones) {
  std::set<std::string> further, historical;
  for (const SystemFormat& f : photodoc::system_formats()) {
    for (const std::string& ext : words(f.road_extensions)) EXPECT_TRUE(further.insert(ext).second) << ext;
    for (const std::string& ext : words(f.historical_extensions)) EXPECT_TRUE(historical.insert(ext).second) << ext;
  }
  EXPECT_EQ(historical, (std::set<std::string>{"pct", "pict", "tga", "targa", "iff", "ilbm", "lbm", "mac", "pntg",
                                               "macpaint", "pxr", "px01", "pixelpaint", "ct", "sct", "scan"}));
  EXPECT_EQ(further,
            (std::set<std::string>{"hdr", "sgi",   "rgb",  "rgba", "bw",       "pbm", "pgm",  "ppm",  "pnm",  "pfm",
                                   "mpo", "ico",   "cur",  "icns", "dds",      "ktx", "ktx2", "astc", "pvr",  "atx",
                                   "dcm", "dicom", "ora",  "xcf",  "kra",      "qoi", "jp2",  "j2k",  "jpf",  "jpx",
                                   "jxl", "dpx",   "cin",  "pcx",  "ras",      "sun", "im1",  "im8",  "im24", "im32",
                                   "xbm", "xpm",   "wbmp", "psp",  "pspimage", "tub", "pdn"}));
}

TEST(FormatCatalogue, own_readers_are_tried_in_the_designed_order) {
  std::vector<std::string> own;
  for (const SystemFormat& f : photodoc::system_formats()) {
    if (f.own != photodoc::OwnRule::NotOwn) own.emplace_back(f.name);
  }
  EXPECT_EQ(own, (std::vector<std::string>{"TIFF", "ICO", "CUR", "PSD", "DICOM", "GIMP XCF", "QOI", "DPX", "Cineon", "PFM", "OpenRaster", "Krita",
                                           "Paint Shop Pro", "Paint.NET", "PCX", "Sun Raster", "XPM", "XBM", "WBMP",
                                           "TGA", "ICNS"}));
}

TEST(FormatCatalogue, sniffing_finds_only_rows_the_system_decoder_reads) {
  const std::string qoi = "qoif" + std::string(16, '\0');
  EXPECT_EQ(photodoc::sniff_system_format({reinterpret_cast<const std::uint8_t*>(qoi.data()), qoi.size()}, "a.qoi"),
            nullptr);
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string(8, '\0');
  const SystemFormat* found =
      photodoc::sniff_system_format({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, "");
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->name, "PNG");
  // Targa is the own reader's alone.
  EXPECT_EQ(photodoc::sniff_system_format({}, "layer.TGA"), nullptr);
}

TEST(FormatCatalogue, known_extensions_name_every_row_once_without_dots) {
  const std::vector<std::string> known = photodoc::known_extensions();
  EXPECT_EQ(std::set<std::string>(known.begin(), known.end()).size(), known.size());
  for (const std::string& ext : {"png", "jpg", "tga", "targa", "pct", "qoi", "mpo", "ktx2", "pspbrush"}) {
    EXPECT_NE(std::find(known.begin(), known.end(), ext), known.end()) << ext;
  }
}

TEST(FormatCatalogue, bytes_contain_needs_the_whole_pattern_inside) {
  EXPECT_TRUE(photodoc::bytes_contain("abcdef", "cde"));
  EXPECT_FALSE(photodoc::bytes_contain("abc", "abcd"));
  EXPECT_FALSE(photodoc::bytes_contain("abcdef", "efg"));
}

}  // namespace
