/*
 * Orders tabs, fingerprints a tab list and shortens titles, each as a function of its arguments
 * alone. rebuiltTabOrder yields a list of identifiers without duplicates, the form orderedItems
 * takes as its order. middleTruncated leaves measuring to the caller's width function, so it
 * depends on no font.
 */
#include "Brenlow/views/document_tab_order.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/numbers.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

namespace {

constexpr double kReferenceDateOffset = 978307200;  // 2001-01-01 in seconds since 1970
constexpr char kEllipsis[] = "\xE2\x80\xA6";

}  // namespace

std::vector<WexoDocumentTabItem> orderedItems(const std::vector<WexoDocumentTabItem>& items,
                                              const std::vector<std::string>& order) {
  if (items.size() < 2) return items;
  std::unordered_map<std::string, std::size_t> rank;
  // emplace keeps the first rank of a repeated identifier.
  for (std::size_t i = 0; i < order.size(); ++i) rank.emplace(order[i], i);
  std::vector<WexoDocumentTabItem> sorted = items;
  std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
    auto ra = rank.find(a.identifier), rb = rank.find(b.identifier);
    // Unlisted items share one rank past the end, and the stable sort keeps their order: order b,
    // a turns items x, a, b into b, a, x.
    std::size_t ka = ra == rank.end() ? order.size() : ra->second;
    std::size_t kb = rb == rank.end() ? order.size() : rb->second;
    return ka < kb;
  });
  return sorted;
}

std::string itemsSignature(const std::vector<WexoDocumentTabItem>& items) {
  std::string s;
  for (const auto& item : items) {
    s += item.identifier;
    // Without separators the pairs "ab", "c" and "a", "bc" would give the same signature.
    s += '\x01';
    s += item.title;
    s += '\x01';
    for (std::size_t i = 0; i < item.detailSteps.size(); ++i) {
      if (i > 0) s += '\x03';
      s += item.detailSteps[i];
    }
    s += '\x01';
    s += item.edited ? '1' : '0';
    s += item.selected ? '1' : '0';
    s += '\x02';
    s += item.fileURL.string();
    s += '\x01';
    // Adds the file time without decimals, so changes of less than a second may not show; no time
    // counts as 0.
    s += item.fileModified ? platform::format_fixed(*item.fileModified - kReferenceDateOffset, 0) : "0";
    s += '\x02';
  }
  return s;
}

std::vector<std::string> rebuiltTabOrder(const std::vector<std::string>& old, const std::vector<std::string>& keep,
                                         const std::vector<std::string>& added) {
  std::unordered_set<std::string> wanted(keep.begin(), keep.end());
  std::unordered_set<std::string> listed;
  std::vector<std::string> order;
  for (const auto& id : old) {
    // Old a, b, a, c with keep a, c and added c, d gives a, c, d. keep is tested first, so a
    // dropped identifier is not marked as listed and can return through added.
    if (wanted.contains(id) && listed.insert(id).second) order.push_back(id);
  }
  for (const auto& id : added) {
    if (listed.insert(id).second) order.push_back(id);
  }
  return order;
}

std::string middleTruncated(std::string_view text, double limit, const std::function<double(std::string_view)>& width) {
  if (width(text) <= limit) return std::string(text);
  std::vector<std::string> c = utilities::user_characters(text);
  std::size_t n = c.size();
  // The fallback is returned unmeasured, so it may be wider than the limit.
  std::string fallback = n == 0 ? std::string(kEllipsis) : c[0] + kEllipsis;
  if (limit <= 0 || n < 3) return fallback;
  std::size_t head = n, tail = 0;
  // Each round tries one character fewer, moving one from head to tail while the head is well
  // ahead. Ten characters are tried as head/tail 9/0, 7/1, 5/2, 4/2, 3/2, 3/1, 2/1 and 2/0, then
  // the fallback is used.
  for (;;) {
    if (head > tail + 1) --head;
    else if (tail == 0) return fallback;
    else --tail;
    std::string candidate;
    for (std::size_t i = 0; i < head; ++i) candidate += c[i];
    candidate += kEllipsis;
    for (std::size_t i = n - tail; i < n; ++i) candidate += c[i];
    if (width(candidate) <= limit) return candidate;
    if (head > tail + 4) {
      --head;
      ++tail;
    }
    if (head + tail <= 2) return fallback;
  }
}

}  // namespace brenlow
