/*
 * Holds one replaceable callback and calls it again on each query, so nothing is cached here and
 * two calls in a row may give different facts.
 */
#include "Brenlow/models/palettes/active_document.h"

#include <algorithm>
#include <utility>

namespace brenlow {

namespace {

std::function<std::optional<WexoActiveDocumentFacts>()>& source() {
  static std::function<std::optional<WexoActiveDocumentFacts>()> s;
  return s;
}

}  // namespace

void set_active_document_source(std::function<std::optional<WexoActiveDocumentFacts>()> s) {
  source() = std::move(s);
}

std::optional<WexoActiveDocumentFacts> active_document_facts() {
  if (!source()) return std::nullopt;
  return source()();
}

int activeReferenceAnchorIndex() {
  std::optional<WexoActiveDocumentFacts> facts = active_document_facts();
  if (!facts) return 0;
  // An index of 12 reads as 8 and one of -1 as 0.
  return std::clamp(facts->reference_anchor_index, 0, 8);
}

}  // namespace brenlow
