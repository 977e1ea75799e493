#pragma once

// The font families applied last, most recent first, which the family lists
// show above the others. One store for the process, kept in the settings
// record so that it survives relaunches. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/observable/WexoObservableObject.h"

namespace utilities {
class CRPrefUIObj;
}

namespace brenlow {

class WexoFontRecents : public WexoObservableObject {
 public:
  static constexpr std::size_t kMaxFamilies = 10;

  // Over the shared settings owner, made on first use.
  static WexoFontRecents& shared();

  // Takes the owner's current list once, as stored (even when longer than
  // the limit); later changes of the settings are not read back.
  explicit WexoFontRecents(utilities::CRPrefUIObj& pref);
  WexoFontRecents(const WexoFontRecents&) = delete;
  WexoFontRecents& operator=(const WexoFontRecents&) = delete;

  WexoPublished<std::vector<std::string>> families{*this, {}};

  // Puts the trimmed name first, dropping every entry equal to it ignoring
  // case, and keeps at most ten; empty names, list markers (U+001D first)
  // and the mixed placeholder are ignored. Publishes and saves only when
  // the list changes.
  void note(std::string_view family);

 private:
  utilities::CRPrefUIObj& pref_;
};

}  // namespace brenlow
