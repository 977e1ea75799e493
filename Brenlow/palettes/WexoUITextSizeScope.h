#pragma once

// The palettes' text size around one floating palette's content: the
// content's default font follows the preference at once, scaled from the
// font it had when wrapped (medium gives that font back). Text that sets a
// size of its own, and rows that draw their own text, keep their metrics.
// The scope is a child of the content and goes with it. Main thread only.

#include <QFont>
#include <QObject>

#include <cstdint>

#include "Brenlow/models/settings/WexoInterfacePaneModel.h"

class QWidget;

namespace brenlow {

class WexoUITextSizeScope : public QObject {
 public:
  WexoUITextSizeScope(WexoUITextSizePref& pref, QWidget* content);
  ~WexoUITextSizeScope() override;

  WexoUITextSizePref& pref() const { return pref_; }
  QWidget* content() const;

  // The scope around `content`, made on first asking; null for no content.
  static WexoUITextSizeScope* wrap(QWidget* content, WexoUITextSizePref& pref = WexoUITextSizePref::shared());

 private:
  void apply(WexoUITextSize size);

  WexoUITextSizePref& pref_;
  QFont base_;
  bool base_was_set_;
  std::uint64_t observer_;
};

}  // namespace brenlow
