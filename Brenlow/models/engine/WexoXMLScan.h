#pragma once

// A forgiving tag scanner over SVG text: finds elements by tag name, cuts
// out attribute and inner texts and decodes the five predefined entities in
// attribute values. Not an XML parser: comments, CDATA, processing
// instructions and nesting pass through as characters. Pure functions;
// malformed input gives fewer or shorter results, never a failure.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenlow {

struct WexoXMLScan {
  struct Block {
    std::map<std::string, std::string> attrs;
    // The raw characters between the start tag and the close tag; empty for
    // a self-closing element.
    std::string inner;
    bool operator==(const Block&) const = default;
  };

  // Every element named `name`, in document order. Nesting is not counted:
  // an element ends at the first close tag that starts with its name.
  static std::vector<Block> blocks(std::string_view name, std::string_view text);
  // The attributes of every start or self-closing tag named `name`.
  static std::vector<std::map<std::string, std::string>> startTags(std::string_view name, std::string_view text);
  // The quoted attributes of one tag's text; a later name replaces an earlier one.
  static std::map<std::string, std::string> attributes(std::string_view tag_text);
  static std::string decodeEntities(std::string_view text);
  // The document title, trimmed and decoded; none when missing or blank.
  static std::optional<std::string> title(std::string_view text);
  // How many start tags named `name` the text holds.
  static std::size_t countTags(std::string_view name, std::string_view text);
};

// The result of a text-edit call of an editor engine.
struct WexoTextEditResult {
  bool handled = false;
  std::string text;
  bool has_selection = false;
  long long length = 0;
  bool operator==(const WexoTextEditResult&) const = default;

  // The editor page's JSON reply; defaults for anything unreadable.
  static WexoTextEditResult from_reply(std::string_view json_text);
};

}  // namespace brenlow
