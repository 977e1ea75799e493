#pragma once

// Two ends a JSON answer is written to member by member: a tree, for the
// tools that hand their answer on as one, and its compact text straight
// away, for an answer that only goes out as text (no tree is built and
// walked again to dump it). The text is exactly the tree's compact dump:
// members must come in ascending order of their keys, as the tree keeps
// them, and each object or array is ended once.

#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow {

// The compact dump of a tree, invalid UTF-8 replaced; "{}" should even that fail.
std::string mcp_compact_json(const nlohmann::json& value);

class WexoMCPJsonTree {
 public:
  explicit WexoMCPJsonTree(nlohmann::json& root) : root_(root) {}

  void object() { open(nlohmann::json::object()); }
  void array() { open(nlohmann::json::array()); }
  void end() { open_.pop_back(); }
  void key(std::string_view name) { key_.assign(name); }
  template <class T>
  void value(T&& v) {
    place(nlohmann::json(std::forward<T>(v)));
  }
  template <class T>
  void member(std::string_view name, T&& v) {
    key(name);
    value(std::forward<T>(v));
  }

 private:
  nlohmann::json& place(nlohmann::json v);
  void open(nlohmann::json v) { open_.push_back(&place(std::move(v))); }

  nlohmann::json& root_;
  std::vector<nlohmann::json*> open_;
  std::string key_;
};

class WexoMCPJsonText {
 public:
  WexoMCPJsonText();
  ~WexoMCPJsonText();

  void object() { open('{'); }
  void array() { open('['); }
  void end();
  void key(std::string_view name);
  template <class T>
  void value(T&& v) {
    using U = std::remove_cvref_t<T>;
    separate();
    if constexpr (std::is_same_v<U, bool>) {
      out_ += v ? "true" : "false";
    } else if constexpr (std::is_same_v<U, nlohmann::json>) {
      dump(v);
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
      out_ += "null";
    } else if constexpr (std::is_integral_v<U>) {
      char digits[24];
      out_.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
    } else if constexpr (std::is_floating_point_v<U>) {
      dump(nlohmann::json(double(v)));
    } else {
      string(std::string_view(v));
    }
    next_ = true;
  }
  template <class T>
  void member(std::string_view name, T&& v) {
    key(name);
    value(std::forward<T>(v));
  }
  void reserve(std::size_t bytes) { out_.reserve(bytes); }
  std::string take() { return std::move(out_); }

 private:
  void separate() {
    if (next_) out_ += ',';
  }
  void open(char bracket);
  void string(std::string_view text);
  void dump(const nlohmann::json& value);

  std::string out_;
  std::vector<char> open_;
  bool next_ = false;
  // The tree's own writer, for what only it should spell (fractions,
  // controls, UTF-8): the text then reads as the tree's dump would.
  std::unique_ptr<nlohmann::detail::serializer<nlohmann::json>> serializer_;
};

}  // namespace brenlow
