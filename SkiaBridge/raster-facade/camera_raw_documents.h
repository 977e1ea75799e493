#pragma once

// The raster facade's camera-raw documents: which files are camera raw and
// who can develop them, the process-wide stash through which the camera-raw
// window hands its 16-bit develop to the open road, the develop state's XMP
// (a sidecar beside the file, else the packet inside it), and the open of a
// camera-raw file from the stash or, without one, through the raw decoder
// with what the XMP says of orientation and crop applied. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skiabridge {

class RasterSession;

// A picture the system decoder read for the develop: upright, linear-light
// sRGB as RGBA halves, opaque, rows top down.
struct CameraRawSystemPicture {
  int width = 0, height = 0;
  std::vector<std::uint16_t> halves;
};

class CameraRawDocuments {
 public:
  explicit CameraRawDocuments(RasterSession& session);
  CameraRawDocuments(const CameraRawDocuments&) = delete;
  CameraRawDocuments& operator=(const CameraRawDocuments&) = delete;

  // The extension, lower-cased, is one of the camera-raw list; "raw" never is.
  static bool isCameraRawFilename(const std::string& filename);
  // A camera file by its name, or a ".raw" file the raw decoder recognises.
  static bool isCameraRawURL(const std::filesystem::path& url);
  // 0 not camera raw, 1 camera raw the camera-raw window cannot develop, 2
  // camera raw it can develop.
  static int developerForCameraRawURL(const std::filesystem::path& url);
  // The application says whether its camera-raw window exists (a headless
  // process has none, so its camera files take the decoder road).
  static void setCameraRawWindowAvailable(bool available);
  static bool cameraRawWindowAvailable();
  // Where the open reports its progress (fraction, status); the window's
  // opening progress panel in the application.
  static void setOpeningProgressReporter(std::function<void(double, const std::string&)> reporter);

  // The stash: 16-bit RGBA, 8 bytes a pixel, rows `rowBytes` apart, alpha
  // ignored; one entry per standardized path, consumed by the next open.
  static void stashDevelopedCameraRawPixels(std::vector<std::uint8_t> pixels, std::int64_t width,
                                            std::int64_t height, std::int64_t rowBytes,
                                            std::vector<std::uint8_t> iccProfile, const std::filesystem::path& url);
  static bool hasStashedCameraRawPixelsForURL(const std::filesystem::path& url);
  static void dropStashedCameraRawPixelsForURL(const std::filesystem::path& url);

  // The develop state's XMP text, or none; `sidecar` gets the sidecar it
  // came from (empty when it was embedded or absent).
  static std::optional<std::string> developStateXMPForURL(const std::filesystem::path& url,
                                                          std::filesystem::path* sidecar);
  // The rotation the develop must still add for what the XMP's orientation
  // says beyond the file's own: an Exif code 1 to 8.
  static std::int32_t xmpOrientationResidualForURL(const std::filesystem::path& url);

  // The XMP value of a qualified key, attribute form first, then element form.
  static std::optional<std::string> xmpValue(const std::string& xmp, const std::string& key);
  static bool xmpTrue(const std::string& value);

  // A file no raw decoder reads (the Camera Raw filter's TIFF, a preview
  // source) through the system decoder, turned upright by its own
  // orientation; false for no picture, more than 150 million pixels or
  // memory running out. Any thread.
  static bool decodeForDevelop(const std::filesystem::path& url, CameraRawSystemPicture* out);

  bool openCameraRawData(const std::string& bytes, const std::filesystem::path& url, std::string* error);

  // The note of the last camera-raw open ("" when none) and the XMP it found.
  const std::string& lastRawNote() const { return lastRawNote_; }
  const std::optional<std::string>& sourceXMP() const { return sourceXMP_; }
  const std::filesystem::path& sourceXMPSidecarURL() const { return sourceXMPSidecarURL_; }

 private:
  bool openStashed(const std::filesystem::path& url, std::string* error);
  bool openThroughDecoder(const std::filesystem::path& url, int developer, std::string* error);
  void openedClean();

  RasterSession& session_;
  std::string lastRawNote_;
  std::optional<std::string> sourceXMP_;
  std::filesystem::path sourceXMPSidecarURL_;
};

}  // namespace skiabridge
