#pragma once

// The systemd journal: where the levelled logger's records go, and where this
// process reads its own records back.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Sends one record with a syslog priority; the line is passed as data, never
// as a format. False when no journal runs (the caller falls back).
bool journal_print(int priority, std::string_view line);

// True when the journal's socket is there to receive records.
bool journal_running();

struct JournalEntry {
  std::chrono::system_clock::time_point time;
  int priority = 0;
  std::string message;
};

// This process's records from `since` on (from the journal's start when
// absent), oldest first, at most `max_entries`. False with a sentence when the
// journal does not run or cannot be read.
bool read_process_journal(std::optional<std::chrono::system_clock::time_point> since,
                          std::vector<JournalEntry>* out, std::string* err = nullptr,
                          std::size_t max_entries = 200000);

}  // namespace platform
