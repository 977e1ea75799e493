/*
 * These tests drive WexoNuvraDocument over small in-memory pictures: encoding pixels as PNG,
 * naming and refusing uploads, judging finished jobs, exporting the selection as a mask, and
 * placing a returned image as a layer. Refusals arrive as WexoNuvraError, so a test that expects
 * one calls inside a try, records a failure if the call returns, and compares the message in the
 * catch. Hand-made PNG chunks supply a result whose header claims a huge size. Checks by pngcheck
 * and SciPy run only where those tools are installed.
 */
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Brenlow/models/nuvra/WexoNuvraDocument.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/tests/log_capture.h"
#include "testing/temp_dir.h"

namespace brenlow::nuvra {
namespace {

// Creation is checked with EXPECT because a fatal ASSERT cannot be used in a function that returns
// a value.
std::shared_ptr<skiabridge::WexoDivuzModel> picture(int mode = 3, int width = 40, int height = 30, double dpi = 72) {
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  EXPECT_TRUE(model->files().newDocumentWithWidth(width, height, dpi, mode, 1, 0x808080, &error)) << error;
  return model;
}

// Collects standard output only and drops the exit status. A command that cannot start and one
// that prints nothing both give an empty string, so callers must judge the text.
std::string capture(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

bool have(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0; }

// Bitwise CRC-32 in the reflected form PNG uses: the register starts as all ones and is inverted
// at the end, so empty input gives 0.
std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    // Subtracting the low bit from zero makes a mask without a branch: 1 gives 0xFFFFFFFF and
    // applies the polynomial, 0 gives 0 and leaves only the shift.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Lays out one PNG chunk as length, type, data, CRC. The length counts the data alone, while the
// CRC covers type and data but not the length.
std::string chunk(const std::string& type, const std::string& data) {
  std::string out;
  // Appends straight to out, so the order of the calls is the order in the file. 100000 is
  // 0x000186A0 and becomes the bytes 00 01 86 A0.
  const auto be32 = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 255);
  };
  be32(static_cast<std::uint32_t>(data.size()));
  out += type + data;
  const std::uint32_t crc = crc32(type + data);
  be32(crc);
  return out;
}

TEST(NuvraDocument, PNGRecordsItsResolution) {
  korvi::testing::TempDir dir;
  WexoNvrImage image{3, 2, 4, std::vector<std::uint8_t>(3 * 2 * 4, 128)};
  struct Case {
    double ppi;
    const char* phys;
  };
  // pHYs counts pixels per metre: 72 / 0.0254 = 2834.6 rounds to 2835, and 300 / 0.0254 = 11811.02
  // to 11811. The values 1, 100000 and NaN are expected to fall back to the 72 ppi figure.
  for (const Case& c : {Case{72, "2835x2835"}, Case{300, "11811x11811"}, Case{1, "2835x2835"},
                        Case{100000, "2835x2835"}, Case{std::nan(""), "2835x2835"}}) {
    const auto png = WexoNuvraDocument::pngData(image, c.ppi);
    ASSERT_TRUE(png) << c.ppi;
    // pHYs: after the 8-byte signature and the 25-byte IHDR chunk.
    const std::string bytes(png->begin(), png->end());
    const std::size_t at = bytes.find("pHYs");
    ASSERT_NE(at, std::string::npos);
    // Each char goes through uint8_t first, since a signed char above 127 would widen with its
    // high bits set and spoil the sum.
    const auto be = [&](std::size_t i) {
      return (std::uint32_t(std::uint8_t(bytes[i])) << 24) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 16) |
             (std::uint32_t(std::uint8_t(bytes[i + 2])) << 8) | std::uint8_t(bytes[i + 3]);
    };
    // The search stops at the four-letter type, so the horizontal value starts 4 bytes on and the
    // vertical one 8.
    EXPECT_EQ(std::to_string(be(at + 4)) + "x" + std::to_string(be(at + 8)), c.phys) << c.ppi;
    if (have("pngcheck")) {
      // The unnamed stream closes at the end of this statement, so the file is complete before
      // pngcheck reads it.
      std::ofstream(dir / "p.png", std::ios::binary) << bytes;
      const std::string out = capture("pngcheck -v '" + (dir / "p.png").string() + "'");
      // Signature and IHDR take 33 bytes and the length field 4 more, which puts the type at 37,
      // or 0x25. The match therefore also proves that pHYs directly follows IHDR.
      EXPECT_NE(out.find(std::string("pHYs at offset 0x00025, length 9: ") + c.phys + " pixels/meter"),
                std::string::npos)
          << out;
    }
  }
}

TEST(NuvraDocument, UploadNamesAndRefusals) {
  auto model = picture();
  EXPECT_EQ(WexoNuvraDocument::prepareUpload(*model, std::nullopt).filename, "Untitled.png");
  EXPECT_EQ(WexoNuvraDocument::prepareUpload(*model, std::string("a/b")).filename, "a-b.png");
  const auto upload = WexoNuvraDocument::prepareUpload(*model, std::string("divuz.jpg"));
  // An existing extension stays part of the name, and .png is added after it.
  EXPECT_EQ(upload.filename, "divuz.jpg.png");
  EXPECT_EQ(upload.mime, "image/png");
  EXPECT_TRUE(upload.data.starts_with("\x89PNG\r\n\x1a\n"));

  struct Case {
    int mode;
    const char* sentence;
  };
  for (const Case& c : {Case{4, "Nuvra cannot work on a CMYK picture. Convert it with Image ▸ Mode ▸ RGB Color first."},
                        Case{6, "Nuvra cannot work on a Multichannel picture. Convert it with Image ▸ Mode ▸ RGB Color "
                                "first."}}) {
    auto other = picture(c.mode);
    if (other->mode() != c.mode) continue;  // a mode new documents cannot have
    try {
      WexoNuvraDocument::prepareUpload(*other, std::nullopt);
      ADD_FAILURE() << c.mode;
    } catch (const WexoNuvraError& e) {
      EXPECT_EQ(e.description(), c.sentence);
    }
  }
  // Mode 5 can be uploaded but cannot receive a result. The bytes "x" are no image either, so
  // getting the mode message shows that the mode is checked before the bytes are read.
  auto lab = picture(5);
  EXPECT_NO_THROW(WexoNuvraDocument::prepareUpload(*lab, std::nullopt));
  try {
    WexoNuvraDocument::applyNuvraResultToDocument("x", std::nullopt, "r.png", *lab, 0);
    ADD_FAILURE();
  } catch (const WexoNuvraError& e) {
    EXPECT_EQ(e.description(), "A Nuvra result can only be added to an RGB or Grayscale picture.");
  }
}

TEST(NuvraDocument, FinishedJobsAreJudged) {
  struct Case {
    const char* status;
    std::optional<WexoNvrErrorBody> error;
    // Empty means the job must be returned rather than thrown; the description is then not
    // compared.
    std::optional<WexoNuvraError::Kind> kind;
    const char* description;
  };
  // The status decides first: a succeeded job passes even with an error body. For a cancelled job
  // the message separates a starting GPU from a plain cancel, and a failed job without a body uses
  // its status as the code.
  const Case cases[] = {
      {"succeeded", WexoNvrErrorBody{"x", "GPU starting"}, std::nullopt, ""},
      {"cancelled", WexoNvrErrorBody{std::nullopt, "GPU starting now"}, WexoNuvraError::Kind::gpuStarting,
       "GPU starting now"},
      {"cancelled", std::nullopt, WexoNuvraError::Kind::cancelled, "Cancelled."},
      {"failed", std::nullopt, WexoNuvraError::Kind::api, "Nuvra (200 failed): the job did not finish"},
      {"failed", WexoNvrErrorBody{"nsfw", "refused"}, WexoNuvraError::Kind::api, "Nuvra (200 nsfw): refused"},
  };
  for (const Case& c : cases) {
    WexoNvrJob job;
    job.status = c.status;
    job.error = c.error;
    try {
      EXPECT_EQ(WexoNuvraDocument::checkFinishedNuvraJob(job).status, c.status);
      EXPECT_FALSE(c.kind) << c.status;
    } catch (const WexoNuvraError& e) {
      ASSERT_TRUE(c.kind) << c.status;
      EXPECT_EQ(e.kind(), *c.kind);
      EXPECT_EQ(e.description(), c.description);
    }
  }
}

TEST(NuvraDocument, SelectionMaskIsTheCoverage) {
  auto model = picture();
  EXPECT_FALSE(WexoNuvraDocument::selectionMaskPNG(*model));
  std::string error;
  ASSERT_TRUE(model->selection().selectRect({4, 3, 10, 6}, 0, 0, false, &error)) << error;
  const auto png = WexoNuvraDocument::selectionMaskPNG(*model);
  ASSERT_TRUE(png);
  // IHDR: 40 × 30, 8 bits, colour type 0 (grey).
  EXPECT_EQ((*png)[19], 40);
  // IHDR data begins at byte 16, after signature, length and type, so 19 and 23 are the low bytes
  // of width and height. They show the picture's size, not the 10 × 6 selection's.
  EXPECT_EQ((*png)[23], 30);
  EXPECT_EQ((*png)[24], 8);
  EXPECT_EQ((*png)[25], 0);
}

TEST(NuvraDocument, ResultsArePlacedStretchedOrFeathered) {
  korvi::testing::TempDir dir;
  auto model = picture();
  WexoNvrImage patch{2, 2, 4, std::vector<std::uint8_t>(16, 255)};
  const auto png = WexoNuvraDocument::pngData(patch, 72);
  ASSERT_TRUE(png);
  const std::string bytes(png->begin(), png->end());

  // Stretched over its rectangle, nearest pixel; an empty rectangle keeps
  // the result's own size at the corner.
  auto drawn = WexoNuvraDocument::featheredPatch(patch, 40, 30, 0, {8, 4, 16, 8});
  ASSERT_TRUE(drawn);
  // The row length 40 is fixed here, so this only suits images of the test canvas width.
  const auto alphaAt = [&](const WexoNvrImage& image, int x, int y) { return image.pixels[(y * 40 + x) * 4 + 3]; };
  EXPECT_EQ(alphaAt(*drawn, 8, 4), 255);
  // The far edges are exclusive: 8 + 16 = 24 and 4 + 8 = 12, so (23, 11) is the last covered
  // pixel.
  EXPECT_EQ(alphaAt(*drawn, 23, 11), 255);
  EXPECT_EQ(alphaAt(*drawn, 24, 11), 0);
  EXPECT_EQ(alphaAt(*drawn, 7, 4), 0);
  // With a width of 0 the origin (5, 5) is ignored too: the 2 × 2 patch covers (0, 0) to (1, 1).
  auto corner = WexoNuvraDocument::featheredPatch(patch, 40, 30, 0, {5, 5, 0, 3});
  EXPECT_EQ(alphaAt(*corner, 1, 1), 255);
  EXPECT_EQ(alphaAt(*corner, 2, 1), 0);

  // The feather follows the exact distance to the transparent area; checked
  // against SciPy's distance_transform_edt when it is installed.
  korvi::testing::LogCapture log;
  auto feathered = WexoNuvraDocument::featheredPatch(patch, 40, 30, 25, {8, 4, 24, 20});
  ASSERT_TRUE(feathered);
  EXPECT_EQ(alphaAt(*feathered, 8, 4), 13);  // 1 px in of 20
  // The nearest clear pixel is below, 24 - 14 = 10 away, giving 127.5. Integer division yields
  // 127, and the added 1 gives the rounded 128.
  EXPECT_EQ(alphaAt(*feathered, 20, 14), 255 * 10 / 20 + 1);
  if (std::system("/usr/bin/python3 -c 'import scipy.ndimage, numpy' 2>/dev/null") == 0) {
    std::string alphas;
    for (std::size_t i = 3; i < feathered->pixels.size(); i += 4) alphas += static_cast<char>(feathered->pixels[i]);
    std::ofstream(dir / "f.raw", std::ios::binary) << alphas;
    const std::string script =
        "import sys, numpy as np\nfrom scipy.ndimage import distance_transform_edt\n"
        "got = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(30, 40).astype(float)\n"
        "inside = np.zeros((30, 40), bool); inside[4:24, 8:32] = True\n"
        "want = np.minimum(1.0, distance_transform_edt(inside) / 20.0) * 255\n"
        "print(int(np.abs(got - want).max()))\n";
    std::ofstream(dir / "edt.py") << script;
    const std::string out =
        capture("/usr/bin/python3 '" + (dir / "edt.py").string() + "' '" + (dir / "f.raw").string() + "'");
    ASSERT_FALSE(out.empty());
    // The script truncates the largest difference, so anything below 2 passes; this leaves room
    // for rounding to whole alpha values.
    EXPECT_LE(std::stoi(out), 1) << out;
  }

  const std::int64_t layers = model->layerCount();
  const std::uint64_t id = WexoNuvraDocument::applyNuvraResultToDocument(bytes, WexoNvrRect{8, 4, 16, 8},
                                                                         "folder/Generative Fill #1.png", *model, 3);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(model->layerCount(), layers + 1);
  // The layer name loses both the folder and the extension.
  EXPECT_EQ(model->activeLayerName(), "Generative Fill #1");
}

TEST(NuvraDocument, BadResultsPlaceNothing) {
  auto model = picture();
  const std::int64_t layers = model->layerCount();
  std::string header;
  for (std::uint32_t v : {100000u, 100000u})
    for (int s = 24; s >= 0; s -= 8) header += static_cast<char>((v >> s) & 255);
  // The explicit length keeps the zero bytes, which would otherwise end the literal early. These 5
  // bytes bring the header to the 13 that IHDR needs: 8 bits, colour type 6, then three zeros.
  header += std::string("\x08\x06\x00\x00\x00", 5);
  // The IDAT holds a valid but empty zlib stream, so the size claim rests on the header alone and
  // the test needs no large buffer.
  const std::string huge = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
                           chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", "");
  struct Case {
    std::string bytes;
    const char* sentence;
  };
  for (const Case& c : {Case{huge, "The result Nuvra sent is larger than the picture."},
                        Case{"not a picture", "The result Nuvra sent could not be read."},
                        Case{std::string("\x89PNG\r\n\x1a\n", 8), "The result Nuvra sent could not be read."}}) {
    try {
      WexoNuvraDocument::applyNuvraResultToDocument(c.bytes, std::nullopt, "r.png", *model, 0);
      ADD_FAILURE() << c.sentence;
    } catch (const WexoNuvraError& e) {
      EXPECT_EQ(e.description(), c.sentence);
    }
    // Checked after each case, so a layer left behind by one refusal is reported with that case.
    EXPECT_EQ(model->layerCount(), layers);
  }
  auto empty = skiabridge::WexoDivuzModel::create();
  try {
    // The same oversized bytes now give a different message, which shows that the check for an
    // open picture comes before the size check.
    WexoNuvraDocument::applyNuvraResultToDocument(huge, std::nullopt, "r.png", *empty, 0);
    ADD_FAILURE();
  } catch (const WexoNuvraError& e) {
    EXPECT_EQ(e.description(), "Open a picture first.");
  }
}

}  // namespace
}  // namespace brenlow::nuvra
