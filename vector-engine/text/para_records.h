#pragma once

// Per-paragraph overrides of area text and their stored form, the attribute
// "data-wexo-para": Base64 of a JSON array whose element k is null or an
// object of the overrides of paragraph k (the text after the k-th line feed).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace svgscene {

// Every field is optional; an absent one takes the text element's own value.
struct ParaRecord {
  std::optional<std::string> align;      // "align"
  std::optional<double> indent_left;     // "il"
  std::optional<double> indent_right;    // "ir"
  std::optional<double> indent_first;    // "ifi"
  std::optional<double> space_before;    // "sb"
  std::optional<double> space_after;     // "sa"
  std::optional<std::int32_t> hyphenate;  // "hy": 0 or 1
  std::optional<double> leading;         // "lead" as a number
  std::optional<bool> leading_auto;      // "lead" as "auto"

  bool empty() const;
  bool operator==(const ParaRecord&) const = default;
};

// The records of a "data-wexo-para" value, trailing empty ones removed; empty
// for an empty value and for anything that is not Base64 of an array of
// null and records (one bad element or member empties the whole list).
// Numbers may also be given as strings, "hy" as true or false.
std::vector<ParaRecord> parse_para_records(const std::string& value);

// The "data-wexo-para" value: compact JSON, members in the order of the
// struct, numbers with at most six decimals; the empty text when nothing but
// empty records remain.
std::string write_para_records(const std::vector<ParaRecord>& records);

// Removes the alignment from every record of a value. False, `out` untouched,
// when no record had one; else `out` is the new value (empty when nothing
// else remains, and the attribute is then removed by the caller).
bool strip_para_align(const std::string& value, std::string& out);

}  // namespace svgscene
