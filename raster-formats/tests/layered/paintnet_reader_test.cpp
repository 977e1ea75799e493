// Paint.NET documents: the object graph from Mono's BinaryFormatter over
// classes with Paint.NET's member names, the header and the gzip surface
// chunks around it as the format lays them out; then the serialization
// stream reader on hand-made records.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <mutex>

#include "raster-engine/compositor/layer_blend.h"
#include "platform/byte_order.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/paintnet/nrbf_reader.h"
#include "raster-formats/paintnet/pdn_reader.h"
#include "raster-formats/tests/layered_fixtures.h"

namespace {

using fixtures::Bytes;
using photodoc::DivuzDocument;
using photodoc::PixelLayer;

// Builds Paint.NET files in memory and checks what the readers make of them. Mono compiles and
// runs kSerializer to get real BinaryFormatter graphs; pdn_file puts the magic, XML header and
// indicator bytes before such a graph, and put_surface appends the pixel chunks after it. bgra is
// the shared pixel formula: put_surface writes from it and the first test compares the decoded
// planes with it. The NRBF test needs no Mono, as Records spells out its streams byte by byte.
constexpr int kW = 8, kH = 6;

// Serializes a document of three layers to argv[1]; with argv[2] "stride24"
// the second layer's surface declares 24-bit rows.
constexpr const char* kSerializer = R"(using System;
using System.Collections;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
namespace PaintDotNet {
  [Serializable] public enum LayerBlendMode { Normal = 0, Multiply = 1, Additive = 2, Screen = 12 }
  public static class UserBlendOps { [Serializable] public class ScreenBlendOp { } }
  [Serializable] public class MemoryBlock { public long length64; }
  [Serializable] public class Surface { public int width; public int height; public int stride; public MemoryBlock scan0; }
  [Serializable] public class LayerProperties {
    public string name; public bool visible; public bool isBackground; public byte opacity;
    public LayerBlendMode blendMode; public object blendOp;
  }
  [Serializable] public class BitmapLayer { public int width; public int height; public LayerProperties properties; public Surface surface; }
  [Serializable] public class LayerList : ArrayList { }
  [Serializable] public class Document { public LayerList layers; public int width; public int height; }
  public static class Program {
    static BitmapLayer Layer(string name, bool visible, bool background, byte opacity, LayerBlendMode mode, object op, int stride) {
      var surface = new Surface { width = 8, height = 6, stride = stride, scan0 = new MemoryBlock { length64 = 6 * stride } };
      var props = new LayerProperties { name = name, visible = visible, isBackground = background, opacity = opacity, blendMode = mode, blendOp = op };
      return new BitmapLayer { width = 8, height = 6, properties = props, surface = surface };
    }
    public static void Main(string[] args) {
      var doc = new Document { layers = new LayerList(), width = 8, height = 6 };
      doc.layers.Add(Layer("Background", true, true, 255, LayerBlendMode.Normal, null, 32));
      doc.layers.Add(Layer("Mult", false, false, 200, LayerBlendMode.Multiply, null, args.Length > 1 ? 24 : 32));
      doc.layers.Add(Layer("", true, false, 255, LayerBlendMode.Normal, new UserBlendOps.ScreenBlendOp(), 32));
      using (var file = File.Create(args[0])) new BinaryFormatter().Serialize(file, doc);
    }
  }
})";

// The serialized graphs, made once per run; empty with `why` without Mono.
struct Streams {
  Bytes normal, stride24;
  std::string why;
  bool failed = false;  // Mono is installed and could not make them
};

// Runs Mono at most once per process and hands out the cached result. The lambda returns normally
// on failure too, so call_once does not retry. An absent Mono sets why alone, a broken one sets
// failed as well, so callers test failed first and then look for an empty stream.
const Streams& mono_streams() {
  static Streams streams;
  static std::once_flag once;
  std::call_once(once, [] {
    if (!korvi::testing::program_on_path("mcs") || !korvi::testing::program_on_path("mono")) {
      streams.why = "Mono (mono-mcs) is not installed";
      return;
    }
    static korvi::testing::TempDir dir;
    std::ofstream(dir / "s.cs") << kSerializer;
    std::string error;
    // The chain stops at the first program that fails. The last run passes a second argument,
    // which makes args.Length 2 and the middle layer's stride 24.
    if (!korvi::testing::run_program({"mcs", "-out:" + (dir / "s.exe").string(), (dir / "s.cs").string()}, {}, &error) ||
        !korvi::testing::run_program({"mono", (dir / "s.exe").string(), (dir / "a.bin").string()}, {}, &error) ||
        !korvi::testing::run_program({"mono", (dir / "s.exe").string(), (dir / "b.bin").string(), "stride24"}, {},
                                     &error)) {
      streams.why = "Mono could not serialize the document: " + error;
      streams.failed = true;
      return;
    }
    // Both are read after all three runs succeeded, so a failed run leaves both empty.
    streams.normal = fixtures::read(dir / "a.bin");
    streams.stride24 = fixtures::read(dir / "b.bin");
  });
  return streams;
}

// Value of channel c in the order blue, green, red, alpha. The colour sum may pass 255 and wraps
// in the cast: layer 2 at x 7, y 5, c 2 gives 140 + 63 + 65 + 80 = 348, stored as 92. Alpha
// reaches 215 at most on the upper layers.
std::uint8_t bgra(int layer, int x, int y, int c) {
  if (c == 3) return layer == 0 ? 255 : static_cast<std::uint8_t>(x * 30 + y);
  return static_cast<std::uint8_t>(layer * 70 + x * 9 + y * 13 + c * 40);
}

// How one layer's pixels are cut up. chunk counts bytes before compression; the default 50 is no
// multiple of the 32-byte row or the 4-byte pixel, so chunk borders fall inside both.
struct SurfaceStyle {
  std::uint8_t format = 0;  // 0 gzip, 1 raw
  std::uint32_t chunk = 50;
  bool reversed = false;
  // Writes chunk 0 again in the place of chunk 1, which is then missing.
  bool repeat_first = false;
};

// Appends one surface: format byte, chunk size, then for each chunk its number, its stored size
// and its data. Neither a chunk count nor an end mark is written, so a reader must derive the
// count from the pixel size.
void put_surface(Bytes& out, int layer, const SurfaceStyle& style) {
  Bytes pixels;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      for (int c = 0; c < 4; ++c) pixels.push_back(bgra(layer, x, y, c));
    }
  }
  out.push_back(style.format);
  platform::append_uint(&out, style.chunk, 4, false);
  // Rounds up: 192 bytes in chunks of 50 give 241 / 50 = 4, the last one holding 42 bytes.
  const std::uint32_t count = static_cast<std::uint32_t>((pixels.size() + style.chunk - 1) / style.chunk);
  for (std::uint32_t i = 0; i < count; ++i) {
    // For four chunks, k runs 3, 2, 1, 0 when reversed and 0, 0, 2, 3 with repeat_first.
    const std::uint32_t k = style.reversed ? count - 1 - i : (style.repeat_first && i == 1 ? 0 : i);
    const std::size_t begin = std::size_t(k) * style.chunk;
    const std::size_t size = std::min<std::size_t>(style.chunk, pixels.size() - begin);
    const Bytes data = style.format == 0 ? fixtures::deflate_bytes(pixels.data() + begin, size, 31)
                                         : Bytes(pixels.begin() + static_cast<std::ptrdiff_t>(begin),
                                                 pixels.begin() + static_cast<std::ptrdiff_t>(begin + size));
    platform::append_uint(&out, k, 4, false);
    platform::append_uint(&out, data.size(), 4, false);
    out.insert(out.end(), data.begin(), data.end());
  }
}

// The header starts at byte 7, the indicator pair at 7 + header size and the stream at 9 + header
// size; the refusal test patches bytes by these offsets. The number of surfaces is not tied to the
// layers in the stream, so a file can be made that lacks one.
Bytes pdn_file(const Bytes& stream, const std::string& header, const std::vector<SurfaceStyle>& surfaces) {
  Bytes out = {'P', 'D', 'N', '3'};
  // This length is little-endian, while the numbers in put_surface are big-endian.
  platform::append_uint(&out, header.size(), 3, true);
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), {0x00, 0x01});
  out.insert(out.end(), stream.begin(), stream.end());
  for (std::size_t i = 0; i < surfaces.size(); ++i) put_surface(out, static_cast<int>(i), surfaces[i]);
  return out;
}

const std::string kHeader = "<pdnImage width=\"8\" height=\"6\" layers=\"3\" savedWithVersion=\"3.36\"><custom /></pdnImage>";

TEST(PaintNetReader, mono_serialized_document_opens_with_its_layers) {
  const Streams& streams = mono_streams();
  if (streams.failed) FAIL() << streams.why;
  if (streams.normal.empty()) GTEST_SKIP() << streams.why;
  // One surface has gzip chunks in order, one has them reversed, and one is raw in three full
  // chunks of 64 bytes.
  const Bytes file = pdn_file(streams.normal, kHeader, {{0, 50, false}, {0, 50, true}, {1, 64, false}});
  fixtures::keep_for_fuzzing("mono.pdn", file);
  ASSERT_TRUE(photodoc::is_pdn(file.data(), file.size()));
  std::string error;
  auto document = photodoc::open_bytes(file.data(), file.size(), "a.pdn", &error, true);
  ASSERT_TRUE(document) << error;
  EXPECT_EQ(document->width, kW);
  EXPECT_EQ(document->height, kH);
  ASSERT_EQ(document->layers.roots.size(), 3u);
  const auto& background = static_cast<const PixelLayer&>(*document->layers.roots[0]);
  const auto& mult = static_cast<const PixelLayer&>(*document->layers.roots[1]);
  const auto& third = static_cast<const PixelLayer&>(*document->layers.roots[2]);
  EXPECT_EQ(background.name, "Background");
  EXPECT_TRUE(background.background);
  EXPECT_EQ(mult.name, "Mult");
  EXPECT_FALSE(mult.visible);
  EXPECT_EQ(mult.opacity, 200);
  EXPECT_EQ(mult.blend, static_cast<photodoc::LayerBlend>(photodoc::kBlendMultiply));
  EXPECT_EQ(third.name, "Layer 3");
  // This layer's blendMode is Normal, so Screen can come from blendOp alone, which takes
  // precedence. Mult has no blendOp and gets its mode from the enum value.
  EXPECT_EQ(third.blend, static_cast<photodoc::LayerBlend>(photodoc::kBlendScreen));
  for (int i = 0; i < 3; ++i) {
    const auto& layer = static_cast<const PixelLayer&>(*document->layers.roots[static_cast<std::size_t>(i)]);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        // The file stores blue first and the planes start with red, so plane 0 matches c 2 and
        // plane 2 matches c 0.
        ASSERT_EQ(layer.planes[0].row(y)[x], bgra(i, x, y, 2)) << i;
        ASSERT_EQ(layer.planes[2].row(y)[x], bgra(i, x, y, 0)) << i;
        if (i > 0) {
          ASSERT_EQ(layer.alpha->row(y)[x], bgra(i, x, y, 3)) << i;
        }
      }
    }
  }
  EXPECT_EQ(document->active_layer, background.id);
}

TEST(PaintNetReader, refusals_name_their_reason) {
  const Streams& streams = mono_streams();
  if (streams.failed) FAIL() << streams.why;
  if (streams.normal.empty()) GTEST_SKIP() << streams.why;
  const std::vector<SurfaceStyle> plain = {{}, {}, {}};
  const Bytes good = pdn_file(streams.normal, kHeader, plain);
  Bytes no_indicator = good;
  no_indicator[7 + kHeader.size()] = 0x02;
  Bytes damaged_stream = good;
  damaged_stream[9 + kHeader.size()] = 0x7F;  // no such record type
  // Seven bytes hold the magic and the length but nothing more, and are reported as bad magic; 40
  // bytes end inside the header. The block number in the last two messages is the layer's
  // zero-based index: 1 for Mult, whose first chunk is repeated, and 2 for the third layer, which
  // has no surface. That layer is quoted by its stored empty name, not as Layer 3.
  const std::pair<Bytes, std::string> cases[] = {
      {Bytes(good.begin(), good.begin() + 7), "PDN: bad magic (not PDN3)"},
      {Bytes(good.begin(), good.begin() + 40), "PDN: the XML header runs past the end of the file"},
      {pdn_file(streams.normal, "<pdnImage width=\" 8\" height=\"6\">", plain), "PDN: the XML header carries no width/height"},
      {pdn_file(streams.normal, "<pdnImage width=\"30720\" height=\"8739\">", plain),
       "PDN: canvas size out of range (30720\u00d78739)"},
      {no_indicator, "PDN: the data indicator bytes after the header are missing"},
      {damaged_stream, "PDN: the .NET serialization stream could not be read"},
      {pdn_file(streams.stride24, kHeader, plain),
       "PDN: layer \"Mult\" has a 24-bit surface (only 32-bit BGRA is supported)"},
      {pdn_file(streams.normal, kHeader, {{}, {0, 50, false, true}, {}}),
       "PDN: the surface data of layer \"Mult\" could not be read (chunked GZIP block 1)"},
      {pdn_file(streams.normal, kHeader, {{}, {}}),
       "PDN: the surface data of layer \"\" could not be read (chunked GZIP block 2)"},
  };
  for (const auto& [bytes, sentence] : cases) {
    std::string error;
    EXPECT_FALSE(photodoc::decode_pdn(bytes.data(), bytes.size(), &error));
    EXPECT_EQ(error, sentence);
  }
  // Cut short anywhere: a sentence, never a crash.
  for (std::size_t cut = 8; cut < good.size(); cut += 11) {
    std::string error;
    EXPECT_FALSE(photodoc::decode_pdn(good.data(), cut, &error));
    // A backward search from position 0 can match at the start alone, so this tests the prefix.
    EXPECT_EQ(error.rfind("PDN: ", 0), 0u);
  }
}

TEST(PaintNetReader, header_attributes_and_blend_tables) {
  std::int64_t v = 0;
  EXPECT_TRUE(photodoc::pdn_xml_int_attribute("<a layerwidth=\"12\" width=\"7\">", "width", &v));
  EXPECT_EQ(v, 12);  // the first occurrence, also at the end of a longer name
  EXPECT_FALSE(photodoc::pdn_xml_int_attribute("<a width=\" 7\">", "width", &v));
  EXPECT_FALSE(photodoc::pdn_xml_int_attribute("<a width=\"1073741825\">", "width", &v));
  EXPECT_EQ(photodoc::pdn_blend_from_value(12), photodoc::kBlendScreen);
  EXPECT_EQ(photodoc::pdn_blend_from_value(13), photodoc::kBlendNormal);
  EXPECT_EQ(photodoc::pdn_blend_from_value(2), photodoc::kBlendLinearDodge);
  EXPECT_EQ(photodoc::pdn_blend_from_op_class("PaintDotNet.UserBlendOps+AdditiveBlendOp"), photodoc::kBlendLinearDodge);
  EXPECT_EQ(photodoc::pdn_blend_from_op_class("Other"), photodoc::kBlendNormal);
}

// Records written by hand, as MS-NRBF lays them out.
struct Records {
  Bytes bytes;
  Records& u8(std::uint8_t v) { bytes.push_back(v); return *this; }
  Records& i32(std::int64_t v) { platform::append_uint(&bytes, static_cast<std::uint64_t>(v), 4, true); return *this; }
  // The byte length goes out in groups of seven bits, lowest first, with the high bit set while
  // more follow: 128 becomes 80 01. The do loop makes an empty string write one zero byte.
  Records& str(const std::string& s) {
    std::uint32_t n = static_cast<std::uint32_t>(s.size());
    do {
      bytes.push_back(static_cast<std::uint8_t>((n & 0x7F) | (n > 0x7F ? 0x80 : 0)));
      n >>= 7;
    } while (n);
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  Records& header(std::int32_t root) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
  // ClassWithMembersAndTypes with members of primitive Int32.
  Records& int_class(std::int32_t id, const std::vector<std::string>& names) {
    // Writes the class description alone; the caller appends one i32 per name as the values.
    u8(5).i32(id).str("C").i32(static_cast<std::int64_t>(names.size()));
    for (const auto& n : names) str(n);
    // The format wants the kinds of all members first (0, primitive) and then their primitive
    // types (8, Int32), so the two loops cannot be merged.
    for (std::size_t k = 0; k < names.size(); ++k) u8(0);
    for (std::size_t k = 0; k < names.size(); ++k) u8(8);
    return i32(2);
  }
  Records& end() { return u8(11); }
};

bool reads(const Bytes& bytes, photodoc::NrbfReader* reader = nullptr) {
  photodoc::NrbfReader local(bytes.data(), bytes.size(), 0);
  return (reader ? reader : &local)->read_stream();
}

TEST(NrbfReader, records_read_and_refusals) {
  // A reference to an object serialized later resolves once read.
  Records later;
  // Doc has one member, next, whose value is record type 9, a reference to id 7. The string with
  // that id (type 6) follows later, so the reference has no target yet while Doc is being read.
  later.header(1).u8(5).i32(1).str("Doc").i32(1).str("next").u8(4).str("X").i32(2).i32(2)
      .u8(9).i32(7)
      .u8(6).i32(7).str("text").end();
  photodoc::NrbfReader reader(later.bytes.data(), later.bytes.size(), 0);
  ASSERT_TRUE(reader.read_stream());
  ASSERT_TRUE(reader.root_object());
  const photodoc::NrbfObject* target = reader.resolve(*photodoc::nrbf_member(*reader.root_object(), "next"));
  ASSERT_TRUE(target);
  EXPECT_EQ(target->class_name, "$string");
  // In a PDN file the surface data starts where the stream ends, so the position must be right
  // behind MessageEnd.
  EXPECT_EQ(reader.end_position(), later.bytes.size());

  // Three null elements from a run of five.
  Records nulls;
  // Array 3 has length 3 and the null run (type 13) claims five; the surplus is dropped. There is
  // no header record, which the reader accepts.
  nulls.u8(16).i32(3).i32(3).u8(13).u8(5).end();
  photodoc::NrbfReader null_reader(nulls.bytes.data(), nulls.bytes.size(), 0);
  ASSERT_TRUE(null_reader.read_stream());
  ASSERT_TRUE(null_reader.find(3));
  EXPECT_EQ(null_reader.find(3)->elements.size(), 3u);

  // A Char of three bytes reads as its first; a two-byte length prefix.
  Records chars;
  // Type 8 is a lone primitive, here a Char (3) whose UTF-8 form E2 82 AC takes three bytes. If
  // the reader consumed fewer, the string record behind it would be misread.
  chars.u8(8).u8(3).u8(0xE2).u8(0x82).u8(0xAC).u8(6).i32(4).str(std::string(128, 'a')).end();
  photodoc::NrbfReader char_reader(chars.bytes.data(), chars.bytes.size(), 0);
  ASSERT_TRUE(char_reader.read_stream());
  EXPECT_EQ(char_reader.find(4)->member_values[0].text.size(), 128u);

  // The member limit is tested on both sides: 4096 names pass, 4097 do not.
  std::vector<std::string> many(4096, "m"), too_many(4097, "m");
  Records members_ok, members_over, reused, rank_over, deep, unknown, cut;
  members_ok.int_class(1, many);
  for (int k = 0; k < 4096; ++k) members_ok.i32(k);
  members_ok.end();
  members_over.int_class(1, too_many).end();
  reused.int_class(1, {"a"}).i32(1).int_class(1, {"a"}).i32(2).end();
  // A rectangular array of rank 2 with no data behind it; its lengths multiply to 16,781,312
  // elements.
  rank_over.u8(7).i32(1).u8(2).i32(2).i32(4096).i32(4097).u8(0).u8(8).end();
  for (int k = 0; k < 70; ++k) deep.u8(5).i32(k + 1).str("N").i32(1).str("n").u8(2);
  deep.u8(10).end();
  unknown.u8(18).end();
  cut.int_class(1, {"a", "b"}).i32(1);
  const std::pair<const char*, const Records*> refused[] = {
      {"4097 members", &members_over}, {"a reused id", &reused}, {"4096 x 4097 elements", &rank_over},
      {"70 nested records", &deep},    {"record type 18", &unknown}, {"no MessageEnd", &cut},
  };
  EXPECT_TRUE(reads(members_ok.bytes));
  for (const auto& [label, records] : refused) EXPECT_FALSE(reads(records->bytes)) << label;
}

}  // namespace
