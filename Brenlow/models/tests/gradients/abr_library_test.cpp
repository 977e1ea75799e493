// ABR brush libraries: version 1 and 2 records, version 6 sections with
// their descriptor and tips, the version 2 writer read back, and the import
// and export of the raster presets over them. Fixtures are built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "Brenlow/models/swatch-library/WexoABRLibrary.h"
#include "Brenlow/models/swatch-library/WexoPSWriter.h"
#include "Brenlow/models/swatch-library/brush_library_transfer.h"
#include "Brenlow/models/tests/gradients/descriptor_bombs.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/temp_dir.h"

extern "C" {
// AddressSanitizer's allocator interface; absent (null) in other builds.
[[gnu::weak]] int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                             void (*free_hook)(const volatile void*));
[[gnu::weak]] std::size_t __sanitizer_get_allocated_size(const volatile void* p);
[[gnu::weak]] int __sanitizer_get_ownership(const volatile void* p);
}

namespace brenlow {
namespace {

// The most heap bytes live at once while `run` runs, beyond those live
// before: counted allocation by allocation under AddressSanitizer (whose
// quarantine keeps freed memory resident), else the resident peak's growth.
std::atomic<std::int64_t> g_live{0};
// The hooks may run on any allocating thread, hence the atomics. g_live is signed: a block
// allocated before the hooks were installed is subtracted on free without ever having been added,
// so it can sink below zero. Differences from a starting value are what count.
std::atomic<std::int64_t> g_peak{0};
void on_malloc(const volatile void*, std::size_t size) {
  const std::int64_t live = g_live.fetch_add(std::int64_t(size)) + std::int64_t(size);
  // A failed exchange loads the current peak into `peak` and the test runs again. With live at 300
  // and a peak of 200 it stores 300, unless another thread has meanwhile stored 350, which ends
  // the loop with that value kept.
  for (std::int64_t peak = g_peak.load(); live > peak && !g_peak.compare_exchange_weak(peak, live);) {
  }
}
void on_free(const volatile void* p) {
  // The size is asked of the allocator because the free hook is given the pointer alone; a null or
  // foreign pointer is skipped.
  if (p && __sanitizer_get_ownership(p)) g_live.fetch_sub(std::int64_t(__sanitizer_get_allocated_size(p)));
}
template <typename Run>
std::uint64_t peak_growth(Run run) {
  // The weak symbols are tested before any is called, since calling a null one would crash. The
  // static makes the installation happen once per Run type; a 0 from the installer leads to the
  // resident-memory path.
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size &&
                             __sanitizer_get_ownership &&
                             __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
  if (hooked) {
    const std::int64_t start = g_live.load();
    g_peak.store(start);
    run();
    return std::uint64_t(std::max<std::int64_t>(0, g_peak.load() - start));
  }
  korvi::testing::reset_peak_rss();
  const long start = korvi::testing::resident_kb();
  run();
  return std::uint64_t(std::max(0L, korvi::testing::peak_rss_kb() - start)) * 1024;
}

using Bytes = std::vector<std::uint8_t>;

// Big-endian, as the format wants it; the casts keep the low eight bits, so 0x1234 becomes 0x12,
// 0x34.
Bytes u16(std::uint32_t v) { return {std::uint8_t(v >> 8), std::uint8_t(v)}; }
Bytes u32(std::uint32_t v) { return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)}; }
Bytes ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes unicode(const std::string& s) {
  WexoPSWriter w;
  w.appendUnicodeString(s);
  return w.bytes();
}
// The 19-byte tip header and its image data.
Bytes tip(std::uint32_t rows, std::uint32_t cols, int depth, bool packbits, const Bytes& data) {
  // 4 × 4 bytes for the box, 2 for the depth and 1 for the compression flag make the 19. With top
  // and left at 0, bottom and right equal the rows and columns.
  return cat({u32(0), u32(0), u32(rows), u32(cols), u16(std::uint32_t(depth)), Bytes{std::uint8_t(packbits)}, data});
}
// A version 1 or 2 record.
Bytes record(int type, const Bytes& body) { return cat({u16(std::uint32_t(type)), u32(std::uint32_t(body.size())), body}); }
Bytes computed(int version, std::int16_t spacing, const std::string& name, std::int16_t diameter, std::int16_t roundness,
               std::int16_t angle, std::int16_t hardness) {
  // The signed values pass through uint16_t and keep their two's complement bits: an angle of -45
  // is written as 0xFFD3 and must be read back as signed. The name is left out of version 1
  // entirely, not written as empty.
  return record(1, cat({u32(0), u16(std::uint16_t(spacing)), version == 2 ? unicode(name) : Bytes{},
                        u16(std::uint16_t(diameter)), u16(std::uint16_t(roundness)), u16(std::uint16_t(angle)),
                        u16(std::uint16_t(hardness))}));
}
Bytes sampled(int version, std::uint16_t spacing, const std::string& name, const Bytes& tip_bytes) {
  // Between the name and the tip lie 9 bytes, one single byte and four 16-bit values, all zero
  // here.
  return record(2, cat({u32(0), u16(spacing), version == 2 ? unicode(name) : Bytes{}, Bytes{0}, u16(0), u16(0), u16(0),
                        u16(0), tip_bytes}));
}
Bytes library(int version, const std::vector<Bytes>& records) {
  Bytes out = cat({u16(std::uint32_t(version)), u16(std::uint32_t(records.size()))});
  for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}
WexoABRReadResult read(const Bytes& bytes) { return WexoABRLibrary::read(bytes); }

TEST(ABRLibrary, version_1_and_2_records_and_their_messages) {
  // One byte cannot hold the 16-bit version, so the file counts as empty.
  const WexoABRReadResult empty = read({1});
  EXPECT_EQ(empty.message, "The file is empty.");
  const WexoABRReadResult v3 = read(u16(3));
  EXPECT_EQ(v3.version, 3);
  EXPECT_EQ(v3.message, "Brush libraries of version 3 are not supported (versions 1, 2 and 6 to 10 are).");
  EXPECT_EQ(read(cat({u16(2), u16(0)})).message, "This library declares no brushes.");
  // 4097 is one above the limit of 4096. A count over it is refused outright here, whereas version
  // 6 keeps the first 4096.
  EXPECT_EQ(read(cat({u16(2), u16(4097)})).message, "This library declares no brushes.");

  // A diameter of 0 drops the brush. The header promised one brush, so the message differs from
  // the one for a declared count of 0.
  const WexoABRReadResult zero = read(library(2, {computed(2, 25, "Z", 0, 100, 0, 100)}));
  EXPECT_TRUE(zero.brushes.empty());
  EXPECT_EQ(zero.message, "No brushes could be read from this library.");

  const WexoABRReadResult mixed = read(library(2, {
      computed(2, 0, "Oval", 40, 150, 30, 120),
      computed(2, 1200, "Wide", 10, 100, 0, -5),
      computed(2, 25, "", 12, 100, 0, 50),
      record(7, u32(0)),
      record(1, u32(0)),  // no spacing: 25; no diameter: skipped
  }));
  ASSERT_EQ(mixed.brushes.size(), 3u);
  EXPECT_FALSE(mixed.message);
  // Oval counts through its angle of 30; the other two have an angle of 0 and a full roundness.
  EXPECT_EQ(mixed.shapeApproximated, 1);
  // Out-of-range values are pulled in, not refused: spacing 0 to 1 and 1200 to 999, roundness 150
  // to 100, hardness 120 to 100 and -5 to 0.
  EXPECT_EQ(mixed.brushes[0].spacing, 1);
  EXPECT_EQ(mixed.brushes[0].roundness, 100);
  EXPECT_EQ(mixed.brushes[0].angle, 30);
  EXPECT_EQ(mixed.brushes[0].hardness, 100);
  EXPECT_EQ(mixed.brushes[1].spacing, 999);
  EXPECT_EQ(mixed.brushes[1].hardness, 0);
  EXPECT_EQ(mixed.brushes[2].name, "Brush 3");

  Bytes cut = library(2, {computed(2, 25, "A", 5, 100, 0, 100), computed(2, 25, "B", 5, 100, 0, 100)});
  // Three bytes short, the second record no longer holds the length it declares. The first brush
  // is kept and the message names the place of the cut.
  cut.resize(cut.size() - 3);
  const WexoABRReadResult short_file = read(cut);
  EXPECT_EQ(short_file.brushes.size(), 1u);
  EXPECT_EQ(short_file.message, "The file ends inside brush 2 of 2.");

  // Version 1 has no names.
  const WexoABRReadResult v1 = read(library(1, {computed(1, 30, "", 9, 100, 0, 80)}));
  ASSERT_EQ(v1.brushes.size(), 1u);
  EXPECT_EQ(v1.brushes[0].name, "Brush 1");
  EXPECT_EQ(v1.brushes[0].spacing, 30);
}

TEST(ABRLibrary, packbits_and_tip_samples_keep_the_high_byte_unchanged) {
  // A count byte is signed. 0xFE is -2, so the next byte is repeated 1 - (-2) = 3 times; 0x02
  // copies the 2 + 1 = 3 bytes that follow.
  EXPECT_EQ(WexoABRLibrary::unpackBits(Bytes{0xFE, 0xAA, 0x02, 0x01, 0x02, 0x03}, 6),
            (Bytes{0xAA, 0xAA, 0xAA, 0x01, 0x02, 0x03}));
  // Input that ends between runs is padded with zeros up to the size asked for, but a run cut
  // short is refused: 0x05 promises 6 bytes and 2 are there.
  EXPECT_EQ(WexoABRLibrary::unpackBits(Bytes{0x00, 0x07}, 4), (Bytes{0x07, 0, 0, 0}));
  EXPECT_EQ(WexoABRLibrary::unpackBits(Bytes{0x05, 0x01, 0x02}, 6), std::nullopt);
  // 0x80 is a no-op, and 0xFF, which is -1, repeats 0x09 twice.
  EXPECT_EQ(WexoABRLibrary::unpackBits(Bytes{0x80, 0xFF, 0x09}, 2), (Bytes{0x09, 0x09}));

  EXPECT_EQ(WexoABRLibrary::decodeTip(Bytes{0x00, 0xFF, 0x80, 0x7F}, 2, 2, 8, false), (Bytes{0x00, 0xFF, 0x80, 0x7F}));
  // Of a 16-bit sample the first byte is kept: 0x1234 gives 0x12, with no rounding. The next case
  // needs 1 × 2 × 2 = 4 bytes and has 3, so there is no tip.
  EXPECT_EQ(WexoABRLibrary::decodeTip(Bytes{0x12, 0x34, 0x56, 0x78}, 1, 2, 16, false), (Bytes{0x12, 0x56}));
  EXPECT_EQ(WexoABRLibrary::decodeTip(Bytes{0x12, 0x34, 0x56}, 1, 2, 16, false), std::nullopt);
  // Two rows, PackBits: counts then rows.
  EXPECT_EQ(WexoABRLibrary::decodeTip(cat({u16(2), u16(3), {0xFF, 0x40}, {0x01, 0x10, 0x20}}), 2, 2, 8, true),
            (Bytes{0x40, 0x40, 0x10, 0x20}));
  EXPECT_EQ(WexoABRLibrary::decodeTip(cat({u16(2), u16(9), {0xFF, 0x40}}), 2, 2, 8, true), std::nullopt);

  // A version 1 sampled tip, PackBits, 16 bits a sample.
  const Bytes packed16 = cat({u16(5), {0x03, 0xC0, 0x01, 0x0A, 0x02}});
  // The row is unpacked before the samples are read: 0x03 copies 4 bytes, C0 01 0A 02, which are
  // two samples whose high bytes are C0 and 0A.
  const WexoABRReadResult v1 = read(library(1, {sampled(1, 40, "", tip(1, 2, 16, true, packed16))}));
  ASSERT_EQ(v1.brushes.size(), 1u);
  EXPECT_EQ(v1.brushes[0].mask, (Bytes{0xC0, 0x0A}));
  // A tip's diameter is its longer side, here max(1, 2).
  EXPECT_EQ(v1.brushes[0].diameter, 2);
  EXPECT_EQ(v1.brushes[0].spacing, 40);
}

TEST(ABRLibrary, version_2_written_reads_back_unchanged) {
  WexoABRBrush tipped;
  tipped.name = "Grain";
  tipped.spacing = 0;
  tipped.rows = 3;
  tipped.cols = 2;
  tipped.mask = {0, 64, 128, 192, 255, 10};
  // A sampled record has no place for hardness, so this 20 is lost and comes back as 100.
  tipped.hardness = 20;
  WexoABRBrush round;
  round.name = "Round é";
  round.diameter = 0;
  round.angle = -45;
  round.roundness = 150;
  round.hardness = 70;
  // Values out of range do not stop the write: a spacing of 0 and a diameter of 0 come back as 1,
  // a roundness of 150 as 100.
  const Bytes written = WexoABRLibrary::write({tipped, round});
  // The mask is stored as it is: 255 paints in ours as in the file.
  const WexoABRReadResult back = read(written);
  ASSERT_EQ(back.brushes.size(), 2u);
  EXPECT_EQ(back.brushes[0].name, "Grain");
  EXPECT_EQ(back.brushes[0].rows, 3);
  EXPECT_EQ(back.brushes[0].cols, 2);
  EXPECT_EQ(back.brushes[0].diameter, 3);
  EXPECT_EQ(back.brushes[0].mask, tipped.mask);
  EXPECT_EQ(back.brushes[0].spacing, 1);
  EXPECT_EQ(back.brushes[0].hardness, 100);
  EXPECT_EQ(back.brushes[1].name, "Round é");
  EXPECT_EQ(back.brushes[1].diameter, 1);
  EXPECT_EQ(back.brushes[1].angle, -45);
  EXPECT_EQ(back.brushes[1].roundness, 100);
  EXPECT_EQ(back.shapeApproximated, 1);
  // The offset adds up the file header (2 + 2), the record header (6), 4 bytes, the spacing (2),
  // the name, the 9 bytes before the tip and its 19-byte header. Finding the 6 mask bytes there as
  // they are shows that the writer left this mask unpacked.
  const Bytes mask_bytes(written.begin() + 2 + 2 + 6 + 4 + 2 + std::ptrdiff_t(unicode("Grain").size()) + 9 + 19,
                         written.begin() + 2 + 2 + 6 + 4 + 2 + std::ptrdiff_t(unicode("Grain").size()) + 9 + 19 + 6);
  EXPECT_EQ(mask_bytes, tipped.mask);
}

// A descriptor item: key, type and value bytes.
Bytes item(const std::string& key, const std::string& type, const Bytes& value) {
  WexoPSWriter w;
  w.appendKey(key);
  w.appendFourCC(type);
  return cat({w.bytes(), value});
}
Bytes descriptor(const std::string& cls, const std::vector<Bytes>& items) {
  WexoPSWriter w;
  w.appendDescriptorHeader(cls, std::uint32_t(items.size()));
  Bytes out = w.bytes();
  for (const Bytes& i : items) out.insert(out.end(), i.begin(), i.end());
  return out;
}
Bytes untf(const std::string& unit, double v) {
  WexoPSWriter w;
  w.appendFourCC(unit);
  w.appendDouble(v);
  return w.bytes();
}
// No padding is added after the data: samp_entry already fills its entries to 4 bytes, and the
// fixtures put the descriptor section last.
Bytes section(const std::string& key, const Bytes& data) { return cat({ascii("8BIM"), ascii(key), u32(std::uint32_t(data.size())), data}); }
// One "samp" entry: length, Pascal id, the 10 bytes of the first layout, the tip.
Bytes samp_entry(const std::string& id, const Bytes& tip_bytes) {
  Bytes body = cat({Bytes{std::uint8_t(id.size())}, ascii(id), Bytes(10, 0), tip_bytes});
  // The length leaves the padding out. An entry with an empty id and a 1 × 1 tip of 8 bits has 1 +
  // 10 + 20 = 31 bytes, makes 35 with its length and is filled to 36.
  Bytes out = cat({u32(std::uint32_t(body.size())), body});
  while (out.size() % 4) out.push_back(0);
  return out;
}
Bytes brush_desc(const std::string& name, const std::vector<Bytes>& extra) {
  std::vector<Bytes> items = {item("Nm  ", "TEXT", unicode(name))};
  items.insert(items.end(), extra.begin(), extra.end());
  return item("Brsh", "Objc", descriptor("brushPreset", items));
}

TEST(ABRLibrary, version_6_combines_described_brushes_with_their_tips) {
  const Bytes tip_a = tip(2, 2, 8, false, {1, 2, 3, 4});
  const Bytes tip_b = tip(1, 3, 8, true, cat({u16(2), {0xFE, 0x77}}));
  const Bytes samp = cat({samp_entry("$a", tip_a), samp_entry("$b", tip_b), samp_entry("$bad", Bytes(5, 0xEE))});
  const Bytes sampled_brush =
      descriptor("sampledBrush", {item("sampledData", "TEXT", unicode("$a")), item("Dmtr", "UntF", untf("#Pxl", 9))});
  // Three presets: one whose tip exists, one computed, and one naming a tip that is not in the
  // file. The last gives no brush.
  const Bytes list = cat({u32(3),
                          ascii("Objc"), descriptor("null", {item("Nm  ", "TEXT", unicode("Leaf")),
                                                             item("Brsh", "Objc", sampled_brush),
                                                             item("Spcn", "UntF", untf("#Prc", 1200))}),
                          ascii("Objc"), descriptor("null", {item("Nm  ", "TEXT", unicode("Oval")),
                                                             item("Brsh", "Objc", descriptor("computedBrush", {
                                                                 item("Dmtr", "UntF", untf("#Pxl", 30.5)),
                                                                 item("Rndn", "UntF", untf("#Prc", 150)),
                                                                 item("Hrdn", "UntF", untf("#Prc", 180)),
                                                                 item("Spcn", "UntF", untf("#Prc", 0))}))}),
                          ascii("Objc"), descriptor("null", {item("Brsh", "Objc", descriptor("sampledBrush", {
                                                                 item("sampledData", "TEXT", unicode("$gone"))}))})});
  const Bytes desc = descriptor("null", {item("Brsh", "VlLs", list)});
  const Bytes file = cat({u16(6), u16(2), section("samp", samp), section("patt", {}), section("desc", cat({u32(16), desc}))});

  const WexoABRReadResult r = read(file);
  EXPECT_EQ(r.version, 6);
  EXPECT_EQ(r.subversion, 2);
  EXPECT_EQ(r.unreadableSampled, 1);
  ASSERT_EQ(r.brushes.size(), 3u);
  EXPECT_EQ(r.brushes[0].name, "Leaf");
  EXPECT_EQ(r.brushes[0].mask, (Bytes{1, 2, 3, 4}));
  // The tip's own 2 × 2 size wins over the 9 pixels in the descriptor.
  EXPECT_EQ(r.brushes[0].diameter, 2);
  EXPECT_EQ(r.brushes[1].name, "Oval");
  // 30.5 is rounded to the nearest whole number, not cut off.
  EXPECT_EQ(r.brushes[1].diameter, 31);
  EXPECT_EQ(r.brushes[1].roundness, 150);  // kept in version 6
  EXPECT_EQ(r.brushes[1].hardness, 100);
  EXPECT_EQ(r.brushes[1].spacing, 1);
  EXPECT_EQ(r.shapeApproximated, 1);
  // $b is named by no preset, so it follows the described brushes under a counted name, with the
  // default spacing of 25.
  EXPECT_EQ(r.brushes[2].name, "Sampled Brush 1");
  EXPECT_EQ(r.brushes[2].mask, (Bytes{0x77, 0x77, 0x77}));
  EXPECT_EQ(r.brushes[2].spacing, 25);

  // There are enough bytes for a header this time, but its values make no tip. Tips that are
  // present and all fail get their own message, apart from the one for a library with no brushes
  // in it.
  const WexoABRReadResult broken = read(cat({u16(10), u16(1), section("samp", samp_entry("$x", Bytes(40, 0xEE)))}));
  EXPECT_TRUE(broken.brushes.empty());
  EXPECT_EQ(broken.unreadableSampled, 1);
  EXPECT_EQ(broken.message, "The brush tips in this library could not be decoded.");
  EXPECT_EQ(read(cat({u16(6), u16(1)})).message, "No brushes were found in this library.");
}

// A tip named by two described brushes goes to both, and one left unnamed
// still follows as a sampled brush of its own.
TEST(ABRLibrary, version_6_gives_a_shared_tip_to_every_brush_that_names_it) {
  const Bytes samp = cat({samp_entry("$s", tip(1, 2, 8, false, {9, 250})), samp_entry("$u", tip(1, 1, 8, false, {7}))});
  const auto named = [](const std::string& name) {
    return cat({ascii("Objc"), descriptor("null", {item("Nm  ", "TEXT", unicode(name)),
                                                   item("Brsh", "Objc", descriptor("sampledBrush", {
                                                       item("sampledData", "TEXT", unicode("$s"))}))})});
  };
  const Bytes desc = descriptor("null", {item("Brsh", "VlLs", cat({u32(2), named("One"), named("Two")}))});
  const WexoABRReadResult r =
      read(cat({u16(6), u16(2), section("samp", samp), section("desc", cat({u32(16), desc}))}));
  ASSERT_EQ(r.brushes.size(), 3u);
  EXPECT_EQ(r.brushes[0].mask, (Bytes{9, 250}));
  EXPECT_EQ(r.brushes[1].mask, (Bytes{9, 250}));
  EXPECT_EQ(r.brushes[2].name, "Sampled Brush 1");
  EXPECT_EQ(r.brushes[2].mask, (Bytes{7}));
}

// A PackBits tip of one value: as small in the file as a tip can be.
Bytes packed_tip(std::uint32_t rows, std::uint32_t cols, std::uint8_t value) {
  Bytes row;
  for (std::uint32_t left = cols; left > 0;) {
    const std::uint32_t n = std::min<std::uint32_t>(left, 128);
    // A repeat of n is written as 1 - n: 128 gives -127, stored as 0x81. For n = 1 the byte is 0,
    // which reads as one literal, so the same pair still holds.
    row.push_back(std::uint8_t(1 - int(n)));
    row.push_back(value);
    left -= n;
  }
  Bytes data;
  // All row counts come before the first row, so two loops are needed. For 4096 columns a row is
  // 32 pairs, 64 bytes, and a 4096 × 4096 tip that decodes to 16 MiB takes about 264 KiB.
  for (std::uint32_t r = 0; r < rows; ++r) data.insert(data.end(), {std::uint8_t(row.size() >> 8), std::uint8_t(row.size())});
  for (std::uint32_t r = 0; r < rows; ++r) data.insert(data.end(), row.begin(), row.end());
  return tip(rows, cols, 8, true, data);
}
// A list element: a described brush of that name on the tip of that id.
Bytes sampled_preset(const std::string& name, const std::string& id) {
  return cat({ascii("Objc"), descriptor("null", {item("Nm  ", "TEXT", unicode(name)),
                                                 item("Brsh", "Objc", descriptor("sampledBrush", {
                                                     item("sampledData", "TEXT", unicode(id))}))})});
}
Bytes computed_preset(const std::string& name) {
  return cat({ascii("Objc"), descriptor("null", {item("Nm  ", "TEXT", unicode(name)),
                                                 item("Brsh", "Objc", descriptor("computedBrush", {
                                                     item("Dmtr", "UntF", untf("#Pxl", 5))}))})});
}
Bytes version6(const Bytes& samp, const Bytes& list, const Bytes& extra = {}) {
  Bytes file = cat({u16(6), u16(2)});
  if (!samp.empty()) file = cat({file, section("samp", samp)});
  if (!list.empty()) {
    const Bytes items = cat({item("Brsh", "VlLs", list), extra});
    WexoPSWriter head;
    // The count is 1 or 2, so extra must be empty or exactly one item.
    head.appendDescriptorHeader("null", extra.empty() ? 1 : 2);
    file = cat({file, section("desc", cat({u32(16), head.bytes(), items}))});
  }
  return file;
}

// One large tip named by many brushes is decoded and charged once, and every
// brush holds the same bytes: what a taker copies of it is the taker's.
TEST(ABRLibrary, version_6_brushes_naming_one_tip_share_its_bytes) {
  constexpr std::uint32_t kSide = 4096;
  // fit is how many separate copies of the 16 MiB tip the budget could pay for. Three more brushes
  // than that can all be read only if the tip is charged once.
  const std::uint64_t fit = WexoABRLibrary::kMaxReadBytes / (std::uint64_t{kSide} * kSide);
  const std::uint32_t named = std::uint32_t(fit) + 3;
  Bytes list = u32(named);
  for (std::uint32_t i = 1; i <= named; ++i) {
    const Bytes preset = sampled_preset("Big " + std::to_string(i), "$big");
    list.insert(list.end(), preset.begin(), preset.end());
  }
  const Bytes file = version6(samp_entry("$big", packed_tip(kSide, kSide, 0xC8)), list);
  ASSERT_LT(file.size(), std::size_t{1} << 20);

  WexoABRBudget budget{WexoABRLibrary::kMaxReadBytes};
  const WexoABRReadResult r = WexoABRLibrary::read(file, &budget);
  ASSERT_EQ(r.brushes.size(), named) << r.message.value_or("");
  EXPECT_EQ(r.unreadableSampled, 0);
  EXPECT_EQ(budget.used, std::uint64_t{kSide} * kSide);
  EXPECT_EQ(r.brushes.back().name, "Big " + std::to_string(named));
  for (const WexoABRBrush& b : r.brushes) {
    EXPECT_EQ(b.mask.size(), std::size_t{kSide} * kSide);
    // Equal addresses, not just equal bytes: the masks refer to one shared buffer, so taking a
    // copy for each brush would fail here.
    EXPECT_EQ(b.mask.data(), r.brushes[0].mask.data()) << b.name << " holds a copy of the tip";
  }
  EXPECT_EQ(r.brushes[0].mask[kSide * kSide - 1], 0xC8);
}

TEST(ABRLibrary, version_6_past_the_brush_cap_keeps_the_first_and_says_so) {
  const std::uint32_t cap = std::uint32_t(WexoABRLibrary::kMaxBrushCount);
  const auto described = [](std::uint32_t n) {
    Bytes list = u32(n);
    const Bytes preset = computed_preset("R");
    for (std::uint32_t i = 0; i < n; ++i) list.insert(list.end(), preset.begin(), preset.end());
    return version6({}, list);
  };
  const auto sampled_tips = [](std::uint32_t n) {
    Bytes samp;
    // An empty id is a zero length byte. The repeats are still separate tips, and none is dropped
    // as a duplicate.
    const Bytes entry = samp_entry("", tip(1, 1, 8, false, {7}));
    for (std::uint32_t i = 0; i < n; ++i) samp.insert(samp.end(), entry.begin(), entry.end());
    return version6(samp, {});
  };
  // The text spells out 4096, so a change of kMaxBrushCount needs a change here too.
  const std::string cut = "This library holds more than 4096 brushes; only the first 4096 were read.";
  struct Case {
    const char* what;
    Bytes file;
    std::optional<std::string> message;
  };
  const std::vector<Case> cases = {
      {"described, at the cap", described(cap), std::nullopt},
      {"described, past it", described(cap + 1), cut},
      {"sampled, at the cap", sampled_tips(cap), std::nullopt},
      {"sampled, past it", sampled_tips(cap + 1), cut},
  };
  for (const Case& c : cases) {
    const WexoABRReadResult r = read(c.file);
    EXPECT_EQ(r.brushes.size(), cap) << c.what;
    EXPECT_EQ(r.message, c.message) << c.what;
  }
}

TEST(ABRLibrary, version_6_descriptions_past_the_tree_budget_refuse_the_library) {
  WexoPSWriter lists;
  lists.appendKey("Lsts");
  lists.appendBytes(booleanListsPastTheBudget());
  const Bytes samp = samp_entry("$a", tip(1, 1, 8, false, {7}));
  const Bytes list = cat({u32(1), sampled_preset("Dot", "$a")});
  // The control: without the extra lists the same library gives its brush, so the refusal below
  // comes from them.
  ASSERT_EQ(read(version6(samp, list)).brushes.size(), 1u);
  const WexoABRReadResult r = read(version6(samp, list, lists.bytes()));
  EXPECT_TRUE(r.brushes.empty()) << "the tips do not come in without their presets";
  // The tree draws on the read's one budget.
  EXPECT_EQ(r.message, "This brush library is too large to read: its brush descriptions need more than " +
                           std::to_string(WexoABRLibrary::kMaxReadBytes >> 20) + " MB of memory.");
}

TEST(ABRLibrary, a_megabyte_of_nested_lists_ends_quietly_and_fast) {
  Bytes nested;
  // 8 bytes make a level, a count of 1 and the type of its single element, so a megabyte is
  // 131,072 levels deep. A parser that called itself for each without a limit would risk running
  // out of stack.
  for (int i = 0; i < 1024 * 1024 / 8; ++i) {
    const Bytes level = cat({u32(1), ascii("VlLs")});
    nested.insert(nested.end(), level.begin(), level.end());
  }
  const Bytes desc = descriptor("null", {item("Brsh", "VlLs", nested)});
  const auto start = std::chrono::steady_clock::now();
  const WexoABRReadResult r = read(cat({u16(6), u16(2), section("desc", desc)}));
  EXPECT_TRUE(r.brushes.empty());
  EXPECT_EQ(r.message, "No brushes were found in this library.");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Order matters: defaults needs dir, opts needs defaults, and store needs both defaults and opts.
// They are destroyed in reverse, so nothing outlives what it was built on.
struct Presets {
  Presets() { platform::mark_main_thread(); }
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  WexoToolOptionsModel opts{defaults, nullptr};
  WexoDivuzBrushesStore store{defaults, &opts};
};

TEST(BrushLibraryTransfer, imports_into_the_file_or_asked_group_with_its_status) {
  Presets p;
  // Four brushes for four outcomes: Tiny passes, Huge is over the preset size and not round, Leaf
  // has a good tip, and Bad has 2 of its 4 bytes.
  const Bytes file = library(2, {computed(2, 25, "Tiny", 1, 100, 0, 100), computed(2, 25, "Huge", 2500, 50, 0, 100),
                                 sampled(2, 30, "Leaf", tip(2, 2, 8, false, {0, 255, 128, 10})),
                                 sampled(2, 30, "Bad", tip(2, 2, 8, false, {0, 255}))});
  ASSERT_TRUE(platform::write_file_atomically(p.dir / "Flowers.abr", std::string(file.begin(), file.end())));
  importBrushLibrary(p.store, p.dir / "Flowers.abr", std::nullopt);
  ASSERT_EQ(p.store.customs.size(), 3u);
  // 0xC2 0xB7 is the middle dot in UTF-8. The space after the escape ends it; a digit there would
  // be taken into the hex number.
  EXPECT_EQ(p.store.status,
            "3 brushes imported from Flowers \xC2\xB7 1 sampled tip could not be decoded \xC2\xB7 "
            "1 with an angle or a roundness imported as round tips");
  EXPECT_EQ(p.store.customs[0].diameter, 1);
  EXPECT_EQ(p.store.customs[1].diameter, 300);
  // Built by hand: the reader drops a computed brush of diameter 0, so such a record would not
  // bring this value to presetsFromABR, which raises it to 1.
  WexoABRReadResult zero;
  zero.brushes.resize(1);
  zero.brushes[0].diameter = 0;
  EXPECT_EQ(presetsFromABR(zero, nullptr).at(0).diameter, 1);
  EXPECT_EQ(p.store.customs[2].tipBytes(), (Bytes{0, 255, 128, 10}));
  EXPECT_EQ(p.store.customs[2].group, "Flowers");

  importBrushLibrary(p.store, p.dir / "Flowers.abr", std::string("Inks"));
  EXPECT_EQ(p.store.customs.back().group, "Inks");
  EXPECT_EQ(p.store.status->substr(0, 29), "3 brushes imported from Inks ");

  // A tip the presets cannot carry counts as unreadable.
  WexoABRBrush big;
  big.name = "Big";
  // The library writer takes 1000 rows, the presets do not: a side of 999 passes in the next test,
  // so the limit lies between.
  big.rows = 1000;
  big.cols = 1;
  big.mask = Bytes(1000, 7);
  const Bytes too_big = WexoABRLibrary::write({big});
  ASSERT_TRUE(platform::write_file_atomically(p.dir / "big.abr", std::string(too_big.begin(), too_big.end())));
  importBrushLibrary(p.store, p.dir / "big.abr", std::nullopt);
  EXPECT_EQ(p.store.status, "0 brushes imported from big \xC2\xB7 1 sampled tip could not be decoded");

  ASSERT_TRUE(platform::write_file_atomically(p.dir / "none.json", "[]"));
  importBrushLibrary(p.store, p.dir / "none.json", std::nullopt);
  EXPECT_EQ(p.store.status, "0 brushes imported from none");
  ASSERT_TRUE(platform::write_file_atomically(p.dir / "empty.json", ""));
  importBrushLibrary(p.store, p.dir / "empty.json", std::nullopt);
  EXPECT_EQ(p.store.status, "The file is empty.");
  importBrushLibrary(p.store, p.dir / "missing.abr", std::nullopt);
  EXPECT_EQ(p.store.status, "Could not read missing.abr.");
}

// Libraries under a megabyte whose tips decode to hundreds: every mask, and
// every preset's own text of its tip, draws on one budget, so the read's
// memory stays well under 256 MB and the tips past it count as unreadable.
TEST(BrushLibraryTransfer, crafted_libraries_under_a_megabyte_are_read_within_one_budget) {
  constexpr std::uint32_t kSide = 999;
  // PackBits rows of no bytes at all unpack to zeros: a whole tip costs its
  // row counts.
  const Bytes empty_rows = tip(kSide, kSide, 8, true, Bytes(2 * kSide, 0));
  // A tip costs about 2 KB in the file, 1998 bytes of it row counts, and decodes to 999 × 999 =
  // 998,001 bytes. The 256 of them come to some 255 MB of masks.
  Bytes distinct;
  for (int i = 0; i < 256; ++i) {
    const Bytes entry = samp_entry("$t" + std::to_string(i), empty_rows);
    distinct.insert(distinct.end(), entry.begin(), entry.end());
  }
  // There is one mask here, but each preset carries its tip as its own base64 text of 1,330,668
  // characters; 4096 of those would need over 5 GB.
  Bytes named = u32(4096);
  for (int i = 0; i < 4096; ++i) {
    const Bytes preset = sampled_preset("B" + std::to_string(i), "$one");
    named.insert(named.end(), preset.begin(), preset.end());
  }
  const struct {
    const char* file;
    Bytes bytes;
    std::size_t brushes;
  } cases[] = {
      {"distinct.abr", version6(distinct, {}), 256},
      {"named.abr", version6(samp_entry("$one", empty_rows), named), 4096},
  };
  Presets p;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_LT(c.bytes.size(), std::size_t{1} << 20);
    ASSERT_TRUE(platform::write_file_atomically(p.dir / c.file, std::string(c.bytes.begin(), c.bytes.end())));
    WexoBrushLibraryRead read;
    // The result is declared outside the lambda, so the presets handed back stay alive and are
    // part of the peak.
    const std::uint64_t peak = peak_growth([&] { read = readBrushLibrary(p.dir / c.file, std::nullopt); });
    EXPECT_LT(peak, std::uint64_t{256} << 20);

    ASSERT_FALSE(read.presets.empty()) << read.message.value_or("");
    // Whatever the budget turns away has to show up in the unreadable count; no brush goes missing
    // between the two.
    EXPECT_EQ(read.presets.size() + std::size_t(read.unreadableSampled), c.brushes);
    std::uint64_t texts = 0;
    for (const WexoDivuzBrush& preset : read.presets) {
      EXPECT_EQ(preset.tipRows, std::int64_t{kSide});
      EXPECT_EQ(preset.tipBase64.size(), platform::base64_length(std::size_t{kSide} * kSide));
      texts += preset.tipBase64.size();
    }
    EXPECT_LE(texts, WexoABRLibrary::kMaxReadBytes);
    // The last preset let in is whole: the budget cuts between brushes, not within one.
    EXPECT_EQ(read.presets.back().tipBytes(), Bytes(std::size_t{kSide} * kSide, 0));
  }
}

TEST(BrushLibraryTransfer, exports_abr_or_json_by_extension_and_reads_both_back) {
  Presets p;
  WexoDivuzBrush sampled_preset;
  sampled_preset.id = "S";
  sampled_preset.name = "Tall";
  // Lost on export: a sampled record stores no separate diameter, so the reader takes the tip's
  // longer side, 40. The hardness of 10 goes the same way and comes back as 100.
  sampled_preset.diameter = 7;
  sampled_preset.hardness = 10;
  sampled_preset.tipRows = 40;
  sampled_preset.tipCols = 25;
  sampled_preset.tipBase64 = platform::base64_encode(std::string(1000, '\x80'));
  sampled_preset.group = "G";
  WexoDivuzBrush round;
  round.id = "R";
  round.name = "Round";
  round.diameter = 20;
  round.hardness = 60;
  round.spacing = 15;

  // The upper-case extension also chooses the ABR writer.
  exportBrushLibrary(p.store, {sampled_preset, round}, p.dir / "out.ABR");
  EXPECT_EQ(p.store.status, "2 brushes exported to out.ABR");
  std::vector<std::uint8_t> bytes;
  // Read straight from disk, past the importer, so the checks see what the file holds and not what
  // the presets make of it.
  ASSERT_TRUE(platform::read_file(p.dir / "out.ABR", &bytes));
  const WexoABRReadResult back = WexoABRLibrary::read(bytes);
  ASSERT_EQ(back.brushes.size(), 2u);
  EXPECT_EQ(back.brushes[0].diameter, 40);
  EXPECT_EQ(back.brushes[0].hardness, 100);
  EXPECT_EQ(back.brushes[0].mask, Bytes(1000, 0x80));
  EXPECT_EQ(back.brushes[1].diameter, 20);
  EXPECT_EQ(back.brushes[1].hardness, 60);
  EXPECT_EQ(back.brushes[1].spacing, 15);

  exportBrushLibrary(p.store, {round}, p.dir / "x.json");
  EXPECT_EQ(p.store.status, "1 brush exported to x.json");
  importBrushLibrary(p.store, p.dir / "x.json", std::string("Mine"));
  // One brush after two exports and one import: exporting does not add to the store.
  ASSERT_EQ(p.store.customs.size(), 1u);
  EXPECT_EQ(p.store.customs[0].hardness, 60);
  EXPECT_EQ(p.store.customs[0].group, "Mine");

  exportBrushLibrary(p.store, {round}, p.dir / "no-such-folder" / "y.abr");
  // rfind with position 0 can match at the start only, so this tests the prefix and leaves the
  // rest of the error text open.
  EXPECT_EQ(p.store.status->rfind("Could not write y.abr: ", 0), 0u);
}

}  // namespace
}  // namespace brenlow
