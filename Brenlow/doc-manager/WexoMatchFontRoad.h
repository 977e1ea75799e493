#pragma once

// Type ▸ Match Font… in a raster window: the selection's rectangle of the
// composite goes to the Match Font dialog, whose OK hands the chosen face's
// family to the Type tool and notes it as recent. The job holds nothing but
// its window. Main thread only.

#include <string_view>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoWindowSession;
class WexoMatchFontDialogView;

class WexoMatchFontRoad {
 public:
  static WexoMenuRowCommands menuCommands();

  explicit WexoMatchFontRoad(WexoWindowSession& manager) : manager_(manager) {}

  bool canRun() const;
  // The dialog shown (or the open auxiliary dialog brought forward); null
  // when nothing opened.
  WexoMatchFontDialogView* run();
  // An empty family does nothing.
  void applyMatchedFontFamily(std::string_view family);

 private:
  WexoWindowSession& manager_;
};

}  // namespace brenlow
