#pragma once

// How a document window shows its document: titles, zoom, outline view,
// the view and snap preferences, Color Proof, rulers, guides and the
// dialogs the canvas opens at a point. The window's controller implements
// it. Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "Brenlow/models/window-controller/WexoProofState.h"
#include "packages/utilities/settings/CRSettings.h"

namespace brenlow {

class WexoWindowView {
 public:
  WexoWindowView();
  virtual ~WexoWindowView();

  virtual std::string document_title_detail(const std::string& name, double zoom_percent,
                                            bool use_current_zoom) const = 0;
  // Resynchronises the window titles; true when the document is gone.
  virtual bool sync_window_titles() = 0;
  // Magnification in percent, as the title shows it.
  float current_zoom() const { return current_zoom_; }
  void set_current_zoom(float percent) { current_zoom_ = percent; }
  bool is_wireframe() const { return is_wireframe_; }
  void set_wireframe(bool wireframe) { is_wireframe_ = wireframe; }
  virtual void apply_view_preferences() = 0;
  virtual void apply_snap_preferences() = 0;

  virtual WexoProofState proof_state() const = 0;
  // This window's own Color Proof state; none until recorded.
  const std::optional<WexoProofState>& proof_storage() const { return proof_storage_; }
  void set_proof_storage(std::optional<WexoProofState> state) { proof_storage_ = std::move(state); }
  // Where look files are found and which settings stand behind the proof;
  // the installed folders and the shared settings unless a test sets them.
  const WexoLookFolders& look_folders() const { return look_folders_; }
  void set_look_folders(WexoLookFolders folders) { look_folders_ = std::move(folders); }
  void set_settings_source(std::function<utilities::CRSettings()> source) { settings_source_ = std::move(source); }
  utilities::CRSettings settings() const;

  struct RulerOrigin {
    double x = 0;
    double y = 0;
  };
  virtual RulerOrigin ruler_origin() const = 0;
  virtual void set_ruler_origin(double x, double y) = 0;
  virtual void push_ruler_origin() = 0;
  virtual void add_guide(const std::string& axis, double coordinate) = 0;
  virtual void open_shape_or_guide_dialog(const std::string& kind, double x, double y) = 0;
  virtual void open_shape_or_guide_dialog(const std::string& kind, double x, double y, bool option_held) = 0;
  virtual void create_shape_from_dialog(const std::string& kind, const std::map<std::string, double>& values, double x,
                                        double y) = 0;
  virtual void evaluateJS(const std::string& script) = 0;
  virtual void update_measurement(const std::map<std::string, double>& values) = 0;

 private:
  float current_zoom_ = 100;
  bool is_wireframe_ = false;
  std::optional<WexoProofState> proof_storage_;
  WexoLookFolders look_folders_ = WexoLookFolders::standard();
  std::function<utilities::CRSettings()> settings_source_;
};

}  // namespace brenlow
