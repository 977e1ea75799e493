// The feedback composer over the application's own codecs, checked from
// outside: a large noisy screenshot becomes a JPEG at quality 80 that
// ImageMagick reads, and a PDF Ghostscript wrote gives a rendered preview and its zipped
// original.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "Brenlow/feedback/feedback_codecs.h"
#include "Brenlow/models/feedback/WexoFeedbackComposerVM.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Identify has to be on the PATH because ImageMagick, not the encoder under test, reports the
// format, quality and width. The picture goes through feedback_application_codecs, the same call
// the PDF test uses.
TEST(FeedbackCodecs, a_noisy_screenshot_becomes_a_quality_80_jpeg) {
  if (!korvi::testing::program_on_path("identify")) GTEST_SKIP() << "ImageMagick is not installed";
  auto noise = std::make_shared<FeedbackPicture>();
  noise->width = 5120;
  noise->height = 2880;
  // The cast comes first, so the whole product is computed as size_t: 5120 * 2880 * 4 = 58,982,400
  // bytes, four for each pixel.
  noise->rgba.resize(static_cast<std::size_t>(noise->width) * noise->height * 4);
  std::mt19937 gen(5);
  // Indices 3, 7, 11 and so on are alpha and stay at 255, so the picture is opaque. The other
  // bytes are noise, which compresses badly and so presses on the size limit. The fixed seed gives
  // the same picture on every run.
  for (std::size_t i = 0; i < noise->rgba.size(); ++i) noise->rgba[i] = (i % 4 == 3) ? 255 : gen() & 0xFF;
  std::optional<WexoEncodedUpload> out = encodeImageForUpload(*noise, feedback_application_codecs());
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->mime, "image/jpeg");
  // 5242880 is 5 * 1024 * 1024, so the upload has to fit in 5 MiB.
  EXPECT_LE(out->data.size(), 5242880u);
  // An ASSERT, because the note is dereferenced below.
  ASSERT_TRUE(out->note.has_value());
  korvi::testing::TempDir dir;
  const fs::path file = dir / "shot.jpg";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before identify opens it.
  std::ofstream(file, std::ios::binary) << out->data;
  std::string facts, error;
  ASSERT_TRUE(korvi::testing::run_program_output({"identify", "-format", "%m %Q %w", file.string()}, &facts, {}, &error))
      << error;
  // The note names the scale that was needed; the width agrees with it.
  int scale = 100;
  // "scaled to " is ten characters long, so substr(10) starts at the number, and stoi stops at the
  // first character that is not a digit. A scale of 50 leads to an expected width of 2560. With
  // any other note the scale stays 100 and the width 5120.
  if (out->note->starts_with("scaled to ")) scale = std::stoi(out->note->substr(10));
  EXPECT_EQ(facts, "JPEG 80 " + std::to_string(static_cast<int>(std::lround(5120 * scale / 100.0)))) << *out->note;
}

TEST(FeedbackCodecs, a_pdf_gives_a_preview_and_its_zipped_original) {
  if (!korvi::testing::program_on_path("gs")) GTEST_SKIP() << "Ghostscript is not installed";
  korvi::testing::TempDir dir;
  const fs::path pdf = dir / "Poster Draft.pdf";
  std::string error;
  // The page is 300 wide and 200 high and filled with one colour. The landscape shape is what the
  // check of the preview's width against its height rests on.
  ASSERT_TRUE(korvi::testing::run_program({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-o", pdf.string(),
                                           "-c", "<< /PageSize [300 200] >> setpagedevice 1 0.5 0 setrgbcolor 0 0 300 "
                                                 "200 rectfill showpage"},
                                          {}, &error))
      << error;
  WexoFeedbackComposerVM::AttachmentsOrReason result =
      WexoFeedbackComposerVM::attachments(pdf, feedback_application_codecs());
  // get_if gives null when the variant holds the reason string instead, and only then does the
  // failure message read that string.
  auto* list = std::get_if<std::vector<WexoFeedbackAttachment>>(&result);
  ASSERT_NE(list, nullptr) << std::get<std::string>(result);
  ASSERT_EQ(list->size(), 2u);
  // The order is fixed, preview first and archive second. The preview's name swaps .pdf for .png,
  // while the archive's name keeps .pdf and adds .zip.
  EXPECT_EQ((*list)[0].name, "Poster Draft.png");
  EXPECT_EQ((*list)[0].mime, "image/png");
  EXPECT_EQ((*list)[0].note, "preview rasterized to PNG");
  ASSERT_TRUE((*list)[0].preview);
  EXPECT_GT((*list)[0].preview->width, (*list)[0].preview->height);
  EXPECT_EQ((*list)[1].name, "Poster Draft.pdf.zip");
  EXPECT_EQ((*list)[1].mime, "application/zip");
  EXPECT_TRUE((*list)[1].isArchive);
  // Without unzip only this round trip is left out; the checks above have already run.
  if (korvi::testing::program_on_path("unzip")) {
    const fs::path zip = dir / "out.zip";
    std::ofstream(zip, std::ios::binary) << (*list)[1].data;
    std::string unpacked;
    // With -p unzip writes just the entry's content to its output, so the captured text can be
    // compared with the PDF byte for byte.
    ASSERT_TRUE(korvi::testing::run_program_output({"unzip", "-p", zip.string()}, &unpacked, {}, &error)) << error;
    std::string original;
    std::ifstream in(pdf, std::ios::binary);
    original.assign(std::istreambuf_iterator<char>(in), {});
    // Compared as a bool, so a mismatch does not print two binary files into the test log.
    EXPECT_TRUE(unpacked == original);
  }
}

}  // namespace

}  // namespace brenlow
