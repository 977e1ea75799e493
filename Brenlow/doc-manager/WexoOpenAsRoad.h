#pragma once

// File ▸ Open As…: an open panel whose "Format:" pop-up forces the reader
// (a historical format, an own reader by type identifier, or raw pixel data
// described in the Raw Options dialog). The choice waits, pending, for the
// document read of that file and is cleared once the open ends, whatever
// the outcome. Main thread only.

#include <filesystem>
#include <functional>
#include <optional>

#include "Brenlow/doc-manager/WexoHistoricalFormatDesc.h"
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoOpenAsRoad {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  // The action: needs no document.
  static void openAs();
  // Opens `url` with the list entry; raw pixel data asks for its description first.
  static void open_as(const std::filesystem::path& url, const WexoHistoricalFormatDesc& entry);
  // The Raw Options dialog; nothing when cancelled. Replaceable for tests.
  static std::function<std::optional<photodoc::HistoricalRawOptions>()> ask_raw_options;
};

}  // namespace brenlow
