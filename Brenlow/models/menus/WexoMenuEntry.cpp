/*
 * Walks menu rows into flat lists, orders them by title and decides whether a row is enabled, from
 * the row itself or by looking up its id in the table.
 */
#include "Brenlow/models/menus/WexoMenuEntry.h"

#include <algorithm>

namespace brenlow {

namespace {
void flatten_into(const WexoMenuEntry& entry, std::vector<const WexoMenuEntry*>& out) {
  out.push_back(&entry);
  for (const WexoMenuEntry& child : entry.children) flatten_into(child, out);
}
}  // namespace

// The pointers lead into this row and its child vectors, so they hold only while those stay in
// place.
std::vector<const WexoMenuEntry*> WexoMenuEntry::flattened() const {
  std::vector<const WexoMenuEntry*> out;
  flatten_into(*this, out);
  return out;
}

bool WexoMenuEntry::is_enabled(const WexoDocState& state) const {
  if (isDivider) return true;
  if (!selector && children.empty()) return false;
  return gate.evaluate(state);
}

WexoMenuEntry WexoMenuEntry::divider(std::string id) {
  WexoMenuEntry row;
  row.id = std::move(id);
  row.modifiers = 0;
  row.isDivider = true;
  return row;
}

std::vector<WexoMenuEntry> sorted_by_title(std::vector<WexoMenuEntry> rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const WexoMenuEntry& a, const WexoMenuEntry& b) { return a.title < b.title; });
  return rows;
}

// Unlike is_enabled, this requires the wired tag but no selector or children; an unknown id gives
// false.
bool row_enabled_now(std::string_view id, const WexoDocState& state) {
  const WexoMenuEntry* row = WexoMenuGate::entry_with_id(id);
  return row && row->tag == WexoMenuTag::wired && row->gate.evaluate(state);
}

}  // namespace brenlow
