#pragma once

// The one JSON document format of recorded actions: the library file and
// every exported set. The writer's bytes are fixed (compact, every member in
// a fixed order), so a document read back gives the same records and each
// step's argument object survives byte for byte.

#include <string>
#include <string_view>
#include <vector>

#include "raster-engine/actions/action_records.h"
#include "raster-engine/actions/json_value.h"

namespace photodoc::actions {

// Replaces *sets on success; on refusal leaves it untouched and stores one
// short message (the JSON reader's or one of this format's).
bool parse_actions_document(std::string_view text, std::vector<ActionSet>* sets, std::string* error = nullptr);
std::string write_actions_document(const std::vector<ActionSet>& sets);

// Each fills a record the caller set to its defaults; false refuses the value.
bool read_action_set(const json::JsonValue& value, ActionSet* set);
bool read_action(const json::JsonValue& value, Action* action);
bool read_action_step(const json::JsonValue& value, ActionStep* step);

void write_action_set(const ActionSet& set, std::string* out);
void write_action(const Action& action, std::string* out);
void write_action_step(const ActionStep& step, std::string* out);

// The contents of a JSON string for UTF-8 bytes (without the quotes).
// A byte that starts no well-formed UTF-8 sequence is written as the \u00XX
// escape of its Latin-1 character and an encoded surrogate as \ufffd, so the
// output is always JSON other readers accept.
std::string escape_json_string(std::string_view bytes);

}  // namespace photodoc::actions
