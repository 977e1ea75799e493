// The Color Table dialog and Image ▸ Mode ▸ Color Table: the table model,
// the grid's clicks and drags, ramps, built-in tables, loaded content of
// each size, the entry editor's Cancel, and over a real facade the one
// step at OK, the order of the opener's closures and the file roads.
#include "Brenlow/models/dialogs/WexoColorTableDialog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Brenlow/models/window-controller/WexoModeCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

constexpr double kCell = WexoColorTableDialog::kCell;

// The bytes rise by 7 and wrap at 256, so neighbouring entries differ. Entry 3 is 63, 70, 77;
// entry 20 starts at byte 60, where 420 wraps to 164, and is 164, 171, 178.
std::vector<std::uint8_t> ramp_table() {
  std::vector<std::uint8_t> t(768);
  for (std::size_t i = 0; i < 768; ++i) t[i] = static_cast<std::uint8_t>(i * 7);
  return t;
}

// The centre of entry i's cell.
double cx(std::int64_t i) { return (i % 16) * kCell + kCell / 2; }
// Entries run along rows of 16. Entry 37 sits in column 37 % 16 = 5 and row 37 / 16 = 2.
double cy(std::int64_t i) { return (i / 16) * kCell + kCell / 2; }

// Plays the part of the code that opens the dialog. Each closure adds a word to one shared list,
// so the order of calls can be checked, and the table handed to apply or save is kept. The
// closures hold this object's address, so it has to outlive the dialog.
struct Opener {
  std::vector<std::string> seen;
  std::vector<std::uint8_t> applied, saved;
  std::vector<std::uint8_t> content;
  WexoColorTableDialog::Inputs inputs(std::vector<std::uint8_t> initial, std::string preset = {}) {
    WexoColorTableDialog::Inputs in;
    in.initial = std::move(initial);
    in.initialPreset = std::move(preset);
    in.presetNames = skiabridge::ModesAndProfiles::presetTableNames();
    in.presetBytes = [this](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
      seen.push_back("preset " + name);
      auto bytes = skiabridge::ModesAndProfiles::presetTable(name);
      // An empty table from the engine means the name is unknown, and the dialog is told so with
      // nullopt.
      if (bytes.empty()) return std::nullopt;
      return bytes;
    };
    in.onApply = [this](const std::vector<std::uint8_t>& t) {
      seen.push_back("apply");
      applied = t;
    };
    in.onCancel = [this] { seen.push_back("cancel"); };
    in.onLoad = [this](auto done) {
      seen.push_back("load");
      // The content is delivered before the load closure returns, so a test can check the dialog
      // right after load().
      done(content);
    };
    in.onSave = [this](const std::vector<std::uint8_t>& t) {
      seen.push_back("save");
      saved = t;
    };
    return in;
  }
};

TEST(ColorTableModel, entries_bytes_and_colour_text) {
  // Four bytes fill entry 0 and the red of entry 1; the rest of the 768 are filled with zero.
  WexoColorTableModel shorter(std::vector<std::uint8_t>{1, 2, 3, 4});
  EXPECT_EQ(shorter.color(0), 0x010203u);
  EXPECT_EQ(shorter.color(1), 0x040000u) << "missing bytes are black";
  EXPECT_EQ(shorter.color(-1), 0u);
  EXPECT_EQ(shorter.color(256), 0u);
  std::vector<std::uint8_t> longer(2000, 9);
  EXPECT_EQ(WexoColorTableModel(longer).data(), std::vector<std::uint8_t>(768, 9));
  shorter.setEntry(255, 0xA1B2C3);
  // Entries outside 0 to 255 are ignored. The last three bytes checked below would turn white if
  // 256 were clamped to 255.
  shorter.setEntry(256, 0xFFFFFF);
  shorter.setEntry(-1, 0xFFFFFF);
  const std::vector<std::uint8_t> bytes = shorter.data();
  EXPECT_EQ(bytes.size(), 768u);
  EXPECT_EQ((std::vector<std::uint8_t>(bytes.end() - 3, bytes.end())), (std::vector<std::uint8_t>{0xA1, 0xB2, 0xC3}));
  EXPECT_EQ(colorTableHexText(0x00FF7F), "#00FF7F");
  struct Case {
    const char* text;
    bool ok;
    std::uint32_t rgb;
  };
  // Exactly six hex digits are accepted, in either case, with at most one leading #. The
  // three-digit short form is refused.
  for (const Case& c : {Case{"#00FF7f", true, 0x00FF7F}, Case{"00ff7F", true, 0x00FF7F}, Case{"#abc", false, 0},
                        Case{"#1234567", false, 0}, Case{"none", false, 0}, Case{"#12345g", false, 0},
                        Case{"##12345", false, 0}, Case{"", false, 0}}) {
    std::uint32_t rgb = 0;
    EXPECT_EQ(parseColorTableHexText(c.text, &rgb), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(rgb, c.rgb) << c.text;
  }
}

TEST(ColorTableDialog, clicks_drags_and_the_grid_edges) {
  Opener opener;
  WexoColorTableDialog dialog(opener.inputs(ramp_table()));
  EXPECT_EQ(dialog.preset(), "Custom");
  EXPECT_EQ(dialog.presetMenuTitles(), (std::vector<std::string>{"Custom", "System", "Black Body", "Gray Scale", "Spectrum"}));
  struct Edge {
    double x, y;
    std::optional<std::int64_t> entry;
  };
  // The grid covers 0 up to but not including 352 on both axes, which is 16 cells of 22. So 351.9
  // still falls in the last column or row, and 352 is outside.
  for (const Edge& e : {Edge{0, 0, 0}, Edge{351.9, 0, 15}, Edge{351.9, 351.9, 255}, Edge{352, 10, std::nullopt},
                        Edge{10, 352, std::nullopt}, Edge{-0.1, 10, std::nullopt}, Edge{10, -0.1, std::nullopt},
                        Edge{cx(37), cy(37), 37}})
    EXPECT_EQ(WexoColorTableDialog::entryIndex(e.x, e.y), e.entry) << e.x << "," << e.y;

  // A press and release in the same cell is a click, which opens the editor for that one entry and
  // no range prompt.
  dialog.gestureChanged(cx(37), cy(37), cx(37), cy(37));
  dialog.gestureEnded(cx(37), cy(37), cx(37), cy(37));
  EXPECT_TRUE(dialog.singleOpen());
  EXPECT_EQ(dialog.singleEntry(), 37);
  EXPECT_EQ(dialog.entryEditorTitle(), "Color Table Entry 37");
  EXPECT_EQ(dialog.singleSeedHex(), colorTableHexText(dialog.table().color(37)));
  EXPECT_FALSE(dialog.rangePrompt());
  dialog.entryEditorClosed();

  // A drag from 20 to 3: the run and both colours; the pointer off the grid keeps the last end.
  dialog.gestureChanged(cx(20), cy(20), cx(20), cy(20));
  dialog.gestureChanged(cx(20), cy(20), cx(3), cy(3));
  dialog.gestureChanged(cx(20), cy(20), 352, cy(3));
  // The run is put in rising order although the drag went backwards from 20 to 3.
  EXPECT_EQ(dialog.dragRun(), (WexoColorTableRange{3, 20}));
  // The release ends the live run and opens the prompt, which takes its two colours from the table
  // at both ends of the run.
  dialog.gestureEnded(cx(20), cy(20), cx(3), cy(3));
  EXPECT_FALSE(dialog.dragRun());
  ASSERT_EQ(dialog.rangePrompt(), (WexoColorTableRange{3, 20}));
  EXPECT_EQ(dialog.rangeFrom(), dialog.table().color(3));
  EXPECT_EQ(dialog.rangeTo(), dialog.table().color(20));
  // A click while the prompt is open leaves it as it was.
  dialog.gestureEnded(cx(40), cy(40), cx(40), cy(40));
  dialog.entryEditorClosed();
  EXPECT_EQ(dialog.rangePrompt(), (WexoColorTableRange{3, 20}));
  // A copy, because applying the range overwrites the very entries the expected values are worked
  // out from.
  const WexoColorTableModel before = dialog.table();
  dialog.applyRange();
  EXPECT_FALSE(dialog.rangePrompt());
  EXPECT_EQ(dialog.preset(), "Custom");
  for (std::int64_t k = 0; k <= 17; ++k)
    for (int shift : {16, 8, 0}) {
      // The 18 entries span 17 steps, and each channel is blended on its own with whole-number
      // division that drops the rest. For k = 1 the red is (16 * 63 + 164) / 17 = 1172 / 17, which
      // gives 68. At k = 0 and k = 17 the end colours come out exactly.
      const std::uint32_t from = (before.color(3) >> shift) & 0xFF, to = (before.color(20) >> shift) & 0xFF;
      EXPECT_EQ((dialog.table().color(3 + k) >> shift) & 0xFF, ((17 - k) * from + k * to) / 17) << k;
    }
  // The entries on either side of the run must keep their colours.
  EXPECT_EQ(dialog.table().color(2), before.color(2));
  EXPECT_EQ(dialog.table().color(21), before.color(21));

  // Released outside: a click on where it began; begun outside: nothing.
  dialog.gestureChanged(cx(5), cy(5), cx(5), cy(5));
  // The pointer had already reached entry 9, but the release outside discards that run.
  dialog.gestureChanged(cx(5), cy(5), cx(9), cy(9));
  dialog.gestureEnded(cx(5), cy(5), 400, 400);
  EXPECT_EQ(dialog.singleEntry(), 5);
  EXPECT_FALSE(dialog.rangePrompt());
  dialog.entryEditorClosed();
  // The end lies on a real cell here, so only the starting point can be what rules the gesture
  // out.
  dialog.gestureChanged(-5, -5, cx(9), cy(9));
  dialog.gestureEnded(-5, -5, cx(9), cy(9));
  EXPECT_FALSE(dialog.singleOpen());
  EXPECT_FALSE(dialog.rangePrompt());

  // Black to white over the whole table: entry k is grey k.
  dialog.gestureChanged(cx(0), cy(0), cx(255), cy(255));
  dialog.gestureEnded(cx(0), cy(0), cx(255), cy(255));
  // Replaces the colours the prompt took from the table's ends.
  dialog.setRangeFrom(0x000000);
  dialog.setRangeTo(0xFFFFFF);
  dialog.applyRange();
  // With 255 steps from 0 to 255 the blend is k * 255 / 255, so nothing is lost in the division.
  for (std::uint32_t k = 0; k < 256; ++k) ASSERT_EQ(dialog.table().color(k), k << 16 | k << 8 | k) << k;
}

TEST(ColorTableDialog, presets_entry_cancel_loads_and_closures) {
  Opener opener;
  const std::vector<std::uint8_t> gray = skiabridge::ModesAndProfiles::presetTable("Gray Scale");
  WexoColorTableDialog dialog(opener.inputs(ramp_table(), "Gray Scale"));
  EXPECT_EQ(dialog.preset(), "Gray Scale");
  EXPECT_EQ(dialog.table().data(), ramp_table()) << "a given name is shown without loading its table";
  dialog.choosePreset("Spectrum");
  EXPECT_EQ(dialog.table().data(), skiabridge::ModesAndProfiles::presetTable("Spectrum"));
  dialog.choosePreset("Custom");
  EXPECT_EQ(dialog.table().data(), skiabridge::ModesAndProfiles::presetTable("Spectrum")) << "Custom keeps the table";
  // Loads the gray table, so both the table and its name are known before the edit that gets
  // cancelled.
  dialog.choosePreset("Gray Scale");
  // Several live changes, then the picker's Cancel: the entry and the name come back.
  dialog.openEntryEditor(10);
  dialog.entryColorChanged("#FF0000");
  // The second change is what makes the cancel check strict: it has to return to the colour at the
  // time the editor opened, not to the red just before.
  dialog.entryColorChanged("00ff00");
  EXPECT_EQ(dialog.table().color(10), 0x00FF00u);
  EXPECT_EQ(dialog.preset(), "Custom");
  dialog.cancelEntryEdit();
  EXPECT_FALSE(dialog.singleOpen());
  EXPECT_EQ(dialog.preset(), "Gray Scale");
  EXPECT_EQ(dialog.table().data(), gray);
  dialog.openEntryEditor(11);
  // OK in the editor keeps the new colour, and the next line shows that text the hex parser
  // refuses leaves it alone.
  dialog.entryEditorOK("#123456");
  EXPECT_EQ(dialog.table().color(11), 0x123456u);
  dialog.setEntry(11, "#abc");
  EXPECT_EQ(dialog.table().color(11), 0x123456u);

  struct Load {
    std::size_t size;
    bool taken;
  };
  // One byte short of 256 entries is refused. Longer content is taken and only its first 768 bytes
  // are used.
  for (const Load& l : {Load{767, false}, Load{768, true}, Load{772, true}, Load{2000, true}}) {
    // Choosing the preset again gives each size the same start, so a refused load can be seen to
    // leave both table and name alone.
    dialog.choosePreset("Gray Scale");
    // The fill depends on the size, 15 for 768, 19 for 772 and 243 for 2000, so a table left from
    // an earlier row could not match.
    opener.content.assign(l.size, static_cast<std::uint8_t>(l.size % 251));
    dialog.load();
    if (l.taken) {
      EXPECT_FALSE(dialog.validation()) << l.size;
      EXPECT_EQ(dialog.table().data(), std::vector<std::uint8_t>(opener.content.begin(), opener.content.begin() + 768));
      EXPECT_EQ(dialog.preset(), "Custom");
    } else {
      EXPECT_EQ(dialog.validation(), "That is not an ACT colour table (.act).");
      EXPECT_EQ(dialog.table().data(), gray);
      EXPECT_EQ(dialog.preset(), "Gray Scale");
    }
  }
  // Ten bytes are too few, so the sentence is showing when OK is pressed below.
  opener.content.assign(10, 0);
  dialog.load();
  // Drops the preset and load entries, leaving only the three calls that follow.
  opener.seen.clear();
  dialog.save();
  dialog.ok();
  dialog.cancel();
  EXPECT_EQ(opener.seen, (std::vector<std::string>{"save", "apply", "cancel"}));
  EXPECT_EQ(opener.saved.size(), 768u);
  EXPECT_EQ(opener.applied, dialog.table().data()) << "OK with a sentence shown still applies";
}

// Runs the mode commands against a real document, with the hooks standing in for the window and
// the file panels. One list records what was presented, closed and asked for, and refusals are
// gathered separately.
class ColorTableCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    std::string error;
    // The mode number 2 gives an Indexed Color document, the kind the Color Table belongs to; the
    // last test uses 3 to get one that is refused.
    ASSERT_TRUE(model->files().newDocumentWithWidth(8, 8, 72, 2, 1, 0x808080, &error)) << error;
    WexoModeCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    hooks.frame.reportError = [this](const std::string& text) { errors.push_back(text); };
    // Keeps the dialog instead of showing it, so the test can press its buttons.
    hooks.presentColorTable = [this](std::shared_ptr<WexoColorTableDialog> d) {
      seen.push_back("present");
      dialog = std::move(d);
      return true;
    };
    // Notes the undo position at the moment of closing, which shows whether the step was made
    // before or after the window closed.
    hooks.closeDialog = [this] { seen.push_back("close at " + std::to_string(model->undoCursor())); };
    // Returns whatever path the test put in chosen; leaving it empty acts as a cancelled panel.
    hooks.chooseColorTableToLoad = [this](const std::string& title) -> std::optional<std::filesystem::path> {
      seen.push_back(title);
      return chosen;
    };
    hooks.chooseColorTableToSave = [this](const std::string& title,
                                          const std::string& name) -> std::optional<std::filesystem::path> {
      seen.push_back(title + " " + name);
      return chosen;
    };
    commands = WexoModeCommands::create(std::move(hooks));
  }
  // Runs the queued work while the model, the commands and the dialog still exist, since the
  // fixture's members are destroyed only after this.
  void TearDown() override { platform::drain_main_queue(); }

  korvi::testing::TempDir dir;
  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
  std::shared_ptr<WexoModeCommands> commands;
  std::shared_ptr<WexoColorTableDialog> dialog;
  std::optional<std::filesystem::path> chosen;
  std::vector<std::string> seen, errors;
};

TEST_F(ColorTableCommandTest, ok_closes_first_then_applies_one_step) {
  // Choosing a built-in table from the menu applies it at once, as an undo step and without a
  // dialog.
  commands->colorTableCommand("color-table-spectrum");
  EXPECT_EQ(model->undoLabel(), "Color Table");
  // An unknown row is ignored, so the dialog pointer is still null here.
  commands->colorTableCommand("no-such-row");
  EXPECT_FALSE(dialog);
  commands->colorTableCommand("color-table-edit");
  ASSERT_TRUE(dialog);
  // The dialog opens under the name of the table the menu command has just applied.
  EXPECT_EQ(dialog->preset(), "Spectrum");
  const std::int64_t cursor = model->undoCursor();
  dialog->openEntryEditor(0);
  dialog->entryEditorOK("#FF00FF");
  EXPECT_EQ(model->undoCursor(), cursor) << "nothing reaches the document before OK";
  seen.clear();
  dialog->ok();
  // The window closed before the table changed: the step was not there yet.
  EXPECT_EQ(seen, std::vector<std::string>{"close at " + std::to_string(cursor)});
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  // The table is flat bytes, so the first two are the red and green of entry 0, FF and 00 from
  // #FF00FF.
  EXPECT_EQ(model->modes().colorTable()[0], 0xFF);
  EXPECT_EQ(model->modes().colorTable()[1], 0x00);
  // Cancel only closes.
  seen.clear();
  // Opens a new dialog, which replaces the one kept from before.
  commands->showColorTable();
  dialog->cancel();
  EXPECT_EQ(seen, (std::vector<std::string>{"present", "close at " + std::to_string(cursor + 1)}));
  EXPECT_EQ(model->undoCursor(), cursor + 1);
}

TEST_F(ColorTableCommandTest, files_are_bounded_regular_files_and_saves_are_atomic) {
  commands->showColorTable();
  ASSERT_TRUE(dialog);
  // Makes a file of the given size filled with one byte. The stream is a temporary that closes at
  // the end of its statement, so the file is complete before anything reads it.
  const auto write = [&](const char* name, std::size_t size, char fill) {
    const std::filesystem::path path = dir / name;
    std::ofstream(path, std::ios::binary) << std::string(size, fill);
    return path;
  };
  // A full table with four more bytes is accepted, and the extra bytes are left out of the table.
  chosen = write("trailer.act", 772, '\x21');
  dialog->load();
  EXPECT_EQ(dialog->table().data(), std::vector<std::uint8_t>(768, 0x21));
  EXPECT_EQ(dialog->preset(), "Custom");
  // The first file is one byte over the 772 just accepted, the second name is a folder and the
  // third is never created. All three fail while reading, before the dialog sees any content, so
  // the sentence names the file and the earlier table stays.
  for (const char* name : {"big.act", "folder.act", "missing.act"}) {
    if (std::string(name) == "big.act") write(name, 773, '\x05');
    if (std::string(name) == "folder.act") std::filesystem::create_directory(dir / name);
    chosen = dir / name;
    dialog->load();
    EXPECT_EQ(dialog->validation(), "\u201c" + std::string(name) + "\u201d could not be read.");
    EXPECT_EQ(dialog->table().data(), std::vector<std::uint8_t>(768, 0x21));
  }
  // This file can be read but is too short, so the sentence is the dialog's own and not the one
  // about reading.
  chosen = write("short.act", 100, '\x05');
  dialog->load();
  EXPECT_EQ(dialog->validation(), "That is not an ACT colour table (.act).");

  // Save: exactly the table, over an old file; a failed save keeps it and tells the Errors window.
  chosen = write("old.act", 5, 'x');
  seen.clear();
  dialog->save();
  // The panel's title and the suggested file name are recorded in one string, "Save Color Table"
  // followed by "Color Table.act".
  EXPECT_EQ(seen, std::vector<std::string>{"Save Color Table Color Table.act"});
  std::vector<std::uint8_t> written;
  ASSERT_TRUE(platform::read_file(*chosen, &written));
  EXPECT_EQ(written, std::vector<std::uint8_t>(768, 0x21));
  // The folder does not exist, so the write has to fail.
  chosen = dir / "missing-folder" / "x.act";
  dialog->save();
  ASSERT_EQ(errors.size(), 1u);
  // A search that may match only at position 0 tests the beginning of the text; the reason after
  // it is left open.
  EXPECT_EQ(errors[0].rfind("Save Color Table: ", 0), 0u) << errors[0];
  // An empty choice stands for a cancelled panel, and the error count must stay at one.
  chosen.reset();
  dialog->save();
  EXPECT_EQ(errors.size(), 1u) << "a cancelled panel says nothing";
}

TEST_F(ColorTableCommandTest, refusals_go_to_the_errors_window) {
  std::string error;
  // Opens a document in another mode in place of the indexed one from SetUp, so the same menu row
  // that worked before is now refused.
  ASSERT_TRUE(model->files().newDocumentWithWidth(8, 8, 72, 3, 1, 0x808080, &error)) << error;
  commands->colorTableCommand("color-table-spectrum");
  EXPECT_EQ(errors, std::vector<std::string>{"Color Table: the Color Table belongs to Indexed Color documents"});
}

}  // namespace
}  // namespace brenlow
