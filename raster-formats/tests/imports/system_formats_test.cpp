// The one format catalogue: its rows are well formed, and the sets and
// orders the open road, the own readers and the system decoder read from it.
#include "raster-decode/system_formats.h"

#include <gtest/gtest.h>

#include <regex>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "raster-decode/mime_description.h"

namespace {

using photodoc::SystemFormat;

// Splits at single spaces and drops empty pieces, so a run of spaces or a trailing one adds no
// word and "" gives an empty vector. With ".a  .b", the first pass takes ".a", the second finds a
// space at 0 and takes nothing, the third takes ".b". Callers may therefore read front() of each
// word. A list handed in must not be null, since a string_view cannot be built from a null
// pointer.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    // For the last word find returns npos, which min turns into the length of what is left.
    const std::size_t end = std::min(text.find(' '), text.size());
    if (end > 0) out.emplace_back(text.substr(0, end));
    // The space goes with the word. The clamp matters for the last word, where end + 1 is one past
    // the text and remove_prefix may not go beyond it.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return out;
}

// Only the letters A to Z fail; digits and dots pass, so "ktx2" and ".jp2" are both lower case
// here.
bool lower_case(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

TEST(FormatCatalogue, rows_are_well_formed_and_named_once) {
  // One set holds the main identifiers and the further ones of all rows, so a row's further
  // identifier may equal neither another row's main one nor its own.
  std::set<std::string> identifiers;
  for (const SystemFormat& f : photodoc::system_formats()) {
    EXPECT_TRUE(identifiers.insert(f.type_identifier).second) << f.type_identifier;
    for (const std::string& id : words(f.identifiers)) EXPECT_TRUE(identifiers.insert(id).second) << id;
    EXPECT_NE(std::string_view(f.name), "") << f.type_identifier;
    for (const std::string& ext : words(f.extensions)) {
      // This list is written with leading dots, while the road and historical lists below are
      // written without. Code that compares the two has to add or strip the dot.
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
    // A row naming an oiio_format must also have its open set, though a row may have open without
    // an oiio_format.
    if (f.oiio_format) EXPECT_NE(f.open, nullptr) << f.name;
    // Addresses are compared, so the lookup has to return the table's own row and not a copy. The
    // loop takes f by reference for the same reason.
    EXPECT_EQ(photodoc::format_with_identifier(f.type_identifier), &f) << f.name;
  }
}

// Each insertion is checked because a set would silently swallow a repeated extension and the
// comparisons below would still pass.
TEST(FormatCatalogue, the_open_roads_extension_sets_are_the_designed_ones) {
  std::set<std::string> further, historical;
  for (const SystemFormat& f : photodoc::system_formats()) {
    for (const std::string& ext : words(f.road_extensions)) EXPECT_TRUE(further.insert(ext).second) << ext;
    for (const std::string& ext : words(f.historical_extensions)) EXPECT_TRUE(historical.insert(ext).second) << ext;
  }
  // The whole set is spelled out, so adding an extension to a row or dropping one fails here until
  // this list is changed with it. Row order does not matter in these two comparisons.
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
  // A vector and not a set: the order of the rows is itself under test, so moving an own reader's
  // row in the table fails here even when no row is added or lost.
  std::vector<std::string> own;
  for (const SystemFormat& f : photodoc::system_formats()) {
    if (f.own != photodoc::OwnRule::NotOwn) own.emplace_back(f.name);
  }
  EXPECT_EQ(own, (std::vector<std::string>{"TIFF", "ICO", "CUR", "PSD", "DICOM", "GIMP XCF", "QOI", "DPX", "Cineon", "PFM", "OpenRaster", "Krita",
                                           "Paint Shop Pro", "Paint.NET", "PCX", "Sun Raster", "XPM", "XBM", "WBMP",
                                           "TGA", "ICNS"}));
}

TEST(FormatCatalogue, sniffing_finds_only_rows_the_system_decoder_reads) {
  // The count keeps the zero bytes, which a plain literal would end at. The result is 20 bytes
  // with the right first four and a matching name, and still no row may be found.
  const std::string qoi = "qoif" + std::string(16, '\0');
  EXPECT_EQ(photodoc::sniff_system_format({reinterpret_cast<const std::uint8_t*>(qoi.data()), qoi.size()}, "a.qoi"),
            nullptr);
  // The eight signature bytes are followed by eight zeros, and the name passed below is empty, so
  // the row can be found from the bytes alone.
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string(8, '\0');
  const SystemFormat* found =
      photodoc::sniff_system_format({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, "");
  // A fatal check, because the next line reads through the pointer.
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->name, "PNG");
  // Targa is the own reader's alone.
  EXPECT_EQ(photodoc::sniff_system_format({}, "layer.TGA"), nullptr);
}

TEST(FormatCatalogue, known_extensions_name_every_row_once_without_dots) {
  const std::vector<std::string> known = photodoc::known_extensions();
  // A repeated extension would make the set smaller than the list it was built from.
  EXPECT_EQ(std::set<std::string>(known.begin(), known.end()).size(), known.size());
  // A sample from different lists: "tga" and "pct" are historical extensions, "qoi" and "ktx2"
  // further ones, and "pspbrush" is in neither of those two sets.
  for (const std::string& ext : {"png", "jpg", "tga", "targa", "pct", "qoi", "mpo", "ktx2", "pspbrush"}) {
    EXPECT_NE(std::find(known.begin(), known.end(), ext), known.end()) << ext;
  }
}

// The Open panel's vector documents and the files placed by name as smart
// objects are the rows' own lists, in table order.
TEST(FormatCatalogue, vector_and_smart_object_extensions_come_from_the_rows) {
  // Compared as a vector, so the order of these three counts; the smart object list below is
  // compared as a set, where only membership does.
  EXPECT_EQ(photodoc::vector_document_extensions(), (std::vector<std::string>{"svg", "svgz", "pdf"}));
  const std::vector<std::string> smart = photodoc::smart_object_extensions();
  EXPECT_EQ(std::set<std::string>(smart.begin(), smart.end()),
            (std::set<std::string>{"svg", "svgz", "pdf", "ai", "eps", "tif", "tiff", "png", "jpg", "jpeg", "jpe",
                                   "gif", "bmp", "webp", "heic", "heif", "avif", "jp2", "j2k"}));
  for (const SystemFormat& f : photodoc::system_formats()) {
    // Both lists are written without dots, like the road extensions, and may be empty for a row,
    // in which case the inner loop does nothing.
    for (const char* list : {f.vector_extensions, f.smart_object_extensions}) {
      for (const std::string& ext : words(list)) {
        EXPECT_NE(ext.front(), '.') << f.name << " " << ext;
        EXPECT_TRUE(lower_case(ext)) << f.name << " " << ext;
      }
    }
  }
  // Vector documents are none of the image files the Open panel's images offer.
  const std::vector<std::string> images = photodoc::known_extensions();
  for (const std::string& ext : photodoc::vector_document_extensions()) {
    EXPECT_EQ(std::find(images.begin(), images.end(), ext), images.end()) << ext;
  }
}

// Each row's save, desktop and Quick Action parts: well formed, a saved type
// and a MIME type named once, and a type Korvi defines itself offered for
// and globbing only names its row opens.
TEST(FormatCatalogue, save_mime_and_quick_action_parts_are_well_formed) {
  // Declared outside the loop so that repeats are caught across rows and not only within one.
  std::set<std::string> saved, saved_extensions, mime_types;
  for (const SystemFormat& f : photodoc::system_formats()) {
    // The title decides whether a row can be saved. Without one, the type identifier must be null
    // and the extensions empty, so no row carries half a save part.
    if (f.save.title) {
      EXPECT_NE(std::string_view(f.save.title), "") << f.name;
      EXPECT_TRUE(saved.insert(photodoc::saved_type(f)).second) << photodoc::saved_type(f);
      EXPECT_FALSE(words(f.save.extensions).empty()) << f.name;
      for (const std::string& ext : words(f.save.extensions)) {
        EXPECT_NE(ext.front(), '.') << f.name << " " << ext;
        EXPECT_TRUE(lower_case(ext)) << f.name << " " << ext;
        EXPECT_TRUE(saved_extensions.insert(ext).second) << ext << " is saved by two rows";
      }
    } else {
      EXPECT_EQ(f.save.type_identifier, nullptr) << f.name;
      EXPECT_TRUE(words(f.save.extensions).empty()) << f.name;
    }
    for (const std::string& type : words(f.mime_types)) {
      EXPECT_TRUE(mime_types.insert(type).second) << type << " is offered by two rows";
    }
    // Rows that define no type have a null here and skip the block.
    if (const char* own = f.defines_mime.type) {
      const std::vector<std::string> offered = words(f.mime_types);
      EXPECT_NE(std::find(offered.begin(), offered.end(), own), offered.end()) << own << " is defined, not offered";
      EXPECT_FALSE(words(f.defines_mime.globs).empty()) << own;
      for (const std::string& glob : words(f.defines_mime.globs)) {
        // Globs are kept bare, so each is looked for twice: with a dot added among the dotted
        // extensions, and as it is among the road ones. A glob "abc" needs ".abc" in the first
        // list or "abc" in the second.
        const std::vector<std::string> dotted = words(f.extensions), road = words(f.road_extensions);
        const bool opened = std::find(dotted.begin(), dotted.end(), "." + glob) != dotted.end() ||
                            std::find(road.begin(), road.end(), glob) != road.end();
        EXPECT_TRUE(opened) << own << ": *." << glob << " is no extension its row opens";
      }
    }
    // These carry the dot, unlike the save extensions checked above.
    for (const std::string& ext : words(f.quick_action.extensions)) {
      EXPECT_EQ(ext.front(), '.') << f.name << " " << ext;
      EXPECT_TRUE(lower_case(ext)) << f.name << " " << ext;
    }
    // Either flag describes files of the listed extensions, so it may not be set on a row that
    // lists none.
    if (f.quick_action.lossy || f.quick_action.stores_metadata) {
      EXPECT_FALSE(words(f.quick_action.extensions).empty()) << f.name;
    }
  }
}

// The desktop's two files are the catalogue's rows: each offered type once,
// and one definition, with its globs and magic, per row that defines one.
TEST(FormatCatalogue, the_desktop_types_and_the_type_file_are_written_from_the_rows) {
  const std::string offered = photodoc::desktop_mime_types();
  std::vector<std::string> listed;
  // Each type ends with its own semicolon: "a/b;c/d;" gives "a/b" from 0 to 3, then "c/d" from 4
  // to 7, then the search from 8 fails. Text after the last semicolon would go unlisted, which is
  // why the final character is checked separately below.
  for (std::size_t at = 0, end; (end = offered.find(';', at)) != std::string::npos; at = end + 1) {
    listed.push_back(offered.substr(at, end - at));
  }
  std::vector<std::string> expected;
  for (const SystemFormat& f : photodoc::system_formats()) {
    for (const std::string& type : words(f.mime_types)) expected.push_back(type);
  }
  // Both sides are vectors, so a type that is missing, repeated or out of table order fails.
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(offered.back(), ';');

  const std::string xml = photodoc::mime_definitions_xml();
  // The body is matched with [\s\S] because a dot stops at line ends, and lazily so that one match
  // does not run on into the next definition. The raw string needs its own delimiter since the
  // pattern itself contains a parenthesis followed by a quote.
  const std::regex block(R"re(<mime-type type="([^"]+)">([\s\S]*?)</mime-type>)re");
  std::map<std::string, std::string> defined;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), block); it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(defined.emplace((*it)[1].str(), (*it)[2].str()).second) << (*it)[1].str();
  }
  std::size_t defining = 0;
  for (const SystemFormat& f : photodoc::system_formats()) {
    if (!f.defines_mime.type) continue;
    ++defining;
    // Fatal, because the subscript below would otherwise add an empty body to the map and spoil
    // the count at the end.
    ASSERT_TRUE(defined.count(f.defines_mime.type)) << f.defines_mime.type;
    const std::string& body = defined[f.defines_mime.type];
    EXPECT_NE(body.find(std::string("<comment>") + f.defines_mime.comment + "</comment>"), std::string::npos);
    for (const std::string& glob : words(f.defines_mime.globs)) {
      EXPECT_NE(body.find("<glob pattern=\"*." + glob + "\"/>"), std::string::npos) << glob;
    }
    // An empty magic string means the row has none, so the element must be present exactly when
    // the string has a first character.
    EXPECT_EQ(body.find("<magic") != std::string::npos, *f.defines_mime.magic != 0) << f.defines_mime.type;
  }
  // Every defining row was found above, so equal counts mean that the file holds no definition
  // without a row.
  EXPECT_EQ(defined.size(), defining);
  // The PFM magic keeps its escaped newline for the database to read.
  EXPECT_NE(defined["image/x-portable-floatmap"].find(R"(<match type="string" value="PF\n" offset="0"/>)"),
            std::string::npos);
}

// The last case shares "ef" with the end of the data and would need one more byte, so a match may
// not run past the end. The second has a pattern longer than the data.
TEST(FormatCatalogue, bytes_contain_needs_the_whole_pattern_inside) {
  EXPECT_TRUE(photodoc::bytes_contain("abcdef", "cde"));
  EXPECT_FALSE(photodoc::bytes_contain("abc", "abcd"));
  EXPECT_FALSE(photodoc::bytes_contain("abcdef", "efg"));
}

}  // namespace
