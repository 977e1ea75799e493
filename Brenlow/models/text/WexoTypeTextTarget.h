#pragma once

// The text that a raster window's type controls (the options bar's type row
// and the Character palette) show and edit: the text being typed on the
// canvas, else the selected type layer's text. Both read it only when told
// that it may have changed and write it only on a user's edit, each write one
// step of the document that sets nothing the text already has. Without such
// a text the controls show what the Type tool gives new text. Main thread
// only.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace brenlow {

class WexoTypeTextTarget {
 public:
  virtual ~WexoTypeTextTarget() = default;
  // The text's attribute dictionary (the text palettes' keys, "isText" 1);
  // none without a text.
  virtual std::optional<nlohmann::json> attributes() = 0;
  virtual void setFamily(const std::string& family) = 0;
  virtual void setSize(std::int64_t points) = 0;
  virtual void setBoldItalic(bool bold, bool italic) = 0;
  // A named face (a light or condensed style), set by its PostScript name.
  virtual void setFace(const std::string& psName) = 0;
  virtual void setFill(const std::string& hex) = 0;
  virtual void setAlignment(const std::string& code) = 0;
  // The Character palette's options ("leading", "tracking", "underline", …,
  // and "variations", the font variation settings).
  virtual void setCharacter(const nlohmann::json& options) = 0;
};

// The attributes of the Type tool's new text, as the dictionary reads.
nlohmann::json typeToolNewTextAttributes();

}  // namespace brenlow
