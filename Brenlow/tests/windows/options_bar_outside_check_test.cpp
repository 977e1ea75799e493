// What the options bar stores, read back by jq from the user-defaults file:
// values typed, ticked and chosen in the bar's controls land under their
// "bq.tool." keys as the model keeps them (rounded where the table says so),
// written once when the held changes are flushed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <string>

#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/options-bar/WexoOptionsBarFocus.h"
#include "Brenlow/palettes/options-bar/WexoOptionsBarView.h"
#include "Brenlow/tests/controls_sandbox.h"
#include "Brenlow/tests/find_view.h"
#include "testing/programs.h"

namespace brenlow {

namespace {

std::string jq(const std::filesystem::path& file, const std::string& key) {
  std::string out;
  std::string error;
  EXPECT_TRUE(korvi::testing::run_program_output({"jq", "-c", ".\"" + key + "\"", file.string()}, &out, {}, &error))
      << error;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

void type_into(WexoNumberBoxWidget* box, const char* text) {
  QLineEdit* field = box->textField();
  field->setFocus(Qt::OtherFocusReason);
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

TEST(OptionsBarOutsideCheck, jq_reads_the_options_the_bar_stored) {
  if (!korvi::testing::program_on_path("jq")) GTEST_SKIP() << "jq is not installed";
  ControlsSandbox sandbox;
  sandbox.defaults.set_write_behind(std::chrono::hours(1));
  WexoPaletteManager manager(sandbox.defaults);
  WexoToolOptionsModel opts(sandbox.defaults, nullptr);
  WexoOptionsBarFocus focus;
  WexoOptionsBarView bar(manager, opts, focus, sandbox.pref);
  bar.resize(900, 40);
  bar.show();
  const auto settle = [] { run_events_for(std::chrono::milliseconds(20)); };

  bar.setTool(wexo_tool::tool_wand);
  settle();
  type_into(find_view<WexoNumberBoxWidget>(&bar, "wexo.opt.wand.tolerance"), "12.5");
  find_view<QCheckBox>(&bar, "wexo.opt.wand.contiguous")->click();
  bar.setTool(wexo_tool::tool_lasso);
  settle();
  type_into(find_view<WexoNumberBoxWidget>(&bar, "wexo.opt.lasso.feather"), "0.5");
  bar.setTool(wexo_tool::tool_crop);
  settle();
  QComboBox* ratio = find_view<QComboBox>(&bar, "wexo.opt.crop.ratio");
  ASSERT_TRUE(ratio);
  emit ratio->activated(7);
  bar.setTool(wexo_tool::tool_line_raster);
  settle();
  // The arrowhead fields take entries once an arrowhead is on.
  find_view<QCheckBox>(&bar, "wexo.opt.line.arrowend")->click();
  settle();
  type_into(find_view<WexoNumberBoxWidget>(&bar, "wexo.opt.line.arrowwidth"), "3");
  type_into(find_view<WexoNumberBoxWidget>(&bar, "wexo.opt.line.width"), "2*4");
  settle();

  // Nothing reaches the file before the flush; then all of it at once.
  const std::uint64_t writes = sandbox.defaults.file_writes();
  EXPECT_TRUE(sandbox.defaults.has_unwritten_changes());
  if (std::filesystem::exists(sandbox.defaults.file()))
    EXPECT_EQ(jq(sandbox.defaults.file(), "bq.tool.wand.tolerance"), "null");
  ASSERT_TRUE(sandbox.defaults.flush());
  EXPECT_EQ(sandbox.defaults.file_writes(), writes + 1);
  struct Case {
    const char* key;
    const char* stored;
  };
  const Case cases[] = {
      {"bq.tool.wand.tolerance", "13"},     {"bq.tool.wand.contiguous", "false"},
      {"bq.tool.lasso.feather", "0.5"},     {"bq.tool.crop.ratio", "\"16:9\""},
      {"bq.tool.line.arrowwidth", "10"},    {"bq.tool.line.width", "8"},
      {"bq.tool.line.arrowend", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(jq(sandbox.defaults.file(), c.key), c.stored) << c.key;
}

}  // namespace

}  // namespace brenlow
