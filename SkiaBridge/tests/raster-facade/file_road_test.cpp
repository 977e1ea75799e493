// The open and save road driven directly: what it keeps of an open and for
// how long, and the options it hands the TIFF writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/encode/flat_metadata.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

using photodoc::DivuzDocument;
using photodoc::Mode;

// Compared whole with what is read back from a written JPEG, so the packet has to come through
// byte for byte; parsing and writing it out again in another layout would fail the test.
const char kPacket[] = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><title>Kept</title></x:xmpmeta>";

// Each test starts with a fresh model that has had no document opened in it yet. The TIFF options
// test relies on that, since its first half reads the options while there is no document.
class FileRoadTest : public ::testing::Test {
 protected:
  // The thread is marked as the main one before the model is created, so code that asks for the
  // main thread during creation already finds it.
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
  }
  // gtest destroys the fixture after TearDown, so work left on the main queue runs here while
  // model_ and dir_ still exist, and none of it leaks into the next test.
  void TearDown() override { platform::drain_main_queue(); }

  FileRoad& files() { return model_->files(); }

  // Opens an 8 by 6 RGB document, mode 3. An ASSERT leaves only this helper, so after a failure
  // the calling test still runs on.
  void open_new(int contents = 1) {
    std::string error;
    ASSERT_TRUE(files().newDocumentWithWidth(8, 6, 300, 3, contents, 0x336699, &error)) << error;
  }

  // The XMP packet of the JPEG the road writes now.
  std::string xmp_written() {
    // The name is the same on each call, so a later write replaces the earlier file and the packet
    // read is that of the latest save.
    const std::filesystem::path path = dir_ / "out.jpg";
    std::string error, bytes;
    EXPECT_TRUE(files().writeImageToURL(path, "public.jpeg", 0.9, false, false, &error)) << error;
    EXPECT_TRUE(platform::read_file(path, &bytes));
    // The packet is taken from the bytes on disk, not from what the road remembers. The span only
    // views `bytes`, so the string has to live until the metadata has been read.
    return photodoc::read_flat_metadata(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
        .xmp;
  }

  // Declared before model_ and so destroyed after it: the directory outlasts the model that wrote
  // into it.
  korvi::testing::TempDir dir_;
  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(FileRoadTest, the_source_metadata_goes_into_flat_writes_until_another_document_is_adopted) {
  // The document comes first and the metadata second, because adopting a document empties what was
  // set before it.
  open_new();
  photodoc::FlatMetadata metadata;
  metadata.xmp = kPacket;
  files().setSourceMetadata(metadata);
  EXPECT_EQ(xmp_written(), kPacket);
  EXPECT_EQ(xmp_written(), kPacket) << "a write does not use the metadata up";

  // Adopting a bare document directly, without going through an open of a file, shows that the
  // clearing hangs on the adoption itself.
  auto next = DivuzDocument::create(Mode::RGB, 4, 4, false);
  model_->adoptDocument(next);
  EXPECT_TRUE(files().sourceMetadata().empty());
  EXPECT_EQ(xmp_written(), "");
}

// EXIF (with its interoperability directory), XMP and IPTC that exiftool
// put into a JPEG stay in the TIFF, WebP and PNG saves of its document, and
// in a second save of each edited file. WebP holds the IPTC records as XMP.
TEST_F(FileRoadTest, picture_metadata_survives_tiff_webp_and_png_saves_as_exiftool_reads_it) {
  // Both tools are outside programs, so a machine without them reports a skip and not a failure.
  // GTEST_SKIP returns from the function it stands in, which is why the check sits in the test
  // body.
  for (const char* program : {"convert", "exiftool"}) {
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  }
  const std::filesystem::path jpeg = dir_ / "tagged.jpg";
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "24x16", "gradient:red-blue", jpeg.string()}, {}, &error))
      << error;
  // The IPTC object name differs from the XMP title on purpose, so a save that mixes the two shows
  // up. The keyword option is given twice to make two records, which tests that a list survives
  // and not just a single value.
  ASSERT_TRUE(korvi::testing::run_program({"exiftool", "-q", "-overwrite_original", "-EXIF:Artist=Ada Tester",
                                           "-ExifIFD:LensModel=Test Lens 50", "-InteropIFD:InteropIndex=R98",
                                           "-XMP-dc:Title=Kept Title", "-IPTC:Keywords=harbour", "-IPTC:Keywords=quay",
                                           "-IPTC:By-line=Ada Tester", "-IPTC:City=Genova", "-IPTC:ObjectName=Not the title",
                                           jpeg.string()},
                                          {}, &error))
      << error;
  // The searches below depend on this output form: -S prints a bare "Tag: value" line, and -sep
  // joins list items, so the two keywords read "harbour,quay". A tag that is absent prints no
  // line, which makes its search fail.
  const auto tags_of = [&](const std::filesystem::path& path) {
    std::string out;
    EXPECT_TRUE(korvi::testing::run_program_output(
        {"exiftool", "-S", "-sep", ",", "-EXIF:Artist", "-EXIF:LensModel", "-EXIF:InteropIndex", "-XMP:Title",
         "-IPTC:Keywords", "-IPTC:By-line", "-IPTC:City", "-XMP:Subject", "-XMP:Creator", "-XMP:City", path.string()},
        &out, {}, &error))
        << error;
    return out;
  };
  // Has to be called after the open, since the opened document's adoption empties the road's
  // metadata. The lambda returns void so that ASSERT_TRUE can be used in it; a failure leaves only
  // the lambda.
  const auto adopt_metadata_of = [&](const std::filesystem::path& path) {
    std::string bytes;
    ASSERT_TRUE(platform::read_file(path, &bytes));
    files().setSourceMetadata(photodoc::read_flat_metadata(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
  };
  // One entry for each format. The writers take different arguments, so each is wrapped to the
  // same shape and the loop can call it twice, for the first save and for the save over the opened
  // file.
  struct Save {
    const char* name;
    std::function<bool(const std::filesystem::path&)> write;
    std::vector<const char*> iptc;  // as exiftool prints it
  };
  // A single line covers both keywords and their order, since it is searched for as one piece of
  // text.
  const std::vector<const char*> iptc = {"Keywords: harbour,quay", "By-line: Ada Tester", "City: Genova"};
  // The packet's own title stays; IPTC's object name adds none.
  const std::vector<const char*> iptc_as_xmp = {"Subject: harbour,quay", "Creator: Ada Tester", "City: Genova"};
  const Save saves[] = {
      {"saved.tif", [&](const std::filesystem::path& p) { return files().writeTIFFToURL(p, &error); }, iptc},
      {"saved.webp", [&](const std::filesystem::path& p) { return files().writeWebPToURL(p, 0.9, false, &error); },
       iptc_as_xmp},
      {"saved.png",
       [&](const std::filesystem::path& p) { return files().writeImageToURL(p, "public.png", 1, false, false, &error); },
       iptc},
  };
  for (const Save& save : saves) {
    SCOPED_TRACE(save.name);
    // Each format starts again from the tagged JPEG, so it cannot pass with tags that the format
    // before it left behind.
    ASSERT_TRUE(files().openImageAtPath(jpeg.string(), &error)) << error;
    adopt_metadata_of(jpeg);
    const std::filesystem::path first = dir_ / save.name;
    ASSERT_TRUE(save.write(first)) << error;
    std::string tags = tags_of(first);
    EXPECT_NE(tags.find("Artist: Ada Tester"), std::string::npos) << tags;
    EXPECT_NE(tags.find("LensModel: Test Lens 50"), std::string::npos) << tags;
    EXPECT_NE(tags.find("InteropIndex: R98"), std::string::npos) << tags;
    // The newline is part of the search: it ends the value, so a title with further text joined
    // on, such as the IPTC object name, would not match.
    EXPECT_NE(tags.find("Title: Kept Title\n"), std::string::npos) << tags;
    for (const char* line : save.iptc) EXPECT_NE(tags.find(line), std::string::npos) << line << "\n" << tags;

    // The saved file opened, edited and saved over itself.
    ASSERT_TRUE(files().openImageAtPath(first.string(), &error)) << error;
    // From here the tags come from the saved file alone, so the second save can only pass on what
    // the first one really wrote.
    adopt_metadata_of(first);
    // Makes the document differ from the file it came from and gives it a further layer, so the
    // second save is that of an edited, layered picture.
    ASSERT_TRUE(photodoc::add_empty_pixel_layer(*model_->divuzDocument(), "Edit", {1, 1, 4, 4}, 0));
    ASSERT_TRUE(save.write(first)) << error;
    tags = tags_of(first);
    EXPECT_NE(tags.find("Artist: Ada Tester"), std::string::npos) << "again: " << tags;
    EXPECT_NE(tags.find("LensModel: Test Lens 50"), std::string::npos) << "again: " << tags;
    EXPECT_NE(tags.find("InteropIndex: R98"), std::string::npos) << "again: " << tags;
    EXPECT_NE(tags.find("Title: Kept Title\n"), std::string::npos) << "again: " << tags;
    for (const char* line : save.iptc) EXPECT_NE(tags.find(line), std::string::npos) << "again: " << line << "\n" << tags;
  }
}

// The note of an open belongs to its document; the facts of the last TIFF
// stay until the next TIFF open succeeds.
TEST_F(FileRoadTest, open_notes_follow_the_document_and_the_last_tiff_facts_outlive_it) {
  open_new();
  // The second layer gives the TIFF a layer block to write, which the has_photoshop_layers check
  // after the open depends on.
  ASSERT_TRUE(photodoc::add_empty_pixel_layer(*model_->divuzDocument(), "Spot", {1, 1, 4, 4}, 0));
  const std::filesystem::path tiff = dir_ / "layers.tif";
  std::string error;
  ASSERT_TRUE(files().writeTIFFToURL(tiff, &error)) << error;
  ASSERT_TRUE(files().openTIFFAtPath(tiff.string(), &error)) << error;
  EXPECT_EQ(files().lastTiffSoftware(), "Korvi");
  EXPECT_TRUE(files().lastTiffExtras().has_photoshop_layers);
  EXPECT_TRUE(files().lastTiffExtras().photoshop_layers.empty()) << "the layer block is not kept beside the layers";

  // Built by hand and passed to finishOpen, so the test needs no file that would really lose
  // something on opening.
  auto noted = DivuzDocument::create(Mode::RGB, 2, 2, false);
  noted->open_note = "something was left out";
  ASSERT_TRUE(files().finishOpen(noted, false, &error)) << error;
  EXPECT_EQ(files().openNote(), "something was left out");
  EXPECT_EQ(files().lastTiffSoftware(), "Korvi") << "another open keeps the last TIFF's facts";

  // A failed open changes nothing the road keeps.
  DivuzDocument* kept = model_->divuzDocument();
  // The length is given because the text holds a null byte; without it the string would end after
  // three characters. The first four bytes are a proper little-endian TIFF signature, so the
  // refusal has to come from what follows them.
  EXPECT_FALSE(files().openTIFFData(std::string("II*\0garbage", 11), &error));
  EXPECT_FALSE(files().openPSDData("8BPS garbage", &error));
  // Compares pointers: the refused opens must leave the same document object in place, not an
  // equal copy.
  EXPECT_EQ(model_->divuzDocument(), kept);
  EXPECT_EQ(files().openNote(), "something was left out");
  EXPECT_TRUE(files().lastTiffExtras().has_photoshop_layers);

  // The new document brings an empty note of its own, while the TIFF facts, kept apart from the
  // document, stay as they were.
  open_new();
  EXPECT_TRUE(files().openNote().empty());
  EXPECT_EQ(files().lastTiffSoftware(), "Korvi");
}

TEST_F(FileRoadTest, tiff_write_options_follow_the_save_options_and_the_document) {
  using phototiff::TiffCompression;
  struct Case {
    std::int64_t compression;
    bool transparency;
    bool discard;
    TiffCompression written;
    bool layers;
  };
  // `layers` is the opposite of `discard` in each row. Compression 7 is outside the list and is
  // written as LZW, the same as 1.
  const Case cases[] = {
      {1, true, false, TiffCompression::lzw, true},  {0, true, false, TiffCompression::none, true},
      {2, false, true, TiffCompression::zip, false}, {3, true, false, TiffCompression::jpeg, true},
      {7, true, false, TiffCompression::lzw, true},  {0, false, true, TiffCompression::none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "compression " << c.compression << " discard " << c.discard);
    files().setTiffSaveCompression(c.compression, c.transparency, c.discard);
    // Fetched anew for each row, since the returned options are a copy that later calls to the
    // setters do not change.
    const phototiff::TiffWriteOptions options = files().tiffWriteOptions();
    EXPECT_EQ(options.compression, c.written);
    EXPECT_EQ(options.save_transparency, c.transparency);
    EXPECT_EQ(options.write_layers, c.layers);
    EXPECT_EQ(options.rows_per_strip, 64);
  }

  // The rest of the dialog's choices reach the writer; the quality is held
  // to its 0 to 12 levels.
  EXPECT_EQ(files().tiffWriteOptions().jpeg_quality, 10);
  // Nothing has called setTiffEncoding yet, so this and the quality of 10 are the starting values,
  // which setTiffSaveCompression left alone.
  EXPECT_FALSE(files().tiffWriteOptions().little_endian);
  // Each value differs from its starting one: 99 is cut to 12, and the last switch turns the layer
  // compression to zip. The call with -4 below goes the other way and gives 0 and rle.
  files().setTiffEncoding(99, true, true, true);
  phototiff::TiffWriteOptions encoded = files().tiffWriteOptions();
  EXPECT_EQ(encoded.jpeg_quality, 12);
  EXPECT_TRUE(encoded.little_endian);
  EXPECT_TRUE(encoded.pyramid);
  EXPECT_EQ(encoded.layer_compression, phototiff::TiffLayerCompression::zip);
  files().setTiffEncoding(-4, false, false, false);
  encoded = files().tiffWriteOptions();
  EXPECT_EQ(encoded.jpeg_quality, 0);
  EXPECT_FALSE(encoded.pyramid);
  EXPECT_EQ(encoded.layer_compression, phototiff::TiffLayerCompression::rle);

  // Without a document there is nothing to flatten or rasterise; a single
  // plain layer is its own composite; a layered document goes through the
  // compositor.
  EXPECT_FALSE(files().tiffWriteOptions().flatten);
  EXPECT_FALSE(files().tiffWriteOptions().layer_raster);
  open_new();
  EXPECT_FALSE(files().tiffWriteOptions().flatten);
  EXPECT_TRUE(files().tiffWriteOptions().layer_raster);
  // Whether to flatten is decided when the options are asked for, so the added layer counts at
  // once with no setter called.
  ASSERT_TRUE(photodoc::add_empty_pixel_layer(*model_->divuzDocument(), "Spot", {1, 1, 4, 4}, 0));
  EXPECT_TRUE(files().tiffWriteOptions().flatten);
  open_new();
  // The value comes from the table's last row, which set compression 0; two documents have been
  // opened since then.
  EXPECT_EQ(files().tiffWriteOptions().compression, TiffCompression::none) << "the options outlive the document";
}

}  // namespace

}  // namespace skiabridge
