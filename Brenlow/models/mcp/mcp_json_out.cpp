#include "Brenlow/models/mcp/mcp_json_out.h"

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
  // Printable ASCII stands as it is, a quote or a backslash behind a
  // backslash; anything else (controls, UTF-8 to check) is spelt by the
  // tree's writer.
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x80) {
      dump(json(text));
      return;
    }
  }
  out_ += '"';
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find_first_of("\"\\", from);
    out_.append(text.substr(from, at - from));
    if (at == std::string_view::npos) break;
    out_ += '\\';
    out_ += text[at];
    from = at + 1;
  }
  out_ += '"';
}

void WexoMCPJsonText::dump(const json& value) { serializer_->dump(value, false, false, 0); }

}  // namespace brenlow
