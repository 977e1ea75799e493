#pragma once

// The Calculations dialog of one kind: for each input the kind reads a
// source document and one of its channels, and the numbers it takes, kept
// as typed. OK with good numbers hands a request to the caller, which
// computes the new Grayscale document. Alt turns Cancel into Reset. Main
// thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoAltResetDialog.h"
#include "Brenlow/models/dialogs/WexoCalculateKind.h"

namespace brenlow {

struct WexoCalculateDoc {
  std::int64_t id = 0;
  std::string title;
  std::vector<std::string> channels;
  bool operator==(const WexoCalculateDoc&) const = default;
};

struct WexoCalculateSource {
  std::int64_t doc = 0;
  std::int64_t channel = 0;
  bool operator==(const WexoCalculateSource&) const = default;
};

struct WexoCalculateRequest {
  WexoCalculateKind kind = WexoCalculateKind::blend;
  WexoCalculateSource source1, source2, fore, mask, back;
  std::int64_t scale = 1000, offset = 0, percent = 50, level = 0;
  bool invert = false;
  bool operator==(const WexoCalculateRequest&) const = default;
};

class WexoCalculateDialog : public WexoAltResetDialog {
 public:
  enum class Slot { source1, source2, fore, mask, back };

  // All five sources start on `start`.
  WexoCalculateDialog(WexoCalculateKind kind, std::vector<WexoCalculateDoc> docs, WexoCalculateSource start,
                      std::function<void(const WexoCalculateRequest&)> onApply, std::function<void()> onCancel);

  WexoCalculateKind kind() const { return kind_; }
  const std::vector<WexoCalculateDoc>& docs() const { return docs_; }
  // The source rows the kind shows, top to bottom, with their labels.
  std::vector<std::pair<Slot, std::string>> sourceRows() const;
  bool showsPercent() const { return kind_ == WexoCalculateKind::blend; }
  bool showsScaleAndOffset() const;
  bool showsLevel() const { return kind_ == WexoCalculateKind::constant; }
  bool showsInvert() const { return kind_ == WexoCalculateKind::duplicate; }

  const WexoCalculateSource& source(Slot slot) const;
  // The channel position the row's pop-up shows.
  std::int64_t shownChannel(Slot slot) const;
  const WexoCalculateDoc* docOf(Slot slot) const;
  void chooseDoc(Slot slot, std::int64_t id);
  void chooseChannel(Slot slot, std::int64_t channel);

  std::string scaleText = "1000", offsetText = "0", percentText = "50", levelText = "0";
  bool invert = false;

  void ok();
  void cancelOrReset();

 private:
  WexoCalculateSource& slot(Slot s);

  WexoCalculateKind kind_;
  std::vector<WexoCalculateDoc> docs_;
  WexoCalculateSource sources_[5];
  std::function<void(const WexoCalculateRequest&)> onApply_;
  std::function<void()> onCancel_;
};

}  // namespace brenlow
