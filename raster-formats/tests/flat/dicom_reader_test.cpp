// DICOM files: transfer syntaxes, signed and rescaled samples, windows,
// MONOCHROME1, colour planes, sequences to skip and the refusals; then
// files pydicom writes against dcm2pnm's windowed rendering of them.
#include "raster-formats/flat/dicom_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>  // MAX_WBITS

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "raster-decode/image_source.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/fixtures.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds DICOM data sets element by element.
struct Writer {
  // Picks the header form in element(): tag, VR and a length of two or four bytes, or, when false,
  // just the tag and a four-byte length.
  bool explicit_vr = true;
  // Sets the byte order of tags, lengths and us() values. element() copies its value bytes as they
  // come, so a caller with multi-byte values must order them itself, as data_set does for pixels.
  bool big = false;
  Bytes out;

  void uint(std::uint32_t v, int n) {
    // The group 0x0028 with n = 2 becomes 28 00 in little endian and 00 28 in big endian.
    for (int k = 0; k < n; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * (big ? n - 1 - k : k))));
  }
  // The default length is a sentinel for "use the size of the value". Passing 0xFFFFFFFF writes an
  // undefined length, and any other number is written as given even if it disagrees with the
  // value, which lets a header cover bytes appended later.
  void element(std::uint16_t group, std::uint16_t elem, const char* vr, const Bytes& value,
               std::uint32_t length = 0xFFFFFFFE) {
    uint(group, 2);
    uint(elem, 2);
    const std::uint32_t n = length == 0xFFFFFFFE ? static_cast<std::uint32_t>(value.size()) : length;
    const std::string v(vr);
    const bool is_long = v == "OB" || v == "OW" || v == "SQ" || v == "UN" || v == "UT";
    // Items and delimiters (group 0xFFFE) carry no VR in either encoding, so callers pass "" for
    // them. Every other element written in explicit VR needs two letters, because v[0] and v[1]
    // are copied.
    if (!explicit_vr || group == 0xFFFE) {
      uint(n, 4);
    } else if (is_long) {
      // The long form puts two reserved zero bytes between the VR and its four-byte length, 12
      // header bytes in all. The tests that cut or patch files at fixed offsets count on that.
      out.insert(out.end(), {std::uint8_t(v[0]), std::uint8_t(v[1]), 0, 0});
      uint(n, 4);
    } else {
      out.insert(out.end(), {std::uint8_t(v[0]), std::uint8_t(v[1])});
      // A VR outside the list above gets a two-byte length, so its value has to stay below 65536
      // bytes or the length would be cut to its low 16 bits.
      uint(n, 2);
    }
    out.insert(out.end(), value.begin(), value.end());
  }
  void us(std::uint16_t elem, std::uint16_t v) {
    Bytes b;
    for (int k = 0; k < 2; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * (big ? 1 - k : k))));
    element(0x0028, elem, "US", b);
  }
  void text(std::uint16_t group, std::uint16_t elem, const char* vr, std::string s) {
    // DICOM values have an even length; text is filled up with a space, so "RGB" is stored as four
    // bytes.
    if (s.size() % 2) s += ' ';
    element(group, elem, vr, Bytes(s.begin(), s.end()));
  }
};

// Puts the 128-byte preamble, the DICM signature and a file meta group holding nothing but the
// transfer syntax in front of a data set. The data set is appended untouched, so the caller must
// have encoded it the way `syntax` says, unless the mismatch is what a test is after.
Bytes with_preamble(const std::string& syntax, const Bytes& data_set) {
  Bytes file(128, 0);
  file.insert(file.end(), {'D', 'I', 'C', 'M'});
  // The meta group is explicit little endian whatever the data set uses, hence a Writer with its
  // defaults even for kBig.
  Writer meta;
  std::string uid = syntax;
  // UIDs are padded with NUL rather than a space: kExplicit has 19 characters and is stored as 20.
  if (uid.size() % 2) uid += '\0';
  meta.element(0x0002, 0x0010, "UI", Bytes(uid.begin(), uid.end()));
  file.insert(file.end(), meta.out.begin(), meta.out.end());
  file.insert(file.end(), data_set.begin(), data_set.end());
  return file;
}

// The header values are written as they stand and are not checked against `pixels`, so a test can
// describe an image that its samples do not fill. The defaults make a 2 x 3 image of unsigned
// 16-bit gray.
struct Image {
  std::uint16_t rows = 2, columns = 3, samples = 1, allocated = 16, stored = 16, representation = 0;
  const char* photometric = "MONOCHROME2";
  std::vector<std::uint32_t> pixels;  // stored samples
  // Each of these is left out of the data set when empty, which is how a test asks for a window
  // taken from the data or for samples without rescaling.
  std::string center, width, intercept, slope;
};

// Writes the elements in a fixed order with the pixel data last. Callers rely on that: they
// shorten the file, or replace or insert bytes counted from its end, to damage or change the pixel
// element alone.
Bytes data_set(const Image& im, bool explicit_vr, bool big, bool with_sequence = false) {
  Writer w{explicit_vr, big, {}};
  w.text(0x0008, 0x0060, "CS", "OT");
  if (with_sequence) {
    // A private sequence of undefined length holding an item with a nested sequence.
    w.element(0x0009, 0x1010, "SQ", {}, 0xFFFFFFFF);
    w.element(0xFFFE, 0xE000, "", {}, 0xFFFFFFFF);
    w.element(0x0009, 0x1011, "SQ", {}, 0xFFFFFFFF);
    w.element(0xFFFE, 0xE000, "", {1, 2, 3, 4});
    // Closes the nested sequence. The item just before it has a length of its own (4) and needs no
    // delimiter, while the outer item and the outer sequence, both of undefined length, are closed
    // by the next two lines.
    w.element(0xFFFE, 0xE0DD, "", {});
    w.element(0xFFFE, 0xE00D, "", {});
    w.element(0xFFFE, 0xE0DD, "", {});
  }
  w.us(0x0002, im.samples);
  w.text(0x0028, 0x0004, "CS", im.photometric);
  w.us(0x0010, im.rows);
  w.us(0x0011, im.columns);
  // Row spacing comes first and column spacing second. The two differ so that a reader taking the
  // wrong one would give 50.8 dpi instead of 100.
  w.text(0x0028, 0x0030, "DS", "0.5\\0.254");
  w.us(0x0100, im.allocated);
  w.us(0x0101, im.stored);
  w.us(0x0103, im.representation);
  if (!im.center.empty()) w.text(0x0028, 0x1050, "DS", im.center);
  if (!im.width.empty()) w.text(0x0028, 0x1051, "DS", im.width);
  if (!im.intercept.empty()) w.text(0x0028, 0x1052, "DS", im.intercept);
  if (!im.slope.empty()) w.text(0x0028, 0x1053, "DS", im.slope);
  Bytes px;
  for (std::uint32_t v : im.pixels) {
    // Only 8 allocated bits give one byte per sample; any other value, 12 included, gives two
    // bytes in the byte order of the data set.
    if (im.allocated == 8) {
      px.push_back(static_cast<std::uint8_t>(v));
    } else {
      for (int k = 0; k < 2; ++k) px.push_back(static_cast<std::uint8_t>(v >> (8 * (big ? 1 - k : k))));
    }
  }
  w.element(0x7FE0, 0x0010, im.allocated == 8 ? "OB" : "OW", px);
  return w.out;
}

// Flattens the first plane of the active layer row by row, the order in which Image::pixels lists
// its samples, so expected lists can be compared directly.
std::vector<int> gray_values(const photodoc::DivuzDocument& doc) {
  // The cast is there just to call active_pixel_layer(); the pixels are only read.
  auto* layer = const_cast<photodoc::DivuzDocument&>(doc).active_pixel_layer();
  std::vector<int> out;
  for (int y = 0; y < doc.height; ++y) {
    for (int x = 0; x < doc.width; ++x) {
      // Documents of depth 16 keep their samples in deep_planes, others in planes.
      out.push_back(doc.depth == 16 ? layer->deep_planes[0].row(y)[x] : layer->planes[0].row(y)[x]);
    }
  }
  return out;
}

constexpr const char* kImplicit = "1.2.840.10008.1.2";
constexpr const char* kExplicit = "1.2.840.10008.1.2.1";
constexpr const char* kBig = "1.2.840.10008.1.2.2";

TEST(DicomReader, syntaxes_windows_and_sample_forms) {
  Image ramp;
  ramp.pixels = {100, 200, 300, 400, 500, 600};
  Image windowed8 = ramp;
  windowed8.allocated = windowed8.stored = 8;
  windowed8.pixels = {0, 50, 100, 150, 200, 250};
  // Worked with the linear function ((x - (c - 0.5)) / (w - 1) + 0.5) x 255: 50 gives 0.005 x 255
  // = 1, 100 gives 0.505 x 255 = 129, 150 gives 1.005 and is clamped to 255, and 0 falls below the
  // window.
  windowed8.center = "100";
  windowed8.width = "101";
  Image mono1 = ramp;
  mono1.photometric = "MONOCHROME1";
  Image flat = ramp;
  flat.pixels = {7, 7, 7, 7, 7, 7};
  Image flat1 = flat;
  flat1.photometric = "MONOCHROME1";
  Image signed12 = ramp;
  signed12.stored = 12;
  signed12.representation = 1;
  // The fifth bit pattern aside, each sample tests one step: sign extension from bit 11, dropping
  // bits above the stored 12, and both ends of the range.
  signed12.pixels = {0x0FFF, 0xF000 | 5, 0x0800, 0x07FF, 0, 1};  // -1, 5 (high bits masked), -2048, 2047, 0, 1
  signed12.slope = "2";
  signed12.intercept = "-1024";
  // A one-level window between -1026 (the stored 0x0FFF, -1 x 2 - 1024) and -1024.
  signed12.center = "-1025";
  // With a width of 1 the divisor w - 1 is zero, so the result has to come from the two limits
  // alone. Both meet at c - 0.5 = -1025.5: -1026 and -5120 lie below and give 0, while -1024,
  // -1022, -1014 and 3070 lie above and give 65535.
  signed12.width = "1";
  struct Case {
    const char* name;
    std::string syntax;
    bool explicit_vr, big;
    Image image;
    std::vector<int> expected;
    bool sequence = false;
  };
  // The samples run from 100 to 600, and the values fit a window of centre 350 and width 500. 200
  // gives 100 / 499 x 65535 = 13133, and 600 gives 500 / 499, clamped to 65535. MONOCHROME1
  // expects 65535 minus each value, such as 52402 for 13133.
  const std::vector<int> ramp16 = {0, 13133, 26267, 39400, 52533, 65535};  // the linear VOI function
  const Case cases[] = {
      {"explicit little-endian, window from the data", kExplicit, true, false, ramp, ramp16},
      {"implicit little-endian", kImplicit, false, false, ramp, ramp16},
      {"explicit big-endian", kBig, true, true, ramp, ramp16},
      {"no transfer syntax", "", true, false, ramp, ramp16},
      {"a trailing NUL on the syntax", std::string(kExplicit) + '\0', true, false, ramp, ramp16},
      {"private sequences skipped", kExplicit, true, false, ramp, ramp16, true},
      {"MONOCHROME1", kExplicit, true, false, mono1, {65535, 52402, 39268, 26135, 13002, 0}},
      {"all samples equal", kExplicit, true, false, flat, {0, 0, 0, 0, 0, 0}},
      {"all equal, MONOCHROME1", kExplicit, true, false, flat1, {65535, 65535, 65535, 65535, 65535, 65535}},
      {"8-bit with a window", kImplicit, false, false, windowed8, {0, 1, 129, 255, 255, 255}},
      {"signed 12-bit with rescale", kExplicit, true, false, signed12, {0, 65535, 0, 65535, 65535, 65535}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = with_preamble(c.syntax, data_set(c.image, c.explicit_vr, c.big, c.sequence));
    std::string error;
    auto doc = photodoc::decode_dicom(file.data(), file.size(), false, &error);
    ASSERT_NE(doc, nullptr) << error;
    EXPECT_EQ(doc->mode, photodoc::Mode::Grayscale);
    // The document keeps the allocated depth, not the stored one: the signed 12-bit case must come
    // out as 16 bits.
    EXPECT_EQ(doc->depth, c.image.allocated);
    EXPECT_NEAR(doc->dpi, 100, 1e-9) << "25.4 mm over the 0.254 mm column spacing";
    EXPECT_EQ(gray_values(*doc), c.expected);
  }
}

TEST(DicomReader, colour_planes_raw_data_sets_and_frames) {
  Image rgb;
  rgb.rows = 1;
  rgb.columns = 2;
  rgb.samples = 3;
  rgb.allocated = rgb.stored = 8;
  rgb.photometric = "RGB";
  // One frame of 1 x 2 RGB takes six bytes; with interleaved samples the second pixel is 40, 50,
  // 60.
  rgb.pixels = {10, 20, 30, 40, 50, 60, 99, 99, 99};  // a second frame's start is ignored
  std::string error;
  Bytes file = with_preamble(kExplicit, data_set(rgb, true, false));
  auto doc = photodoc::decode_dicom(file.data(), file.size(), false, &error);
  ASSERT_NE(doc, nullptr) << error;
  EXPECT_EQ(doc->mode, photodoc::Mode::RGB);
  auto* layer = doc->active_pixel_layer();
  EXPECT_EQ(layer->planes[0].row(0)[1], 40);
  EXPECT_EQ(layer->planes[2].row(0)[0], 30);
  EXPECT_EQ(layer->name, "Background");

  // Planar configuration 1 puts the red samples first.
  Writer w;
  // Read plane by plane, the same six bytes mean red 10, 20, then green 30, 40, then blue 50, 60.
  // That is why the checks below expect 20 and 30 where the interleaved file gave 40 in red and 30
  // in blue.
  const Bytes planar_set = [&] {
    Bytes set = data_set(rgb, true, false);
    Writer p;
    p.us(0x0006, 1);
    // Insert the planar element before the pixel data (the last 8 + 4 + 9 bytes).
    set.insert(set.end() - 21, p.out.begin(), p.out.end());
    return set;
  }();
  file = with_preamble(kExplicit, planar_set);
  doc = photodoc::decode_dicom(file.data(), file.size(), false, &error);
  ASSERT_NE(doc, nullptr) << error;
  EXPECT_EQ(doc->active_pixel_layer()->planes[0].row(0)[1], 20);
  EXPECT_EQ(doc->active_pixel_layer()->planes[1].row(0)[0], 30);

  // Without the preamble: only when the name says DICOM.
  Image gray;
  gray.pixels = {1, 2, 3, 4, 5, 6};
  const Bytes raw = data_set(gray, true, false);
  // The third argument stands for the name saying DICOM. The same bytes are refused without it and
  // open with it, in explicit and in implicit VR, though no transfer syntax tells the reader which
  // of the two it has.
  EXPECT_EQ(photodoc::decode_dicom(raw.data(), raw.size(), false, &error), nullptr);
  EXPECT_EQ(error, "not a DICOM file");
  doc = photodoc::decode_dicom(raw.data(), raw.size(), true, &error);
  ASSERT_NE(doc, nullptr) << error;
  const Bytes raw_implicit = data_set(gray, false, false);
  ASSERT_NE(photodoc::decode_dicom(raw_implicit.data(), raw_implicit.size(), true, &error), nullptr) << error;
}

// Each row expects one exact sentence, so the order of the reader's checks is fixed here as well:
// some files break more than one rule, and the sentence shows which check came first.
TEST(DicomReader, refusals_end_in_a_sentence) {
  Image good;
  good.pixels = {1, 2, 3, 4, 5, 6};
  Image deep12 = good;
  deep12.allocated = 12;
  Image two = good;
  two.samples = 2;
  // Three 16-bit samples for 2 x 3 pixels would need 36 bytes and the element holds 12. The
  // expected sentence is about 16-bit colour, so that check has to come before the one for a short
  // frame; the two-sample image works the same way.
  Image rgb16 = good;
  rgb16.samples = 3;
  Image empty = good;
  empty.rows = 0;
  // The element is well formed and its length matches its 6 bytes, but a frame needs 12. This
  // differs from `cut` below, where the length promises more bytes than the file has.
  Image short_frame = good;
  short_frame.pixels = {1, 2, 3};
  struct Case {
    const char* name;
    Bytes file;
    const char* sentence;
  };
  // The syntax claims uncompressed data while the pixel element has an undefined length. Columns
  // and sample layout are absent, so the refusal has to come before those are looked at.
  Bytes encapsulated = with_preamble(kExplicit, [] {
    Writer w;
    w.us(0x0010, 1);
    w.element(0x7FE0, 0x0010, "OB", {}, 0xFFFFFFFF);
    w.element(0xFFFE, 0xE000, "", {});
    w.element(0xFFFE, 0xE0DD, "", {});
    return w.out;
  }());
  Bytes cut = with_preamble(kExplicit, data_set(good, true, false));
  // The pixel element still states 12 bytes but only 9 follow.
  cut.resize(cut.size() - 3);
  Bytes no_pixels = with_preamble(kExplicit, [] {
    Writer w;
    w.us(0x0010, 1);
    return w.out;
  }());
  const Case cases[] = {
      {"short", Bytes(10, 0), "not a DICOM file"},
      {"no signature", Bytes(200, 0), "not a DICOM file"},
      {"JPEG baseline", with_preamble("1.2.840.10008.1.2.4.50", data_set(good, true, false)),
       "unsupported DICOM transfer syntax (1.2.840.10008.1.2.4.50) \u2014 only uncompressed files can be opened"},
      {"encapsulated", encapsulated, "compressed (encapsulated) DICOM pixel data is not supported"},
      {"cut pixel data", cut, "truncated DICOM pixel data"},
      {"no pixel data", no_pixels, "no DICOM pixel data found"},
      {"12 bits allocated", with_preamble(kExplicit, data_set(deep12, true, false)), "unsupported DICOM bit depth (12)"},
      {"two samples", with_preamble(kExplicit, data_set(two, true, false)), "unsupported DICOM samples per pixel"},
      {"16-bit colour", with_preamble(kExplicit, data_set(rgb16, true, false)), "16-bit RGB DICOM is not supported"},
      {"no rows", with_preamble(kExplicit, data_set(empty, true, false)), "DICOM image size unsupported"},
      {"short frame", with_preamble(kExplicit, data_set(short_frame, true, false)),
       "DICOM pixel data shorter than one frame"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(photodoc::decode_dicom(c.file.data(), c.file.size(), false, &error), nullptr) << c.name;
    EXPECT_EQ(error, c.sentence) << c.name;
  }
  // Every cut of a good file refuses cleanly.
  const Bytes whole = with_preamble(kBig, data_set(good, true, true, true));
  for (std::size_t n = 0; n < whole.size(); ++n) {
    // A fresh string for each length keeps a message left from the previous cut from passing the
    // check for an empty one.
    std::string error;
    EXPECT_EQ(photodoc::decode_dicom(whole.data(), n, false, &error), nullptr) << n;
    EXPECT_FALSE(error.empty()) << n;
  }
}

constexpr const char* kRle = "1.2.840.10008.1.2.5";
constexpr const char* kJpeg2000 = "1.2.840.10008.1.2.4.90";
constexpr const char* kDeflated = "1.2.840.10008.1.2.1.99";

// Sequences nested `depth` deep, each an item holding the next, ahead of a
// 2 x 2 image; in the encoding `syntax` names.
struct Nesting {
  // Counts the sequences, including the outermost UN when unknown_vr is set, so that case needs at
  // least 1.
  int depth = 1;
  std::string syntax = kExplicit;
  bool lengths_given = false;  // else undefined lengths closed by delimiters
  bool unknown_vr = false;     // the outermost is a UN of undefined length (implicit VR inside)
  // Encapsulated syntaxes need 8 here, because nested() cuts off a pixel element of exactly 16
  // bytes for them. With 12 the own reader would not decode the image, so the file would have a
  // reason to go on to another decoder.
  std::uint16_t allocated = 8;
  bool after_pixels = false;   // the sequences follow the pixel data
};

// Sequences and items in implicit or explicit VR, little endian.
Bytes sequences(int depth, bool explicit_vr, bool lengths_given) {
  Writer w{explicit_vr, false, {}};
  // With lengths given, each level holds the headers of the levels below.
  const std::uint32_t level = (explicit_vr ? 12 : 8) + 8;
  for (int i = 0; i < depth; ++i) {
    const std::uint32_t item = lengths_given ? static_cast<std::uint32_t>(depth - 1 - i) * level : 0xFFFFFFFF;
    w.element(0x0008, 0x1115, "SQ", {}, lengths_given ? 8 + item : 0xFFFFFFFF);
    w.element(0xFFFE, 0xE000, "", {}, item);
  }
  // Delimiters close from the inside out, the item before its sequence. Since the headers hold no
  // level number, the same pair repeated `depth` times does it.
  for (int i = 0; i < depth && !lengths_given; ++i) {
    w.element(0xFFFE, 0xE00D, "", {});
    w.element(0xFFFE, 0xE0DD, "", {});
  }
  return w.out;
}

// The frame of a 2 x 2 8-bit image as RLE: one segment of one literal run.
Bytes rle_frame(const Bytes& pixels) {
  // The RLE header is 64 bytes of little-endian 32-bit numbers: the count of segments, then their
  // offsets. Here it says one segment, starting right behind the header at 64.
  Bytes frame(64, 0);
  frame[0] = 1;
  frame[4] = 64;
  // A literal run is announced by its length minus one, so this holds for 1 to 128 pixels. Four
  // pixels give 3 and four bytes, 69 bytes in all, padded to 70.
  frame.push_back(static_cast<std::uint8_t>(pixels.size() - 1));
  frame.insert(frame.end(), pixels.begin(), pixels.end());
  if (frame.size() % 2) frame.push_back(0);
  return frame;
}

// Builds the sequences and the image apart, joins them in the order asked for, then deflates the
// result if the syntax wants it. The meta group is added last, so it stays readable in every
// syntax.
Bytes nested(const Nesting& n) {
  const bool explicit_vr = n.syntax != kImplicit;
  Writer w{explicit_vr, false, {}};
  Bytes nest;
  if (n.unknown_vr) {
    w.element(0x0009, 0x1010, "UN", {}, 0xFFFFFFFF);
    Writer item{false, false, {}};
    item.element(0xFFFE, 0xE000, "", {}, 0xFFFFFFFF);
    nest = w.out;
    // The UN itself is the first level, so one fewer is written inside, in implicit VR although
    // the data set around it is explicit.
    const Bytes inner = sequences(n.depth - 1, false, n.lengths_given);
    nest.insert(nest.end(), item.out.begin(), item.out.end());
    nest.insert(nest.end(), inner.begin(), inner.end());
    Writer close{false, false, {}};
    close.element(0xFFFE, 0xE00D, "", {});
    close.element(0xFFFE, 0xE0DD, "", {});
    nest.insert(nest.end(), close.out.begin(), close.out.end());
    // The header has been copied into `nest`; the buffer is emptied so that `w` holds nothing that
    // has already been used.
    w.out.clear();
  } else {
    nest = sequences(n.depth, explicit_vr, n.lengths_given);
  }
  Image im;
  im.rows = im.columns = 2;
  im.allocated = im.stored = n.allocated;
  // The samples already span 0 to 255, so a window taken from the data leaves them as they are and
  // a test can expect the same four values back.
  im.pixels = {0, 255, 255, 0};
  Bytes image = data_set(im, explicit_vr, false);
  const bool encapsulated = n.syntax == kRle || n.syntax == kJpeg2000;
  if (encapsulated) {
    // The pixel data (the last 12 + 4 bytes) as an offset table and one fragment.
    image.resize(image.size() - 16);
    Writer px;
    px.element(0x7FE0, 0x0010, "OB", {}, 0xFFFFFFFF);
    px.element(0xFFFE, 0xE000, "", {});
    // JPEG 2000 files get this RLE frame too. It is no JPEG 2000 stream, which does not matter to
    // a test that expects the refusal before any frame is decoded.
    px.element(0xFFFE, 0xE000, "", rle_frame({0, 255, 255, 0}));
    px.element(0xFFFE, 0xE0DD, "", {});
    image.insert(image.end(), px.out.begin(), px.out.end());
  }
  Bytes set = n.after_pixels ? image : nest;
  const Bytes& rest = n.after_pixels ? nest : image;
  set.insert(set.end(), rest.begin(), rest.end());
  // Negative window bits ask zlib for a raw deflate stream without its header and checksum, the
  // form this transfer syntax uses.
  if (n.syntax == kDeflated) set = fixtures::deflate_bytes(set.data(), set.size(), -MAX_WBITS);
  return with_preamble(n.syntax, set);
}

Bytes nested_sequences(int depth) { return nested({.depth = depth}); }

// The whole data set is walked before anything is decoded: sequences with
// lengths given are entered too, a UN of undefined length is read in
// implicit VR, and the count of elements is bounded.
TEST(DicomReader, the_whole_data_set_is_walked_and_bounded) {
  // Sets elements before or after a 2 x 2 image that would open by itself, so a refusal can be put
  // down to the added elements.
  const auto with_elements = [](const Bytes& head, const Bytes& tail) {
    Image im;
    im.rows = im.columns = 2;
    im.allocated = im.stored = 8;
    im.pixels = {0, 255, 255, 0};
    Bytes set = head;
    const Bytes image = data_set(im, true, false);
    set.insert(set.end(), image.begin(), image.end());
    set.insert(set.end(), tail.begin(), tail.end());
    return with_preamble(kExplicit, set);
  };
  Writer unknown;
  unknown.element(0x0009, 0x1000, "QQ", {0, 0});
  Writer stray_item;
  stray_item.element(0xFFFE, 0xE000, "", {});
  Writer many;
  // The loop runs to and including 1'000'000. Each element is an empty one of 8 bytes, so the
  // limit is passed by count in a file of about 8 MB.
  for (int i = 0; i <= 1'000'000; ++i) many.element(0x0009, 0x1000, "LO", {});
  Image gray;
  gray.rows = gray.columns = 2;
  gray.allocated = gray.stored = 8;
  gray.pixels = {0, 255, 255, 0};
  // An item of defined length that still ends in an Item Delimitation Item.
  Writer closed;
  // The item's length of 8 covers the delimiter itself, which is the only thing inside it. The
  // bytes are written out by hand because element() would add the header of the sequence but not
  // of its content.
  closed.element(0x0008, 0x1115, "SQ", {0xFE, 0xFF, 0x00, 0xE0, 8, 0, 0, 0, 0xFE, 0xFF, 0x0D, 0xE0, 0, 0, 0, 0});
  Bytes open_fragments = with_preamble(kExplicit, [] {
    Writer w;
    w.element(0x7FE0, 0x0010, "OB", {}, 0xFFFFFFFF);
    w.element(0xFFFE, 0xE000, "", {});
    return w.out;
  }());
  struct Case {
    const char* name;
    Bytes file;
    const char* sentence;  // null: opens
  };
  // The 16 and 17 level rows hold the nesting limit from both sides; a change of the limit has to
  // move both. The row with 40 levels behind the pixels shows that the walk does not stop once the
  // image has been found.
  const Case cases[] = {
      {"16 levels, lengths given", nested({.depth = 16, .lengths_given = true}), nullptr},
      {"17 levels, lengths given", nested({.depth = 17, .lengths_given = true}), "DICOM sequences nested too deeply"},
      {"17 levels, implicit VR", nested({.depth = 17, .syntax = kImplicit, .lengths_given = true}),
       "DICOM sequences nested too deeply"},
      {"a UN sequence in implicit VR", nested({.depth = 3, .unknown_vr = true}), nullptr},
      {"deep behind the pixel data", nested({.depth = 40, .after_pixels = true}), "DICOM sequences nested too deeply"},
      {"three bytes of padding at the end", with_elements({}, {0, 0, 0}), nullptr},
      {"no syntax named, implicit VR", with_preamble("", data_set(gray, false, false)), nullptr},
      {"an item of defined length closed by a delimiter", with_elements(closed.out, {}), nullptr},
      {"a VR the standard does not define", with_elements(unknown.out, {}), "malformed DICOM element"},
      {"an item outside any sequence", with_elements(stray_item.out, {}), "malformed DICOM element"},
      {"a million and one elements", with_elements(many.out, {}), "the DICOM data set holds too many elements"},
      {"fragments without their delimiter", open_fragments, "truncated DICOM pixel data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // Starts as the opposite of what a refused row expects, so a reader that leaves the flag alone
    // fails the check below.
    bool malformed = false;
    auto doc = photodoc::decode_dicom(c.file.data(), c.file.size(), false, &error, nullptr, &malformed);
    if (!c.sentence) {
      ASSERT_NE(doc, nullptr) << error;
      EXPECT_EQ(gray_values(*doc), (std::vector<int>{0, 255, 255, 0}));
      continue;
    }
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(error, c.sentence);
    EXPECT_TRUE(malformed) << "a malformed file must go to no other decoder";
  }
}

// A file the own reader refuses as damaged goes to no other decoder: its
// sentence is the reader's, and names no temporary copy. dcmtk reads the
// shallow twin of the deep file, so its form is sound.
TEST(DicomRoad, a_file_refused_as_damaged_is_handed_to_no_other_decoder) {
  korvi::testing::TempDir dir;
  Image good;
  good.pixels = {1, 2, 3, 4, 5, 6};
  Bytes cut = with_preamble(kExplicit, data_set(good, true, false));
  cut.resize(cut.size() - 3);
  Bytes bad_sequence = nested_sequences(3);
  // The 12 bytes skipped are the outermost sequence's header, so this changes the low byte of the
  // item's group: 0xFFFE becomes 0xFF55, which is no item.
  bad_sequence[with_preamble(kExplicit, {}).size() + 12] = 0x55;  // the first item's tag
  struct Case {
    const char* name;
    Bytes file;
    const char* sentence;  // null: opens
  };
  const Case cases[] = {
      {"nested 12 deep", nested_sequences(12), nullptr},
      {"nested 6000 deep", nested_sequences(6000), "DICOM sequences nested too deeply"},
      {"a damaged sequence", bad_sequence, "malformed DICOM sequence"},
      {"cut in its pixels", cut, "truncated DICOM pixel data"},
  };
  // dcmdump is an extra check on the generated file; without it the test still covers the reader.
  const bool dcmdump = korvi::testing::program_on_path("dcmdump");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = dir / "scan.dcm";
    ASSERT_TRUE(platform::write_file_atomically(file, std::string_view(reinterpret_cast<const char*>(c.file.data()),
                                                                       c.file.size())));
    std::string error;
    auto doc = photodoc::open_file(file.string(), &error);
    if (!c.sentence) {
      ASSERT_NE(doc, nullptr) << error;
      EXPECT_EQ(gray_values(*doc), (std::vector<int>{0, 255, 255, 0}));
      std::string why;
      if (dcmdump) {
        EXPECT_TRUE(korvi::testing::run_program({"dcmdump", file.string()}, {}, &why)) << why;
      }
      continue;
    }
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(error, c.sentence);
    // A slash would show the path of the file or of a temporary copy made for another decoder.
    EXPECT_EQ(error.find('/'), std::string::npos) << "names a path";
  }
}

// Points TMPDIR at a folder of its own while it lives, so that a test sees
// every temporary copy an import makes.
class TempRoot {
 public:
  TempRoot() {
    // The value is copied into a string because the pointer from getenv may not outlive the setenv
    // that follows.
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", dir_.path().c_str(), 1);
  }
  // TMPDIR belongs to the whole process, so it is put back exactly, including the case where it
  // was not set. This body runs before dir_ is destroyed, so the variable does not point at the
  // folder any longer by then.
  ~TempRoot() {
    if (old_) {
      setenv("TMPDIR", old_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  // Lists the top level of the folder, which is enough to notice a file or folder left behind.
  std::vector<std::string> left() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) names.push_back(entry.path().filename());
    return names;
  }

 private:
  korvi::testing::TempDir dir_;
  std::optional<std::string> old_;
};

// Deep files of every syntax, sequences before or after the pixel data, are
// refused as malformed on the own reader's roads and on the roads straight
// to the system decoder (thumbnails, Place, pasted bytes); OpenImageIO,
// whose parser recursed until the stack ran out, never sees them.
TEST(DicomRoad, deep_sequences_are_refused_on_every_road_whatever_the_syntax) {
  struct Case {
    const char* name;
    Nesting nesting;
  };
  // Every row is 6000 deep and has to give the nesting sentence, even where the syntax or the 12
  // allocated bits would be refused too. The walk over the data set therefore has to come before
  // the checks for syntax and depth.
  const Case cases[] = {
      {"RLE, delimited", {.depth = 6000, .syntax = kRle}},
      {"RLE, lengths given", {.depth = 6000, .syntax = kRle, .lengths_given = true}},
      {"JPEG 2000", {.depth = 6000, .syntax = kJpeg2000}},
      {"RLE, behind the pixel data", {.depth = 6000, .syntax = kRle, .after_pixels = true}},
      {"deflated", {.depth = 6000, .syntax = kDeflated, .lengths_given = true}},
      {"uncompressed 12-bit, lengths given", {.depth = 6000, .lengths_given = true, .allocated = 12}},
      {"implicit 12-bit, lengths given", {.depth = 6000, .syntax = kImplicit, .lengths_given = true, .allocated = 12}},
      {"a UN holding implicit sequences", {.depth = 6000, .unknown_vr = true, .allocated = 12}},
  };
  // Made before TMPDIR is redirected, so the test's own input does not turn up in temp.left().
  korvi::testing::TempDir dir;
  TempRoot temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = nested(c.nesting);
    const std::filesystem::path path = dir / "scan.dcm";
    ASSERT_TRUE(platform::write_file_atomically(
        path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size())));
    std::string error;
    EXPECT_EQ(photodoc::open_file(path.string(), &error), nullptr);
    EXPECT_EQ(error, "DICOM sequences nested too deeply");
    // Cleared so that the next road has to supply the sentence itself.
    error.clear();
    EXPECT_EQ(photodoc::open_image_forward(file.data(), file.size(), "scan.dcm", &error), nullptr);
    EXPECT_EQ(error, "DICOM sequences nested too deeply");
    // A source is expected to exist even for a refused file: the failure shows as zero images and
    // in open_failure(), which wraps the reader's sentence in one of its own.
    std::unique_ptr<photodoc::ImageSource> sources[] = {
        photodoc::ImageSource::from_path(path.string()),
        photodoc::ImageSource::from_bytes({file.data(), file.size()}, ""),
    };
    for (const auto& source : sources) {
      ASSERT_NE(source, nullptr);
      EXPECT_EQ(source->image_count(), 0);
      EXPECT_EQ(source->open_failure(), "The DICOM file is damaged: DICOM sequences nested too deeply.");
    }
    EXPECT_EQ(temp.left(), std::vector<std::string>{});
  }
}

// A sound file of a syntax the own reader does not decode still goes on to
// OpenImageIO; its answer names no temporary copy, and none is left.
TEST(DicomRoad, sound_compressed_files_go_on_to_openimageio) {
  TempRoot temp;
  const Bytes rle = nested({.depth = 3, .syntax = kRle});
  if (korvi::testing::program_on_path("dcmdump")) {
    // Lives in this block alone, so that a folder it may have created under the redirected TMPDIR
    // is no longer in use when left() is checked.
    korvi::testing::TempDir dir;
    ASSERT_TRUE(platform::write_file_atomically(
        dir / "rle.dcm", std::string_view(reinterpret_cast<const char*>(rle.data()), rle.size())));
    std::string why;
    EXPECT_TRUE(korvi::testing::run_program({"dcmdump", "-q", (dir / "rle.dcm").string()}, {}, &why)) << why;
  }
  std::string error;
  // Starts as true, because an unsupported syntax has to be told apart from damage: the reader
  // must clear the flag, and that is what lets the file go on to another decoder.
  bool malformed = true;
  EXPECT_EQ(photodoc::decode_dicom(rle.data(), rle.size(), false, &error, nullptr, &malformed), nullptr);
  EXPECT_FALSE(malformed);
  EXPECT_EQ(error, "unsupported DICOM transfer syntax (1.2.840.10008.1.2.5) \u2014 only uncompressed files can be opened");
  error.clear();
  // OpenImageIO's DICOM reader answers, whether or not it decodes RLE.
  if (!photodoc::open_image_forward(rle.data(), rle.size(), "scan.dcm", &error)) {
    // rfind with position 0 can match at the start alone, which makes this a test for the prefix.
    EXPECT_EQ(error.rfind("The DICOM file ", 0), 0u) << error;
    EXPECT_EQ(error.find('/'), std::string::npos) << error;
  }
  EXPECT_EQ(temp.left(), std::vector<std::string>{});

  const Bytes deflated = nested({.depth = 3, .syntax = kDeflated});
  error.clear();
  auto doc = photodoc::open_image_forward(deflated.data(), deflated.size(), "scan.dcm", &error);
  ASSERT_NE(doc, nullptr) << error;
  EXPECT_EQ(doc->width, 2);
  EXPECT_EQ(doc->height, 2);
  EXPECT_EQ(temp.left(), std::vector<std::string>{});
}

// img2dcm wraps a JPEG file as it is; the frame opens as that JPEG does.
TEST(DicomRoad, jpeg_coded_files_of_img2dcm_open_as_their_jpeg) {
  for (const char* tool : {"img2dcm", "dcmdump", "convert"}) {
    if (!korvi::testing::program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  korvi::testing::TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> make;  // OUT the JPEG
    photodoc::Mode mode;
  };
  const Case cases[] = {
      {"gray", {"convert", "-size", "24x16", "gradient:", "OUT"}, photodoc::Mode::Grayscale},
      {"colour", {"convert", "-size", "24x16", "gradient:red-blue", "-type", "TrueColor", "OUT"},
       photodoc::Mode::RGB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path jpeg = dir / "picture.jpg", dcm = dir / "picture.dcm";
    std::vector<std::string> make = c.make;
    // The last argument is the placeholder OUT in each row and is replaced by the real path.
    make.back() = jpeg.string();
    std::string why;
    ASSERT_TRUE(korvi::testing::run_program(make, {}, &why)) << why;
    ASSERT_TRUE(korvi::testing::run_program({"img2dcm", jpeg.string(), dcm.string()}, {}, &why)) << why;
    std::string dump;
    ASSERT_TRUE(korvi::testing::run_program_output({"dcmdump", dcm.string()}, &dump, {}, &why)) << why;
    // Makes sure that the tool kept the JPEG coding; with decoded pixels in the file the
    // comparison below would prove nothing about this road.
    ASSERT_NE(dump.find("=JPEGBaseline"), std::string::npos) << dump;
    std::string error;
    auto ours = photodoc::open_file(dcm.string(), &error);
    ASSERT_NE(ours, nullptr) << error;
    auto theirs = photodoc::open_file(jpeg.string(), &error);
    ASSERT_NE(theirs, nullptr) << error;
    EXPECT_EQ(ours->mode, c.mode);
    ASSERT_EQ(ours->width, 24);
    ASSERT_EQ(ours->height, 16);
    auto* a = ours->active_pixel_layer();
    auto* b = theirs->active_pixel_layer();
    ASSERT_EQ(a->planes.size(), b->planes.size());
    for (std::size_t k = 0; k < a->planes.size(); ++k) {
      // 24 is the image width, so each call compares one full row of 8-bit samples.
      for (int y = 0; y < 16; ++y) EXPECT_EQ(std::memcmp(a->planes[k].row(y), b->planes[k].row(y), 24), 0) << k << y;
    }
    // A cut before the frame's end is refused with a sentence; one in the
    // closing delimiter (8 bytes) still holds the whole frame.
    std::string bytes;
    ASSERT_TRUE(platform::read_file(dcm, &bytes));
    // Steps of 7 keep the number of decodes down and still leave exactly one cut that loses
    // between 1 and 7 bytes, the case of a damaged closing delimiter.
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
      error.clear();
      auto cut = photodoc::open_image_forward(reinterpret_cast<const std::uint8_t*>(bytes.data()), n, "picture.dcm",
                                              &error);
      // With 8 or more bytes gone the whole delimiter is missing and the file must be refused.
      // With fewer gone either result passes, as long as a refusal comes with a message.
      if (n + 8 <= bytes.size()) {
        EXPECT_EQ(cut, nullptr) << n;
      }
      if (!cut) {
        EXPECT_FALSE(error.empty()) << n;
      }
    }
  }
}

// pydicom writes the files; dcm2pnm renders them with the window of the
// data (+Wm) or the file's own (+Ww); ours must agree.
TEST(DicomFiles, pydicom_files_match_dcm2pnm) {
  const char* python = "/usr/bin/python3";
  if (!korvi::testing::program_on_path("dcm2pnm") ||
      !korvi::testing::run_program({python, "-c", "import pydicom, numpy"})) {
    GTEST_SKIP() << "dcm2pnm (dcmtk) or pydicom is not installed";
  }
  korvi::testing::TempDir dir;
  // The unsigned samples reach 39 x 90 + 23 x 11 = 3763 and the signed ones run from -1200 to
  // 1301, so both fit 12 stored bits. After slope 2 and intercept -100 the signed ones span -2500
  // to 2502, wider than the window of 2000, so clamping is tested at both ends.
  const std::string script = R"(
import sys, numpy as np, pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, ImplicitVRLittleEndian, ExplicitVRBigEndian, SecondaryCaptureImageStorage, generate_uid
out, kind = sys.argv[1], sys.argv[2]
syntax = {'implicit': ImplicitVRLittleEndian, 'explicit': ExplicitVRLittleEndian, 'big': ExplicitVRBigEndian,
          'mono1': ExplicitVRLittleEndian, 'signed': ExplicitVRLittleEndian}[kind]
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = SecondaryCaptureImageStorage
meta.MediaStorageSOPInstanceUID = generate_uid()
meta.TransferSyntaxUID = syntax
ds = Dataset()
ds.file_meta = meta
ds.is_little_endian = syntax != ExplicitVRBigEndian
ds.is_implicit_VR = syntax == ImplicitVRLittleEndian
ds.SOPClassUID = SecondaryCaptureImageStorage
ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
ds.Modality = 'OT'
ds.Rows, ds.Columns = 24, 40
ds.SamplesPerPixel = 1
ds.PhotometricInterpretation = 'MONOCHROME1' if kind == 'mono1' else 'MONOCHROME2'
ds.BitsAllocated, ds.BitsStored, ds.HighBit = 16, 12, 11
y, x = np.mgrid[0:24, 0:40]
if kind == 'signed':
    ds.PixelRepresentation = 1
    a = (x * 60 - 1200 + y * 7).astype(np.int16)
    ds.RescaleSlope, ds.RescaleIntercept = 2, -100
    ds.WindowCenter, ds.WindowWidth = -300, 2000
else:
    ds.PixelRepresentation = 0
    a = (x * 90 + y * 11).astype(np.uint16)
if not ds.is_little_endian:
    a = a.byteswap()
ds.PixelData = a.tobytes()
ds.save_as(out, write_like_original=False)
)";
  const auto py = dir / "make.py";
  ASSERT_TRUE(platform::write_file_atomically(py, script, nullptr, 0644));
  for (const char* kind : {"implicit", "explicit", "big", "mono1", "signed"}) {
    SCOPED_TRACE(kind);
    const auto dcm = dir / (std::string(kind) + ".dcm");
    const auto pgm = dir / (std::string(kind) + ".pgm");
    std::string why;
    ASSERT_TRUE(korvi::testing::run_program({python, py.string(), dcm.string(), kind}, {}, &why)) << why;
    // The window passed to dcm2pnm has to repeat the WindowCenter and WindowWidth that the script
    // writes for this kind.
    const bool own_window = std::string(kind) == "signed";
    std::vector<std::string> argv = {"dcm2pnm", "--write-16-bit-pnm"};
    if (own_window) {
      argv.insert(argv.end(), {"+Ww", "-300", "2000"});
    } else {
      argv.push_back("+Wm");
    }
    argv.insert(argv.end(), {dcm.string(), pgm.string()});
    ASSERT_TRUE(korvi::testing::run_program(argv, {}, &why)) << why;
    std::string error;
    auto doc = photodoc::open_file(dcm.string(), &error);
    ASSERT_NE(doc, nullptr) << error;
    ASSERT_EQ(doc->width, 40);
    // dcm2pnm writes 16 bits as a plain (text) PGM.
    std::string theirs;
    ASSERT_TRUE(platform::read_file(pgm, &theirs));
    std::vector<long> tokens;
    // Starts behind the first line, the format mark, so the tokens are width, height, highest
    // value and then the samples. Without a line break `at` is past the end, no token is read and
    // the count check fails.
    std::size_t at = theirs.find('\n');
    while (at < theirs.size()) {
      while (at < theirs.size() && std::isspace(static_cast<unsigned char>(theirs[at]))) ++at;
      std::size_t end = at;
      while (end < theirs.size() && !std::isspace(static_cast<unsigned char>(theirs[end]))) ++end;
      if (end > at) tokens.push_back(std::stol(theirs.substr(at, end - at)));
      at = end;
    }
    ASSERT_EQ(tokens.size(), 3u + 24 * 40);
    // Both sides must use the full 16-bit scale, or the samples could not be compared as they are.
    ASSERT_EQ(tokens[2], 65535);
    const std::vector<int> ours = gray_values(*doc);
    // dcmtk's window of the data is a fraction of a stored level wider.
    for (std::size_t i = 0; i < ours.size(); ++i) ASSERT_NEAR(ours[i], tokens[3 + i], 64) << i;
  }
}

}  // namespace
