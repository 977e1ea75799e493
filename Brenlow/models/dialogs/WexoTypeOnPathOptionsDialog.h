#pragma once

// The Type on a Path Options dialog: the one effect "Rainbow", the part of
// the glyphs on the path, spacing, start offset and Flip (off when the path
// cannot be reversed). OK hands back a record with a negative offset made 0,
// the effect "rainbow", no path length and canFlip true, which the command
// does not send. WexoTypeOnPathOptionsDialogWidget shows it. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Brenlow/models/dialogs/WexoTypeOnPathOptionsValues.h"

namespace brenlow {

class WexoTypeOnPathOptionsDialog {
 public:
  struct Choice {
    std::string_view title;
    std::string_view value;
  };
  static std::span<const Choice> alignments();

  WexoTypeOnPathOptionsDialog(std::function<void()> onCancel,
                              std::function<void(const WexoTypeOnPathOptionsValues&)> onOK,
                              const WexoTypeOnPathOptionsValues& values);

  const std::string& align() const { return align_; }
  void setAlign(std::string align) { align_ = std::move(align); }
  bool flip() const { return flip_; }
  // Ignored while the path cannot be reversed.
  void setFlip(bool flip);
  double spacing() const { return spacing_; }
  double offset() const { return offset_; }
  // Not finite is refused.
  void setSpacing(double spacing);
  void setOffset(double offset);
  double pathLength() const { return path_length_; }
  bool canFlip() const { return can_flip_; }

  // The path's length rounded half away from zero, as the Offset row shows
  // it; none for no length (or one past any page).
  std::optional<std::int64_t> shownPathLength() const;
  // What follows the Offset field: "px", or "px  (path length 250 px)".
  std::string offsetUnitText() const;
  // The note under Flip when the path cannot be reversed; empty otherwise.
  std::string flipNote() const;

  void ok() const;
  void cancel() const;

 private:
  std::function<void()> on_cancel_;
  std::function<void(const WexoTypeOnPathOptionsValues&)> on_ok_;
  std::string align_;
  bool flip_;
  double spacing_;
  double offset_;
  double path_length_;
  bool can_flip_;
};

}  // namespace brenlow
