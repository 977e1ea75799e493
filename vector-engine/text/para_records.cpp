/*
 * Turns the stored form of paragraph overrides into a list of records and back. Reading decodes
 * the Base64 text and then descends from array to object to member with one shared cursor; a false
 * result at any level discards the whole list. Writing goes the other way, and removing the
 * alignments is a read, an edit and a write. A record's index is its paragraph's number, so empty
 * records between filled ones are kept and only the tail is cut.
 */
#include "vector-engine/text/para_records.h"

#include "platform/base64.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/text/json_cursor.h"
#include "vector-engine/text/text_codecs.h"

namespace svgscene {

namespace {

bool is_number_char(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; }

// A member value as text: a string, "" for null, "1"/"0" for true/false, or
// the run of number characters. False when none of these comes next.
bool read_value(JsonCursor& cursor, std::string& out) {
  // The look at the raw byte below needs the white space gone first.
  cursor.skip_space();
  if (cursor.at_end()) return false;
  if (cursor.text[cursor.position] == '"') {
    out = cursor.read_string();
    return cursor.ok;
  }
  if (cursor.eat_word("null")) {
    out.clear();
    return true;
  }
  if (cursor.eat_word("true")) {
    out = "1";
    return true;
  }
  if (cursor.eat_word("false")) {
    out = "0";
    return true;
  }
  const std::size_t start = cursor.position;
  while (!cursor.at_end() && is_number_char(cursor.text[cursor.position])) ++cursor.position;
  // The run is not checked for being a number: "1-2" is taken whole, and its conversion is left to
  // store. A nested object or array gives an empty run and so fails.
  out.assign(cursor.text.substr(start, cursor.position - start));
  return !out.empty();
}

void store(ParaRecord& record, const std::string& key, const std::string& value) {
  // Null and "" leave the field as it was, normally absent.
  if (value.empty()) return;
  // A repeated key overwrites the earlier value. An unknown key matches no branch and is dropped,
  // so it does not survive a rewrite.
  if (key == "align") record.align = value;
  else if (key == "il") record.indent_left = leading_number(value);
  else if (key == "ir") record.indent_right = leading_number(value);
  else if (key == "ifi") record.indent_first = leading_number(value);
  else if (key == "sb") record.space_before = leading_number(value);
  else if (key == "sa") record.space_after = leading_number(value);
  else if (key == "hy") record.hyphenate = leading_number(value) != 0 ? 1 : 0;
  else if (key == "lead") {
    // The one member feeds two fields; if it is repeated in both forms both get set, and the
    // writer then prefers "auto".
    if (value == "auto") record.leading_auto = true;
    else record.leading = leading_number(value);
  }
}

bool read_record(JsonCursor& cursor, ParaRecord& record) {
  // The record stays empty but still takes its paragraph's place in the list.
  if (cursor.eat_word("null")) return true;
  if (!cursor.eat('{')) return false;
  if (cursor.eat('}')) return true;
  for (;;) {
    // A key must follow each comma, so {"il":1,} fails here on the closing brace.
    const std::string key = cursor.read_string();
    if (!cursor.ok || !cursor.eat(':')) return false;
    std::string value;
    if (!read_value(cursor, value)) return false;
    store(record, key, value);
    if (cursor.eat('}')) return true;
    if (!cursor.eat(',')) return false;
  }
}

void drop_trailing_empty(std::vector<ParaRecord>& records) {
  while (!records.empty() && records.back().empty()) records.pop_back();
}

// The value goes in as it stands, so callers pass finished JSON text, with strings already quoted
// and escaped.
void append_member(std::string& json, bool& first, const char* key, const std::string& value) {
  if (!first) json += ',';
  first = false;
  json += '"';
  json += key;
  json += "\":";
  json += value;
}

}  // namespace

// Tests presence, not value: an indent of 0 is an override and keeps its record from being
// dropped.
bool ParaRecord::empty() const {
  return !align && !indent_left && !indent_right && !indent_first && !space_before && !space_after && !hyphenate &&
         !leading && !leading_auto;
}

std::vector<ParaRecord> parse_para_records(const std::string& value) {
  if (value.empty()) return {};
  std::string json;
  if (!platform::base64_decode_wrapped(value, &json)) return {};
  JsonCursor cursor(json);
  if (!cursor.eat('[')) return {};
  if (cursor.eat(']')) return {};
  std::vector<ParaRecord> records;
  for (;;) {
    ParaRecord record;
    if (!read_record(cursor, record)) return {};
    records.push_back(std::move(record));
    if (cursor.eat(']')) break;
    if (!cursor.eat(',')) return {};
  }
  drop_trailing_empty(records);
  return records;
}

std::string write_para_records(const std::vector<ParaRecord>& records) {
  // Trimming works on a copy, so the caller's list keeps its trailing empty records.
  std::vector<ParaRecord> kept = records;
  drop_trailing_empty(kept);
  if (kept.empty()) return {};
  std::string json = "[";
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const ParaRecord& r = kept[k];
    if (k > 0) json += ',';
    if (r.empty()) {
      json += "null";
      continue;
    }
    json += '{';
    bool first = true;
    if (r.align) append_member(json, first, "align", '"' + json_escape(*r.align) + '"');
    if (r.indent_left) append_member(json, first, "il", format_6dp(*r.indent_left));
    if (r.indent_right) append_member(json, first, "ir", format_6dp(*r.indent_right));
    if (r.indent_first) append_member(json, first, "ifi", format_6dp(*r.indent_first));
    if (r.space_before) append_member(json, first, "sb", format_6dp(*r.space_before));
    if (r.space_after) append_member(json, first, "sa", format_6dp(*r.space_after));
    if (r.hyphenate) append_member(json, first, "hy", *r.hyphenate != 0 ? "1" : "0");
    if (r.leading_auto.value_or(false)) {
      append_member(json, first, "lead", "\"auto\"");
    } else if (r.leading) {
      append_member(json, first, "lead", format_6dp(*r.leading));
    }
    json += '}';
  }
  json += ']';
  return platform::base64_encode(json);
}

bool strip_para_align(const std::string& value, std::string& out) {
  // A malformed value parses to an empty list, so it reports false and is not rewritten.
  std::vector<ParaRecord> records = parse_para_records(value);
  bool had = false;
  for (ParaRecord& r : records) {
    if (r.align) {
      had = true;
      r.align.reset();
    }
  }
  if (!had) return false;
  // For example, [{"align":"c"},{"il":5,"align":"r"}] becomes [null,{"il":5}], which keeps the
  // second record at its index.
  out = write_para_records(records);
  return true;
}

}  // namespace svgscene
