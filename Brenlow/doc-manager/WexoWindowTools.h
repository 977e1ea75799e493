#pragma once

// A document window's tools, paint and selection as its palettes and
// commands keep them in step. The window's controller implements it.
// Main thread only.

#include <optional>
#include <string>

#include "Brenlow/models/tools/wexo_tool.h"

namespace brenlow {

class WexoSelectionRefresh;
class XColors;

class WexoWindowTools {
 public:
  virtual ~WexoWindowTools() = default;

  virtual void select_tool(wexo_tool tool) = 0;
  virtual void activate_tool(wexo_tool tool) = 0;
  // The last selection tool chosen was Direct Selection.
  bool is_direct_select() const { return is_direct_select_; }
  void set_direct_select(bool direct) { is_direct_select_ = direct; }

  virtual void sync_text_pencil_fill() = 0;
  virtual void sync_text_edit_state() = 0;
  virtual void set_selection_paint(const std::optional<std::string>& fill,
                                   const std::optional<std::string>& stroke) = 0;
  virtual long long vector_selection_count() const = 0;
  virtual bool selection_includes_text() const = 0;
  // Publishes what the engine says of the selection, after a quiet moment.
  virtual WexoSelectionRefresh& selection_refresh() = 0;
  virtual void bind_layers_engine() = 0;
  virtual void bind_panel_models() = 0;
  virtual void focus_canvas() = 0;
  virtual void swapColors() = 0;
  virtual void defaultColors() = 0;
  virtual void setToolColor(const std::string& hex, bool background) = 0;
  // The window's colour picker window.
  virtual XColors& color_picker() = 0;
  virtual void x_mask_make() = 0;
  virtual void links_document_changed() = 0;

 private:
  bool is_direct_select_ = false;
};

}  // namespace brenlow
