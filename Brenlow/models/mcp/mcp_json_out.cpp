/*
 * Writes JSON through two sinks that take the same calls: one builds a tree, the other appends
 * compact text directly. Both keep a stack of open containers, so a value lands in the innermost
 * one, and an object's value must follow its key.
 */
#include "Brenlow/models/mcp/mcp_json_out.h"

#include "platform/utf8.h"

namespace brenlow {

using json = nlohmann::json;

std::string mcp_compact_json(const json& value) {
  try {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
  } catch (...) {
    return "{}";
  }
}

json& WexoMCPJsonTree::place(json v) {
  if (open_.empty()) {
    root_ = std::move(v);
    return root_;
  }
  // An array takes the value at its end, and an object files it under the last key given,
  // replacing a value already there.
  json& parent = *open_.back();
  if (parent.is_array()) return parent.emplace_back(std::move(v));
  return parent[key_] = std::move(v);
}

WexoMCPJsonText::WexoMCPJsonText()
    : serializer_(std::make_unique<nlohmann::detail::serializer<json>>(
          nlohmann::detail::output_adapter<char>(out_), ' ', json::error_handler_t::replace)) {}

WexoMCPJsonText::~WexoMCPJsonText() = default;

void WexoMCPJsonText::open(char bracket) {
  separate();
  out_ += bracket;
  open_.push_back(bracket == '{' ? '}' : ']');
  // The first member after a bracket takes no comma; ending a container sets the flag again for
  // its next sibling.
  next_ = false;
}

void WexoMCPJsonText::end() {
  out_ += open_.back();
  open_.pop_back();
  next_ = true;
}

void WexoMCPJsonText::key(std::string_view name) {
  separate();
  string(name);
  out_ += ':';
  next_ = false;
}

void WexoMCPJsonText::string(std::string_view text) {
  // Well-formed UTF-8 without controls stands as it is, a quote or a
  // backslash behind a backslash; anything else (controls, malformed bytes
  // to replace) is spelt by the tree's writer.
  bool wide = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Leaving here is clean because nothing has been appended yet; the serializer writes its own
    // quotes.
    if (byte < 0x20) return dump(json(text));
    wide |= byte >= 0x80;
  }
  if (wide && !platform::is_valid_utf8(text)) return dump(json(text));
  out_ += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Copies whole runs between escapes: for a"b it appends a, then \", then the tail b.
    if (text[i] != '"' && text[i] != '\\') continue;
    out_.append(text, run, i - run);
    out_ += '\\';
    out_ += text[i];
    run = i + 1;
  }
  out_.append(text, run);
  out_ += '"';
}

void WexoMCPJsonText::dump(const json& value) { serializer_->dump(value, false, false, 0); }

}  // namespace brenlow
