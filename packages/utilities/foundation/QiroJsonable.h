#pragma once

// JSON for values that nlohmann::json can encode and decode. `QiroJsonable`
// is a mixin: its operations call each other through the derived type, so a
// type that supplies its own `toJSONData` changes the text, the saved file
// and the dictionary too.

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"
#include "platform/set_error.h"

namespace utilities {

// The package's own two failures.
enum class qirojsonable_error { url_missing, json_serialize };
const char* qirojsonable_error_sentence(qirojsonable_error error);

template <class Derived>
class QiroJsonable {
 public:
  bool toJSONData(std::string* out, std::string* err = nullptr) const {
    try {
      *out = nlohmann::json(self()).dump();
      return true;
    } catch (const nlohmann::json::exception& e) {
      platform::set_error(err, e.what());
      return false;
    }
  }
  // Empty when the bytes are not text.
  std::string toJSONString() const {
    std::string data;
    if (!self().toJSONData(&data) || !nlohmann::json::accept(data)) return {};
    return data;
  }
  bool saveJSONData(const std::optional<std::filesystem::path>& location, std::string* err = nullptr) const {
    if (!location) return missing(err);
    std::string data;
    return self().toJSONData(&data, err) && platform::write_file_atomically(*location, data, err);
  }
  // Writes nothing, and reports nothing, when the text is empty.
  bool saveJSONString(const std::optional<std::filesystem::path>& location, std::string* err = nullptr) const {
    if (!location) return missing(err);
    std::string text = self().toJSONString();
    if (text.empty()) return true;
    return platform::write_file_atomically(*location, text, err);
  }
  bool toJSONDictionary(nlohmann::json* out, std::string* err = nullptr) const {
    std::string data;
    if (!self().toJSONData(&data, err)) return false;
    nlohmann::json parsed = nlohmann::json::parse(data, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
      platform::set_error(err, qirojsonable_error_sentence(qirojsonable_error::json_serialize));
      return false;
    }
    *out = std::move(parsed);
    return true;
  }

 private:
  const Derived& self() const { return static_cast<const Derived&>(*this); }
  static bool missing(std::string* err) {
    platform::set_error(err, qirojsonable_error_sentence(qirojsonable_error::url_missing));
    return false;
  }
};

// A new value made from the JSON of `value`; none when either step fails.
template <class T>
std::optional<T> clone(const T& value) {
  try {
    return nlohmann::json(value).template get<T>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// Reads a value of type T from a JSON file (at most 64 MiB).
template <class T>
bool loadJSON(const std::optional<std::filesystem::path>& location, T* out, std::string* err = nullptr) {
  std::error_code ec;
  if (!location || !std::filesystem::exists(*location, ec)) {
    platform::set_error(err, qirojsonable_error_sentence(qirojsonable_error::url_missing));
    return false;
  }
  std::string text;
  if (!platform::read_file(*location, &text, err, std::size_t(64) << 20)) return false;
  try {
    *out = nlohmann::json::parse(text).template get<T>();
    return true;
  } catch (const nlohmann::json::exception& e) {
    platform::set_error(err, e.what());
    return false;
  }
}

}  // namespace utilities
