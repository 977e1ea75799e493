/*
 * Keeps the type row's state in step with the edited text and passes control changes on to the
 * target. Reading runs from sync() through apply() to loadStyles(). While `syncing` is set,
 * styleChanged(), commitSize() and pickPresetSize() return early, so values that apply() puts into
 * the controls do not come back as edits. A shared generation counter decides which deferred step
 * may clear that flag.
 */
#include "Brenlow/models/controls/WexoOptionsTypeRowState.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "Brenlow/models/controls/WexoOptionsTypeRow.h"

namespace brenlow {

namespace TypeRow = WexoOptionsTypeRow;

WexoOptionsTypeRowState::WexoOptionsTypeRowState(WexoTypeTextTarget& target, StyleSource styles,
                                                 std::function<void(std::function<void()>)> defer)
    : target_(target), styles_(std::move(styles)), defer_(std::move(defer)) {}

std::vector<std::string> WexoOptionsTypeRowState::familyList(const std::vector<std::string>& collection) const {
  return TypeRow::familyList(collection, familyReal, tattrs.familyMixed);
}

void WexoOptionsTypeRowState::commitFamily(const std::string& name, bool apply) {
  if (name == TypeRow::kMixedFamily) return;
  if (apply) target_.setFamily(name);
  familyReal = name;
  // Mixed bold or italic counts as off, and `mixed` is false, so the new family gets a definite
  // style instead of a blank one.
  loadStyles(name, tattrs.bold && !tattrs.boldMixed, tattrs.italic && !tattrs.italicMixed, false);
}

void WexoOptionsTypeRowState::loadStyles(const std::string& familyName, bool bold, bool italic, bool mixed) {
  // Without a style source the member list is empty, so no style is chosen and `styleID` becomes
  // empty.
  styleMembers = styles_ ? styles_(familyName) : std::vector<WexoFontStyleCatalog::Member>{};
  styleMixed = mixed;
  const std::optional<WexoFontStyleCatalog::Member> chosen = TypeRow::chooseStyle(styleMembers, bold, italic, mixed);
  styleID = chosen ? chosen->psName : std::string();
  // Marks the loaded style as known; styleChanged() ignores this id, so filling the list does not
  // send a style.
  syncedStyleID = styleID;
}

void WexoOptionsTypeRowState::styleChanged(const std::string& id) {
  if (syncing || id == syncedStyleID) return;
  const auto member = std::find_if(styleMembers.begin(), styleMembers.end(),
                                   [&](const WexoFontStyleCatalog::Member& m) { return m.psName == id; });
  if (member == styleMembers.end()) return;
  styleID = id;
  // A basic style can be expressed by its two flags. Another one is sent by its psName, since
  // several members may share the same flags.
  if (TypeRow::isBasicStyle(member->style)) {
    target_.setBoldItalic(member->bold, member->italic);
  } else {
    target_.setFace(member->psName);
  }
}

void WexoOptionsTypeRowState::commitSize(double value) {
  if (syncing) return;
  const std::optional<std::int64_t> points = TypeRow::sizeToSend(value);
  if (!points) return;
  target_.setSize(*points);
}

void WexoOptionsTypeRowState::pickPresetSize(int points) {
  if (syncing) return;
  // The values of kPresetSizes run from 6 to 72, within the size limits, so a preset skips
  // sizeToSend().
  size = points;
  target_.setSize(points);
}

void WexoOptionsTypeRowState::applyColor(const std::string& hex) {
  target_.setFill(hex);
  sync();
}

void WexoOptionsTypeRowState::applyAlignment(const std::string& code) {
  // Set before sending so the row already holds the new choice; sync() then replaces it with what
  // the target reports.
  tattrs.align = code;
  tattrs.alignMixed = false;
  target_.setAlignment(code);
  sync();
}

void WexoOptionsTypeRowState::sync() {
  const std::optional<nlohmann::json> dictionary = target_.attributes();
  apply(WexoTextAttrs(dictionary ? *dictionary : typeToolNewTextAttributes()));
}

void WexoOptionsTypeRowState::apply(const WexoTextAttrs& a) {
  syncing = true;
  tattrs = a;
  // An empty family keeps the last real one, which the style list below is still loaded for. A
  // mixed size likewise leaves the previous number in place.
  if (!a.family.empty()) familyReal = a.family;
  family = a.familyMixed ? std::string(TypeRow::kMixedFamily) : familyReal;
  if (!a.sizeMixed) size = a.size;
  loadStyles(familyReal, a.bold && !a.boldMixed, a.italic && !a.italicMixed,
             a.familyMixed || a.boldMixed || a.italicMixed);
  // Lets the latest apply win. If two run in one turn they take generations 1 and 2; the first
  // deferred step finds 2 instead of 1 and leaves `syncing` on until the second step runs.
  const std::uint64_t generation = ++*sync_generation_;
  // The row may be gone by the next turn.
  const std::weak_ptr<std::uint64_t> weak = sync_generation_;
  const auto done = [this, weak, generation] {
    const std::shared_ptr<std::uint64_t> current = weak.lock();
    if (current && *current == generation) syncing = false;
  };
  if (defer_) {
    defer_(done);
  } else {
    // Without a deferrer the flag is cleared before apply() returns, so it covers just the
    // assignments above.
    done();
  }
}

}  // namespace brenlow
