// The Tools palette of a booted vector document window: the vector tools'
// own cells, what their clicks make current and the dialogs their double
// clicks open.

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/vector/WexoMoveDialogView.h"
#include "Brenlow/dialogs/vector/WexoShapeDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoTransformPreviewDialogView.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/palettes/tools/SVGToolPanelContentSUIView.h"
#include "Brenlow/palettes/tools/WexoOptionToolSlots.h"
#include "Brenlow/palettes/tools/WexoTextPencilPopover.h"
#include "Brenlow/palettes/tools/WexoToolsPaletteRoot.h"
#include "Brenlow/tests/find_view.h"
#include "Brenlow/tests/vector_palette_fixture.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"

namespace brenlow {
namespace {

using enum wexo_tool;

// Drives the Tools palette of a booted vector document window with simulated mouse input, then
// checks which tool became current or which dialog or popover opened. The fixture opens this
// drawing, builds the palette over it and offers lookups for a tool's button and for the open
// dialog's content. The tests call settle() after every click and every close, and read the
// resulting state only then.
constexpr const char* kDrawing =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
    R"(<rect id="box" x="10" y="10" width="40" height="30" fill="#336699"/></svg>)";

class VectorToolsPalette : public VectorPaletteFixture {
 protected:
  void SetUp() override {
    VectorPaletteFixture::SetUp();
    open_vector_document(kDrawing, "tools.svg");
    ASSERT_FALSE(controller().palettes().svg_tool_sui_vm()->svg_is_divuz());
    // The palette takes this model as a raw pointer, so the model is made first and has to outlive
    // it.
    options_ = std::make_unique<WexoToolOptionsModel>(*defaults_, nullptr);
    root_ = std::make_unique<WexoToolsPaletteRoot>(*manager_, options_.get());
    root_->show();
    settle();
  }
  void TearDown() override {
    // A failed ASSERT leaves a test before its own close call, so a dialog can still be open here.
    if (controller().dialogs().aux_dialog()) controller().dialogs().close_aux_dialog();
    // The palette goes while the manager and options it was built from still exist; the base
    // teardown comes after.
    root_.reset();
    settle();
    VectorPaletteFixture::TearDown();
  }
  // Gives null for a tool without a cell, which is how the raster wand is shown to be absent.
  WexoToolCellButton* button(wexo_tool listed) {
    WexoToolCell* cell = root_->grid()->cell_for(listed);
    return cell ? cell->button() : nullptr;
  }
  // The content of the window's open auxiliary dialog, of type View.
  template <class View>
  View* aux_content() {
    // A dialog that is still registered but has already closed counts as none.
    if (!controller().dialogs().aux_dialog() || controller().dialogs().aux_dialog()->didClose()) return nullptr;
    return find_view<View>(controller().dialogs().aux_dialog()->window());
  }

  std::unique_ptr<WexoToolOptionsModel> options_;
  std::unique_ptr<WexoToolsPaletteRoot> root_;
};

TEST_F(VectorToolsPalette, the_vector_tools_have_cells_and_a_click_makes_each_current) {
  EXPECT_EQ(root_->grid()->cells().size(), tools_palette_list(false).size());
  EXPECT_EQ(button(tool_wand), nullptr) << "no raster tool in a vector window";
  for (wexo_tool tool : {tool_selection, tool_rect, tool_star, tool_measure, tool_rotate, tool_shear, tool_scissor,
                         tool_gradient, tool_zoom}) {
    SCOPED_TRACE(std::string(wexo_tool_title(tool)));
    WexoToolCellButton* cell = button(tool);
    // The lines below dereference the cell, so a missing one ends the whole test and the later
    // tools are not tried.
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isEnabled());
    EXPECT_EQ(cell->objectName().toStdString(), tool_identifier(tool));
    QTest::mouseClick(cell, Qt::LeftButton);
    settle();
    EXPECT_EQ(controller().palettes().current_tool(), tool);
  }
}

TEST_F(VectorToolsPalette, double_clicks_open_the_dialog_of_their_tool) {
  select({"box"});
  struct Case {
    wexo_tool tool;
    const char* transform_kind;
  };
  // The first entry spells out Case because the loop deduces the list's element type from it; the
  // bare braces after it give nothing to deduce from.
  for (const Case& c : {Case{tool_rotate, "rotate"}, {tool_scale, "scale"}, {tool_reflect, "reflect"},
                        {tool_shear, "shear"}}) {
    SCOPED_TRACE(c.transform_kind);
    QTest::mouseDClick(button(c.tool), Qt::LeftButton);
    settle();
    auto* view = aux_content<WexoTransformPreviewDialogView>();
    ASSERT_NE(view, nullptr);
    // All four tools open the same view type, so finding the view is not enough: the kind tells a
    // rotate dialog from a shear one.
    EXPECT_EQ(view->dialog().kind, c.transform_kind);
    controller().dialogs().close_aux_dialog();
    settle();
  }
  for (wexo_tool shape : {tool_rect, tool_ellipse, tool_star}) {
    SCOPED_TRACE(std::string(wexo_tool_title(shape)));
    QTest::mouseDClick(button(shape), Qt::LeftButton);
    settle();
    EXPECT_NE(aux_content<WexoShapeDialogWidget>(), nullptr);
    // Only the widget's presence is checked for the shapes, so a dialog left open by tool_rect
    // could pass for the one of tool_ellipse.
    controller().dialogs().close_aux_dialog();
    settle();
  }
  QTest::mouseDClick(button(tool_selection), Qt::LeftButton);
  settle();
  EXPECT_NE(aux_content<WexoMoveDialogView>(), nullptr);
  controller().dialogs().close_aux_dialog();
  settle();

  auto* pencil = dynamic_cast<WexoTextPencilToolSlot*>(root_->grid()->cell_for(tool_text_pencil));
  ASSERT_NE(pencil, nullptr);
  QTest::mouseDClick(pencil->button(), Qt::LeftButton);
  settle();
  EXPECT_EQ(controller().palettes().current_tool(), tool_text_pencil) << "the first click chose it";
  ASSERT_NE(pencil->popover(), nullptr);
  // The popover is reached through its slot and not through dialogs(), so the fixture's teardown
  // does not close it by name.
  pencil->popover()->close();
  settle();
}

}  // namespace
}  // namespace brenlow
