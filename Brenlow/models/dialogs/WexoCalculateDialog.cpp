/*
 * Holds five sources, one per Slot, and the number entries as raw text; the kind decides which of
 * them count. The choose methods change a source, drop the old validation message and notify.
 * Numbers are parsed only in ok(), which either stores a localised message and notifies, or passes
 * a complete request to onApply_.
 */
#include "Brenlow/models/dialogs/WexoCalculateDialog.h"

#include <algorithm>

#include "Brenlow/models/dialogs/WexoWholeNumber.h"
#include "Brenlow/models/menus/menu_localisation.h"

namespace brenlow {

WexoCalculateDialog::WexoCalculateDialog(WexoCalculateKind kind, std::vector<WexoCalculateDoc> docs,
                                         WexoCalculateSource start,
                                         std::function<void(const WexoCalculateRequest&)> onApply,
                                         std::function<void()> onCancel)
    : kind_(kind),
      docs_(std::move(docs)),
      sources_{start, start, start, start, start},
      onApply_(std::move(onApply)),
      onCancel_(std::move(onCancel)) {}

std::vector<std::pair<WexoCalculateDialog::Slot, std::string>> WexoCalculateDialog::sourceRows() const {
  switch (kind_) {
    case WexoCalculateKind::composite:
      return {{Slot::fore, "Foreground:"}, {Slot::mask, "Mask:"}, {Slot::back, "Background:"}};
    case WexoCalculateKind::constant: return {};
    case WexoCalculateKind::duplicate: return {{Slot::source1, "Source:"}};
    default: return {{Slot::source1, "Source 1:"}, {Slot::source2, "Source 2:"}};
  }
}

bool WexoCalculateDialog::showsScaleAndOffset() const {
  // The flag comes from the shared operation table, where only Add and Subtract set it.
  const WexoChannelOperation* op = operationOfKind(static_cast<std::int32_t>(kind_));
  return op != nullptr && op->scaleAndOffset;
}

// Slot values index sources_ directly, so the enumerators and the array's five entries must stay
// in step.
WexoCalculateSource& WexoCalculateDialog::slot(Slot s) { return sources_[static_cast<int>(s)]; }
const WexoCalculateSource& WexoCalculateDialog::source(Slot s) const { return sources_[static_cast<int>(s)]; }

const WexoCalculateDoc* WexoCalculateDialog::docOf(Slot s) const {
  // A source refers to its document by id, not by position; an id that matches none gives null.
  for (const WexoCalculateDoc& d : docs_)
    if (d.id == source(s).doc) return &d;
  return nullptr;
}

std::int64_t WexoCalculateDialog::shownChannel(Slot s) const {
  const WexoCalculateDoc* d = docOf(s);
  // Clamps only what is shown and leaves the stored channel alone: channel 5 in a document of
  // three channels shows as 2. With no document or no channels the result is 0.
  const std::int64_t last = d && !d->channels.empty() ? static_cast<std::int64_t>(d->channels.size()) - 1 : 0;
  return std::clamp<std::int64_t>(source(s).channel, 0, last);
}

void WexoCalculateDialog::chooseDoc(Slot s, std::int64_t id) {
  slot(s).doc = id;
  const WexoCalculateDoc* d = docOf(s);
  const auto count = d ? static_cast<std::int64_t>(d->channels.size()) : 0;
  // A channel the new document also has is kept, so channel 2 survives a move to a four-channel
  // document but becomes 0 in a two-channel one. An unknown id counts as no channels.
  if (slot(s).channel >= count) slot(s).channel = 0;
  validationMessage_.reset();
  notify();
}

void WexoCalculateDialog::chooseChannel(Slot s, std::int64_t channel) {
  slot(s).channel = channel;
  validationMessage_.reset();
  notify();
}

void WexoCalculateDialog::ok() {
  // All five sources are copied whatever the kind; numbers the kind does not use keep the
  // request's defaults.
  WexoCalculateRequest request{kind_,       source(Slot::source1), source(Slot::source2), source(Slot::fore),
                               source(Slot::mask), source(Slot::back)};
  std::optional<std::string> problem;
  // Text that does not parse and a number outside lo to hi, both ends included, give the same
  // empty result, so one sentence covers both.
  auto read = [](const std::string& text, std::int64_t lo, std::int64_t hi) -> std::optional<std::int64_t> {
    const std::optional<std::int64_t> v = readWholeNumber(text);
    return v && *v >= lo && *v <= hi ? v : std::nullopt;
  };
  if (showsScaleAndOffset()) {
    const auto scale = read(scaleText, 1000, 2000);
    const auto offset = read(offsetText, -255, 255);
    // Only the first problem is reported, scale before offset, and the request takes neither
    // number unless both are good.
    if (!scale) problem = "Scale must be a whole number from 1000 to 2000.";
    else if (!offset) problem = "Offset must be a whole number from -255 to 255.";
    else request.scale = *scale, request.offset = *offset;
  } else if (showsPercent()) {
    if (const auto percent = read(percentText, 1, 99)) request.percent = *percent;
    else problem = "Percent must be a whole number from 1 to 99.";
  } else if (showsLevel()) {
    if (const auto level = read(levelText, 0, 255)) request.level = *level;
    else problem = "Level must be a whole number from 0 to 255.";
  }
  if (problem) {
    validationMessage_ = localized_menu_title(*problem);
    notify();
    return;
  }
  // The check box is on screen for Duplicate only.
  request.invert = showsInvert() && invert;
  if (onApply_) onApply_(request);
}

void WexoCalculateDialog::cancelOrReset() {
  if (!optionHeld_) {
    if (onCancel_) onCancel_();
    return;
  }
  // Reset goes to the first document's channel 0, not to the source the dialog was opened with.
  // Without documents the id is 0.
  const WexoCalculateSource first{docs_.empty() ? 0 : docs_.front().id, 0};
  for (WexoCalculateSource& s : sources_) s = first;
  scaleText = "1000";
  offsetText = "0";
  percentText = "50";
  levelText = "0";
  invert = false;
  validationMessage_.reset();
  notify();
}

}  // namespace brenlow
