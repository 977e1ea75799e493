// The channel commands over a stand-in desk of open documents: Split and
// Merge Channels make, fill and name documents and close only sources
// without unsaved changes; Trap and Channel Options run through their
// dialogs as one step each.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoChannelCommands.h"
#include "SkiaBridge/values/WexoDivuzChannelInfo.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "platform/main_queue.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/tests/document_state.h"

namespace brenlow {
namespace {

// The address of a DeskDocument is the key by which the commands know an open document, so it must
// not change while the document is open.
struct DeskDocument {
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::string name;
  bool edited = false;
};

class ChannelCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::mark_main_thread(); }
  // Blocks still queued may call hooks that use this fixture's members. Draining here runs them
  // before those members are destroyed.
  void TearDown() override { platform::drain_main_queue(); }

  // Makes a white document at 150 dpi and puts it last on the desk. The history is cleared so that
  // a later canUndo() speaks of the tested command alone. The returned pointer stays valid while
  // the desk grows, because the vector holds owning pointers, but not after the close hook has
  // erased the document.
  DeskDocument* add(int mode, const std::string& name, int width = 6, int height = 4) {
    auto doc = std::make_unique<DeskDocument>();
    doc->model = skiabridge::WexoDivuzModel::create();
    std::string error;
    EXPECT_TRUE(doc->model->files().newDocumentWithWidth(width, height, 150, mode, 1, 0xFFFFFF, &error)) << error;
    doc->model->history().clear();
    doc->name = name;
    desk_.push_back(std::move(doc));
    return desk_.back().get();
  }
  // Compares addresses and never looks inside `d`, so it may be asked about a document that has
  // already been closed and freed.
  bool open(const DeskDocument* d) const {
    return std::any_of(desk_.begin(), desk_.end(), [d](const auto& o) { return o.get() == d; });
  }
  // Returns the first match in desk order, or null when no document has the name.
  DeskDocument* named(const std::string& name) const {
    for (const auto& d : desk_)
      if (d->name == name) return d.get();
    return nullptr;
  }

  // The commands of the window showing `front`.
  std::shared_ptr<WexoChannelCommands> commands(DeskDocument* front) {
    // The hooks keep `front` as a raw pointer, so commands that read the front document may run
    // only while it is open.
    WexoChannelCommands::Hooks hooks;
    hooks.frame.model = [front] { return front->model; };
    hooks.frame.reportError = [this](const std::string& text) { reports_.push_back(text); };
    // The list follows desk order. The indices that the tests pass for candidates and sources rest
    // on that order.
    hooks.documents = [this] {
      std::vector<WexoChannelCommands::OpenDocument> out;
      for (const auto& d : desk_) out.push_back({d.get(), d->model, d->name});
      return out;
    };
    hooks.thisDocument = [front] { return static_cast<const void*>(front); };
    // Mode, size and name come from the settings, while resolution and white fill come from add().
    // The settings are kept so that a test can see what was asked for.
    hooks.openUntitled = [this](const WexoNewDocModel& s) -> std::optional<WexoChannelCommands::OpenDocument> {
      settings_.push_back(s);
      DeskDocument* d = add(s.divuzMode, s.name, static_cast<int>(s.pixelWidth), static_cast<int>(s.pixelHeight));
      return WexoChannelCommands::OpenDocument{d, d->model, d->name};
    };
    // The keys are the DeskDocument addresses given out by the hooks above. The documents
    // themselves are not const, so casting the const away to edit them is allowed.
    auto doc = [](const void* key) { return const_cast<DeskDocument*>(static_cast<const DeskDocument*>(key)); };
    hooks.setDisplayName = [doc](const void* key, const std::string& name) { doc(key)->name = name; };
    hooks.markEdited = [doc](const void* key) { doc(key)->edited = true; };
    hooks.hasUnsavedChanges = [doc](const void* key) { return doc(key)->edited; };
    // Erasing the owning pointer frees the document at once. From then on its address may be
    // compared but not followed.
    hooks.close = [this](const void* key) {
      desk_.erase(std::remove_if(desk_.begin(), desk_.end(), [key](const auto& d) { return d.get() == key; }),
                  desk_.end());
    };
    // The presenting hooks show nothing: they keep the dialog and answer true, as if it had come
    // up. A test then drives the kept dialog itself, and a null pointer means that none was
    // presented.
    hooks.presentTrap = [this](std::shared_ptr<WexoTrapDialog> d) {
      trap_ = std::move(d);
      return true;
    };
    hooks.presentMergeChannels = [this](std::shared_ptr<WexoMergeChannelsDialog> d) {
      merge_ = std::move(d);
      return true;
    };
    hooks.presentChannelOptions = [this](std::shared_ptr<WexoChannelOptionsDialog> d, const std::string& title) {
      options_ = std::move(d);
      optionsTitle_ = title;
      return true;
    };
    hooks.presentCalculations = [this](std::shared_ptr<WexoCalculateDialog> d) {
      calculate_ = std::move(d);
      return true;
    };
    hooks.presentApplyImage = [this](std::shared_ptr<WexoApplyImageDialog> d) {
      applyImage_ = std::move(d);
      return true;
    };
    hooks.previewShown = [this](bool shown) { previews_.push_back(shown); };
    hooks.alert = [this](const std::string& message, const std::string&) { alerts_.push_back(message); };
    hooks.closeDialog = [this] { ++closes_; };
    // Posted blocks wait until a test drains the queue, which lets it check the desk both before
    // and after the deferred work.
    hooks.post = [](std::function<void()> block) { platform::main_queue_post(std::move(block)); };
    return WexoChannelCommands::create(std::move(hooks));
  }

  // Owning pointers keep each document at a fixed address when the vector reallocates.
  std::vector<std::unique_ptr<DeskDocument>> desk_;
  std::vector<std::string> reports_;
  std::vector<WexoNewDocModel> settings_;
  std::shared_ptr<WexoTrapDialog> trap_;
  std::shared_ptr<WexoMergeChannelsDialog> merge_;
  std::shared_ptr<WexoChannelOptionsDialog> options_;
  std::string optionsTitle_;
  std::shared_ptr<WexoCalculateDialog> calculate_;
  std::vector<std::string> alerts_;
  std::shared_ptr<WexoApplyImageDialog> applyImage_;
  std::vector<bool> previews_;
  int closes_ = 0;
};

// Turns the document's state into one string, so a comparison before and after an undo covers
// everything the snapshot holds and not just the fields a test thinks of.
std::string state(skiabridge::WexoDivuzModel& model) {
  return photodoc::testing::DocumentState::of(*model.divuzDocument());
}

TEST_F(ChannelCommandsTest, new_and_delete_channel_are_one_step_each_and_undo_to_the_same_bytes) {
  DeskDocument* doc = add(3, "doc");
  std::string error;
  ASSERT_TRUE(doc->model->channelsAndMasks().newAlphaChannel("Keep", &error)) << error;
  // A sample written straight into the plane makes no undo step. It gives the channel content that
  // a freshly made one would lack, so a lost or refilled plane shows in the comparison.
  doc->model->divuzDocument()->alpha_channels[0].plane.row(1)[3] = 77;
  doc->model->history().clear();
  auto cmds = commands(doc);
  const std::string before = state(*doc->model);

  ASSERT_TRUE(cmds->newChannel());
  EXPECT_EQ(doc->model->undoLabel(), "New Channel");
  ASSERT_EQ(doc->model->alphaChannelCount(), 2);
  // The number counts the channels and not the earlier default names: the first one is called
  // "Keep", and the second still becomes "Alpha 2".
  EXPECT_EQ(doc->model->divuzDocument()->alpha_channels[1].name, "Alpha 2");
  EXPECT_EQ(doc->model->channelsAndMasks().activeAlphaChannelIndex(), 1) << "the new channel is targeted";
  doc->model->undo();
  EXPECT_EQ(state(*doc->model), before);
  // With the history cleared beforehand, nothing left after a single undo proves that the command
  // made one step.
  EXPECT_FALSE(doc->model->canUndo());

  // Delete the targeted channel holding a sample; undo brings it back whole.
  auto row_of = [&doc](std::int64_t plane, bool alpha) {
    // setActiveChannel takes a row of the channel list, not a plane index, so the row is looked up
    // by plane and kind. The result is -1 when no row fits.
    for (const skiabridge::WexoDivuzChannelInfo& c : doc->model->channelsAndMasks().channels())
      if (c.isAlpha == alpha && c.planeIndex == plane) return c.row;
    return std::int64_t{-1};
  };
  doc->model->channelsAndMasks().setActiveChannel(row_of(0, true));
  ASSERT_EQ(doc->model->channelsAndMasks().activeAlphaChannelIndex(), 0);
  // Taken after the channel is targeted, so the undo is compared with the state the command
  // started from.
  const std::string targeted = state(*doc->model);
  ASSERT_TRUE(cmds->deleteChannel());
  EXPECT_EQ(doc->model->undoLabel(), "Delete Channel");
  EXPECT_EQ(doc->model->alphaChannelCount(), 0);
  doc->model->undo();
  EXPECT_EQ(state(*doc->model), targeted);

  // No alpha channel targeted: nothing happens and no step is made.
  doc->model->history().clear();
  // Picks a row that is not an alpha channel. The ASSERT below confirms the precondition, as a
  // channel still targeted would really be deleted.
  doc->model->channelsAndMasks().setActiveChannel(row_of(-1, false));
  ASSERT_LT(doc->model->channelsAndMasks().activeAlphaChannelIndex(), 0);
  EXPECT_FALSE(cmds->deleteChannel());
  EXPECT_FALSE(doc->model->canUndo());
  EXPECT_TRUE(reports_.empty());

  // A refusal names New Channel once: Indexed documents hold no alpha channels.
  DeskDocument* indexed = add(2, "indexed");
  EXPECT_FALSE(commands(indexed)->newChannel());
  ASSERT_EQ(reports_.size(), 1u);
  // rfind with start position 0 can match only at the beginning, so this checks for a prefix.
  EXPECT_EQ(reports_.back().rfind("New Channel: ", 0), 0u) << reports_.back();
  EXPECT_FALSE(indexed->model->canUndo());
}

TEST_F(ChannelCommandsTest, split_makes_one_named_gray_document_per_channel_and_closes_a_clean_source) {
  DeskDocument* beach = add(3, "Beach.jpg");
  std::string error;
  ASSERT_TRUE(beach->model->channelsAndMasks().newAlphaChannel("", &error)) << error;
  beach->model->history().clear();
  // A single marked sample in the third plane, followed below into plane 0 of the "Beach.Blue"
  // document, shows that each channel lands in the document with its name.
  beach->model->divuzDocument()->background_layer()->planes[2].row(1)[2] = 33;
  auto cmds = commands(beach);
  // Three colour channels and one alpha channel make four documents. Their names drop the ".jpg"
  // of the source.
  EXPECT_EQ(cmds->splitChannels(), 4);
  for (const char* name : {"Beach.Red", "Beach.Green", "Beach.Blue", "Beach.Alpha 1"}) {
    DeskDocument* made = named(name);
    ASSERT_NE(made, nullptr) << name;
    EXPECT_EQ(made->model->mode(), 1);
    EXPECT_EQ(made->model->dpi(), 150);
    // The new documents count as edited although they have no undo step, so closing one would
    // still ask about unsaved work.
    EXPECT_TRUE(made->edited);
    EXPECT_FALSE(made->model->canUndo());
  }
  EXPECT_EQ(named("Beach.Blue")->model->divuzDocument()->background_layer()->planes[0].row(1)[2], 33);
  EXPECT_EQ(settings_.front().divuzMode, 1);
  EXPECT_EQ(settings_.front().pixelWidth, 6);
  EXPECT_TRUE(open(beach)) << "the source closes on the next turn";
  // The close was posted and not done inside splitChannels. After this drain `beach` no longer
  // points to a live document, so it is only compared.
  platform::drain_main_queue();
  EXPECT_FALSE(open(beach));
}

TEST_F(ChannelCommandsTest, split_keeps_a_source_with_unsaved_changes_and_keeps_16_bits) {
  DeskDocument* photo = add(3, "photo");
  ASSERT_TRUE(photo->model->modes().convertToBitDepth(16, nullptr));
  photo->model->history().clear();
  // 12345 lies between two 8-bit levels. A detour through 8 bits would give 48, which scales back
  // to 48 * 257 = 12336, so an exact match proves that the depth was kept.
  photo->model->divuzDocument()->background_layer()->deep_planes[0].row(0)[0] = 12345;
  photo->edited = true;
  EXPECT_EQ(commands(photo)->splitChannels(), 3);
  platform::drain_main_queue();
  EXPECT_TRUE(open(photo)) << "unsaved work is never closed away";
  DeskDocument* red = named("photo.Red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->model->files().bitDepth(), 16);
  EXPECT_EQ(red->model->divuzDocument()->background_layer()->deep_planes[0].row(0)[0], 12345);

  // The new layer lies on top of the background, so the document is no longer flattened. The
  // refusal answers 0 and opens no document.
  DeskDocument* layered = add(3, "layered");
  std::string error;
  ASSERT_NE(layered->model->layers().newLayer("", "normal", 255, &error), 0u) << error;
  const std::size_t before = desk_.size();
  EXPECT_EQ(commands(layered)->splitChannels(), 0);
  EXPECT_EQ(desk_.size(), before);
  EXPECT_EQ(reports_.back(), "Split Channels: the document must be a single flattened layer.");
}

TEST_F(ChannelCommandsTest, merge_builds_the_chosen_mode_from_named_documents_and_closes_the_clean_ones) {
  // Stands first on the desk but has another width, so it is no candidate. Candidate indices
  // therefore differ from desk positions: blue is 0, red 1 and green 2.
  DeskDocument* other = add(1, "wrong size", 5, 4);
  DeskDocument* blue = add(1, "x.Blue");
  DeskDocument* red = add(1, "x.Red");
  DeskDocument* green = add(1, "x.Green");
  green->edited = true;
  // The value rises before it is stored, so red gets 20, green 30 and blue 40. Three different
  // numbers reveal any swapped planes in the merged document.
  int value = 10;
  for (DeskDocument* d : {red, green, blue}) d->model->divuzDocument()->background_layer()->planes[0].row(3)[5] =
      static_cast<std::uint8_t>(value += 10);
  auto cmds = commands(red);
  EXPECT_EQ(cmds->mergeCandidates().size(), 3u);
  cmds->showMergeChannels();
  ASSERT_TRUE(merge_);
  EXPECT_EQ(merge_->mode(), 3);
  // The picks are candidate indices in the order red, green, blue. They were matched by the ends
  // of the names, since plain desk order would give 0, 1, 2.
  EXPECT_EQ(merge_->picks(), (std::vector<std::int64_t>{1, 2, 0}));
  merge_->ok();
  DeskDocument* merged = named("Merged");
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->model->mode(), 3);
  EXPECT_TRUE(merged->edited);
  const photodoc::PixelLayer& layer = *merged->model->divuzDocument()->background_layer();
  EXPECT_EQ(layer.planes[0].row(3)[5], 20);
  EXPECT_EQ(layer.planes[1].row(3)[5], 30);
  EXPECT_EQ(layer.planes[2].row(3)[5], 40);
  // The clean sources close in the queue, among them `red`, the document whose window ran the
  // command. Only comparisons by address are possible for them afterwards.
  platform::drain_main_queue();
  EXPECT_FALSE(open(red));
  EXPECT_FALSE(open(blue));
  EXPECT_TRUE(open(green)) << "unsaved work stays open";
  EXPECT_TRUE(open(other));
}

TEST_F(ChannelCommandsTest, merge_needs_two_candidates_and_a_readable_source) {
  DeskDocument* only = add(1, "only");
  add(3, "colour");
  // A colour document of the same size is no candidate, which leaves one where two are needed.
  commands(only)->showMergeChannels();
  EXPECT_FALSE(merge_);
  EXPECT_EQ(reports_.back(), "Merge Channels: at least two open Grayscale documents of the same size are needed.");

  DeskDocument* second = add(1, "second");
  auto cmds = commands(only);
  const auto candidates = cmds->mergeCandidates();
  ASSERT_EQ(candidates.size(), 2u);
  // Pick 5 lies beyond the two candidates. The sources are read before a document is made, so the
  // refusal leaves no half-filled "Merged" behind. The size goes in as height 4, then width 6.
  EXPECT_FALSE(cmds->mergeChannels({6, {0, 5}}, candidates, 4, 6, 72));
  EXPECT_EQ(reports_.back(), "Merge Channels: a source document could not be read.");
  EXPECT_EQ(named("Merged"), nullptr);
  EXPECT_TRUE(open(second));
}

TEST_F(ChannelCommandsTest, trap_opens_only_for_cmyk_and_applies_one_step) {
  DeskDocument* rgb = add(3, "rgb");
  commands(rgb)->showTrap();
  EXPECT_FALSE(trap_);
  DeskDocument* cmyk = add(4, "cmyk");
  auto& planes = cmyk->model->divuzDocument()->background_layer()->planes;
  // In these planes 0 means full ink. Black covers the whole picture and cyan a single pixel at
  // column 3 of row 2.
  planes[3].fill(0);
  planes[0].row(2)[3] = 0;
  auto cmds = commands(cmyk);
  cmds->showTrap();
  ASSERT_TRUE(trap_);
  // A width of one pixel must carry the cyan to the diagonal neighbour, column 2 of row 1, which
  // is checked below.
  trap_->setWidthText("1");
  trap_->ok();
  EXPECT_EQ(closes_, 1);
  EXPECT_EQ(cmyk->model->undoLabel(), "Trap");
  EXPECT_EQ(planes[0].row(1)[2], 0) << "cyan spread under black";
}

TEST_F(ChannelCommandsTest, channel_options_open_with_the_channels_values_and_apply_them_as_one_step) {
  DeskDocument* doc = add(3, "doc");
  std::string error;
  ASSERT_TRUE(doc->model->channelsAndMasks().newAlphaChannel("", &error)) << error;
  // The overlay colour is packed as RGBA, so 0x00FF00FF is opaque green, shown as "#00ff00". The
  // opacity is stored from 0 to 255 and shown in percent: 128 of 255 is 50.2, which gives 50.
  ASSERT_TRUE(doc->model->channelsAndMasks().setAlphaChannelOptions(0, "Sky", 0x00FF00FF, 128, &error)) << error;
  auto cmds = commands(doc);
  cmds->showChannelOptions(0);
  ASSERT_TRUE(options_);
  EXPECT_EQ(optionsTitle_, "Channel Options");
  EXPECT_EQ(options_->initial(), (WexoChannelOptionsValues{"Sky", "#00ff00", 50}));
  options_->setName("Clouds");
  options_->setOpacityText("100");
  options_->setColor({1, 0, 0});
  options_->ok();
  const photodoc::AlphaChannel& channel = doc->model->divuzDocument()->alpha_channels[0];
  EXPECT_EQ(channel.name, "Clouds");
  // Going back, the red of 1, 0, 0 is packed with a full alpha byte, and 100 percent becomes 255.
  EXPECT_EQ(channel.overlayRGBA, 0xFF0000FFu);
  EXPECT_EQ(channel.overlayOpacity, 255);
  EXPECT_EQ(doc->model->undoLabel(), "Channel Options");
  // Lets go of the first dialog, so a pointer that is set afterwards could only come from the next
  // call.
  options_.reset();
  cmds->showChannelOptions(3);
  EXPECT_FALSE(options_) << "no such channel";
}

TEST_F(ChannelCommandsTest, calculations_list_same_size_documents_and_make_a_gray_result_named_after_the_kind) {
  DeskDocument* a = add(3, "a.tif");
  add(1, "other size", 5, 5);
  // Has no name, so the dialog must make one up. Its number follows the list of documents of the
  // same size: this is the third document on the desk but the second in the list, hence "Untitled
  // 2".
  DeskDocument* b = add(1, "");
  a->model->divuzDocument()->background_layer()->planes[0].row(0)[0] = 10;
  b->model->divuzDocument()->background_layer()->planes[0].row(0)[0] = 250;
  auto cmds = commands(b);
  cmds->showCalculations("difference");
  ASSERT_TRUE(calculate_);
  ASSERT_EQ(calculate_->docs().size(), 2u);
  EXPECT_EQ(calculate_->docs()[0].channels, (std::vector<std::string>{"Red", "Green", "Blue"}));
  EXPECT_EQ(calculate_->docs()[1].title, "Untitled 2");
  EXPECT_EQ(calculate_->source(WexoCalculateDialog::Slot::source1).doc, 1) << "starts on the calling document";
  // The first source stays on `b` with 250 and the second becomes `a`, whose red sample is 10, so
  // the difference is 240.
  calculate_->chooseDoc(WexoCalculateDialog::Slot::source2, 0);
  calculate_->ok();
  DeskDocument* made = named("Difference");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->model->mode(), 1);
  EXPECT_EQ(made->model->divuzDocument()->background_layer()->planes[0].row(0)[0], 240);
  EXPECT_TRUE(made->edited);
  EXPECT_TRUE(open(a)) << "sources stay";

  // A 16-bit and an 8-bit source take the 8-bit road; Constant follows the calling document.
  ASSERT_TRUE(a->model->modes().convertToBitDepth(16, nullptr));
  // Collected after the conversion, so the list carries the new depth of `a`. Results made earlier
  // in this test are the same size and are open documents as well.
  const auto [docs, list] = cmds->collectCalculationSources(4, 6);
  ASSERT_TRUE(cmds->runCalculations({WexoCalculateKind::add, {0, 0}, {1, 0}}, docs, 4, 6, 72));
  EXPECT_EQ(desk_.back()->model->files().bitDepth(), 8);
  ASSERT_TRUE(commands(a)->runCalculations({WexoCalculateKind::constant, {}, {}, {}, {}, {}, 1000, 0, 50, 128}, docs, 4,
                                           6, 72));
  EXPECT_EQ(desk_.back()->model->files().bitDepth(), 16);
  // An 8-bit constant is spread over the 16-bit range by a factor of 257, which takes 255 to
  // 65535; 128 becomes 32896.
  EXPECT_EQ(desk_.back()->model->divuzDocument()->background_layer()->deep_planes[0].row(3)[5], 128 * 257);

  // Zero percent lies just below the accepted range of 1 to 99. The refusal comes back as text and
  // no result is made.
  EXPECT_FALSE(cmds->runCalculations({WexoCalculateKind::blend, {0, 0}, {1, 0}, {}, {}, {}, 1000, 0, 0}, docs, 4, 6, 72));
  EXPECT_EQ(reports_.back(), "Calculate: Blend percent must be from 1 to 99.") << "the name is not doubled";
  EXPECT_FALSE(cmds->runCalculations({WexoCalculateKind::add, {0, 0}, {5, 0}}, docs, 4, 6, 72));
  EXPECT_EQ(reports_.back(), "Calculate: a source channel could not be read.");

  const std::size_t before = desk_.size();
  cmds->showCalculations("no-such-row");
  // No other document measures 9 by 9, and its second layer keeps this one from being a source
  // itself, so there is nothing to offer.
  DeskDocument* layered = add(3, "layered", 9, 9);
  std::string error;
  ASSERT_NE(layered->model->layers().newLayer("", "normal", 255, &error), 0u) << error;
  calculate_.reset();
  commands(layered)->showCalculations("add");
  EXPECT_FALSE(calculate_);
  EXPECT_EQ(reports_.back(), "Calculate: no open document channels of this size are available.");
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_.back(), "Calculate");
  // The one added document is `layered` itself; neither of the two refused calls opened another.
  EXPECT_EQ(desk_.size(), before + 1);
}

TEST_F(ChannelCommandsTest, apply_image_offers_same_size_documents_reads_a_source_once_and_applies_one_step) {
  DeskDocument* target = add(3, "target");
  DeskDocument* source = add(1, "source");
  // The same size as the target, but an Indexed document is not offered. The next one fails on its
  // size, so two documents remain in the list.
  add(2, "indexed");
  add(3, "small", 3, 3);
  source->model->divuzDocument()->background_layer()->planes[0].fill(0);
  std::string error;
  auto cmds = commands(target);
  cmds->showApplyImage();
  ASSERT_TRUE(applyImage_);
  ASSERT_EQ(applyImage_->docs().size(), 2u);
  EXPECT_EQ(applyImage_->docs()[1].channelNames, (std::vector<std::string>{"Gray"}));
  EXPECT_EQ(applyImage_->docs()[0].layers.front(), (WexoApplyImageLayerRow{0, "Merged"}));
  EXPECT_TRUE(applyImage_->canPreview());
  EXPECT_EQ(applyImage_->targetLabel(), "Background");
  ASSERT_EQ(previews_.size(), 1u) << "the dialog previews as it comes up";

  // Two previews of one source read it once: the cached planes stay where they were.
  const auto [sources, docs] = cmds->collectApplyImageSources(4, 6);
  // The caller owns the cache and passes it to each preview. It holds the planes last read
  // together with a key for the source they came from.
  WexoChannelCommands::ApplyImageSourceCache cache;
  WexoApplyImageRequest request{1, 0, -1, false, 4};
  // No canvas shows the document here, so nothing is drawn; the source is read all the same.
  EXPECT_FALSE(cmds->previewApplyImage(request, sources, cache));
  ASSERT_EQ(cache.planes.size(), 1u);
  // Keeping the address of the plane data reveals a second read: equal contents would look the
  // same either way, while an unchanged address shows the planes were left in place.
  const std::uint8_t* read = cache.planes.front().data();
  request.opacity = 40;
  cmds->previewApplyImage(request, sources, cache);
  EXPECT_EQ(cache.planes.front().data(), read);
  // The key is made of document, layer and channel. Opacity is not part of it, so changing the
  // opacity to 40 reuses the planes, while another source would call for a new read.
  EXPECT_EQ(cache.key, "1|0|-1");

  applyImage_->setDoc(1);
  applyImage_->setBlending(4);  // Multiply
  EXPECT_FALSE(target->model->canUndo()) << "previews make no step";
  applyImage_->setOpacityText("0");
  // Each change may preview again, yet the step made by ok() comes from the last value. At 100
  // percent, 255 times 0 gives 0; at 0 percent the target would stay white.
  applyImage_->setOpacityText("100");
  applyImage_->ok();
  EXPECT_EQ(target->model->undoLabel(), "Apply Image");
  EXPECT_EQ(target->model->divuzDocument()->background_layer()->planes[1].row(2)[2], 0) << "white times black";
  EXPECT_EQ(closes_, 1);

  // A channel target takes no preview and names itself.
  ASSERT_TRUE(target->model->channelsAndMasks().newAlphaChannel("", &error)) << error;
  // Row 4 is the new alpha channel, which follows the rows of the colour image.
  target->model->channelsAndMasks().setActiveChannel(4);
  applyImage_.reset();
  cmds->showApplyImage();
  ASSERT_TRUE(applyImage_);
  EXPECT_FALSE(applyImage_->canPreview());
  EXPECT_EQ(applyImage_->targetLabel(), "Background (channel)");
  applyImage_->setChannel(0);  // Red of the merged image into the channel
  applyImage_->setDoc(0);
  applyImage_->ok();
  EXPECT_EQ(target->model->undoLabel(), "Apply Image");

  // A refusal keeps the dialog and names Apply Image once.
  const int closes = closes_;
  DeskDocument* cmyk = add(4, "cmyk");
  auto cmykCommands = commands(cmyk);
  cmykCommands->showApplyImage();
  ASSERT_TRUE(applyImage_);
  // setDoc takes a document's id, so it is looked up by title and not taken from the position in
  // the list.
  std::int64_t rgb = -1;
  for (const WexoApplyImageDoc& d : applyImage_->docs())
    if (d.title == "target") rgb = d.id;
  applyImage_->setDoc(rgb);
  // Layer 0 is the merged image. Its three colour channels cannot be paired with the four of a
  // CMYK layer, which is why the message suggests a single channel.
  applyImage_->setLayerId(0);
  applyImage_->ok();
  EXPECT_EQ(reports_.back(),
            "Apply Image: that source does not fit this layer's channels \u2014 pick a single channel.");
  // An unchanged count shows that the refusal did not close the dialog, so the choice can be
  // corrected there.
  EXPECT_EQ(closes_, closes);
}

TEST_F(ChannelCommandsTest, apply_image_is_not_offered_for_indexed_documents_and_lists_the_selection) {
  DeskDocument* indexed = add(2, "indexed");
  commands(indexed)->showApplyImage();
  EXPECT_FALSE(applyImage_);
  DeskDocument* lonely = add(3, "lonely", 7, 7);
  // Setting the bounds is enough for the selection to be listed. It comes last among the channels
  // under the code -2, below the codes that name real planes.
  lonely->model->divuzDocument()->selection.bounds = {0, 0, 2, 2};
  commands(lonely)->showApplyImage();
  ASSERT_TRUE(applyImage_);
  EXPECT_EQ(applyImage_->docs().size(), 1u);
  EXPECT_EQ(applyImage_->docs()[0].channelCodes.back(), -2) << "the selection is a source";
}

}  // namespace
}  // namespace brenlow
