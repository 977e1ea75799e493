// "bq_export" on a real raster model: each route writes its format where the
// output folders allow, a file is replaced only with overwrite through a
// temporary beside it, and the refusals word for word.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Brenlow/models/mcp/mcp_export_tool.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "platform/user_defaults.h"
#include "raster-formats/bytes/byte_reader.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Exports a small painted document through mcp_bq_export into a temporary folder and judges the
// result by what lands on disk. The fixture's export_to fills in the path and names that folder as
// the output folder; head_of then reads a file's first bytes, either to match a format's signature
// or to feed tiff_compression. Options that the leading bytes cannot show are read back by Python
// libraries, and those tests are skipped where the libraries are not installed. Refusals are
// checked by their text and, for several, by the absence of the file.
std::string head_of(const fs::path& path, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(n, '\0');
  in.read(bytes.data(), std::streamsize(n));
  // Cut to what was really read: asking for 8 bytes of a file holding "mine" gives 4, and a file
  // that cannot be opened gives an empty string.
  bytes.resize(std::size_t(in.gcount()));
  return bytes;
}

// The Compression tag (259) of a big-endian TIFF's first directory; 0
// when it is not there.
int tiff_compression(const fs::path& path) {
  // At most 1 << 20 = 1,048,576 bytes are read, so the first directory must lie within them to be
  // found.
  const std::string bytes = head_of(path, 1 << 20);
  // The length 4 is spelled out because the signature holds a zero byte that would end a plain
  // literal early. Finding it with rfind at 0 is a starts-with test; a little-endian file ("II")
  // yields 0.
  if (bytes.rfind(std::string("MM\0*", 4), 0) != 0) return 0;
  phototiff::ByteReader in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  in.seek(4);
  // Bytes 4 to 7 of the header hold the offset of the first directory, so this reads the offset
  // and then moves there.
  in.seek(in.read_u32());
  // The directory opens with its entry count. Testing failed() as well stops the loop early on a
  // cut-off file.
  for (std::uint16_t n = in.read_u16(); n > 0 && !in.failed(); --n) {
    const std::uint16_t tag = in.read_u16();
    // An entry is 12 bytes: tag 2, type 2, count 4, value 4. The 6 skipped are type and count; a
    // 16-bit value sits in the first half of the value field in big-endian order, so 2 are read
    // and 2 skipped.
    in.skip(6);
    const std::uint16_t value = in.read_u16();
    in.skip(2);
    if (tag == 259) return value;
  }
  return 0;
}

class ExportTool : public testing::MCPToolFixture {
 protected:
  // `args` is taken by value because the path is written into it; a `path` passed by a caller
  // would be replaced.
  json export_to(const std::string& name, json args = json::object()) {
    args["path"] = (dir.path() / name).string();
    return mcp_bq_export(*model, args, dir.path());
  }
  korvi::testing::TempDir dir;
};

TEST_F(ExportTool, each_route_writes_its_format_and_leaves_the_document_alone) {
  paint({0, 0, 10, 5}, 0xFF0000);
  // The dump and the cursor are taken after painting, so they show the state that the exports must
  // leave as it is.
  const std::string before = dump();
  const std::int64_t cursor = model->undoCursor();
  struct Case {
    std::string file;
    json args;
    std::string format;
    std::string magic;
  };
  // The format comes from the extension, or from `format` where given, in any case: "layers" has
  // no extension and relies on "PSD". Out-of-range numbers are accepted here: quality 150 still
  // writes a JPEG, a delay of 3 is stored as 10 and a loop of -2 as 0. File names must differ,
  // both because an existing file is refused and because the files are counted at the end.
  const Case cases[] = {
      {"a.png", json::object(), "png", "\x89PNG"},
      {"a.TIF", json::object(), "tif", std::string("MM\0*", 4)},
      {"layers", {{"format", "PSD"}}, "psd", "8BPS"},
      {"a.jpg", {{"quality", 150}}, "jpg", "\xff\xd8\xff"},
      {"a.ico", json::object(), "ico", std::string("\0\0\1\0", 4)},
      {"a.webp", {{"lossless", true}}, "webp", "RIFF"},
      {"a.jfif", json::object(), "jfif", "\xff\xd8\xff"},
      {"a.gif", {{"format", "gifanim"}, {"delay", 3}, {"loop", -2}}, "gifanim", "GIF8"},
  };
  for (const Case& c : cases) {
    const json reply = export_to(c.file, c.args);
    ASSERT_EQ(reply["ok"], true) << c.file << " " << reply.dump();
    EXPECT_EQ(reply["format"], c.format);
    EXPECT_EQ(reply["width"], 40);
    EXPECT_EQ(reply["height"], 30);
    const fs::path written = dir.path() / c.file;
    // The reported size must match the finished file, not an intermediate count.
    EXPECT_EQ(reply["bytes"], fs::file_size(written)) << c.file;
    EXPECT_EQ(head_of(written, c.magic.size()), c.magic) << c.file;
  }
  EXPECT_EQ(dump(), before) << "exports change nothing";
  EXPECT_EQ(model->undoCursor(), cursor);
  // The fallbacks, 0 here and -1 below, differ from the expected values, so a setting that was
  // never stored fails the check.
  EXPECT_EQ(platform::UserDefaults::shared().get_double("WexoDivuzAnimationDelayMS", 0), 10);
  EXPECT_EQ(platform::UserDefaults::shared().get_double("WexoDivuzAnimationLoopCount", -1), 0);
  // Nothing but the exports in the folder: no temporaries left behind.
  std::size_t files = 0;
  // Eight cases must leave eight regular files; a leftover temporary would make nine.
  for (const auto& entry : fs::directory_iterator(dir.path())) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, std::size(cases));
}

TEST_F(ExportTool, a_tiff_takes_the_compression_asked_for_that_file_only) {
  paint({0, 0, 10, 5}, 0xFF0000);
  // The numbers are the TIFF Compression codes: 1 uncompressed, 5 LZW, 8 Deflate, 7 JPEG.
  const std::pair<const char*, int> cases[] = {{"none", 1}, {"LZW", 5}, {"zip", 8}, {"jpeg", 7}};
  for (const auto& [compression, tag] : cases) {
    const std::string file = std::string("c-") + compression + ".tif";
    const json reply = export_to(file, {{"compression", compression}});
    ASSERT_EQ(reply["ok"], true) << compression << " " << reply.dump();
    EXPECT_EQ(tiff_compression(dir.path() / file), tag) << compression;
  }
  // Exported after the JPEG case and without `compression`: a choice that leaked from the last
  // call would show as 7 here.
  ASSERT_EQ(export_to("plain.tif")["ok"], true);
  EXPECT_EQ(tiff_compression(dir.path() / "plain.tif"), 5) << "the TIFF options' own compression stays";
  EXPECT_EQ(export_to("bad.tif", {{"compression", "rle"}})["error"],
            "bq_export: `compression` is none, lzw, zip or jpeg, not 'rle'.");
  EXPECT_FALSE(fs::exists(dir.path() / "bad.tif"));
}

// The TIFF options a script's TiffSaveOptions carry reach that file alone,
// read back by tifffile; the next file is written with the dialog's own.
TEST_F(ExportTool, a_tiffs_options_reach_that_file_only) {
  std::string probe;
  // A trial import decides whether the read-back can run; without it a missing library would look
  // like a faulty export.
  if (!korvi::testing::run_program_output({"/usr/bin/python3", "-c", "import tifffile"}, &probe)) {
    GTEST_SKIP() << "tifffile (python3-tifffile) is not installed";
  }
  paint({0, 0, 10, 5}, 0xFF0000);
  // Each of these options departs from what plain.tif is expected to show in byte order,
  // compression or plane layout, except `pyramid` and `transparency`, which the printed line does
  // not name.
  ASSERT_EQ(export_to("ibm.tif", {{"compression", "zip"}, {"byte_order", "ibm"}, {"interleave", false}, {"pyramid", true},
                                  {"transparency", false}})["ok"],
            true);
  ASSERT_EQ(export_to("jpeg.tif", {{"compression", "jpeg"}, {"jpeg_quality", 0}})["ok"], true);
  ASSERT_EQ(export_to("best.tif", {{"compression", "jpeg"}, {"jpeg_quality", 12}})["ok"], true);
  // Written last, so options that stuck from the three files before it would appear in this one.
  ASSERT_EQ(export_to("plain.tif")["ok"], true);
  std::string seen;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"/usr/bin/python3", "-c",
       "import sys, tifffile\nfor p in sys.argv[1:]:\n  with tifffile.TiffFile(p) as t:\n    g = t.pages[0]\n"
       "    print(t.byteorder, g.compression.name, g.planarconfig.name, g.shape)",
       (dir.path() / "ibm.tif").string(), (dir.path() / "plain.tif").string()},
      &seen))
      << seen;
  // "<" is little-endian and ">" big-endian. Separate planes put the channels first, (3, 30, 40),
  // while interleaved pixels put them last, (30, 40, 3). The first page stays 30 by 40 although a
  // pyramid was asked for.
  EXPECT_EQ(seen, "< ADOBE_DEFLATE SEPARATE (3, 30, 40)\n> LZW CONTIG (30, 40, 3)\n");
  // The same picture at quality 0 must take fewer bytes than at 12, which shows the setting
  // without decoding either file.
  EXPECT_LT(fs::file_size(dir.path() / "jpeg.tif"), fs::file_size(dir.path() / "best.tif")) << "the JPEG quality reached it";
  // 13 is the first value past the top of the 0 to 12 range.
  const std::pair<json, const char*> refusals[] = {
      {{{"byte_order", "middle"}}, "bq_export: `byte_order` is ibm or macos, not 'middle'."},
      {{{"layer_compression", "lzw"}}, "bq_export: `layer_compression` is rle or zip, not 'lzw'."},
      {{{"jpeg_quality", 13}}, "bq_export: `jpeg_quality` lies between 0 and 12."},
  };
  for (const auto& [args, error] : refusals) EXPECT_EQ(export_to("bad.tif", args)["error"], error) << args.dump();
  EXPECT_FALSE(fs::exists(dir.path() / "bad.tif"));
}

// The PNG, JPEG and PSD options reach their files, read back by PIL and
// psd-tools: the zlib level and Adam7, the embedded profile, the layers.
TEST_F(ExportTool, png_jpeg_and_psd_options_reach_their_files) {
  std::string probe;
  if (!korvi::testing::run_program_output({"/usr/bin/python3", "-c", "import PIL, psd_tools"}, &probe)) {
    GTEST_SKIP() << "PIL (python3-pil) or psd-tools (python3-psd-tools) is not installed";
  }
  std::string error;
  // A profile has to be assigned first, or tagged.jpg would have none to embed and could not be
  // told from bare.jpg.
  ASSERT_TRUE(model->modes().assignICCProfile(skiabridge::ModesAndProfiles::workingRGBProfileData(), "sRGB", &error))
      << error;
  // With this second layer the layered PSD must list 2, while the flat one lists 0 and keeps just
  // its merged picture.
  ASSERT_NE(model->layers().newLayer("Top", "normal", 255, &error), 0u) << error;
  paint({0, 0, 10, 5}, 0x00FF00);
  const std::pair<const char*, json> files[] = {
      {"stored.png", {{"level", 0}, {"interlaced", true}}}, {"packed.png", {{"level", 9}}},
      {"bare.jpg", {{"embed_profile", false}}},             {"tagged.jpg", json::object()},
      {"flat.psd", {{"layers", false}}},                    {"layered.psd", json::object()},
  };
  for (const auto& [file, args] : files) ASSERT_EQ(export_to(file, args)["ok"], true) << file;
  std::string seen;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"/usr/bin/python3", "-c",
       "import os, sys\nfrom PIL import Image\nfrom psd_tools import PSDImage\nt = sys.argv[1]\n"
       "s, p = Image.open(t + '/stored.png'), Image.open(t + '/packed.png')\n"
       "print(s.info.get('interlace'), p.info.get('interlace'), os.path.getsize(t + '/stored.png') > 3 * 40 * 30,\n"
       "      os.path.getsize(t + '/packed.png') * 4 < os.path.getsize(t + '/stored.png'),\n"
       "      list(s.getdata()) == list(p.getdata()))\n"
       "print(*(Image.open(t + n).info.get('icc_profile') is not None for n in ('/bare.jpg', '/tagged.jpg')))\n"
       "f, l = PSDImage.open(t + '/flat.psd'), PSDImage.open(t + '/layered.psd')\n"
       "print(len(f), len(l), f.composite().convert('RGB').getpixel((2, 2)))",
       dir.path().string()},
      &seen))
      << seen;
  // Line one: Adam7 only in stored.png, which at level 0 exceeds the raw 3 * 40 * 30 = 3600 bytes;
  // packed.png is under a quarter of its size, with equal pixels. Line two: a profile only in
  // tagged.jpg. Line three: the layer counts, then green at (2, 2), inside the painted block.
  EXPECT_EQ(seen, "1 None True True True\nFalse True\n0 2 (0, 255, 0)\n");
  // The two values just outside 0 to 9.
  for (const int level : {-1, 10}) {
    EXPECT_EQ(export_to("bad.png", {{"level", level}})["error"], "bq_export: `level` is a whole number from 0 to 9.");
  }
  EXPECT_FALSE(fs::exists(dir.path() / "bad.png"));
}

TEST_F(ExportTool, an_existing_file_is_replaced_only_when_asked) {
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the export looks at it.
  std::ofstream(dir.path() / "keep.png") << "mine";
  const json refused_reply = export_to("keep.png");
  EXPECT_EQ(refused_reply["ok"], false);
  // Eight bytes are asked for so that anything written after the four of "mine" would show too.
  EXPECT_EQ(head_of(dir.path() / "keep.png", 8), "mine");
  const json replaced = export_to("keep.png", {{"overwrite", true}});
  ASSERT_EQ(replaced["ok"], true) << replaced.dump();
  EXPECT_EQ(head_of(dir.path() / "keep.png", 4), "\x89PNG");
}

TEST_F(ExportTool, refusals_say_what_was_wrong) {
  EXPECT_EQ(mcp_bq_export(*model, json::object(), dir.path()),
            (json{{"ok", false}, {"error", "bq_export: `path` is required."}}));
  const std::string unknown = export_to("noextension")["error"];
  // Just the start is compared, since the list of formats runs on past this point.
  EXPECT_EQ(unknown.rfind("bq_export: unknown format '' (png | jpeg | psd | tiff | psd | psb", 0), 0u) << unknown;
  // The fraction is dropped before the depth is looked up, so 12.5 passes as 12, while 14 is a
  // whole number that DPX does not offer.
  EXPECT_EQ(export_to("a.dpx", {{"bits", 12.5}})["ok"], true) << "12 is offered";
  EXPECT_EQ(export_to("b.dpx", {{"bits", 14}})["error"],
            "bq_export: DPX cannot be written at 14 bits per channel (8 | 10 | 12 | 16).");
  EXPECT_EQ(export_to("a.heics")["error"], "bq_export: HEIF image sequences (heics) cannot be written by this build.");
  // 1e12 is beyond 2147483647, the largest 32-bit signed value, and is refused rather than
  // clamped, unlike the negative loop above.
  EXPECT_EQ(export_to("a.gif", {{"format", "gifanim"}, {"loop", 1e12}})["error"],
            "bq_export: `loop` must be a whole number up to 2147483647.");
  // The path lies outside the folder passed as the output folder. The prefix alone is checked
  // here, and the next lines make sure that nothing was written there.
  const std::string outside = mcp_bq_export(*model, {{"path", "/etc/korvi-test.png"}}, dir.path())["error"];
  EXPECT_EQ(outside.rfind("bq_export: ", 0), 0u);
  EXPECT_FALSE(fs::exists("/etc/korvi-test.png"));
}

}  // namespace
}  // namespace brenlow
