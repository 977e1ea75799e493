/*
 * Holds a working copy of one text's path options between the values given at opening and the
 * record that ok() hands back. Numbers that are not finite are kept out on both ways in: the
 * constructor replaces them with 0, while the setters keep the previous value.
 */
#include "Brenlow/models/dialogs/WexoTypeOnPathOptionsDialog.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace brenlow {

namespace {

constexpr WexoTypeOnPathOptionsDialog::Choice kPathAlignments[] = {
    {"Ascender", "ascender"}, {"Descender", "descender"}, {"Center", "center"}, {"Baseline", "baseline"}};

}  // namespace

std::span<const WexoTypeOnPathOptionsDialog::Choice> WexoTypeOnPathOptionsDialog::alignments() {
  // The span points into an array that lives as long as the program, so callers may keep it.
  return kPathAlignments;
}

WexoTypeOnPathOptionsDialog::WexoTypeOnPathOptionsDialog(
    std::function<void()> onCancel, std::function<void(const WexoTypeOnPathOptionsValues&)> onOK,
    const WexoTypeOnPathOptionsValues& values)
    : on_cancel_(std::move(onCancel)),
      on_ok_(std::move(onOK)),
      align_(values.align),
      flip_(values.flip),
      spacing_(std::isfinite(values.spacing) ? values.spacing : 0),
      offset_(std::isfinite(values.offset) ? values.offset : 0),
      path_length_(std::isfinite(values.pathLength) ? values.pathLength : 0),
      can_flip_(values.canFlip) {}

void WexoTypeOnPathOptionsDialog::setFlip(bool flip) {
  // While the path cannot be reversed, the flip given at opening stays and ok() hands it back
  // unchanged.
  if (can_flip_) flip_ = flip;
}

void WexoTypeOnPathOptionsDialog::setSpacing(double spacing) {
  if (std::isfinite(spacing)) spacing_ = spacing;
}

void WexoTypeOnPathOptionsDialog::setOffset(double offset) {
  if (std::isfinite(offset)) offset_ = offset;
}

std::optional<std::int64_t> WexoTypeOnPathOptionsDialog::shownPathLength() const {
  // Past 1e15 px no page holds the path, and the number would not fit.
  if (!(path_length_ > 0) || path_length_ > 1e15) return std::nullopt;
  // The bound above keeps the cast within range; 249.5 gives 250.
  return static_cast<std::int64_t>(std::round(path_length_));
}

std::string WexoTypeOnPathOptionsDialog::offsetUnitText() const {
  const std::optional<std::int64_t> length = shownPathLength();
  return length ? "px  (path length " + std::to_string(*length) + " px)" : "px";
}

std::string WexoTypeOnPathOptionsDialog::flipNote() const {
  return can_flip_ ? std::string() : "Flip is unavailable: the underlying path could not be reversed.";
}

void WexoTypeOnPathOptionsDialog::ok() const {
  WexoTypeOnPathOptionsValues v;
  v.align = align_;
  v.flip = flip_;
  v.spacing = spacing_;
  // A negative offset becomes 0 only on the way out, so offset() still returns a typed -5.
  v.offset = offset_ < 0 || std::isnan(offset_) ? 0 : offset_;
  // The path length and canFlip are fixed here and say nothing about the actual path, so the
  // receiver must not read them as its state.
  v.pathLength = 0;
  v.canFlip = true;
  v.effect = "rainbow";
  if (on_ok_) on_ok_(v);
}

void WexoTypeOnPathOptionsDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
