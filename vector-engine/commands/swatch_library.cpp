/*
 * Reads and writes two JSON arrays kept in attributes of the document element, using a small
 * scanner instead of a full JSON parser. Reading goes through document_json_attr for the text,
 * then object_at cuts out each swatch object and value_start finds its keys. The scanner steps
 * over strings whole, so brackets inside them don't disturb the depth count. Writing goes through
 * set_document_json, which stores the given text without parsing it, while
 * serialize_swatch_library only returns the encoded value for its caller to store.
 */
#include "vector-engine/commands/swatch_library.h"

#include "platform/base64.h"
#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

namespace {

// Index just past the string whose opening quote is at `quote`.
std::size_t skip_string(std::string_view text, std::size_t quote) {
  std::size_t i = quote + 1;
  while (i < text.size()) {
    // Steps over the backslash and the character after it, so an escaped quote doesn't end the
    // string. This can pass the end of the text, which is why the last return gives text.size()
    // and not i.
    if (text[i] == '\\') {
      i += 2;
    } else if (text[i] == '"') {
      return i + 1;
    } else {
      ++i;
    }
  }
  return text.size();
}

// The object that opens at `open`, up to the brace that closes it (or the
// end of the text).
std::string_view object_at(std::string_view text, std::size_t open) {
  int depth = 0;
  std::size_t i = open;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      i = skip_string(text, i);
      continue;
    }
    // Braces and brackets share one depth count, with no check that their kinds pair up; for
    // {"a":[1]} it runs 1, 2, 1, 0.
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') {
      if (--depth == 0) return text.substr(open, i + 1 - open);
    }
    ++i;
  }
  return text.substr(open);
}

// Where the value of a top-level key begins (just after its ':'), or npos.
std::size_t value_start(std::string_view object, std::string_view key) {
  const std::string quoted = "\"" + std::string(key) + "\"";
  int depth = 0;
  std::size_t i = 0;
  while (i < object.size()) {
    const char c = object[i];
    if (c == '"') {
      if (depth == 1 && object.substr(i, quoted.size()) == quoted) {
        std::size_t j = i + quoted.size();
        while (j < object.size() && is_ascii_space(object[j])) ++j;
        // A string value can read just like the key, so only one followed by ':' counts. In
        // {"name":"id","id":"7"} the first "id" is followed by a comma and passed over; the second
        // gives index 18.
        if (j < object.size() && object[j] == ':') return j + 1;
      }
      i = skip_string(object, i);
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
    ++i;
  }
  return std::string_view::npos;
}

// The string that opens at `quote`, escapes resolved to their next character.
std::string read_string(std::string_view text, std::size_t quote, std::size_t* end) {
  std::string out;
  std::size_t i = quote + 1;
  for (; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] == '\\') {
      if (++i == text.size()) break;
    }
    out += text[i];
  }
  // Just past the closing quote, or one beyond the text's size when the string never closes, so a
  // caller must compare it with the size before reading on.
  if (end) *end = i + 1;
  return out;
}

bool set_document_json(Scene& scene, std::string_view name, std::string_view json, bool undoable,
                       std::string label) {
  const Node* document = root_svg_element(scene);
  if (document == nullptr) return false;
  const std::string encoded = platform::base64_encode(json);
  Transaction tx = scene.begin(std::move(label));
  tx.set_attr(document->id, name, encoded);
  const bool changed = !tx.changes.changes.empty();
  if (undoable) {
    scene.commit(tx);
  } else {
    scene.commit_untracked(tx);
  }
  return changed;
}

}  // namespace

std::string document_json_attr(const Scene& scene, std::string_view local_name) {
  const Node* document = root_svg_element(scene);
  if (document == nullptr) return {};
  const std::string value = document->attr(local_name);
  // '[' isn't a Base64 character, so the first character alone tells plain JSON from encoded text.
  if (value.empty() || value[0] == '[') return value;
  return platform::base64_decode(value);
}

std::vector<SwatchRecord> parse_swatch_library(const Scene& scene) {
  std::vector<SwatchRecord> records;
  const std::string text = document_json_attr(scene, "swatches");
  const std::size_t open = text.find('[');
  if (open == std::string::npos) return records;
  std::size_t i = open + 1;
  while (i < text.size() && text[i] != ']') {
    if (text[i] != '{') {
      ++i;
      continue;
    }
    const std::string_view object = object_at(text, i);
    // Skipping the whole object keeps a bracket inside it from ending the array. object_at returns
    // at least the opening brace, so the loop moves on even for an object that never closes.
    i += object.size();
    // An object without these fields still makes a record, so that writing the library back
    // doesn't lose it.
    records.push_back({json_string_field(object, "id"), json_string_field(object, "name"),
                       json_string_field(object, "hex"), value_start(object, "gradient") != std::string_view::npos,
                       std::string(object)});
  }
  return records;
}

std::set<std::string> parse_swatch_tombs(const Scene& scene) {
  std::set<std::string> tombs;
  const std::string text = document_json_attr(scene, "swatch-tombs");
  const std::size_t open = text.find('[');
  if (open == std::string::npos) return tombs;
  for (std::size_t i = open + 1; i < text.size() && text[i] != ']';) {
    if (text[i] != '"') {
      ++i;
      continue;
    }
    std::string tomb = read_string(text, i, &i);
    for (char& c : tomb) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (!tomb.empty()) tombs.insert(std::move(tomb));
  }
  return tombs;
}

std::string serialize_swatch_library(const std::vector<SwatchRecord>& records) {
  std::string text = "[";
  for (const SwatchRecord& r : records) {
    if (text.size() > 1) text += ',';
    // Stored text wins over the fields, so a new id, name or hex on a record that was read has no
    // effect here while its json is set. Clearing json writes the three fields but drops the
    // object's other keys.
    if (!r.json.empty()) {
      text += r.json;
    } else {
      text += "{\"id\":\"" + json_escape(r.id) + "\",\"name\":\"" + json_escape(r.name) + "\",\"hex\":\"" +
              json_escape(r.hex) + "\"}";
    }
  }
  text += ']';
  return platform::base64_encode(text);
}

std::string json_string_field(std::string_view object, std::string_view key) {
  std::size_t i = value_start(object, key);
  if (i == std::string_view::npos) return {};
  while (i < object.size() && is_ascii_space(object[i])) ++i;
  if (i >= object.size() || object[i] != '"') return {};
  return read_string(object, i, nullptr);
}

std::string swatch_library(const Scene& scene) {
  std::string text = document_json_attr(scene, "swatches");
  return text.empty() ? std::string("[]") : text;
}

std::string swatch_tombs(const Scene& scene) {
  std::string text = document_json_attr(scene, "swatch-tombs");
  return text.empty() ? std::string("[]") : text;
}

bool set_swatch_library(Scene& scene, std::string_view json, bool undoable) {
  // Written under the "se:" name, but read back by the local name alone.
  return set_document_json(scene, "se:swatches", json, undoable, "Set Swatches");
}

bool set_swatch_tombs(Scene& scene, std::string_view json, bool undoable) {
  return set_document_json(scene, "se:swatch-tombs", json, undoable, "Set Swatch Tombs");
}

}  // namespace svgscene
