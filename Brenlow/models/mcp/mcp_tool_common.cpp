/*
 * Supplies the small readers, limits and reply builders that the raster tool handlers share.
 * Argument readers turn loosely typed JSON into a checked value or a stated fallback and don't
 * throw on a wrong type. The size and coordinate checks run on doubles, so that huge or non-finite
 * numbers are turned away before they are cast to integers.
 */
#include "Brenlow/models/mcp/mcp_tool_common.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <unistd.h>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "packages/utilities/foundation/extensions.h"
#include "raster-engine/document/divuz_document.h"

namespace brenlow {

using json = nlohmann::json;

json mcp_refusal(const std::string& error) { return {{"ok", false}, {"error", error}}; }

std::string mcp_lowered(std::string text) {
  // tolower is undefined for negative values other than EOF, and bytes of UTF-8 text can be
  // negative as char, hence the cast.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::int64_t mcp_fill_source(const json& args, bool content_aware) {
  const std::string use = mcp_lowered(mcp_arg_string(args, "use").value_or("foreground"));
  std::int64_t source = 0;
  if (use == "background") source = 1;
  if (use == "pattern") source = 2;
  if (use == "black") source = 3;
  if (use == "white") source = 4;
  if (use == "gray50") source = 5;
  // Where Content-Aware isn't allowed, its names fall through to 0, foreground, like any unknown
  // word.
  if (content_aware && (use == "content-aware" || use == "contentaware" || use == "content_aware")) source = 6;
  return source;
}

json mcp_merged(json state, const json& extra) {
  if (extra.is_object()) {
    for (auto it = extra.begin(); it != extra.end(); ++it) state[it.key()] = it.value();
  }
  return state;
}

bool mcp_same_ignoring_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && utilities::ascii_lowercased(a) == utilities::ascii_lowercased(b);
}

std::string mcp_reason_or_refused(const std::string& reason) {
  return reason.empty() ? std::string("refused") : reason;
}

std::optional<std::uint64_t> mcp_arg_layer_id(const json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  std::uint64_t id = 0;
  // The parser stores non-negative integers as unsigned, but JSON built in code may hold a
  // positive signed one, so both are read without passing through double, which is exact only up
  // to 2^53. A fractional id is cut: 7.9 gives 7.
  if (it->is_number_unsigned()) {
    id = it->get<std::uint64_t>();
  } else if (it->is_number_integer()) {
    const std::int64_t value = it->get<std::int64_t>();
    if (value <= 0) return std::nullopt;
    id = std::uint64_t(value);
  } else {
    const double value = it->get<double>();
    // 2^64 is the first value that does not fit.
    if (!std::isfinite(value) || value < 1.0 || value >= 18446744073709551616.0) return std::nullopt;
    id = std::uint64_t(value);
  }
  if (id == 0) return std::nullopt;
  return id;
}

std::int64_t mcp_arg_opacity_255(const json& args, const char* key, std::int64_t absent) {
  if (!args.is_object()) return absent;
  const auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return absent;
  const double percent = it->get<double>();
  // NaN would pass through clamp and make the integer cast undefined, so it leaves first.
  // Infinities are tamed by the clamp: 50 gives 127.5, rounded to 128, and anything above 100 ends
  // at 255.
  if (std::isnan(percent)) return absent;
  const double scaled = std::round(std::clamp(percent, -1e6, 1e6) * 255.0 / 100.0);
  return std::int64_t(std::clamp(scaled, 0.0, 255.0));
}

std::uint64_t mcp_memory_budget() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page = ::sysconf(_SC_PAGE_SIZE);
  // sysconf reports failure as -1; the budget is then a flat 2 GiB.
  if (pages <= 0 || page <= 0) return std::uint64_t(1) << 31;
  // Halving before multiplying keeps the product small: 4,194,304 pages of 4096 bytes give 8 GiB.
  return std::uint64_t(pages) / 2 * std::uint64_t(page);
}

std::optional<std::string> mcp_size_refusal(const skiabridge::RasterSession& model, double rows, double cols) {
  // Must precede the casts below, which are undefined for NaN or values outside the integer range.
  if (!std::isfinite(rows) || !std::isfinite(cols) || rows < 1 || cols < 1 ||
      rows > photodoc::kMaxDocumentHeight || cols > photodoc::kMaxDocumentWidth) {
    return std::string("a document is 1\u202630720 pixels wide and 1\u202632767 high.");
  }
  const std::uint64_t bytes = model.sizeInfoForRows(std::int64_t(rows), std::int64_t(cols), model.dpi()).layeredBytes;
  const std::uint64_t budget = mcp_memory_budget();
  // A document that needs exactly the budget still fits.
  if (bytes > budget) {
    constexpr std::uint64_t mb = 1024 * 1024;
    return std::to_string(std::int64_t(cols)) + "\u00d7" + std::to_string(std::int64_t(rows)) + " px would hold " +
           std::to_string(bytes / mb) + " MB with this document's layers and channels, more than the " +
           std::to_string(budget / mb) + " MB an outside request may use.";
  }
  return std::nullopt;
}

bool mcp_coordinate_in_bounds(double value) {
  // Stops the build if a document side ever outgrows the coordinate limit, which would refuse
  // points inside a legal document.
  static_assert(kMCPMaxCoordinate >= photodoc::kMaxDocumentHeight && kMCPMaxCoordinate >= photodoc::kMaxDocumentWidth);
  return std::isfinite(value) && std::fabs(value) <= kMCPMaxCoordinate;
}

// These words appear in replies and refusals, so callers may depend on their spelling.
std::string mcp_layer_kind_key(int kind) {
  switch (kind) {
    case 1:
      return "pixel";
    case 2:
      return "group";
    case 3:
      return "smart_object";
    case 4:
      return "adjustment";
    default:
      return "none";
  }
}

}  // namespace brenlow
