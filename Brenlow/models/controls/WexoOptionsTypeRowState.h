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

namespace brenlow {

// The text the row edits: the active window's edited text, looked up anew
// at every call. Every send is one edit of the document.
class WexoOptionsTypeRowTarget {
 public:
  virtual ~WexoOptionsTypeRowTarget() = default;
  // The attribute dictionary of the edited text; none when no text is
  // being edited.
  virtual std::optional<nlohmann::json> attributes() = 0;
  virtual void setFamily(const std::string& family) = 0;
  virtual void setSize(std::int64_t points) = 0;
  virtual void setBoldItalic(bool bold, bool italic) = 0;
  // A named face (a light or condensed style), set by its PostScript name.
  virtual void setFace(const std::string& psName) = 0;
  virtual void setFill(const std::string& hex) = 0;
  virtual void setAlignment(const std::string& code) = 0;
};

class WexoOptionsTypeRowState {
 public:
  using StyleSource = std::function<std::vector<WexoFontStyleCatalog::Member>(const std::string& family)>;
  // `defer` runs a step on the next main-queue turn.
  WexoOptionsTypeRowState(WexoOptionsTypeRowTarget& target, StyleSource styles,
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
  // Reads the edited text's attributes again; without edited text the row
  // shows the defaults and is no text target.
  void sync();
  void apply(const WexoTextAttrs& attrs);

 private:
  WexoOptionsTypeRowTarget& target_;
  StyleSource styles_;
  std::function<void(std::function<void()>)> defer_;
  // Clears `syncing` only for the apply that set it.
  std::shared_ptr<std::uint64_t> sync_generation_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace brenlow
