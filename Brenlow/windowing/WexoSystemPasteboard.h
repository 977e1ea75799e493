#pragma once

// The general pasteboard on Linux: the X11 CLIPBOARD selection through
// QClipboard (PRIMARY is never touched). A published item goes up as a
// QMimeData that encodes a type only when a reader asks for it, from the
// item's immutable copy. The change count counts QClipboard::dataChanged.
// Main thread only.

#include <QObject>

#include <cstdint>

#include "SkiaBridge/values/WexoPasteboard.h"

namespace brenlow {

class WexoSystemPasteboard : public QObject, public skiabridge::WexoPasteboard {

 public:
  WexoSystemPasteboard();
  std::int64_t changeCount() const override { return changes_; }
  std::vector<std::string> types() const override;
  std::optional<std::string> data(const std::string& mime) const override;
  void publish(std::shared_ptr<const skiabridge::WexoPasteboardItem> item) override;

 private:
  std::int64_t changes_ = 0;
};

}  // namespace brenlow
