// Animations from layers: which layers become frames and with what delay,
// the files as gifsicle, Pillow and webpmux see them (frame count, delays,
// loop count, pixels), and GIF and APNG written from the document a frame
// at a time: the same bytes, with memory that does not grow with the frames.
#include "raster-formats/encode/animation_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/tests/allocation_meter.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a layer of one colour, opaque throughout. The planes use the layer's own coordinates, so
// the fills run from 0, 0 to the rect's height and width even when the rect lies partly off the
// canvas. The rect's order is top, left, bottom, right.
std::unique_ptr<photodoc::PixelLayer> solid(photodoc::IRect rect, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                            const char* name, double delay) {
  auto layer = std::make_unique<photodoc::PixelLayer>();
  EXPECT_TRUE(layer->allocate_planes(rect, 3, true, 0, 255));
  layer->planes[0].fill_rect({0, 0, rect.bottom - rect.top, rect.right - rect.left}, r);
  layer->planes[1].fill_rect({0, 0, rect.bottom - rect.top, rect.right - rect.left}, g);
  layer->planes[2].fill_rect({0, 0, rect.bottom - rect.top, rect.right - rect.left}, b);
  layer->name = name;
  layer->frameDelay = delay;
  return layer;
}

// Three frame layers (one half outside the canvas), one inside a hidden
// group, one hidden.
std::unique_ptr<photodoc::DivuzDocument> animated_document() {
  // The height comes before the width: 12 rows of 16 pixels. The true also gives the document a
  // transparent layer of its own, which the frame tests must count or drop.
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 12, 16, true);
  doc->layers.insert(solid({0, 0, 12, 16}, 200, 30, 30, "red", 0.25), 0, -1);
  // Rows -4 to 5 and columns 8 to 23, so only rows 0 to 5 and columns 8 to 15 fall on the canvas.
  // A delay of 0 means the layer has none of its own and takes the default of the options.
  doc->layers.insert(solid({-4, 8, 6, 24}, 30, 200, 30, "green", 0), 0, -1);
  // 1000 seconds is more than a frame can record, so this layer shows the upper clamp.
  doc->layers.insert(solid({0, 0, 12, 16}, 30, 30, 200, "blue", 1000), 0, -1);
  auto group = std::make_unique<photodoc::GroupLayer>();
  group->visible = false;
  // The id has to be taken from insert, since the group is moved away here; the next layer names
  // it as its parent.
  const std::uint64_t group_id = doc->layers.insert(std::move(group), 0, -1);
  // This layer is itself visible: only its hidden group keeps it out of the frames.
  doc->layers.insert(solid({0, 0, 12, 16}, 1, 2, 3, "in hidden group", 0), group_id, -1);
  auto hidden = solid({0, 0, 12, 16}, 4, 5, 6, "hidden", 0);
  hidden->visible = false;
  doc->layers.insert(std::move(hidden), 0, -1);
  return doc;
}

TEST(AnimationFrames, delays_follow_the_rule) {
  // Delays are clamped at both ends and rounded between them: 4 ms and a negative delay rise to 10
  // ms, 1000 s would be 100000 hundredths and stops at 65535, and 125.5 ms becomes 126.
  EXPECT_EQ(photoanim::delay_ms(0.004), 10);
  EXPECT_EQ(photoanim::delay_centiseconds(0.004), 1);
  EXPECT_EQ(photoanim::delay_ms(-1), 10);
  EXPECT_EQ(photoanim::delay_centiseconds(1000), 65535);
  EXPECT_EQ(photoanim::delay_ms(0.1255), 126);
  // A layer's own delay of 0 falls back to the second argument, and when that is 0 as well, to the
  // shortest delay of 0.01 s.
  EXPECT_DOUBLE_EQ(photoanim::layer_delay(0, 0), 0.01);
  EXPECT_DOUBLE_EQ(photoanim::layer_delay(0, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(photoanim::layer_delay(1000, 0.5), 655.35);
}

TEST(AnimationFrames, shown_pixel_layers_bottom_first_or_the_composite) {
  auto doc = animated_document();
  photoanim::AnimOptions options;
  options.default_delay = 0.2;
  std::vector<photoanim::AnimFrame> frames;
  std::string error;
  ASSERT_TRUE(photoanim::build_frames(*doc, options, frames, &error)) << error;
  // The document's own transparent "Layer 1" comes first.
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[1].name, "red");
  EXPECT_DOUBLE_EQ(frames[1].delay, 0.25);
  EXPECT_EQ(frames[2].name, "green");
  // Green has no delay of its own, so the 0.2 s of the options applies; red above kept its 0.25 s.
  EXPECT_DOUBLE_EQ(frames[2].delay, 0.2);
  EXPECT_DOUBLE_EQ(frames[3].delay, 655.35);
  const Bytes& green = frames[2].rgba;
  // Pixels are RGBA, 16 to a row, so row 5, column 8 starts at byte (5 * 16 + 8) * 4 = 352, and
  // its green is byte 353. It is the lowest row and the leftmost column the layer covers on the
  // canvas.
  EXPECT_EQ(green[(5 * 16 + 8) * 4 + 1], 200) << "inside the clipped layer";
  EXPECT_EQ(green[(5 * 16 + 7) * 4 + 3], 0) << "transparent black around it";
  // The rect's bottom, 6, is exclusive, so row 6 is already clear.
  EXPECT_EQ(green[(6 * 16 + 8) * 4 + 3], 0);

  // With all layers hidden and no composite callback there is nothing to show, and build_frames
  // must fail.
  doc->layers.for_each([](photodoc::Layer& layer) { layer.visible = false; });
  frames.clear();
  EXPECT_FALSE(photoanim::build_frames(*doc, options, frames, &error));
  EXPECT_EQ(error, "The document has no visible pixel layer to use as a frame.");
  // The callback fills a whole canvas of RGBA, 12 * 16 * 4 = 768 bytes. Once it is set, the same
  // hidden layers give one frame instead of an error.
  options.composite = [&](Bytes& rgba) {
    rgba.assign(12 * 16 * 4, 9);
    return true;
  };
  ASSERT_TRUE(photoanim::build_frames(*doc, options, frames, &error)) << error;
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].name, "Composite");
  // The composite comes from no single layer, so its id is 0.
  EXPECT_EQ(frames[0].layer_id, 0u);
}

TEST(AnimationFiles, gif_apng_and_webp_hold_their_frames_delays_and_loops) {
  auto doc = animated_document();
  photoanim::AnimOptions options;
  options.default_delay = 0.2;
  std::vector<photoanim::AnimFrame> frames;
  std::string error;
  ASSERT_TRUE(photoanim::build_frames(*doc, options, frames, &error)) << error;
  // Without this the tools would count four images and the expected delays and pixels below would
  // all be one frame off.
  frames.erase(frames.begin());  // the empty layer
  korvi::testing::TempDir dir;
  const auto save = [&](const char* name, const Bytes& bytes) {
    // The tools below are separate programs that take a path, so the bytes have to reach the disk
    // first.
    const auto path = dir / name;
    EXPECT_TRUE(platform::write_file_atomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), nullptr, 0644));
    return path;
  };
  Bytes gif, png, webp;
  // These calls take height before width, while write_animation below takes width, height and then
  // the bytes of a row: 16 * 4 = 64.
  ASSERT_TRUE(photoanim::encode_frame_animation(frames, 12, 16, {photoanim::kAnimGif, 3, 72, {}}, gif, &error)) << error;
  ASSERT_TRUE(photoanim::encode_frame_animation(frames, 12, 16, {photoanim::kAnimPng, 0, 72, {}}, png, &error)) << error;
  std::vector<photoanim::WebPAnimFrame> webp_frames;
  // The reference matters: the pointers pushed here lead into the buffers of frames, which must
  // stay unchanged until write_animation has run. A copy of each frame would be gone at the end of
  // its turn.
  for (const auto& f : frames) webp_frames.push_back({f.rgba.data(), photoanim::delay_ms(f.delay)});
  ASSERT_TRUE(photoanim::write_animation(webp_frames, 16, 12, 64, {true, 75, -2, {}, 72}, webp, error)) << error;
  Bytes refused;
  // The frame encoder takes GIF and APNG and refuses WebP, which is why the WebP file above is
  // made by write_animation.
  EXPECT_FALSE(photoanim::encode_frame_animation(frames, 12, 16, {photoanim::kAnimWebP, 0, 72, {}}, refused, &error));
  const auto gif_path = save("a.gif", gif), png_path = save("a.png", png), webp_path = save("a.webp", webp);
  ASSERT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
  // Counts the tools that had their say. Each one is optional, but with none of them the test is
  // skipped rather than passed.
  int checked = 0;
  std::string report, why;
  if (korvi::testing::program_on_path("gifsicle")) {
    ASSERT_TRUE(korvi::testing::run_program_output({"gifsicle", "--info", gif_path.string()}, &report, {}, &why)) << why;
    EXPECT_NE(report.find("3 images"), std::string::npos) << report;
    EXPECT_NE(report.find("loop count 3"), std::string::npos) << report;
    EXPECT_NE(report.find("delay 0.25s"), std::string::npos) << report;
    EXPECT_NE(report.find("delay 0.20s"), std::string::npos) << report;
    EXPECT_NE(report.find("delay 655.35s"), std::string::npos) << report;
    ++checked;
  }
  const char* python = "/usr/bin/python3";
  // Python may be there without Pillow, so the import is tried before the script relies on it.
  if (korvi::testing::run_program({python, "-c", "import PIL"})) {
    // Prints one line per file: format, frame count and loop count, then for each frame its
    // duration in milliseconds and the pixel at column 2, row 2.
    const std::string script =
        "import sys\nfrom PIL import Image\nfor p in sys.argv[1:]:\n im = Image.open(p)\n out = [im.format, "
        "str(im.n_frames), str(im.info.get('loop'))]\n for i in range(im.n_frames):\n  im.seek(i)\n  "
        "out.append(str(im.info.get('duration')))\n  out.append(str(im.convert('RGBA').getpixel((2, 2))))\n "
        "print(' '.join(out))\n";
    ASSERT_TRUE(korvi::testing::run_program_output({python, "-c", script, gif_path.string(), png_path.string()}, &report,
                                                   {}, &why))
        << why;
    // Column 2 lies left of the green layer, so the second frame must read transparent there. Red
    // showing through would mean that the first frame was not cleared before the second.
    EXPECT_NE(report.find("GIF 3 3 250 (200, 30, 30, 255) 200 (0, 0, 0, 0) 655350 (30, 30, 200, 255)"),
              std::string::npos)
        << report;
    // The same frames with an endless loop, 0; Pillow gives the durations of a PNG as
    // floating-point numbers, hence 250.0.
    EXPECT_NE(report.find("PNG 3 0 250.0 (200, 30, 30, 255) 200.0 (0, 0, 0, 0) 655350.0 (30, 30, 200, 255)"),
              std::string::npos)
        << report;
    ++checked;
  }
  if (korvi::testing::program_on_path("webpmux")) {
    ASSERT_TRUE(korvi::testing::run_program_output({"webpmux", "-info", webp_path.string()}, &report, {}, &why)) << why;
    EXPECT_NE(report.find("Number of frames: 3"), std::string::npos) << report;
    EXPECT_NE(report.find("Loop Count : 0"), std::string::npos) << report;
    // Red's 0.25 s, written as 250 ms by delay_ms above.
    EXPECT_NE(report.find("  250 "), std::string::npos) << report;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "neither gifsicle, Pillow nor webpmux is installed";
}

// Takes the bytes without keeping them: only their count and a checksum.
class CountingSink final : public phototiff::ByteSink {
 public:
  bool write(const std::uint8_t* data, std::size_t size) override {
    // The sum wraps around as unsigned arithmetic does. Nothing is stored, so the sink adds no
    // memory that grows with the file.
    for (std::size_t i = 0; i < size; ++i) sum_ = sum_ * 31 + data[i];
    size_ += size;
    return true;
  }
  // Bytes already taken are gone, so there is nothing to go back and patch.
  bool write_at(std::uint64_t, const std::uint8_t*, std::size_t) override { return false; }
  std::uint64_t size() const override { return size_; }

 private:
  std::uint64_t size_ = 0, sum_ = 0;
};

// `layers` frames of 320 x 240, each its own colours and a transparent corner.
std::unique_ptr<photodoc::DivuzDocument> frames_document(int layers) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 240, 320, true);
  for (int i = 0; i < layers; ++i) {
    // The cast wraps the red value: layer 13 would have 260 and gets 4. Blue falls from 250 to 124
    // over fifteen layers, and the delays grow by 0.05 s a layer.
    auto layer = solid({0, 0, 240, 320}, static_cast<std::uint8_t>(i * 20), 90, static_cast<std::uint8_t>(250 - i * 9),
                       "frame", 0.05 * (i + 1));
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        // Replaces the flat 90 by a slope that steepens with i, so the frames differ in their
        // pixels and do not shrink to a single run.
        layer->planes[1].row(y)[x] = static_cast<std::uint8_t>(x + y * i);
        if (x < 40 && y < 30) layer->alpha->row(y)[x] = 0;
      }
    doc->layers.insert(std::move(layer), 0, -1);
  }
  return doc;
}

TEST(AnimationFiles, gif_and_apng_written_frame_by_frame_are_the_files_of_all_frames_at_once) {
  // The document's own empty layer stays in this time: both ways of writing build their frames
  // from the same document and options, so both include it.
  const auto doc = animated_document();
  photoanim::AnimOptions options;
  options.default_delay = 0.2;
  std::vector<photoanim::AnimFrame> frames;
  std::string error;
  ASSERT_TRUE(photoanim::build_frames(*doc, options, frames, &error)) << error;
  for (const photoanim::AnimFormat format : {photoanim::kAnimGif, photoanim::kAnimPng}) {
    const photoanim::FrameAnimOptions file{format, 2, 144, {}};
    Bytes whole, streamed;
    ASSERT_TRUE(photoanim::encode_frame_animation(frames, 12, 16, file, whole, &error)) << error;
    // The sink puts what it is given into streamed, which is then compared with the file encoded
    // in one go.
    phototiff::BytesSink sink(streamed);
    ASSERT_TRUE(photoanim::write_frame_animation(*doc, options, file, sink, &error)) << error;
    EXPECT_EQ(streamed, whole) << (format == photoanim::kAnimGif ? "GIF" : "APNG");
  }
  // No frame at all is the frames' sentence, not the encoder's.
  doc->layers.for_each([](photodoc::Layer& layer) { layer.visible = false; });
  Bytes none;
  phototiff::BytesSink sink(none);
  EXPECT_FALSE(photoanim::write_frame_animation(*doc, options, {photoanim::kAnimGif, 0, 72, {}}, sink, &error));
  EXPECT_EQ(error, "The document has no visible pixel layer to use as a frame.");
}

TEST(AnimationFiles, writing_frame_by_frame_holds_one_frame_however_many_there_are) {
  if (!fixtures::AllocationMeter::available()) GTEST_SKIP() << "allocations are counted only under AddressSanitizer";
  // 320 * 240 * 4 = 307200 bytes, the RGBA pixels of one frame.
  constexpr std::size_t kFrameBytes = 320 * 240 * 4;
  for (const photoanim::AnimFormat format : {photoanim::kAnimGif, photoanim::kAnimPng}) {
    std::size_t peaks[2] = {};
    const int counts[2] = {3, 15};
    for (int k = 0; k < 2; ++k) {
      const auto doc = frames_document(counts[k]);
      CountingSink sink;
      std::string error;
      // Created after the document, whose layers do grow with the count; measured along with the
      // writing, they would hide what the test is after.
      fixtures::AllocationMeter meter;
      ASSERT_TRUE(photoanim::write_frame_animation(*doc, {}, {format, 0, 72, {}}, sink, &error)) << error;
      peaks[k] = meter.peak_bytes();
    }
    // Twelve more frames cost less than one more frame's pixels.
    EXPECT_LT(peaks[1], peaks[0] + kFrameBytes)
        << (format == photoanim::kAnimGif ? "GIF" : "APNG") << ": " << peaks[0] << " bytes for 3 frames, " << peaks[1]
        << " for 15";
  }
}

}  // namespace
