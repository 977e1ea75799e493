#pragma once

// The pure parts of the document tab bars: the process-wide order all bars
// follow, the signature that tells a changed display list, and the middle
// truncation of titles.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/views/WexoDocumentTabItem.h"

namespace brenlow {

// The items stably sorted by the first position of their identifier in
// `order`; identifiers not listed come after, keeping their order.
std::vector<WexoDocumentTabItem> orderedItems(const std::vector<WexoDocumentTabItem>& items,
                                              const std::vector<std::string>& order);
std::string itemsSignature(const std::vector<WexoDocumentTabItem>& items);
// The old order reduced to `keep` (first occurrences), then the new
// identifiers not yet listed, in the order given.
std::vector<std::string> rebuiltTabOrder(const std::vector<std::string>& old, const std::vector<std::string>& keep,
                                         const std::vector<std::string>& added);

// The text itself when `width` of it fits `limit`; else its head, "…" and its
// tail, the longest that fits, or the first character and "…".
std::string middleTruncated(std::string_view text, double limit, const std::function<double(std::string_view)>& width);

}  // namespace brenlow
