#pragma once

// The develop of one camera-raw window below its widgets: the file's
// decodes (the embedded JPEG, a ready render, the quick and the full
// decode), the preview develops asked for as the view changes (the newest
// request alone is developed; one a newer request or the session's end
// overtook is dropped), the lens lookups, the full develops, the saves and
// the snapshots. The view observes it through a listener, told on the main
// queue, never after the session is gone. The session keeps no picture of
// the screen's own kind: the view's hooks make those on the develop queue,
// and the session only carries them. No Qt; main thread unless said.

#include <nlohmann/json.hpp>

#include <any>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "SkiaBridge/camera-raw/camera_raw_framing.h"
#include "SkiaBridge/camera-raw/camera_raw_full_develop.h"
#include "raw/raw_engine.h"

namespace platform {
class SerialQueue;
}

namespace skiabridge {

struct CameraRawPreviewSources;

// One preview develop, taken on the main thread when it is asked for.
struct CameraRawPreviewRequest {
  // The develop record without its table, which is attached on the queue.
  korvi::raw::HeskAdjustValues values;
  std::string table;
  int lutDomain = 0;
  bool preserveHighlights = false;
  float straighten = 0;
  // Crop mode develops the whole picture; otherwise `crop` frames it.
  bool uncropped = false;
  std::array<float, 4> crop{};
  // Through an output profile the host's lattice is applied at the paint.
  bool forProfile = false;
  // A drag's coarse frame, at the drag's edge.
  bool interactive = false;
  // The preview's area in points and the device pixels a point at the zoom.
  double areaWidth = 0, areaHeight = 0, pixelsPerPoint = 1;
};

// What one preview develop gives back.
struct CameraRawPreview {
  // The view's picture, made by its hook from 8-bit sRGB RGBA rows.
  std::any picture;
  // The size of the framed raster it stands for; 0 for a drag's coarse
  // frame, which keeps the last.
  int pictureWidth = 0, pictureHeight = 0;
  // The curve's histograms before and after it (empty when not made) and
  // the scope's chroma bitmap.
  std::vector<float> before, after;
  std::vector<std::uint8_t> chroma;
  bool uncropped = false, forProfile = false;
};

// What the view hears, on the main queue.
class CameraRawDevelopListener {
 public:
  virtual ~CameraRawDevelopListener() = default;
  // A ready render for the file, before anything of it is decoded.
  virtual void developPlaceholderArrived(std::any picture) = 0;
  // The file's embedded JPEG as the reader made it (empty when it has
  // none), as the decode starts.
  virtual void developEmbeddedArrived(std::any picture) = 0;
  // The quick decode (`full` false) or the full raster became the preview's
  // source; a quick decode is not told once the full raster is there.
  virtual void developDecoded(bool full) = 0;
  // The decode ended without a full raster: the status to show and, when
  // nothing of the file could be read, the sentence telling so.
  virtual void developDecodeFailed(const std::string& status, const std::string& unreadable) = 0;
  // A preview develop that is still the newest.
  virtual void developPreviewArrived(CameraRawPreview preview) = 0;
  // The lens row changed (a lookup started or landed); `redevelop` when the
  // correction itself changed.
  virtual void developLensChanged(bool redevelop) = 0;
  virtual void developSaveProgress(float fraction) = 0;
  // The save ended; its result as the status line.
  virtual void developSaved(const std::string& message) = 0;
};

class CameraRawDevelopSession {
 public:
  // The view's own pictures, made on the develop queue: a ready render
  // read from its file, the embedded JPEG's bytes decoded, and 8-bit sRGB
  // RGBA rows (top first, four bytes a pixel). An empty `std::any`, or the
  // view's null picture, stands for none.
  struct Pictures {
    std::function<std::any(const std::filesystem::path& file)> readRender;
    std::function<std::any(const std::uint8_t* bytes, std::size_t length)> decodeJPEG;
    std::function<std::any(std::vector<std::uint8_t>&& rgba, int width, int height)> fromRGBA;
    // The scope's chroma bitmap of developed half-float RGBA rows.
    std::function<std::vector<std::uint8_t>(const std::vector<std::uint16_t>& halves, int width, int height)>
        chroma;
  };
  // A ready render to show for a file, asked on the develop queue; an empty
  // path when there is none.
  using CachedRenderResolver = std::function<std::filesystem::path(const std::filesystem::path& url)>;

  CameraRawDevelopSession(std::filesystem::path url, Pictures pictures, CameraRawDevelopListener& listener);
  // Overtakes every decode and develop; waits for the task at hand on each
  // queue, whose result is dropped.
  ~CameraRawDevelopSession();
  CameraRawDevelopSession(const CameraRawDevelopSession&) = delete;
  CameraRawDevelopSession& operator=(const CameraRawDevelopSession&) = delete;

  // The preview's sharpening radius scale: the developed picture's long
  // edge over the full raster's (1 above 1, at least 0.01); 0 without a full
  // raster (0 or less given), when the preview is not sharpened at all.
  static float sharpenScale(double developedOverFull);
  // The long edge, in pixels, of a w x h picture shown in an area of
  // `areaWidth` x `areaHeight` points at `pixelsPerPoint` times the fit; 0
  // without a picture or an area.
  static int shownEdge(double areaWidth, double areaHeight, double pixelsPerPoint, int w, int h);

  const std::filesystem::path& url() const { return url_; }

  // Decodes the file: the resolver's ready render and the embedded JPEG
  // first, then the quick and the full decode (the decoder's noise
  // reduction when `denoise`). A decode started later overtakes it.
  void startDecode(const CachedRenderResolver& resolver, bool denoise);
  // Decodes the same file again; the picture on screen stays until then.
  void restartDecode(const CachedRenderResolver& resolver, bool denoise);
  bool haveFullRes() const { return haveFullRes_; }
  bool decodedDenoised() const { return decodeDenoise_; }
  // Make, model and the shot, once a decode gave them.
  const std::string& cameraLine() const { return cameraLine_; }
  // The full raster's width, 0 before it is decoded.
  int rasterWidth() const { return rasterWidth_; }
  std::uint64_t decodeGeneration() const;

  // Develops the preview; an earlier request not yet developed is dropped.
  void requestPreview(const CameraRawPreviewRequest& request);
  // The long edge a drag's frames develop at, from the preview's long side
  // in device pixels (in steps of 256, 512 to 1024).
  void setShownSide(double devicePixels);

  // Looks the lens correction up again when the settings changed since the
  // last lookup (off the main thread; off answers at once).
  void refreshLens(const korvi::raw::HeskLensSettings& settings);
  const std::string& lensDisplay() const { return lensDisplay_; }
  bool lensBusy() const { return lensBusy_; }

  // The host document's display lattice over the preview: N³ RGB floats,
  // red fastest, N 2..128; anything else removes it. Answers the N kept, 0
  // for none.
  int setHostDisplayLUT(std::vector<float> lattice, int n);
  std::pair<std::shared_ptr<const std::vector<float>>, int> hostLattice() const;

  // The full raster, upright, null until it is decoded.
  korvi::raw::HeskImageRef full() const;
  // The size of the last raster adopted, quick or full; 0 x 0 before any.
  std::pair<int, int> adoptedSize() const;
  // The full raster's size through `crop`; 0 x 0 without one.
  std::pair<int, int> framedFullSize(const std::array<float, 4>& crop) const;
  // What a full develop asked now frames by, with the newest lens answer.
  CameraRawFraming framing(bool denoise, float straighten, const std::array<float, 4>& crop) const;

  // The pixel probe: "R %d  G %d  B %d" of the developed full-raster pixel
  // under the pointer, empty without a full raster or off the picture.
  // `locate` places the crop's window, a cw x ch picture, and answers the
  // pointer's place in it as fractions, none off the picture.
  using ProbeLocator = std::function<std::optional<std::pair<double, double>>(int cw, int ch)>;
  std::string probe(const std::array<float, 4>& crop, bool fullFrame, float straighten,
                    const korvi::raw::HeskAdjustValues& values, bool preserveHighlights,
                    const ProbeLocator& locate) const;

  // The full-resolution develop on a thread of its own, which the quit
  // waits for; progress and the completion come on the main queue, and
  // not at all once the session is gone.
  void developFull(const korvi::raw::HeskAdjustValues& values, bool preserveHighlights,
                   std::vector<std::uint8_t> profileICC, bool eightBit, korvi::raw::HeskOFXRender ofx,
                   CameraRawFraming framing, std::function<void(float)> progress, std::function<void(CameraRawDevelopedPixels)> completion);
  // Saves the develop beside the file (modes as HeskSaveDeveloped's) on a
  // thread of its own that finishes even when the session is gone; false
  // while a save runs.
  using Saver = std::function<std::string(const korvi::raw::HeskImageRef& image,
                                          const korvi::raw::HeskAdjustValues& values, bool preserveHighlights,
                                          const std::vector<std::uint8_t>& profileICC, int mode,
                                          const std::filesystem::path& url,
                                          const std::function<void(float)>& progress)>;
  bool save(int mode, const korvi::raw::HeskAdjustValues& values, bool preserveHighlights,
            std::vector<std::uint8_t> profileICC, CameraRawFraming framing, Saver saver);
  bool saving() const { return saving_; }
  // -1 idle, else 0..1.
  float saveProgress() const { return saveProgress_; }
  // The full raster scaled to `longEdge` and developed, with the plug-in
  // when `render` is set, one at a time on the plug-in queue; the completion
  // comes on the main queue whether or not the session is still there.
  void snapshot(int longEdge, const korvi::raw::HeskAdjustValues& values, bool preserveHighlights,
                CameraRawPluginRender render, std::string identifier, nlohmann::json params,
                std::function<void(CameraRawSnapshot)> completion);
  // The queue of the snapshots and of the live plug-in pass's bakes.
  platform::SerialQueue& pluginQueue() { return *pluginQueue_; }
  // Ends the plug-in queue first, waiting for its task at hand, when the
  // pass that uses it goes before the session.
  void closePluginQueue();

 private:
  struct Alive {};
  void lensArrived(std::uint64_t request, std::shared_ptr<const korvi::raw::HeskLensCorrection> lens,
                   const std::string& display);

  std::filesystem::path url_;
  Pictures pictures_;
  CameraRawDevelopListener& listener_;
  std::shared_ptr<CameraRawPreviewSources> shared_;
  std::unique_ptr<platform::SerialQueue> queue_;
  std::unique_ptr<platform::SerialQueue> pluginQueue_;
  // Posts to the main queue reach the session only while this lives.
  std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
  bool haveFullRes_ = false;
  bool decodeDenoise_ = false;
  std::string cameraLine_;
  int rasterWidth_ = 0;
  bool saving_ = false;
  float saveProgress_ = -1;
  std::string lensDisplay_;
  bool lensBusy_ = false;
  std::uint64_t lensRequest_ = 0;
  std::optional<std::tuple<bool, bool, std::string, float, float, float>> lensAsked_;
};

}  // namespace skiabridge
