#pragma once

// The raster options bar's type row reaches the text being edited on the
// active window's canvas: the Type tool's running session. A caret without
// a selection stands for the whole text, as the vector engine's edited-text
// commands take it. Without a session every call is nothing. Main thread
// only.

#include <functional>
#include <memory>

#include "Brenlow/models/controls/WexoOptionsTypeRowState.h"

namespace skiabridge {
class TextEditSession;
}

namespace brenlow {

class WexoWindowSession;

class WexoTypeRowRoad : public WexoOptionsTypeRowTarget {
 public:
  explicit WexoTypeRowRoad(std::function<std::shared_ptr<WexoWindowSession>()> window);

  std::optional<nlohmann::json> attributes() override;
  void setFamily(const std::string& family) override;
  void setSize(std::int64_t points) override;
  void setBoldItalic(bool bold, bool italic) override;
  void setFace(const std::string& psName) override;
  void setFill(const std::string& hex) override;
  void setAlignment(const std::string& code) override;

 private:
  skiabridge::TextEditSession* session() const;
  void applyChar(const std::map<std::string, std::string>& style);

  std::function<std::shared_ptr<WexoWindowSession>()> window_;
};

}  // namespace brenlow
