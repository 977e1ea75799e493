#pragma once

// What the options bar's type row holds between redraws and what its
// controls do: the attributes last read from the edited text, the family
// and style shown, the size box's value, and the sends of a family, a style,
// a size, a colour and an alignment to the text. While attributes read back
// are being applied (`syncing`, until the next main-queue turn) the row's
// own control changes send nothing. No Qt; the widget binds to it. Main
// thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/text/WexoFontStyleCatalog.h"
#include "Brenlow/models/text/WexoTextAttrs.h"
#include "Brenlow/models/text/WexoTypeTextTarget.h"

namespace brenlow {

class WexoOptionsTypeRowState {
 public:
  using StyleSource = std::function<std::vector<WexoFontStyleCatalog::Member>(const std::string& family)>;
  // `defer` runs a step on the next main-queue turn.
  WexoOptionsTypeRowState(WexoTypeTextTarget& target, StyleSource styles,
                          std::function<void(std::function<void()>)> defer);

  WexoTextAttrs tattrs;
  std::string family = "Helvetica";
  std::string familyReal = "Helvetica";
  std::vector<WexoFontStyleCatalog::Member> styleMembers;
  std::string styleID;
  std::string syncedStyleID;
  bool styleMixed = false;
  double size = 24;
  bool syncing = false;

  bool isTextTarget() const { return tattrs.isText; }
  std::vector<std::string> familyList(const std::vector<std::string>& collection) const;

  void commitFamily(const std::string& name, bool apply);
  void loadStyles(const std::string& familyName, bool bold, bool italic, bool mixed);
  void styleChanged(const std::string& id);
  void commitSize(double value);
  void pickPresetSize(int points);
  // The colour the picker commits.
  void applyColor(const std::string& hex);
  void applyAlignment(const std::string& code);
  // Reads the text's attributes again; without a text the row shows what
  // the Type tool gives new text and is no text target.
  void sync();
  void apply(const WexoTextAttrs& attrs);

 private:
  WexoTypeTextTarget& target_;
  StyleSource styles_;
  std::function<void(std::function<void()>)> defer_;
  // Clears `syncing` only for the apply that set it.
  std::shared_ptr<std::uint64_t> sync_generation_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace brenlow
