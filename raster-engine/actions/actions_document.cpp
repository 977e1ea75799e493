/*
 * Turns the JSON text of recorded actions into ActionSet records and back. Reading runs from
 * parse_actions_document, which checks the format tag and version, down through sets, actions and
 * steps, and a refused child refuses its parent. Writing follows the same nesting, with every
 * level appending to one output string. A step's arguments travel as raw text in both directions
 * instead of being rebuilt from parsed values.
 */
#include "raster-engine/actions/actions_document.h"

#include <cmath>

#include "platform/set_error.h"
#include "platform/utf8.h"

namespace photodoc::actions {

namespace {

using json::JsonKind;
using json::JsonValue;

// Leaves the "sets" array open: write_actions_document adds the entries and closes it with "]}".
// The tag and version must stay equal to what parse_actions_document accepts.
constexpr std::string_view kDocumentStart = R"({"format":"bqactions","version":1,"sets":[)";

// A missing member, or one of another kind, leaves *out alone, so the record's default stands: a
// step without "enabled" stays enabled.
void read_bool(const JsonValue& object, std::string_view key, bool* out) {
  const JsonValue* value = object.find(key);
  if (value != nullptr && value->kind == JsonKind::boolean) *out = value->boolean;
}

// A number truncated toward zero and kept within [0, high]; anything else 0.
std::int32_t read_small_index(const JsonValue& object, std::string_view key, int high) {
  const JsonValue* value = object.find(key);
  if (value == nullptr || value->kind != JsonKind::number) return 0;
  double truncated = std::trunc(value->number);
  // Out of range gives 0, not the nearest bound: with high 12, 12.9 becomes 12 but 13 becomes 0.
  // An overflowed number arrives as infinity and stops here, before a cast that could not
  // represent it.
  if (!(truncated >= 0 && truncated <= high)) return 0;
  return static_cast<std::int32_t>(truncated);
}

// Required string member.
bool read_name(const JsonValue& object, std::string_view key, std::string* out) {
  const JsonValue* value = object.find(key);
  if (value == nullptr || value->kind != JsonKind::string) return false;
  *out = value->string;
  return true;
}

void append_string(std::string_view bytes, std::string* out) {
  out->push_back('"');
  out->append(escape_json_string(bytes));
  out->push_back('"');
}

void append_bool(bool value, std::string* out) { out->append(value ? "true" : "false"); }

void append_hex_escape(unsigned value, std::string* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  char text[6] = {'\\', 'u', kHex[(value >> 12) & 15], kHex[(value >> 8) & 15], kHex[(value >> 4) & 15], kHex[value & 15]};
  out->append(text, 6);
}

}  // namespace

// Each round handles one ASCII byte, one encoded surrogate, one whole sequence or one stray byte,
// and moves i past it, so the loop ends for any input.
std::string escape_json_string(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      switch (c) {
        case 0x08: out.append("\\b"); break;
        case 0x09: out.append("\\t"); break;
        case 0x0A: out.append("\\n"); break;
        case 0x0C: out.append("\\f"); break;
        case 0x0D: out.append("\\r"); break;
        case 0x22: out.append("\\\""); break;
        case 0x5C: out.append("\\\\"); break;
        default:
          if (c < 0x20) append_hex_escape(c, &out);
          else out.push_back(static_cast<char>(c));
      }
      ++i;
      continue;
    }
    // An encoded surrogate (ED A0..BF xx) is no character: some readers refuse
    // even its escape, so it is written as the replacement character, which
    // is also what reading its escape gives.
    if (c == 0xED && i + 2 < bytes.size() && (static_cast<unsigned char>(bytes[i + 1]) & 0xE0) == 0xA0 &&
        (static_cast<unsigned char>(bytes[i + 2]) & 0xC0) == 0x80) {
      append_hex_escape(0xFFFD, &out);
      i += 3;
      continue;
    }
    std::size_t next = i;
    char32_t code_point = 0;
    if (platform::next_code_point(bytes, &next, &code_point)) {
      out.append(bytes.data() + i, next - i);
      i = next;
    } else {
      // A byte that starts no well-formed sequence reads as the Latin-1 character.
      append_hex_escape(c, &out);
      ++i;
    }
  }
  return out;
}

// Only "tool" is required. After false the step may be partly filled, so callers must drop it, as
// read_action does.
bool read_action_step(const JsonValue& value, ActionStep* step) {
  if (value.kind != JsonKind::object) return false;
  if (!read_name(value, "tool", &step->tool)) return false;
  if (const JsonValue* label = value.find("label"); label != nullptr && label->kind == JsonKind::string) {
    step->label = label->string;
  }
  read_bool(value, "enabled", &step->enabled);
  read_bool(value, "dialog", &step->dialog);
  read_bool(value, "dialog_capable", &step->dialog_capable);
  read_bool(value, "expanded", &step->expanded);
  if (const JsonValue* args = value.find("args"); args != nullptr) {
    // Absent arguments keep the default "{}", but arguments of any other kind than an object
    // refuse the step.
    if (args->kind != JsonKind::object) return false;
    // The text is a view into the parsed buffer; the copy lets the step outlive it and keeps the
    // spacing and number spelling of the source.
    step->args.assign(args->text);
  }
  return true;
}

bool read_action(const JsonValue& value, Action* action) {
  if (value.kind != JsonKind::object) return false;
  if (!read_name(value, "name", &action->name)) return false;
  // An unusable key number turns into 0, no key, rather than refusing the action.
  action->fkey = read_small_index(value, "fkey", 12);
  read_bool(value, "shift", &action->shift);
  read_bool(value, "command", &action->command);
  action->color = read_small_index(value, "color", 7);
  read_bool(value, "enabled", &action->enabled);
  read_bool(value, "expanded", &action->expanded);
  if (const JsonValue* steps = value.find("steps"); steps != nullptr) {
    if (steps->kind != JsonKind::array) return false;
    action->steps.reserve(steps->items.size());
    for (const JsonValue& item : steps->items) {
      ActionStep step;
      // One bad step refuses the action, and through read_action_set the whole document, so no
      // action is loaded with steps silently left out.
      if (!read_action_step(item, &step)) return false;
      action->steps.push_back(std::move(step));
    }
  }
  return true;
}

bool read_action_set(const JsonValue& value, ActionSet* set) {
  if (value.kind != JsonKind::object) return false;
  if (!read_name(value, "name", &set->name)) return false;
  read_bool(value, "enabled", &set->enabled);
  read_bool(value, "expanded", &set->expanded);
  if (const JsonValue* actions = value.find("actions"); actions != nullptr) {
    if (actions->kind != JsonKind::array) return false;
    set->actions.reserve(actions->items.size());
    for (const JsonValue& item : actions->items) {
      Action action;
      if (!read_action(item, &action)) return false;
      set->actions.push_back(std::move(action));
    }
  }
  return true;
}

bool parse_actions_document(std::string_view text, std::vector<ActionSet>* sets, std::string* error) {
  JsonValue document;
  if (!json::parse_json_document(text, &document, error)) return false;
  if (document.kind != JsonKind::object) return platform::refuse(error, "the document is not a JSON object");
  const JsonValue* format = document.find("format");
  if (format == nullptr || format->kind != JsonKind::string || format->string != "bqactions") {
    return platform::refuse(error, "not a .bqactions document (missing format tag)");
  }
  const JsonValue* version = document.find("version");
  // The version is compared after truncation, so 1.0 and 1.5 pass and 2 is refused.
  if (version == nullptr || version->kind != JsonKind::number || std::trunc(version->number) != 1) {
    return platform::refuse(error, "unsupported .bqactions version");
  }
  // Sets are gathered here and moved to the caller only at the end, because a refusal can still
  // come at the last entry.
  std::vector<ActionSet> parsed;
  // A document without "sets" is accepted and replaces the caller's list with an empty one.
  if (const JsonValue* list = document.find("sets"); list != nullptr) {
    if (list->kind != JsonKind::array) return platform::refuse(error, "\"sets\" is not an array");
    parsed.reserve(list->items.size());
    for (const JsonValue& item : list->items) {
      ActionSet set;
      if (!read_action_set(item, &set)) return platform::refuse(error, "a set entry is malformed");
      parsed.push_back(std::move(set));
    }
  }
  *sets = std::move(parsed);
  return true;
}

void write_action_step(const ActionStep& step, std::string* out) {
  out->append("{\"tool\":");
  append_string(step.tool, out);
  out->append(",\"label\":");
  append_string(step.label, out);
  out->append(",\"enabled\":");
  append_bool(step.enabled, out);
  out->append(",\"dialog\":");
  append_bool(step.dialog, out);
  out->append(",\"dialog_capable\":");
  append_bool(step.dialog_capable, out);
  out->append(",\"expanded\":");
  append_bool(step.expanded, out);
  out->append(",\"args\":");
  // Inserted as it is, but only when it is one JSON object in UTF-8, so the
  // document stays JSON whatever a recorder or an imported file stored.
  JsonValue args;
  // The value is parsed only to check it; the stored text is what gets written. UTF-8 needs its
  // own test because the JSON reader copies bytes from 0x80 up without checking them.
  if (!step.args.empty() && platform::is_valid_utf8(step.args) && json::parse_json_document(step.args, &args) &&
      args.kind == JsonKind::object) {
    out->append(step.args);
  } else {
    out->append("{}");
  }
  out->push_back('}');
}

void write_action(const Action& action, std::string* out) {
  out->append("{\"name\":");
  append_string(action.name, out);
  out->append(",\"fkey\":");
  out->append(std::to_string(action.fkey));
  out->append(",\"shift\":");
  append_bool(action.shift, out);
  out->append(",\"command\":");
  append_bool(action.command, out);
  out->append(",\"color\":");
  out->append(std::to_string(action.color));
  out->append(",\"enabled\":");
  append_bool(action.enabled, out);
  out->append(",\"expanded\":");
  append_bool(action.expanded, out);
  out->append(",\"steps\":[");
  for (std::size_t i = 0; i < action.steps.size(); ++i) {
    // The comma goes before each entry but the first, since the reader refuses one before a
    // closing bracket.
    if (i > 0) out->push_back(',');
    write_action_step(action.steps[i], out);
  }
  out->append("]}");
}

void write_action_set(const ActionSet& set, std::string* out) {
  out->append("{\"name\":");
  append_string(set.name, out);
  out->append(",\"enabled\":");
  append_bool(set.enabled, out);
  out->append(",\"expanded\":");
  append_bool(set.expanded, out);
  out->append(",\"actions\":[");
  for (std::size_t i = 0; i < set.actions.size(); ++i) {
    if (i > 0) out->push_back(',');
    write_action(set.actions[i], out);
  }
  out->append("]}");
}

// An empty list gives {"format":"bqactions","version":1,"sets":[]}.
std::string write_actions_document(const std::vector<ActionSet>& sets) {
  std::string out(kDocumentStart);
  for (std::size_t i = 0; i < sets.size(); ++i) {
    if (i > 0) out.push_back(',');
    write_action_set(sets[i], &out);
  }
  out.append("]}");
  return out;
}

}  // namespace photodoc::actions
