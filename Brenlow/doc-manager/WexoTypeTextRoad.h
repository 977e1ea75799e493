#pragma once

// The text a raster window's type controls reach: the Type tool's running
// session on the active window's canvas, else the window's active layer
// when it is a type layer. In a session a caret without a selection stands
// for the whole text, as the vector engine's edited-text commands take it;
// a type layer is restyled whole, in place, one step per change. Every
// change raises the shared text selection tick, which the type row and the
// Character palette follow; a change that sets what the text already has is
// no step and raises nothing. Without a window or a text every call is
// nothing. Main thread only.

#include <functional>
#include <memory>

#include "Brenlow/models/text/WexoTypeTextTarget.h"

namespace skiabridge {
class TextEditSession;
class RasterSession;
}

namespace brenlow {

class WexoWindowSession;

class WexoTypeTextRoad : public WexoTypeTextTarget {
 public:
  explicit WexoTypeTextRoad(std::function<std::shared_ptr<WexoWindowSession>()> window);

  std::optional<nlohmann::json> attributes() override;
  void setFamily(const std::string& family) override;
  void setSize(std::int64_t points) override;
  void setBoldItalic(bool bold, bool italic) override;
  void setFace(const std::string& psName) override;
  void setFill(const std::string& hex) override;
  void setAlignment(const std::string& code) override;
  void setCharacter(const nlohmann::json& options) override;

  // A raster document's window whose changes of the active layer, or of
  // its text, the type controls are told of. The tick rises only when what
  // they show may differ from what they read.
  static void documentDidChange(WexoWindowSession& window);

 private:
  skiabridge::TextEditSession* session() const;
  // The active type layer's id and its document; 0 without.
  std::uint64_t typeLayer(skiabridge::RasterSession** model) const;
  // Session first, else the type layer.
  void applyChar(const std::map<std::string, std::string>& style,
                 const std::vector<std::pair<std::string, std::optional<std::string>>>& layerValues);

  std::function<std::shared_ptr<WexoWindowSession>()> window_;
};

}  // namespace brenlow
