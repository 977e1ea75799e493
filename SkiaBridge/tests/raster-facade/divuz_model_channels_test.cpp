// The Channels palette rows per mode, the channel view handed to the
// compositor, channel thumbnails, colour tables and ACT files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "testing/preview_canvas.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

// Exercises the channel list and colour tables of small documents, from the rows shown per mode to
// files exchanged with numpy. Each test marks the main thread, creates its own model and opens a
// document before using the channel or mode commands. Row numbers count the composite first where
// there is one, then the colour planes, then the alpha channels. View changes go to the bound
// canvas's compositor at once, but the change callback runs only when the main queue is drained.
std::vector<std::string> row_names(const WexoDivuzModel& model) {
  std::vector<std::string> names;
  for (const WexoDivuzChannelInfo& info : model.channelsAndMasks().channels()) names.push_back(info.name);
  return names;
}

TEST(DivuzModelChannels, rows_follow_the_mode) {
  platform::mark_main_thread();
  struct Case {
    int mode;
    std::vector<std::string> names;
  };
  // Indexed has no "Alpha 1" row because the attempt to add one is refused there. The loop
  // therefore ignores the result of newAlphaChannel and lets the row names decide.
  const Case cases[] = {
      {1, {"Gray", "Alpha 1"}},
      {2, {"Index"}},
      {3, {"RGB", "Red", "Green", "Blue", "Alpha 1"}},
      {4, {"CMYK", "Cyan", "Magenta", "Yellow", "Black", "Alpha 1"}},
      {5, {"Lab", "Lightness", "a", "b", "Alpha 1"}},
  };
  for (const Case& c : cases) {
    auto model = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(4, 4, 72, c.mode, 1, 0xFFFFFF, &error)) << error;
    model->channelsAndMasks().newAlphaChannel("", &error);
    EXPECT_EQ(row_names(*model), c.names) << c.mode;
    // The outputs start with values a correct call must replace: Gray and Index expect composite
    // to turn false, so leaving it untouched would fail.
    bool composite = true;
    std::int64_t colour = 9, alpha = 9;
    // The row count is the first number past the end, so it must not decode.
    EXPECT_FALSE(model->channelsAndMasks().decodeChannelRow(static_cast<std::int64_t>(c.names.size()), &composite, &colour, &alpha));
    ASSERT_TRUE(model->channelsAndMasks().decodeChannelRow(0, &composite, &colour, &alpha));
    // Row 0 is a composite only in RGB, CMYK and Lab. In Gray and Indexed it is the single plane
    // itself.
    EXPECT_EQ(composite, c.names.size() > 2 && c.mode >= 3);
  }
}

TEST(DivuzModelChannels, view_state_reaches_the_compositor) {
  platform::mark_main_thread();
  auto model = WexoDivuzModel::create();
  auto canvas = std::make_shared<PreviewCanvas>();
  model->bindToSkiaView(canvas);
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(6, 4, 72, 3, 1, 0xFFFFFF, &error));
  ASSERT_TRUE(model->channelsAndMasks().newAlphaChannel("Spot", &error));
  int changes = 0;
  // The callback is set after the document and its alpha channel exist, and it captures a local,
  // so the queue is drained before the test ends.
  model->setDocumentDidChange([&] { ++changes; });

  // Row 1 is colour plane 0, so the compositor's mask has just bit 0 set, which is the value 1.
  model->channelsAndMasks().setActiveChannel(1);  // Red alone
  EXPECT_EQ(canvas->compositor.channel_mask(), 1);
  EXPECT_EQ(model->channelsAndMasks().activeColorPlaneIndex(), 0);
  // This vector is a snapshot and does not follow later commands, which is why it is fetched again
  // after the overlay is switched on.
  std::vector<WexoDivuzChannelInfo> rows = model->channelsAndMasks().channels();
  EXPECT_FALSE(rows[0].visible);
  EXPECT_TRUE(rows[1].visible && rows[1].isActive);
  EXPECT_FALSE(rows[2].visible);

  model->channelsAndMasks().setChannelVisible(1, false);  // hiding the only one shows all
  // A mask of -1 has every bit set and stands for all planes, so the view never ends up with no
  // channel shown.
  EXPECT_EQ(canvas->compositor.channel_mask(), -1);
  EXPECT_TRUE(model->channelsAndMasks().channels()[0].visible);

  // Rows 0 to 3 are RGB, Red, Green and Blue, so row 4 is alpha channel 0 for the compositor.
  model->channelsAndMasks().setChannelVisible(4, true);  // the alpha channel as overlay
  EXPECT_EQ(canvas->compositor.shown_alpha_channel(), 0);
  rows = model->channelsAndMasks().channels();
  EXPECT_TRUE(rows[4].visible);
  EXPECT_FALSE(rows[0].visible);
  EXPECT_EQ(rows[4].overlayRGBA, 0xFF0000FFu);
  EXPECT_EQ(rows[4].overlayOpacity, 128);

  // Negative numbers all settle on -1, no active channel, and that also takes the alpha overlay
  // off the canvas.
  model->channelsAndMasks().setActiveChannel(-5);
  EXPECT_EQ(model->channelsAndMasks().activeChannel(), -1);
  EXPECT_EQ(canvas->compositor.shown_alpha_channel(), -1);
  EXPECT_EQ(changes, 0);  // posted, never inside the command
  platform::drain_main_queue();
  // Two selections and two visibility changes were made, and each posts its own notification
  // instead of being merged with the others.
  EXPECT_EQ(changes, 4);
}

TEST(DivuzModelChannels, channel_thumbnails_average_blocks_and_never_enlarge) {
  platform::mark_main_thread();
  auto model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(4, 2, 72, 3, 1, 0xFFFFFF, &error));
  ASSERT_TRUE(model->channelsAndMasks().newAlphaChannel("", &error));
  // Writing into the plane directly keeps the block average easy to follow, since the rest of the
  // new channel is 0.
  photodoc::Plane8& plane = model->divuzDocument()->alpha_channels[0].plane;
  plane.row(0)[0] = 100;  // block (0, 0) of a 2 x 1 thumbnail: 100, 0, 0, 0
  // The 4 x 2 channel keeps its proportions inside the 2 x 2 limit and becomes 2 x 1. Each
  // thumbnail pixel averages a 2 x 2 block, here (100 + 0 + 0 + 0) / 4 = 25.
  photodoc::RgbaBitmap thumb = model->channelsAndMasks().channelThumbnail(3 + 1, 2, 2);
  ASSERT_EQ(thumb.width, 2);
  ASSERT_EQ(thumb.height, 1);
  EXPECT_EQ(thumb.pixels[0], 25);
  EXPECT_EQ(thumb.pixels[3], 255);
  // The limit of 64 exceeds the plane's width, so the result stays 4 wide. Row 1 is Red, which is
  // 255 on the white background.
  thumb = model->channelsAndMasks().channelThumbnail(1, 64, 64);
  EXPECT_EQ(thumb.width, 4);
  EXPECT_EQ(thumb.pixels[0], 255);
  // A row that does not exist gives an empty bitmap, not an error.
  EXPECT_TRUE(model->channelsAndMasks().channelThumbnail(9, 8, 8).empty());
}

TEST(DivuzModelChannels, colour_tables_presets_ramps_and_refusals) {
  platform::mark_main_thread();
  EXPECT_EQ(ModesAndProfiles::presetTableNames(),
            (std::vector<std::string>{"System", "Black Body", "Gray Scale", "Spectrum"}));
  EXPECT_EQ(ModesAndProfiles::presetTable("Spectrum").size(), 768u);
  // Preset names are matched with their exact case, and an unknown name gives an empty table.
  EXPECT_TRUE(ModesAndProfiles::presetTable("spectrum").empty());

  std::vector<std::uint8_t> table(768, 0);
  // Entry 10 starts at byte 10 * 3 = 30. A range of one entry takes the first colour, so 0x102030
  // is stored as 16, 32, 48 and the second colour is not used.
  std::vector<std::uint8_t> ramp = ModesAndProfiles::tablePickRange(table, 10, 10, 0x102030, 0xFFFFFF);
  EXPECT_EQ((std::vector<std::uint8_t>(ramp.begin() + 30, ramp.begin() + 33)), (std::vector<std::uint8_t>{16, 32, 48}));
  // A range that runs backwards returns the table unchanged, while an index above 255 returns an
  // empty vector. Callers have to tell these two apart.
  EXPECT_EQ(ModesAndProfiles::tablePickRange(table, 20, 10, 0, 0xFFFFFF), table);
  EXPECT_TRUE(ModesAndProfiles::tablePickRange(table, 0, 256, 0, 0).empty());
  ramp = ModesAndProfiles::tablePickRange(table, 0, 2, 0x000000, 0xFF0000);
  // Byte 3 is the red of entry 1, halfway along three entries. Integer division drops the half of
  // 127.5.
  EXPECT_EQ(ramp[3], 127);  // (2 * 0 + 1 * 255) / 2

  auto model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(4, 4, 72, 2, 1, 0xFFFFFF, &error)) << error;
  // Tables that are too long and too short are both refused, each with a sentence of its own.
  EXPECT_FALSE(model->modes().setColorTable(std::vector<std::uint8_t>(800, 0), &error));
  EXPECT_EQ(error, "not a 768-byte colour table");
  EXPECT_FALSE(model->modes().setColorTable(std::vector<std::uint8_t>(700, 0), &error));
  EXPECT_EQ(error, "A colour table is 768 bytes (256 × RGB).");
  ASSERT_TRUE(model->modes().setColorTable(ModesAndProfiles::presetTable("Black Body"), &error)) << error;
  EXPECT_EQ(model->undoLabel(), "Color Table");
  EXPECT_EQ(model->modes().matchingPresetTableName(), "Black Body");
  ASSERT_TRUE(model->undo());
  // Undo has to bring back the earlier table as well as move the history, or the preset would
  // still match.
  EXPECT_NE(model->modes().matchingPresetTableName(), "Black Body");

  auto rgb = WexoDivuzModel::create();
  ASSERT_TRUE(rgb->files().newDocumentWithWidth(4, 4, 72, 3, 1, 0xFFFFFF, &error));
  // The table has the right length here, so the mode alone causes the refusal.
  EXPECT_FALSE(rgb->modes().setColorTable(table, &error));
  EXPECT_EQ(error, "the Color Table belongs to Indexed Color documents");
  // This is the Indexed document again, not the RGB one created just above.
  EXPECT_FALSE(model->channelsAndMasks().newAlphaChannel("", &error));
  EXPECT_EQ(error, "Bitmap and Indexed documents have no alpha channels.");
}

// ACT files as numpy writes them load; ours read back equal in numpy.
TEST(DivuzModelChannels, act_files_round_trip_with_numpy) {
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  const std::filesystem::path python = "/usr/bin/python3";
  if (!std::filesystem::exists(python)) GTEST_SKIP() << "Debian's python3 with numpy is not installed";
  auto model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(4, 4, 72, 2, 1, 0xFFFFFF, &error)) << error;
  // Both accepted lengths run through the same checks. The 772-byte file is the same 768 bytes
  // with four more behind them, and those must not change the table read.
  for (const int size : {768, 772}) {
    SCOPED_TRACE(size);
    const std::filesystem::path in = dir.path() / ("in" + std::to_string(size) + ".act");
    // The table is counted in uint32 because the index reaches 767, which a byte cannot hold. Byte
    // 37, for example, is 37 * 7 % 256 = 3.
    const std::string script =
        "import numpy as np, sys\n"
        "t = (np.arange(768, dtype=np.uint32) * 7 % 256).astype(np.uint8)\n"
        "extra = np.array([0, 9, 255, 255], dtype=np.uint8) if int(sys.argv[2]) == 772 else np.zeros(0, np.uint8)\n"
        "np.concatenate([t, extra]).tofile(sys.argv[1])\n";
    std::string why;
    if (!korvi::testing::python_imports("numpy")) GTEST_SKIP() << "numpy is not installed";
    ASSERT_TRUE(korvi::testing::run_program({python.string(), "-c", script, in.string(), std::to_string(size)}, {}, &why))
        << why;
    ASSERT_TRUE(model->modes().loadColorTable(in, &error)) << error;
    std::vector<std::uint8_t> expected(768);
    // Repeats the script's formula, so the two must be changed together.
    for (int i = 0; i < 768; ++i) expected[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 % 256);
    EXPECT_EQ(model->modes().colorTable(), expected);

    // The saved file is 768 bytes even after a 772-byte one was loaded, so the four extra bytes
    // are not written back. The second pass overwrites the first pass's output.
    const std::filesystem::path out = dir.path() / "ours.act";
    ASSERT_TRUE(model->modes().saveColorTable(out, &error)) << error;
    const std::string check =
        "import numpy as np, sys\n"
        "a = np.fromfile(sys.argv[1], dtype=np.uint8)\n"
        "t = (np.arange(768, dtype=np.uint32) * 7 % 256).astype(np.uint8)\n"
        "sys.exit(0 if a.size == 768 and (a == t).all() else 1)\n";
    EXPECT_TRUE(korvi::testing::run_program({python.string(), "-c", check, out.string()}, {}, &why)) << why;
  }
  // One byte over the plain length is enough for a refusal, so the loader does not simply cut a
  // longer file down.
  const std::filesystem::path odd = dir.path() / "odd.act";
  ASSERT_TRUE(platform::write_file_atomically(odd, std::string(769, 'x')));
  EXPECT_FALSE(model->modes().loadColorTable(odd, &error));
  EXPECT_EQ(error, "That is not an ACT colour table (.act = 768 or 772 bytes).");
  EXPECT_FALSE(model->modes().loadColorTable(dir.path() / "missing.act", &error));
  EXPECT_EQ(error, "The colour table file could not be read.");
}

}  // namespace

}  // namespace skiabridge
