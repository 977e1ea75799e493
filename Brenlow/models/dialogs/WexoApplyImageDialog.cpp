/*
 * Holds the Apply Image choices and turns them into a request to preview or apply. The value
 * setters store what they are given and go through refreshPreview, which builds a request with
 * makeRequest, hands it to onPreview or withdraws the preview, and then notifies the owner. OK
 * builds its request the same way but keeps the sentence of a refusal. Numbers stay as text until
 * a request is built, so half-typed input can be held as it is.
 */
#include "Brenlow/models/dialogs/WexoApplyImageDialog.h"

#include <algorithm>

#include "Brenlow/models/dialogs/WexoWholeNumber.h"
#include "Brenlow/models/menus/menu_localisation.h"

namespace brenlow {

// A position with no operation in the table gives -1, the code for Normal.
std::int64_t WexoApplyImageRequest::blendingCode() const {
  const WexoChannelOperation* op = operationOfBlendingPosition(blending);
  return op != nullptr ? op->engineOp : -1;
}

WexoApplyImageDialog::WexoApplyImageDialog(std::vector<WexoApplyImageDoc> docs, std::string targetLabel,
                                           bool canPreview, std::int64_t startDoc, Closures closures)
    : docs_(std::move(docs)),
      targetLabel_(std::move(targetLabel)),
      canPreview_(canPreview),
      closures_(std::move(closures)),
      doc_(startDoc) {}

std::vector<std::pair<std::int32_t, std::string>> WexoApplyImageDialog::blendings() {
  std::vector<std::pair<std::int32_t, std::string>> out;
  for (const WexoChannelOperation& op : channelOperations())
    if (op.blendingPosition >= 0) out.emplace_back(op.blendingPosition, localized_menu_title(op.title));
  // Pairs sort by position first, so the result does not depend on the order of the operation
  // table.
  std::sort(out.begin(), out.end());
  return out;
}

const WexoApplyImageDoc* WexoApplyImageDialog::selectedDoc() const {
  for (const WexoApplyImageDoc& d : docs_)
    if (d.id == doc_) return &d;
  return nullptr;
}

// Layer and channel are kept if the new document also lists them; otherwise they fall back to 0
// and -1. An id that matches no document drops both. This must come before the refresh, or the
// preview would be asked for with a layer or channel of the previous document.
void WexoApplyImageDialog::setDoc(std::int64_t id) {
  doc_ = id;
  const WexoApplyImageDoc* d = selectedDoc();
  if (!d || std::none_of(d->layers.begin(), d->layers.end(), [this](const auto& l) { return l.id == layerId_; }))
    layerId_ = 0;
  if (!d || std::find(d->channelCodes.begin(), d->channelCodes.end(), channel_) == d->channelCodes.end()) channel_ = -1;
  refreshPreview();
}

void WexoApplyImageDialog::setLayerId(std::uint64_t id) {
  layerId_ = id;
  refreshPreview();
}
void WexoApplyImageDialog::setChannel(std::int64_t code) {
  channel_ = code;
  refreshPreview();
}
void WexoApplyImageDialog::setInvert(bool on) {
  invert_ = on;
  refreshPreview();
}
void WexoApplyImageDialog::setBlending(std::int32_t position) {
  blending_ = position;
  refreshPreview();
}
void WexoApplyImageDialog::setOpacityText(const std::string& text) {
  opacityText_ = text;
  refreshPreview();
}
void WexoApplyImageDialog::setScaleText(const std::string& text) {
  scaleText_ = text;
  refreshPreview();
}
void WexoApplyImageDialog::setOffsetText(const std::string& text) {
  offsetText_ = text;
  refreshPreview();
}
void WexoApplyImageDialog::setPercentText(const std::string& text) {
  percentText_ = text;
  refreshPreview();
}

void WexoApplyImageDialog::setPreviewEnabled(bool on) {
  previewEnabled_ = on;
  if (!on) {
    if (canPreview_ && closures_.onResetPreview) closures_.onResetPreview();
    notify();
  } else {
    refreshPreview();
  }
}

void WexoApplyImageDialog::setOptionHeld(bool held) {
  // Repeating the same state notifies nobody, unlike the value setters, which refresh even when
  // nothing changed.
  if (optionHeld_ == held) return;
  optionHeld_ = held;
  notify();
}

// Checks run in a fixed order and stop at the first bad field, so one sentence is reported at a
// time. The dialog itself is not changed, and `sentence` may be null when the caller only needs to
// know whether the values are good.
std::optional<WexoApplyImageRequest> WexoApplyImageDialog::makeRequest(std::string* sentence) const {
  auto read = [](const std::string& text, std::int64_t lo, std::int64_t hi) -> std::optional<std::int64_t> {
    const std::optional<std::int64_t> v = readWholeNumber(text);
    // Both bounds are included: opacity 1 and 100 pass, 0 and 101 do not. Unreadable text and a
    // number out of range look the same to the caller.
    return v && *v >= lo && *v <= hi ? v : std::nullopt;
  };
  auto refuse = [sentence](const char* text) -> std::optional<WexoApplyImageRequest> {
    if (sentence) *sentence = localized_menu_title(text);
    return std::nullopt;
  };
  // Filled by position, so the order must follow the struct's fields. The numbers after blending
  // keep their defaults until they are read below.
  WexoApplyImageRequest request{doc_, layerId_, channel_, invert_, blending_};
  const std::optional<std::int64_t> opacity = read(opacityText_, 1, 100);
  if (!opacity) return refuse("Opacity must be a whole number from 1 to 100 %.");
  request.opacity = *opacity;
  // Fields the blending does not show are not read, so bad text left in them cannot block OK. With
  // blending 0 and percent text "abc", the request still carries percent 50.
  if (showsPercent()) {
    const std::optional<std::int64_t> percent = read(percentText_, 1, 99);
    if (!percent) return refuse("Percent must be a whole number from 1 to 99.");
    request.percent = *percent;
  }
  if (showsScaleAndOffset()) {
    const std::optional<std::int64_t> scale = read(scaleText_, 1000, 2000);
    if (!scale) return refuse("Scale must be a whole number from 1000 to 2000.");
    const std::optional<std::int64_t> offset = read(offsetText_, -255, 255);
    if (!offset) return refuse("Offset must be a whole number from -255 to 255.");
    request.scale = *scale;
    request.offset = *offset;
  }
  return request;
}

void WexoApplyImageDialog::refreshPreview() {
  if (canPreview_ && previewEnabled_) {
    // No sentence is asked for: while the user types, a bad value only takes the preview away.
    if (const std::optional<WexoApplyImageRequest> request = makeRequest(nullptr)) {
      if (closures_.onPreview) closures_.onPreview(*request);
    } else if (closures_.onResetPreview) {
      closures_.onResetPreview();
    }
    // An edit also clears what an earlier failed OK left.
    validationMessage_.reset();
  }
  notify();
}

// A refusal is stored and announced so that the owner can show it; onApply is not called then.
void WexoApplyImageDialog::ok() {
  std::string sentence;
  const std::optional<WexoApplyImageRequest> request = makeRequest(&sentence);
  if (!request) {
    validationMessage_ = sentence;
    notify();
    return;
  }
  if (closures_.onApply) closures_.onApply(*request);
}

void WexoApplyImageDialog::cancelOrReset() {
  if (!optionHeld_) {
    if (closures_.onCancel) closures_.onCancel();
    return;
  }
  doc_ = docs_.empty() ? 0 : docs_.front().id;
  // From here down the values repeat the member initialisers in the header, so change the two
  // together.
  layerId_ = 0;
  channel_ = -1;
  invert_ = false;
  blending_ = 0;
  opacityText_ = "100";
  scaleText_ = "1000";
  offsetText_ = "0";
  percentText_ = "50";
  validationMessage_.reset();
  // The Preview switch is not part of Reset; if it is on, the restored values are previewed at
  // once.
  refreshPreview();
}

}  // namespace brenlow
