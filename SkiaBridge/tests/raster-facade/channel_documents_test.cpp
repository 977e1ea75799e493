// Channels between documents through the channels job: the Split Channels
// and Calculations sources, seeding a fresh document's gray Background, and
// Merge Channels, at 8 and 16 bits.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "platform/main_queue.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/tests/document_state.h"

namespace skiabridge {
namespace {

using Buffer = ChannelsAndMasks::ChannelBuffer;
using photodoc::testing::DocumentState;

// The model expects a main thread and a main queue, so the thread is marked before each test. The
// queue is drained afterwards so that work posted by one test does not run in the next.
class ChannelDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::mark_main_thread(); }
  void TearDown() override { platform::drain_main_queue(); }

  // Makes a white document and clears its history, because the seeding calls refuse a document
  // that has History steps. Failures are recorded with EXPECT, since ASSERT cannot be used in a
  // function that returns a value.
  static std::shared_ptr<WexoDivuzModel> document(int width, int height, int mode) {
    auto model = WexoDivuzModel::create();
    std::string error;
    EXPECT_TRUE(model->files().newDocumentWithWidth(width, height, 72, mode, 1, 0xFFFFFF, &error)) << error;
    model->history().clear();
    return model;
  }
  // Reads host-order bytes back as 16-bit values, the reverse of bytes().
  static std::vector<std::uint16_t> words(const Buffer& b) {
    std::vector<std::uint16_t> out(b.size() / 2);
    std::memcpy(out.data(), b.data(), out.size() * 2);
    return out;
  }
  static Buffer bytes(const std::vector<std::uint16_t>& w) {
    Buffer out(w.size() * 2);
    std::memcpy(out.data(), w.data(), out.size());
    return out;
  }
};

// Three colour channels and two alpha channels make five rows. The alpha channel added without a
// name becomes "Alpha 2" because it is the second one, even though the first has a name of its
// own.
TEST_F(ChannelDocumentsTest, split_offers_the_background_colours_then_the_alpha_channels_of_a_flat_document) {
  auto model = document(6, 4, 3);
  ChannelsAndMasks& job = model->channelsAndMasks();
  std::string error;
  ASSERT_TRUE(model->channelsAndMasks().newAlphaChannel("Mask A", &error)) << error;
  ASSERT_TRUE(model->channelsAndMasks().newAlphaChannel("", &error)) << error;
  ASSERT_EQ(job.splitChannelCount(), 5);
  const std::vector<std::string> names = {"Red", "Green", "Blue", "Mask A", "Alpha 2"};
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(job.splitChannelName(static_cast<std::int64_t>(i)), names[i]);
  // One pixel is marked in the Green plane at row 2, column 3. In the row-by-row buffer it must
  // come back at 2 x 6 + 3 = 15, while the untouched pixels stay white at 255.
  model->divuzDocument()->background_layer()->planes[1].row(2)[3] = 17;
  std::string name = "unset";
  auto green = job.splitChannelData(1, &name);
  ASSERT_TRUE(green);
  EXPECT_EQ(name, "Green");
  ASSERT_EQ(green->size(), 24u);
  EXPECT_EQ((*green)[2 * 6 + 3], 17);
  EXPECT_EQ((*green)[0], 255);

  // The name is set to a known word again, so that a failed read that wrote to it would be
  // noticed.
  name = "unset";
  EXPECT_FALSE(job.splitChannelData(7, &name));
  EXPECT_EQ(name, "unset") << "no name without data";
  EXPECT_FALSE(job.splitChannelName(-1));
  EXPECT_FALSE(job.splitChannelDeepData(0, &name)) << "an 8-bit document has no 16-bit data";

  // A second layer means the document is no longer flat, so Split offers no channels at all.
  ASSERT_NE(model->layers().newLayer("", "normal", 255, &error), 0u) << error;
  EXPECT_EQ(job.splitChannelCount(), 0) << "not flattened";
  EXPECT_FALSE(job.splitChannelData(0, nullptr));
}

// Calculations accept a document whose only layer is not a Background, which Split refuses. The
// channel still covers the whole canvas: pixels outside the layer's bounds read as 0.
TEST_F(ChannelDocumentsTest, calculations_read_a_sole_layer_placed_at_its_offset_and_16_bit_values) {
  auto model = document(20, 20, 1);
  photodoc::DivuzDocument& doc = *model->divuzDocument();
  auto& layer = *doc.background_layer();
  layer.background = false;
  // The bounds span 10 x 10 pixels, so the gray and alpha planes allocated below must have that
  // same size for the document to validate.
  layer.bounds = {5, 5, 15, 15};
  layer.planes[0] = photodoc::Plane8::allocate(10, 10, 200);
  layer.alpha = photodoc::Plane8::allocate(10, 10, 255);
  std::string error;
  ASSERT_TRUE(doc.validate(&error)) << error;
  ChannelsAndMasks& job = model->channelsAndMasks();
  EXPECT_EQ(job.splitChannelCount(), 0) << "Split needs the Background";
  ASSERT_EQ(job.calculateChannelCount(), 1);
  auto gray = job.calculateChannelData(0, nullptr);
  ASSERT_TRUE(gray);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ((*gray)[y * 20 + x], x >= 5 && x < 15 && y >= 5 && y < 15 ? 200 : 0);

  // After the conversion the layer has 16-bit planes as well, and those are what the deep reads
  // below must return.
  ASSERT_TRUE(photodoc::convert_depth(doc, 16));
  ASSERT_TRUE(model->channelsAndMasks().newAlphaChannel("", &error)) << error;
  doc.alpha_channels[0].plane.fill(255);
  // 51403 is 200 x 257 + 3, so its high byte is still 200 and agrees with the 8-bit plane. A read
  // that only widened the 8-bit value would give 51400 and fail. Layer pixel (0, 0) lies at canvas
  // pixel (5, 5), hence index 5 x 20 + 5.
  layer.deep_planes[0].row(0)[0] = 51403;
  std::string name;
  auto deep = job.calculateChannelDeepData(0, &name);
  ASSERT_TRUE(deep);
  EXPECT_EQ(name, "Gray");
  EXPECT_EQ(words(*deep)[5 * 20 + 5], 51403);
  EXPECT_EQ(words(*deep)[0], 0);
  auto alpha = job.calculateChannelDeepData(1, nullptr);
  ASSERT_TRUE(alpha);
  for (std::uint16_t v : words(*alpha)) ASSERT_EQ(v, 65535);
}

// Seeding needs at least width x height pixels, here 15. Fourteen are refused; twenty are accepted
// and the last five ignored.
TEST_F(ChannelDocumentsTest, seeding_a_gray_background_takes_the_first_pixels_and_leaves_nothing_to_undo) {
  auto model = document(5, 3, 1);
  ChannelsAndMasks& job = model->channelsAndMasks();
  std::string error;
  EXPECT_FALSE(job.setGrayBackgroundData(Buffer(14, 9), &error));
  EXPECT_EQ(error, "The channel data does not match the document size.");
  Buffer data(20);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 11);
  ASSERT_TRUE(job.setGrayBackgroundData(data, &error)) << error;
  const photodoc::Plane8& plane = model->divuzDocument()->background_layer()->planes[0];
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(plane.row(y)[x], (y * 5 + x) * 11);
  // Seeding records no History step, yet the document counts as changed.
  EXPECT_FALSE(model->canUndo());
  EXPECT_TRUE(model->isDirty());

  // The document starts at 8 bits and the deep data turns it into a 16-bit one. It needs 30 bytes
  // for 15 pixels, so 29 are refused.
  auto deep = document(5, 3, 1);
  std::vector<std::uint16_t> values(15);
  // The largest value is 1000 + 4001 x 14 = 57014, which still fits in 16 bits.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint16_t>(1000 + 4001 * i);
  EXPECT_FALSE(deep->channelsAndMasks().setGrayBackgroundDeepData(Buffer(29), &error));
  EXPECT_EQ(error, "The channel data does not match the document size.");
  ASSERT_TRUE(deep->channelsAndMasks().setGrayBackgroundDeepData(bytes(values), &error)) << error;
  EXPECT_EQ(deep->divuzDocument()->depth, 16);
  auto back = deep->channelsAndMasks().splitChannelDeepData(0, nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(words(*back), values);
  // The 8-bit plane holds the high byte of the deep value: row 2, column 4 is pixel 14, and 57014
  // >> 8 is 222.
  EXPECT_EQ(deep->divuzDocument()->background_layer()->planes[0].row(2)[4], values[14] >> 8);
}

// Adding an alpha channel leaves a step that can be undone. Both buffers have the right length for
// 5 x 3 pixels, so the refusal can only come from the history.
TEST_F(ChannelDocumentsTest, seeding_refuses_a_document_with_history_steps_and_keeps_them) {
  auto model = document(5, 3, 1);
  std::string error;
  ASSERT_TRUE(model->channelsAndMasks().newAlphaChannel("", &error)) << error;
  ASSERT_TRUE(model->canUndo());
  const std::string before = DocumentState::of(*model->divuzDocument());
  const char* sentence = "Only a document without History steps can take channel data.";
  EXPECT_FALSE(model->channelsAndMasks().setGrayBackgroundData(Buffer(15, 1), &error));
  EXPECT_EQ(error, sentence);
  EXPECT_FALSE(model->channelsAndMasks().setGrayBackgroundDeepData(Buffer(30, 1), &error));
  EXPECT_EQ(error, sentence);
  EXPECT_EQ(DocumentState::of(*model->divuzDocument()), before);
  EXPECT_TRUE(model->canUndo());
  // A model that was never given a document is refused with a different sentence.
  EXPECT_FALSE(WexoDivuzModel::create()->channelsAndMasks().setGrayBackgroundData(Buffer(15), &error));
  EXPECT_EQ(error, "There is no raster document.");
}

// Every refusal must leave the open document exactly as it was, so its whole state is compared
// after each call.
TEST_F(ChannelDocumentsTest, merge_refusals_name_the_mode_and_keep_the_document) {
  auto model = document(4, 2, 1);
  const std::string before = DocumentState::of(*model->divuzDocument());
  const Buffer plane(8, 7), deep(16, 1);
  // The flag withDeep decides whether the deep list is passed or a null pointer, since an 8-bit
  // merge is asked for with null.
  struct Case {
    std::vector<Buffer> planes;
    std::vector<Buffer> deep;
    bool withDeep;
    std::int64_t mode, rows, cols;
    const char* sentence;
  };
  // Each plane has 2 x 4 = 8 pixels, so 8 bytes, or 16 bytes when deep. The unknown mode 99 is
  // refused with the RGB sentence.
  const Case cases[] = {
      {{plane, plane}, {}, false, 3, 2, 4, "RGB needs 3 source channels."},
      {{plane, plane}, {}, false, 99, 2, 4, "RGB needs 3 source channels."},
      {{plane}, {}, false, 4, 2, 4, "CMYK needs 4 source channels."},
      {{plane, plane}, {}, false, 5, 2, 4, "Lab needs 3 source channels."},
      {{plane, plane, plane}, {}, false, 3, 0, 4, "The channels have no size."},
      {{plane, plane, Buffer(7)}, {}, false, 3, 2, 4, "The source channels are not all the same size."},
      {{plane, plane, plane}, {deep, deep}, true, 3, 2, 4, "The 16-bit source channels do not match the target mode."},
      {{plane, plane, plane}, {deep, deep, Buffer(15)}, true, 3, 2, 4,
       "A 16-bit source channel does not match the document size."},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(model->channelsAndMasks().mergeChannelsFromData(c.planes, c.withDeep ? &c.deep : nullptr, c.mode,
                                                                 c.rows, c.cols, 72, &error));
    EXPECT_EQ(error, c.sentence);
    EXPECT_EQ(DocumentState::of(*model->divuzDocument()), before);
  }
}

// The same model takes one merge after another, each replacing the document before it. Splitting
// the result must give back the sources in their order.
TEST_F(ChannelDocumentsTest, merge_builds_an_unsaved_document_of_the_mode_with_each_channel_in_order) {
  auto model = document(4, 2, 1);
  std::vector<Buffer> planes;
  for (int k = 0; k < 4; ++k) {
    Buffer p(8);
    // Each source starts 50 higher than the last and rises by one per pixel, so swapped channels
    // or shifted pixels would show. The highest value is 3 x 50 + 7 = 157.
    for (int i = 0; i < 8; ++i) p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(k * 50 + i);
    planes.push_back(p);
  }
  struct Case {
    std::int64_t mode;
    std::size_t sources;
    photodoc::Mode made;
  };
  // Multichannel is tried with four sources and with two, as its channel count is not fixed like
  // that of the other modes here.
  for (const Case& c : {Case{3, 3, photodoc::Mode::RGB}, Case{4, 4, photodoc::Mode::CMYK},
                        Case{5, 3, photodoc::Mode::Lab}, Case{6, 4, photodoc::Mode::Multichannel},
                        Case{6, 2, photodoc::Mode::Multichannel}}) {
    SCOPED_TRACE(c.mode * 10 + static_cast<std::int64_t>(c.sources));
    std::string error;
    const std::vector<Buffer> used(planes.begin(), planes.begin() + static_cast<std::ptrdiff_t>(c.sources));
    // A resolution of 0 is passed here, and the merged document must come out at 72.
    ASSERT_TRUE(model->channelsAndMasks().mergeChannelsFromData(used, nullptr, c.mode, 2, 4, 0, &error)) << error;
    const photodoc::DivuzDocument& doc = *model->divuzDocument();
    EXPECT_EQ(doc.mode, c.made);
    EXPECT_EQ(doc.dpi, 72);
    EXPECT_EQ(doc.depth, 8);
    ASSERT_EQ(model->channelsAndMasks().splitChannelCount(), static_cast<std::int64_t>(c.sources));
    for (std::size_t k = 0; k < c.sources; ++k)
      EXPECT_EQ(*model->channelsAndMasks().splitChannelData(static_cast<std::int64_t>(k), nullptr), planes[k]) << k;
    EXPECT_TRUE(model->isDirty());
    EXPECT_FALSE(model->canUndo());
  }

  // 16-bit values are kept; the 8-bit planes are their high bytes.
  std::vector<Buffer> deep;
  for (int k = 0; k < 3; ++k) {
    std::vector<std::uint16_t> v(8);
    for (int i = 0; i < 8; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(k * 20000 + i * 257 + 3);
    deep.push_back(bytes(v));
  }
  std::string error;
  ASSERT_TRUE(model->channelsAndMasks().mergeChannelsFromData({planes[0], planes[1], planes[2]}, &deep, 3, 2, 4, 300,
                                                              &error))
      << error;
  EXPECT_EQ(model->divuzDocument()->depth, 16);
  EXPECT_EQ(model->divuzDocument()->dpi, 300);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(*model->channelsAndMasks().splitChannelDeepData(k, nullptr), deep[static_cast<std::size_t>(k)]) << k;
    // Row 1, column 3 is pixel 7. For the third channel that is 40000 + 1799 + 3 = 41802, whose
    // high byte is 163, while the 8-bit source passed beside it holds 107. The 8-bit plane
    // therefore comes from the deep data.
    EXPECT_EQ(model->divuzDocument()->background_layer()->planes[static_cast<std::size_t>(k)].row(1)[3],
              (k * 20000 + 7 * 257 + 3) >> 8);
  }
}

}  // namespace
}  // namespace skiabridge
