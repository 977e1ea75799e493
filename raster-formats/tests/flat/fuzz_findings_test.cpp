// Inputs the import fuzzer found faults with (tests/data/fuzz), each kept
// with the answer it must now get.

#include <gtest/gtest.h>

#include <filesystem>

#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/allocation_meter.h"
#include "raster-formats/tests/fixtures.h"
#include "korvi_build_paths.h"

namespace {

struct Finding {
  const char* file;      // in tests/data/fuzz; its name is the hint it is opened with
  const char* fault;     // what it did before
  const char* sentence;  // the refusal it gets now; null: it opens
};

constexpr Finding kFindings[] = {
    {"cineon-user-data-past-end.cin", "OpenImageIO allocated the 1.8 GB its header claims for user data",
     "The Cineon file is damaged: its user data is larger than the file."},
    {"cineon-unknown-bit-depth.cin", "OpenImageIO's Cineon reader stopped the program on an assertion",
     "The Cineon file is damaged: its samples declare a depth of 0 bits."},
    {"dicom-rle-sequences-6000-deep.dcm",
     "the own reader refused RLE before walking the sequences, and OpenImageIO's DICOM parser recursed through "
     "them until the stack ran out",
     "DICOM sequences nested too deeply"},
    {"gif-frame-outside-canvas.gif", "the frame's rows were addressed from before their start (undefined behaviour)",
     nullptr},
    {"psd-fewer-channels-than-mode.psd", "OpenImageIO read channels past the one there is and crashed",
     "The PSD file is damaged: it has fewer channels than its colour mode needs."},
    {"tiff-32771-samples-per-pixel.tif", "the TIFF reader made 32770 alpha channels for 126 bytes (945 MB)",
     "The TIFF file declares 32771 samples per pixel; Korvi reads at most 64."},
};

// Each recorded input is read, opened under its file name and checked for its answer and for its
// peak memory. The ASSERT lines return from the test, so a file that cannot be read also stops the
// findings after it, while an EXPECT lets the loop go on.
TEST(FuzzFindings, each_finding_gets_its_answer_within_a_bounded_allocation) {
  for (const Finding& f : kFindings) {
    const fixtures::Bytes bytes = fixtures::read(std::filesystem::path(KORVI_TEST_DATA_DIR) / "fuzz" / f.file);
    ASSERT_FALSE(bytes.empty()) << f.file;
    std::string error;
    // Declared before the open and read while the document is still alive, so the peak covers the
    // decoding itself.
    fixtures::AllocationMeter meter;
    std::unique_ptr<photodoc::DivuzDocument> doc =
        photodoc::open_image_forward(bytes.data(), bytes.size(), f.file, &error);
    // A null sentence marks an input that must open; the others must give no document and exactly
    // this error text.
    if (f.sentence) {
      EXPECT_FALSE(doc) << f.file << " (" << f.fault << ")";
      EXPECT_EQ(error, f.sentence) << f.file;
    } else {
      // ASSERT, because the next check dereferences the document.
      ASSERT_TRUE(doc) << f.file << ": " << error;
      std::string reason;
      EXPECT_TRUE(doc->validate(&reason)) << f.file << ": " << reason;
    }
    if (fixtures::AllocationMeter::available()) {
      // 80 << 20 is 83,886,080 bytes, far under the 1.8 GB and 945 MB named in the table, so an
      // allocation sized from such a header fails here even when the refusal is right.
      EXPECT_LT(meter.peak_bytes(), std::size_t(80) << 20) << f.file << " (" << f.fault << ")";
    }
  }
}

}  // namespace
