#pragma once

// The frame of a palette with a vector and a raster face: it follows the
// palette manager's active document window, gives another window faces of
// its own (fresh state) and drops a closed window's faces, and shows the
// page the palette chooses. The palette makes the faces and says which one
// shows. Main thread only.

#include <QStackedWidget>

#include <cstdint>
#include <functional>
#include <memory>

namespace brenlow {

class WexoWindowSession;
class WexoPaletteManager;

class WexoPaletteFacesRoot : public QStackedWidget {
 public:
  ~WexoPaletteFacesRoot() override;

  // Builds the faces for the active window when it changed, then picks one.
  void follow();

 protected:
  WexoPaletteFacesRoot(WexoPaletteManager& manager, QWidget* parent);

  // The faces for `doc` added as pages; without a window the vector face on
  // a spare model, disabled.
  virtual void makeFaces(const std::shared_ptr<WexoWindowSession>& doc) = 0;
  // Stops watching what the faces watched; their pages go next.
  virtual void dropFaces() = 0;
  virtual QWidget* chosenFace() const = 0;
  // After follow() on each show.
  virtual void shown() {}

  // An observer that chooses the face again once the change is done.
  std::function<void()> chooseFaceLater();
  std::shared_ptr<WexoWindowSession> shownDoc() const { return shown_doc_.lock(); }

  void showEvent(QShowEvent* event) override;

 private:
  void build_faces(const std::shared_ptr<WexoWindowSession>& doc);
  void choose_face();

  WexoPaletteManager& manager_;
  std::uint64_t manager_observer_ = 0;
  bool built_ = false;
  std::weak_ptr<WexoWindowSession> shown_doc_;
  bool shows_doc_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
