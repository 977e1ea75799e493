// What a vector window takes from the pasteboard: SVG text before PDF data
// before bitmaps, legacy SVG data in Latin-1, and every pasted bitmap made an
// 8-bit sRGB PNG (an 8-bit sRGB PNG kept byte for byte). On a real X
// clipboard, another program's offer is read in the same order, and 16-bit
// and Display P3 PNGs that xclip offers come out as vips converts them.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStringList>

#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/WexoSystemPasteboard.h"
#include "Brenlow/windowing/pasteboard_artwork.h"
#include "SkiaBridge/tests/fake_pasteboard.h"
#include "korvi_build_paths.h"
#include "platform/atomic_file.h"
#include "raster-colour/standard_rgb_profiles.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_source.h"
#include "raster-formats/encode/png_encoder.h"
#include "testing/pdf_fixtures.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using Kind = WexoPasteboardArtwork::Kind;

// Plain ASCII, so the bytes are the same in Latin-1 and UTF-8 and the payload must come out
// unchanged whichever way it was offered.
constexpr const char* kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" height=\"4\"/></svg>";

// A 16-bit RGB gradient (big-endian samples), tagged with `icc` when given.
std::string png16(int width, int height, const std::vector<std::uint8_t>* icc) {
  // Three channels of two bytes make 6 bytes per pixel.
  std::vector<std::uint8_t> rows(std::size_t(width) * height * 6);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Red runs from 0 to 65535 across the width and green down the height, so both sides must be
      // at least 2 or the division is by zero. At width 16 the red step is 65535 / 15 = 4369. Blue
      // jumps about, so neighbouring pixels differ widely.
      const unsigned v[3] = {unsigned(x * 65535 / (width - 1)), unsigned(y * 65535 / (height - 1)),
                             unsigned((x * 7919 + y * 104729) % 65536)};
      for (int k = 0; k < 3; ++k) {
        // High byte first, the order PNG uses for 16-bit samples.
        rows[(std::size_t(y) * width + x) * 6 + k * 2] = std::uint8_t(v[k] >> 8);
        rows[(std::size_t(y) * width + x) * 6 + k * 2 + 1] = std::uint8_t(v[k] & 0xFF);
      }
    }
  }
  photodoc::PngOptions options;
  options.bits = 16;
  // The options hold only a pointer, so the caller's profile must live until encode_png returns.
  options.icc = icc;
  std::vector<std::uint8_t> png;
  // Height comes before width in this call. The number after the channel count is the length of a
  // row in bytes.
  EXPECT_TRUE(photodoc::encode_png(rows.data(), height, width, 3, std::uint64_t(width) * 6, options, &png));
  return std::string(png.begin(), png.end());
}

// Four channels, so alpha varies too: the bytes step by 37 modulo 251, giving 0, 37, 74 and alpha
// 111 for the first pixel. A conversion that drops or multiplies in the alpha would show.
std::string png8(int width, int height, const std::vector<std::uint8_t>* icc) {
  std::vector<std::uint8_t> rows(std::size_t(width) * height * 4);
  for (std::size_t k = 0; k < rows.size(); ++k) rows[k] = std::uint8_t(k * 37 % 251);
  photodoc::PngOptions options;
  options.icc = icc;
  std::vector<std::uint8_t> png;
  EXPECT_TRUE(photodoc::encode_png(rows.data(), height, width, 4, std::uint64_t(width) * 4, options, &png));
  return std::string(png.begin(), png.end());
}

// The name must be one that standard_rgb_space knows, as its result is dereferenced unchecked.
// Callers keep the vector in a variable, because the PNG options point into it.
std::vector<std::uint8_t> profile(std::string_view name) {
  return photodoc::color::standard_rgb_profile(*photodoc::color::standard_rgb_space(name));
}

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// Decoded as 8-bit straight RGBA, with what the file itself says.
struct Decoded {
  Pixels pixels;
  // The depth the file was stored with. The pixels above are 8-bit either way, so they cannot tell
  // whether a 16-bit picture was reduced.
  int bits = 0;
  bool embedded_profile = false;
};

std::optional<Decoded> decode(std::string_view data) {
  auto source = photodoc::ImageSource::from_bytes(
      {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}, "");
  photodoc::DecodedImage image;
  // Only the first image of the data is decoded. Data that is not recognised and data that fails
  // to decode both give nullopt.
  if (!source || !source->decode(0, &image)) return std::nullopt;
  Decoded out;
  out.bits = image.bits_per_component;
  out.embedded_profile = photodoc::has_embedded_space(image);
  out.pixels.width = image.width;
  out.pixels.height = image.height;
  out.pixels.rgba.resize(std::size_t(image.width) * image.height * 4);
  const photodoc::RgbaRowDrawer drawer(image, true);
  for (int y = 0; y < image.height; ++y) drawer.draw_row(image, y, out.pixels.rgba.data() + std::size_t(y) * image.width * 4);
  return out;
}

// The largest difference of one sample; `where` says the first such sample.
int largest_difference(const Pixels& a, const Pixels& b, std::string* where = nullptr) {
  // 256 is more than two 8-bit samples can differ, so pictures of unequal size fail any upper
  // limit a caller sets.
  if (a.width != b.width || a.height != b.height) return 256;
  int worst = 0;
  for (std::size_t k = 0; k < a.rgba.size(); ++k) {
    const int d = std::abs(int(a.rgba[k]) - int(b.rgba[k]));
    // Skipping equal differences too keeps `where` at the first sample that reaches the maximum.
    // For identical pictures, and for unequal sizes, `where` is left as it was.
    if (d <= worst) continue;
    worst = d;
    if (where)
      *where = "pixel " + std::to_string(k / 4) + " sample " + std::to_string(k % 4) + ": " + std::to_string(a.rgba[k]) +
               " against " + std::to_string(b.rgba[k]);
  }
  return worst;
}

// An 8-bit RGB TIFF as libtiff writes one.
std::string tiff_of(int width, int height, const std::filesystem::path& file) {
  TIFF* tif = TIFFOpen(file.c_str(), "w");
  if (!tif) return {};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // The whole picture goes into one strip.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
  std::vector<std::uint8_t> row(std::size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (std::size_t k = 0; k < row.size(); ++k) row[k] = std::uint8_t((k + y) * 29);
    TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0);
  }
  // Closing writes the directory and whatever is still buffered, so the file is complete only
  // after this and is read back below it. An empty string tells the caller that something failed.
  TIFFClose(tif);
  std::string bytes;
  return platform::read_file(file, &bytes) ? bytes : std::string();
}

TEST(PasteboardArtwork, svg_goes_before_pdf_and_pdf_before_bitmaps) {
  const std::string pdf = korvi::testing::pdf_fixture_pages(1);
  const std::string png = png8(4, 2, nullptr);
  // 0xE9 is é in Latin-1 but not valid UTF-8 at this place. The expected payload has the UTF-8
  // form, 0xC3 0xA9.
  std::string latin1 = "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>caf\xE9</text></svg>";
  struct Case {
    const char* what;
    // A map sorts by type name and puts application/pdf before image/svg+xml and text/plain. SVG
    // therefore wins by the reader's own ranking and not by its place in the offer.
    std::map<std::string, std::string> board;
    // Handed to pasteboardArtwork as its second argument. With false, a board that holds only a
    // PNG gives nothing.
    bool bitmaps;
    // Empty where the board must give no artwork. The payload is then not looked at.
    std::optional<Kind> kind;
    std::string payload;
  } cases[] = {
      {"svg text, pdf and png", {{"text/plain", kSvg}, {"application/pdf", pdf}, {"image/png", png}}, true, Kind::svg, kSvg},
      {"svg image, pdf and png", {{"image/svg+xml", kSvg}, {"application/pdf", pdf}, {"image/png", png}}, true, Kind::svg, kSvg},
      {"words beside an svg image", {{"text/plain", "just words"}, {"image/svg+xml", kSvg}}, true, Kind::svg, kSvg},
      {"latin-1 svg data", {{"image/svg+xml", latin1}}, true, Kind::svg,
       "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>caf\xC3\xA9</text></svg>"},
      {"svg image without <svg", {{"image/svg+xml", "<g/>"}, {"application/pdf", pdf}}, true, Kind::pdf, pdf},
      {"pdf and png", {{"application/pdf", pdf}, {"image/png", png}}, true, Kind::pdf, pdf},
      {"empty pdf and png", {{"application/pdf", ""}, {"image/png", png}}, true, Kind::bitmap, png},
      {"png without bitmaps", {{"image/png", png}}, false, std::nullopt, ""},
      // Signed PNG bytes that do not decode are handed on as they are.
      {"signed png that does not decode", {{"image/png", "\x89PNG broken"}}, true, Kind::bitmap, "\x89PNG broken"},
      {"tiff that does not decode", {{"image/tiff", "II*"}}, true, std::nullopt, ""},
      {"words", {{"text/plain", "no artwork"}}, true, std::nullopt, ""},
      {"nothing", {}, true, std::nullopt, ""},
  };
  for (Case& c : cases) {
    skiabridge::testing::FakePasteboard board;
    board.put_foreign(c.board);
    const std::optional<WexoPasteboardArtwork> artwork = pasteboardArtwork(board, c.bitmaps);
    // Has to stop the test on a mismatch: below, both optionals are dereferenced on the strength
    // of this check.
    ASSERT_EQ(artwork.has_value(), c.kind.has_value()) << c.what;
    if (!artwork) continue;
    EXPECT_EQ(artwork->kind, *c.kind) << c.what;
    EXPECT_EQ(artwork->payload, c.payload) << c.what;
  }
}

TEST(PasteboardArtwork, pasted_bitmaps_become_8_bit_srgb_png) {
  const std::vector<std::uint8_t> srgb = profile("sRGB Profile"), p3 = profile("Display P3");
  // 8-bit sRGB, untagged or tagged: the very bytes.
  for (const std::vector<std::uint8_t>* icc : {static_cast<const std::vector<std::uint8_t>*>(nullptr), &srgb}) {
    const std::string png = png8(5, 3, icc);
    // Compares the bytes and not the pixels, so even a lossless new encoding would fail.
    EXPECT_EQ(normalizedPastedPNG(png), png);
  }
  const std::string deep = png16(16, 8, nullptr);
  const std::string wide = png16(16, 8, &p3);
  // Already 8 bits deep, so only its profile calls for a conversion. The plain 16-bit picture is
  // the opposite case, where only the depth does.
  const std::string wide8 = png8(16, 8, &p3);
  korvi::testing::TempDir dir;
  const std::string tiff = tiff_of(16, 8, dir / "pasted.tif");
  ASSERT_FALSE(tiff.empty());
  struct Case {
    const char* what;
    std::string data;
  } cases[] = {{"16-bit", deep}, {"16-bit Display P3", wide}, {"8-bit Display P3", wide8}, {"TIFF", tiff}};
  for (const Case& c : cases) {
    const std::optional<std::string> png = normalizedPastedPNG(c.data);
    ASSERT_TRUE(png) << c.what;
    // Byte 0 of the PNG signature is 0x89, and the letters follow at 1 to 3.
    EXPECT_EQ(png->substr(1, 3), "PNG") << c.what;
    const std::optional<Decoded> out = decode(*png);
    ASSERT_TRUE(out) << c.what;
    EXPECT_EQ(out->bits, 8) << c.what;
    // The result carries no profile, so its samples have to be sRGB already.
    EXPECT_FALSE(out->embedded_profile) << c.what;
    EXPECT_EQ(out->pixels.width, 16) << c.what;
    EXPECT_EQ(out->pixels.height, 8) << c.what;
  }
  // 16-bit sRGB samples round to the nearest 8-bit value: the red ramp.
  const std::optional<Decoded> ramp = decode(*normalizedPastedPNG(deep));
  ASSERT_TRUE(ramp);
  EXPECT_EQ(ramp->pixels.rgba[0], 0);
  // Four bytes per pixel, so 15 * 4 is the red of the last pixel in the first row, where the
  // 16-bit ramp reaches 65535.
  EXPECT_EQ(ramp->pixels.rgba[15 * 4], 255);
  // Column 5 holds 5 * 4369 = 21845, which is exactly 85 * 257, and 257 is the step between 8-bit
  // levels in 16 bits.
  EXPECT_EQ(ramp->pixels.rgba[5 * 4], 85) << "5/15 of the way";
  // Display P3 pixels change on the way: the wider red is no longer the same.
  const std::optional<Decoded> as_p3 = decode(wide8), in_srgb = decode(*normalizedPastedPNG(wide8));
  ASSERT_TRUE(as_p3 && in_srgb);
  // The limit of 4 lies above what rounding alone would cause, so a result with its profile merely
  // dropped and its samples unchanged would fail.
  EXPECT_GT(largest_difference(as_p3->pixels, in_srgb->pixels), 4);

  // Bytes that are no picture, and pictures over the bounds, give nothing.
  EXPECT_EQ(normalizedPastedPNG("not a picture"), std::nullopt);
  // One pixel beyond the longest side allowed and only one row high, so it is the side that is
  // refused and not the amount of data.
  EXPECT_EQ(normalizedPastedPNG(png8(kPastedBitmapMaxSide + 1, 1, nullptr)), std::nullopt);
  // The same rule as the signed PNG case of the test above, asked of pngDataFromImageData
  // directly: the signature is enough for the bytes to come back as they are.
  EXPECT_EQ(pngDataFromImageData("\x89PNG not really but signed"), "\x89PNG not really but signed");
}

// ---- On a real X clipboard ----

constexpr const char* kChildSwitch = "KORVI_PASTEBOARD_ON_X";
// Its value is the folder to offer. That it is set at all also marks the process as the holder,
// which keeps the OnX fixture from running there.
constexpr const char* kHoldSwitch = "KORVI_PASTEBOARD_HOLD";
// Printed by the holder and searched for by offer(), so both must use this one text.
constexpr const char* kHolding = "pasteboard holder ready";

// Both restarts run the very binary that is running now, wherever it was built.
std::string self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// Starts this program again on an X server of its own with only the PasteboardArtworkOnX tests
// selected, and judges it by its exit status and its output. Without one of the three tools it is
// skipped.
TEST(PasteboardArtworkOutsideCheck, another_programs_offer_is_read_in_order_on_x) {
  for (const char* program : {"xclip", "Xvfb", "vips"}) {
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  }
  std::string output, error;
  const bool passed = korvi::testing::run_program_output(
      {std::string(KORVI_SOURCE_DIR) + "/testing/xvfb-exec", "env", std::string(kChildSwitch) + "=1",
       "KORVI_TEST_ON_SCREEN=1", "QT_QPA_PLATFORM=xcb", self(), "--gtest_filter=PasteboardArtworkOnX.*"},
      &output, {}, &error);
  EXPECT_TRUE(passed) << error << output;
  // A run in which the filter matches nothing or the tests skip themselves can also exit with
  // success, so the count is checked as well. It must be changed whenever a test is added to
  // PasteboardArtworkOnX or removed.
  EXPECT_NE(output.find("[  PASSED  ] 2 tests."), std::string::npos) << output;
}

// Another program owning the clipboard: this test program, started again,
// offers the files of the folder under their MIME types (a file's name is
// its type with '_' for '/') and serves them until it is stopped.
TEST(PasteboardHolderOnX, holder) {
  // In an ordinary run of the whole program the variable is not set, and this test does nothing
  // but skip.
  const char* folder = std::getenv(kHoldSwitch);
  if (!folder) GTEST_SKIP() << "offers the clipboard for the test on X";
  ensure_qt_test_application();
  auto* data = new QMimeData();
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  // A directory is listed in no particular order. The names begin with the number offer() gave
  // them, so sorting restores the order of the offer.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    // Drops the digit and the underscore: "0_image_png" becomes "image_png" and then "image/png".
    // This allows one digit, so ten types per offer at most, and no type may itself contain an
    // underscore.
    std::string bytes, type = file.filename().string().substr(2);
    ASSERT_TRUE(platform::read_file(file, &bytes));
    std::replace(type.begin(), type.end(), '_', '/');
    data->setData(QString::fromStdString(type), QByteArray(bytes.data(), qsizetype(bytes.size())));
  }
  // The clipboard takes ownership of the data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
  run_events_for(std::chrono::milliseconds(100));
  // std::endl flushes. Into a pipe the line would otherwise stay in the buffer while offer() waits
  // for it.
  std::cout << kHolding << std::endl;
  // The clipboard is served only while events run. The limit ends a holder whose parent has gone,
  // and it also means that an offer must be read within 30 s.
  run_events_for(std::chrono::seconds(30));
}

class OnX : public ::testing::Test {
 protected:
  void SetUp() override {
    // The holder inherits the child switch from its parent's environment, so that switch alone
    // does not tell the two processes apart. After a skip here TearDown still runs, and
    // stop_holder copes with having no process.
    if (std::getenv(kChildSwitch) == nullptr || std::getenv(kHoldSwitch) != nullptr)
      GTEST_SKIP() << "runs on an X server of its own";
    ensure_qt_test_application();
  }
  // Another process takes the clipboard with these types; true once it serves.
  bool offer(const std::vector<std::pair<std::string, std::string>>& contents) {
    stop_holder();
    // A new folder for each offer, as the holder offers every file it finds and would otherwise
    // repeat the types of the offer before.
    const std::filesystem::path folder = dir_ / ("offer" + std::to_string(++offers_));
    std::filesystem::create_directories(folder);
    int order = 0;
    // A copy of the pair, since the slash in the type is replaced to make a file name: the first
    // "image/png" is stored as "0_image_png".
    for (auto [type, bytes] : contents) {
      std::replace(type.begin(), type.end(), '/', '_');
      if (!platform::write_file_atomically(folder / (std::to_string(order++) + "_" + type), bytes)) return false;
    }
    holder_ = std::make_unique<QProcess>();
    QStringList environment = QProcess::systemEnvironment();
    // Added to the inherited environment, so the holder finds the same X server and platform
    // plugin as this process.
    environment << QString(kHoldSwitch) + "=" + QString::fromStdString(folder.string());
    holder_->setEnvironment(environment);
    holder_->start(QString::fromStdString(self()), {"--gtest_filter=PasteboardHolderOnX.holder"});
    std::string said;
    // A holder that fails to start is not noticed separately: its line never arrives, and after 20
    // s offer() returns false.
    const bool ready = run_events_until(
        [&] {
          // Gathered over the polls, because the line may arrive in pieces.
          said += holder_->readAllStandardOutput().toStdString();
          return said.find(kHolding) != std::string::npos;
        },
        std::chrono::seconds(20));
    run_events_for(std::chrono::milliseconds(100));
    return ready;
  }
  void stop_holder() {
    if (!holder_) return;
    // The holder would go on serving for the rest of its 30 s, so it is killed. Waiting for its
    // end comes before the QProcess is destroyed, which must not happen to a running process.
    holder_->kill();
    holder_->waitForFinished(5000);
    holder_.reset();
  }
  void TearDown() override { stop_holder(); }

  korvi::testing::TempDir dir_;
  std::unique_ptr<QProcess> holder_;
  int offers_ = 0;
};

using PasteboardArtworkOnX = OnX;

TEST_F(PasteboardArtworkOnX, another_program_offer_is_read_svg_then_pdf_then_bitmap) {
  const std::string pdf = korvi::testing::pdf_fixture_pages(1);
  const std::string png = png8(4, 2, nullptr);
  const std::string deep = png16(6, 4, nullptr);
  struct Case {
    const char* what;
    // A list and not a map, so the order of the offer is under the test's control. The cases put
    // the type that must win last.
    std::vector<std::pair<std::string, std::string>> offered;
    Kind kind;
    std::string payload;
  } cases[] = {
      {"png, pdf, svg", {{"image/png", png}, {"application/pdf", pdf}, {"image/svg+xml", kSvg}}, Kind::svg, kSvg},
      {"png then pdf", {{"image/png", png}, {"application/pdf", pdf}}, Kind::pdf, pdf},
      {"tiff then png", {{"image/tiff", "II*\0broken"}, {"image/png", png}}, Kind::bitmap, png},
  };
  // One board reads all the offers in turn, so what an earlier owner offered must not stick to it.
  WexoSystemPasteboard board;
  for (const Case& c : cases) {
    ASSERT_TRUE(offer(c.offered)) << c.what;
    const std::optional<WexoPasteboardArtwork> artwork = pasteboardArtwork(board, true);
    ASSERT_TRUE(artwork) << c.what;
    EXPECT_EQ(artwork->kind, c.kind) << c.what;
    EXPECT_EQ(artwork->payload, c.payload) << c.what;
  }
  // A 16-bit PNG offered alone comes out as 8 bits.
  ASSERT_TRUE(offer({{"image/png", deep}}));
  const std::optional<WexoPasteboardArtwork> artwork = pasteboardArtwork(board, true);
  ASSERT_TRUE(artwork);
  EXPECT_EQ(decode(artwork->payload)->bits, 8);
}

// Pasted as xclip offers them, 16-bit and Display P3 PNGs are within one
// level of what vips makes of them in sRGB.
TEST_F(PasteboardArtworkOnX, xclip_pngs_come_out_as_vips_converts_them) {
  const std::vector<std::uint8_t> p3 = profile("Display P3");
  struct Case {
    const char* what;
    std::string png;
  } cases[] = {{"16-bit sRGB", png16(64, 48, nullptr)},
               {"16-bit Display P3", png16(64, 48, &p3)},
               {"8-bit Display P3", png8(64, 48, &p3)}};
  WexoSystemPasteboard board;
  for (const Case& c : cases) {
    stop_holder();
    // The input is named after its case, while vips.png is written anew each time round.
    const std::filesystem::path in = dir_ / (std::string(c.what) + ".png"), out = dir_ / "vips.png";
    ASSERT_TRUE(platform::write_file_atomically(in, c.png));
    // xclip stays behind to serve the selection until another owner takes it.
    ASSERT_TRUE(QProcess::startDetached("xclip", {"-selection", "clipboard", "-t", "image/png", "-i",
                                                  QString::fromStdString(in.string())}))
        << c.what;
    // Waits for exactly these bytes, because until the new xclip has taken over, the one from the
    // previous case may still answer with its own picture.
    run_events_until([&] { return board.data("image/png").value_or("") == c.png; }, std::chrono::seconds(5));
    const std::optional<WexoPasteboardArtwork> artwork = pasteboardArtwork(board, true);
    ASSERT_TRUE(artwork) << c.what;
    ASSERT_EQ(artwork->kind, Kind::bitmap) << c.what;
    std::string error;
    // --embedded uses the profile in the file, and the input profile given here serves only for
    // files without one, such as the plain 16-bit picture. --depth=8 makes the result comparable
    // sample by sample.
    ASSERT_TRUE(korvi::testing::run_program({"vips", "icc_transform", in.string(), out.string(), "srgb", "--embedded",
                                             "--input-profile=srgb", "--depth=8"},
                                            {}, &error))
        << error;
    std::string reference;
    ASSERT_TRUE(platform::read_file(out, &reference));
    const std::optional<Decoded> ours = decode(artwork->payload), theirs = decode(reference);
    ASSERT_TRUE(ours && theirs) << c.what;
    EXPECT_EQ(ours->bits, 8) << c.what;
    std::string where;
    // Two colour engines may round a sample to neighbouring values, so a difference of 1 is
    // accepted. `where` names the sample that differs most.
    EXPECT_LE(largest_difference(ours->pixels, theirs->pixels, &where), 1) << c.what << ", " << where;
  }
  // Someone else takes the clipboard so xclip ends.
  ASSERT_TRUE(offer({{"text/plain", "done"}}));
}

}  // namespace
}  // namespace brenlow
