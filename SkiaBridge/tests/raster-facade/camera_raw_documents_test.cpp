// Camera-raw documents: the XMP a file travels with, the rotation the develop
// still owes, the stash the camera-raw window fills, and the decoder road's
// open with what the XMP says of orientation and crop; files that are not
// what their names say are refused with a sentence.
#include "SkiaBridge/raster-facade/camera_raw_documents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <thread>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/tests/raster-facade/camera_raw_test_shot.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/programs.h"
#include "testing/shared_fixtures.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

namespace skiabridge {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// next line runs. An existing file is truncated, which a later test uses to empty a sidecar.
void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Reads in binary, so the bytes handed to the open are the file's own on every platform.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string sidecar(const std::string& body) {
  return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
         "xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\" " +
         body + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}


// Works on plain strings rather than files: each row gives a fragment, the key looked up and the
// value wanted. An unterminated quote, an empty text and an empty key must all come back as no
// value instead of reading past the end.
TEST(CameraRawDocuments, xmp_values_come_from_attributes_then_elements) {
  // An empty optional stands for "no value found", which is different from a value that is an
  // empty string.
  struct Case {
    std::string xmp, key;
    std::optional<std::string> value;
  };
  // The rows also cover spaces around the equals sign, white space trimmed from an element's text
  // (" 3 " gives "3"), and an element whose start tag carries attributes of its own.
  const Case cases[] = {
      {"<d tiff:Orientation=\"6\"/>", "tiff:Orientation", "6"},
      {"<d tiff:Orientation = \"8\"/>", "tiff:Orientation", "8"},
      {"<tiff:Orientation>\n  3 \n</tiff:Orientation>", "tiff:Orientation", "3"},
      {"<crs:HasCrop rdf:parseType=\"x\">True</crs:HasCrop>", "crs:HasCrop", "True"},
      // The attribute form wins over an element of the same key.
      {"<crs:CropTop>0.5</crs:CropTop><d crs:CropTop=\"0.25\"/>", "crs:CropTop", "0.25"},
      // A longer key with the same start is another key.
      {"<d crs:CropTopX=\"1\"/>", "crs:CropTop", std::nullopt},
      {"<d tiff:Orientation=\"6/>", "tiff:Orientation", std::nullopt},
      {"", "tiff:Orientation", std::nullopt},
      {"<d a=\"1\"/>", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CameraRawDocuments::xmpValue(c.xmp, c.key), c.value) << c.xmp;
  // Letter case does not matter and "1" counts as true. Another affirmative word such as "yes"
  // does not, nor does an empty value.
  for (const char* yes : {"true", "TRUE", "1"}) EXPECT_TRUE(CameraRawDocuments::xmpTrue(yes)) << yes;
  for (const char* no : {"false", "0", "yes", ""}) EXPECT_FALSE(CameraRawDocuments::xmpTrue(no)) << no;
}

// Two sidecar names belong to IMG_1.CR2: the stem with .xmp, matched whatever its letter case, and
// the whole file name with .xmp added. When both exist the later modification time decides, and
// the path that was picked comes back through the second argument.
TEST(CameraRawDocuments, the_newest_sidecar_of_either_name_is_the_develop_state_else_the_file_own) {
  korvi::testing::TempDir dir;
  const fs::path raw = dir / "IMG_1.CR2";
  // The content is no camera file, so there is no embedded XMP to fall back on and a lookup
  // without a sidecar must find nothing.
  write(raw, "not read here");
  fs::path from;
  EXPECT_FALSE(CameraRawDocuments::developStateXMPForURL(raw, &from));
  EXPECT_TRUE(from.empty());
  write(dir / "img_1.XMP", "old");
  write(dir / "IMG_1.CR2.xmp", "new");
  write(dir / "IMG_2.xmp", "another file's");
  // The times are set by hand because files written one right after the other may carry equal
  // stamps. This has to follow the writes, since each write renews the time.
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(dir / "img_1.XMP", now - std::chrono::hours(2));
  fs::last_write_time(dir / "IMG_1.CR2.xmp", now - std::chrono::hours(1));
  EXPECT_EQ(CameraRawDocuments::developStateXMPForURL(raw, &from), "new");
  EXPECT_EQ(from, dir / "IMG_1.CR2.xmp");
  // Only the time changes here, and the answer flips from "new" to "old", so neither name form has
  // a standing preference.
  fs::last_write_time(dir / "img_1.XMP", now);
  EXPECT_EQ(CameraRawDocuments::developStateXMPForURL(raw, &from), "old");
  // An empty sidecar is no develop state: the file's own XMP (none here).
  write(dir / "img_1.XMP", "");
  // With this one gone, the emptied img_1.XMP is the only sidecar left for the shot; IMG_2.xmp is
  // still there but belongs to another file.
  fs::remove(dir / "IMG_1.CR2.xmp");
  EXPECT_FALSE(CameraRawDocuments::developStateXMPForURL(raw, &from));
  // The path still held img_1.XMP from the lookup before, so this checks that a failed lookup
  // clears it.
  EXPECT_TRUE(from.empty());
}

// The residual is the turn that, added to the orientation the file declares, gives the one in the
// XMP; 1 means nothing is left to do. The decoder already honours the file's own value, so
// applying the XMP's value whole would turn the picture twice.
TEST(CameraRawDocuments, the_orientation_residual_is_what_the_xmp_adds_to_the_file) {
  DNG_OR_SKIP(upright, 1);
  DNG_OR_SKIP(turned, 6);
  korvi::testing::TempDir dir;
  struct Case {
    const fs::path* file;
    std::optional<std::string> xmp_orientation;
    int residual;
  };
  // The file that declares 6 is already turned 90° clockwise. To reach 1 it must go back 90°,
  // which is 8; to reach 3 (180°) it needs 90° more, which is 6; to reach 8 (270°) it needs 180°
  // more, which is 3. Values outside 1 to 8, or not numbers, count as no orientation and leave 1.
  const Case cases[] = {
      {upright, std::nullopt, 1}, {upright, "6", 6}, {upright, "8", 8}, {upright, "12", 1},
      {upright, "x", 1},          {turned, "6", 1},  {turned, "1", 8},  {turned, "3", 6},
      {turned, "8", 3},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each row gets its own copy under a new name, so a sidecar written for one row is not found
    // by the next.
    const fs::path copy = dir / ("shot" + std::to_string(n++) + ".dng");
    fs::copy_file(*c.file, copy);
    if (c.xmp_orientation) write(copy.string() + ".xmp", sidecar("tiff:Orientation=\"" + *c.xmp_orientation + "\""));
    EXPECT_EQ(CameraRawDocuments::xmpOrientationResidualForURL(copy), c.residual)
        << c.file->filename() << " " << c.xmp_orientation.value_or("none");
  }
  EXPECT_EQ(CameraRawDocuments::xmpOrientationResidualForURL({}), 1);
}

// Pixels developed elsewhere wait in a stash keyed by the file's path until the open takes them.
// The open must use them once, build a clean 16-bit document from them and leave the stash empty,
// whether it succeeds or not.
TEST(CameraRawDocuments, the_stash_opens_a_16_bit_document_once) {
  korvi::testing::TempDir dir;
  const fs::path file = dir / "shot.nef";
  write(file, "camera bytes");
  write(dir / "shot.xmp", sidecar("crs:Version=\"15.0\""));
  // Three pixels of 8 bytes make 24, and the 8 extra bytes make rows of 32. A reader that ignored
  // the row stride would go wrong from the second row on.
  const int w = 3, h = 2, row_bytes = w * 8 + 8;
  std::vector<std::uint8_t> pixels(std::size_t(h) * row_bytes, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        // Each colour sample has a value of its own, so a swapped row, column or channel shows.
        // Blue of the last pixel (x 2, y 1) is 1000 * 5 + 200 + 7 = 5207.
        const std::uint16_t v = std::uint16_t(1000 * (y * w + x) + 100 * c + 7);
        std::memcpy(&pixels[std::size_t(y) * row_bytes + x * 8 + c * 2], &v, 2);
      }
  const std::vector<std::uint8_t> icc = {1, 2, 3};
  // The path is stashed with a "." component in it and asked for without, so the key has to be
  // normalised.
  CameraRawDocuments::stashDevelopedCameraRawPixels(pixels, w, h, row_bytes, icc, dir.path() / "." / "shot.nef");
  EXPECT_TRUE(CameraRawDocuments::hasStashedCameraRawPixelsForURL(file));
  std::vector<std::pair<double, std::string>> progress;
  // The reporter is shared by the whole class and captures a local vector by reference, so it is
  // taken off again right after the open, before that vector can go out of scope.
  CameraRawDocuments::setOpeningProgressReporter(
      [&](double f, const std::string& s) { progress.emplace_back(f, s); });
  auto model = WexoDivuzModel::create();
  std::string error;
  // The file's bytes are only the words "camera bytes", so no decoder could open them; success can
  // come from the stash alone.
  ASSERT_TRUE(model->cameraRaw().openCameraRawData(read(file), file, &error)) << error;
  CameraRawDocuments::setOpeningProgressReporter(nullptr);
  EXPECT_FALSE(CameraRawDocuments::hasStashedCameraRawPixelsForURL(file));
  const photodoc::DivuzDocument* doc = model->document();
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->depth, 16);
  EXPECT_EQ(doc->width, w);
  EXPECT_EQ(doc->height, h);
  EXPECT_EQ(doc->icc_profile, icc);
  auto* layer = const_cast<photodoc::DivuzDocument*>(doc)->active_pixel_layer();
  ASSERT_TRUE(layer && layer->has_deep_planes());
  EXPECT_EQ(layer->name, "Background");
  EXPECT_EQ(layer->deep_planes[2].row(1)[2], 1000 * 5 + 200 + 7);
  // The 8-bit plane holds the high byte of the 16-bit sample: red of the first pixel in row 1 is
  // 3007, and 3007 >> 8 is 11.
  EXPECT_EQ(layer->planes[0].row(1)[0], (1000 * 3 + 7) >> 8);
  EXPECT_FALSE(model->isDirty());
  EXPECT_EQ(model->cameraRaw().sourceXMPSidecarURL(), dir / "shot.xmp");
  EXPECT_NE(model->cameraRaw().lastRawNote().find("XMP kept verbatim (sidecar shot.xmp)"), std::string::npos);
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress[0], std::make_pair(0.84, std::string("Building layer…")));
  EXPECT_EQ(progress[1], std::make_pair(0.95, std::string("Finishing…")));

  // A short develop is refused and still consumed.
  CameraRawDocuments::stashDevelopedCameraRawPixels(std::vector<std::uint8_t>(10, 0), w, h, w * 8, {}, file);
  auto other = WexoDivuzModel::create();
  // Two rows of 24 bytes need 48 and only 10 were stashed. The open fails with the sentence about
  // the develop and does not go on to the decoder.
  EXPECT_FALSE(other->cameraRaw().openCameraRawData(read(file), file, &error));
  EXPECT_EQ(error, "The Camera Raw develop came back short.");
  EXPECT_FALSE(CameraRawDocuments::hasStashedCameraRawPixelsForURL(file));
  EXPECT_FALSE(other->document());
  // Nothing is stashed for an empty key or an empty develop.
  CameraRawDocuments::stashDevelopedCameraRawPixels(pixels, w, h, row_bytes, {}, {});
  CameraRawDocuments::stashDevelopedCameraRawPixels({}, w, h, row_bytes, {}, file);
  EXPECT_FALSE(CameraRawDocuments::hasStashedCameraRawPixelsForURL(file));
}

// The decoder already turns the picture as the file declares; the XMP's orientation and crop come
// on top. What cannot be honoured leaves the size alone and is named in the note.
TEST(CameraRawDocuments, the_decoder_road_turns_and_crops_as_the_xmp_says) {
  DNG_OR_SKIP(upright, 1);
  DNG_OR_SKIP(turned, 6);
  korvi::testing::TempDir dir;
  // Copies the shot, writes a sidecar if there is XMP, opens the copy and returns the document's
  // size, or 0 x 0 without one. The checks inside are EXPECTs because a fatal assertion needs a
  // function that returns void.
  auto open_with = [&](const fs::path& shot, const std::string& name, const std::string& xmp,
                       std::unique_ptr<photodoc::DivuzDocument>* kept, std::string* note) {
    const fs::path copy = dir / name;
    fs::copy_file(shot, copy);
    if (!xmp.empty()) write(dir / (copy.stem().string() + ".xmp"), sidecar(xmp));
    auto model = WexoDivuzModel::create();
    std::string error;
    EXPECT_TRUE(model->cameraRaw().openCameraRawData(read(copy), copy, &error)) << error;
    EXPECT_FALSE(model->isDirty()) << name;
    EXPECT_TRUE(model->historyLabels().empty()) << name;
    *note = model->cameraRaw().lastRawNote();
    const photodoc::DivuzDocument* d = model->document();
    return d ? std::make_pair(d->width, d->height) : std::make_pair(0, 0);
  };
  std::string note;
  std::unique_ptr<photodoc::DivuzDocument> unused;
  // This size is the baseline for every row below. It has to be wider than high, or a turned
  // picture could not be told from an unturned one.
  const auto plain = open_with(*upright, "plain.dng", "", &unused, &note);
  ASSERT_GT(plain.first, plain.second);
  EXPECT_EQ(note, "Rendered by the raw decoder (LibRaw) — not developed. No XMP travelled with this file.");
  struct Case {
    const fs::path* shot;
    std::string xmp;
    std::pair<int, int> size;
    std::string note_part;
  };
  const auto [W, H] = plain;
  // Each crop edge is cut to a whole pixel before subtracting: for a width of 307 that is 184 - 30
  // = 154, while half the width would give 153. A crop of the whole frame is no crop, and its row
  // names case6.xmp, so it must stay the seventh row.
  const Case cases[] = {
      {upright, "tiff:Orientation=\"6\"", {H, W}, "Applied: orientation 6."},
      {upright, "tiff:Orientation=\"5\"", {W, H}, "NOT applied: orientation 5."},
      {turned, "tiff:Orientation=\"8\"", {H, W}, "NOT applied: the sidecar's orientation 8 (the file already declares 6)."},
      {upright,
       "crs:HasCrop=\"True\" crs:CropTop=\"0.25\" crs:CropLeft=\"0.1\" crs:CropBottom=\"0.75\" crs:CropRight=\"0.6\"",
       {int(0.6 * W) - int(0.1 * W), int(0.75 * H) - int(0.25 * H)}, "Applied: the crop ("},
      {upright, "crs:HasCrop=\"true\" crs:CropTop=\"0.25\" crs:CropLeft=\"0.1\" crs:CropBottom=\"0.75\"", {W, H},
       "NOT applied: an incomplete crop rectangle."},
      {upright,
       "crs:HasCrop=\"1\" crs:CropAngle=\"-2.5\" crs:CropTop=\"0\" crs:CropLeft=\"0\" crs:CropBottom=\"1\" "
       "crs:CropRight=\"0.5\"",
       {W, H}, "NOT applied: a crop rotated by 2.5°."},
      {upright, "crs:HasCrop=\"true\" crs:CropTop=\"0\" crs:CropLeft=\"0\" crs:CropBottom=\"1\" crs:CropRight=\"1\"",
       {W, H}, "XMP kept verbatim (sidecar case6.xmp)."},
      {upright, "crs:HasSettings=\"True\"", {W, H}, "NOT applied: the Camera Raw develop settings."},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The name must be new for each row, because copying onto an existing file throws.
    const std::string name = "case" + std::to_string(n++) + ".dng";
    EXPECT_EQ(open_with(*c.shot, name, c.xmp, &unused, &note), c.size) << c.xmp;
    EXPECT_NE(note.find(c.note_part), std::string::npos) << note;
  }
}

// A cut-off shot, plain text and an empty file all carry camera-raw names. Each must fail with a
// non-empty message of one line, leaving neither a document nor a stash entry behind.
TEST(CameraRawDocuments, files_that_are_not_what_their_names_say_get_a_sentence_and_no_document) {
  DNG_OR_SKIP(upright, 1);
  korvi::testing::TempDir dir;
  const std::string whole = read(*upright);
  struct Case {
    std::string name, bytes;
  };
  const Case cases[] = {
      {"cut.dng", whole.substr(0, whole.size() / 3)},
      {"notes.CR2", "These are my holiday notes, not a picture.\n"},
      {"empty.NEF", ""},
  };
  for (const Case& c : cases) {
    const fs::path file = dir / c.name;
    write(file, c.bytes);
    auto model = WexoDivuzModel::create();
    std::string error;
    EXPECT_FALSE(model->cameraRaw().openCameraRawData(c.bytes, file, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(model->document()) << c.name;
    EXPECT_FALSE(CameraRawDocuments::hasStashedCameraRawPixelsForURL(file)) << c.name;
    // A camera-raw name is enough for 1 while the window is not available, even when the content
    // cannot be decoded.
    EXPECT_EQ(CameraRawDocuments::developerForCameraRawURL(file), 1) << c.name;
  }
  // Neither of these two files exists, so the answer 0 comes without any content to look at.
  EXPECT_EQ(CameraRawDocuments::developerForCameraRawURL(dir / "photo.jpg"), 0);
  EXPECT_EQ(CameraRawDocuments::developerForCameraRawURL(dir / "kodak.raw"), 0);
  // A ".raw" file the raw decoder does not know is pixel data for the historical road.
  write(dir / "pixels.raw", std::string(4096, '\x40'));
  EXPECT_EQ(CameraRawDocuments::developerForCameraRawURL(dir / "pixels.raw"), 0);
  // With the window there, a file the decoder reads can be developed.
  CameraRawDocuments::setCameraRawWindowAvailable(true);
  // The content now counts as well as the name: the whole shot gives 2, while the text in
  // notes.CR2, written in the loop above, stays at 1.
  EXPECT_EQ(CameraRawDocuments::developerForCameraRawURL(*upright), 2);
  EXPECT_EQ(CameraRawDocuments::developerForCameraRawURL(dir / "notes.CR2"), 1);
  // The flag is shared by the whole process, so leaving it on would change the answers other tests
  // get.
  CameraRawDocuments::setCameraRawWindowAvailable(false);
}

}  // namespace
}  // namespace skiabridge
