// TIFF and PSD through the native layered readers and writers: the
// process-wide file hooks, and the facade's names for the file road's
// TIFF and PSD methods.
#include <mutex>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/adjustment_layer_filters.h"
#include "SkiaBridge/raster-facade/camera_raw_develop_cache.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/raster-facade/file_road.h"

namespace skiabridge {

// Sets the process-wide hooks once, then passes TIFF and PSD reading and writing to files_. The
// lastTiff queries mostly read one record, lastTiffExtras, so their answers change together when
// that record does. Reading and writing go through the same job, which therefore can use what it
// kept from the read.
void WexoDivuzModel::initializeClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    installPathHooks();
    SmartObjects::installRasterizer();
    install_adjustment_layer_hook();
    CameraRawDevelopCache::installRenderer();
    FileRoad::installLayeredImportRenderer();
  });
}

bool WexoDivuzModel::lastTiffUsedForeignDecoder() const { return files_->lastTiffExtras().used_foreign_decoder; }

bool WexoDivuzModel::lastTiffHasPhotoshopLayers() const { return files_->lastTiffExtras().has_photoshop_layers; }

// Presence is judged by content, so a block of zero length counts as absent.
bool WexoDivuzModel::lastTiffHasBQPR() const { return !files_->lastTiffExtras().private_block.empty(); }

bool WexoDivuzModel::lastTiffHasImageResources() const { return !files_->lastTiffExtras().image_resources.empty(); }

std::string WexoDivuzModel::lastTiffSoftware() const { return files_->lastTiffSoftware(); }

// The address of the job's own record and so never null; a null test cannot tell whether a TIFF
// has been read. The contents may change with a later read.
const phototiff::TiffReadExtras* WexoDivuzModel::lastTiffExtras() const { return &files_->lastTiffExtras(); }

bool WexoDivuzModel::openTIFFAtPath(const std::string& path, std::string* error) {
  return files_->openTIFFAtPath(path, error);
}

// The string is used as a byte buffer, so build it with an explicit length, as file data may
// contain zeros.
bool WexoDivuzModel::openTIFFData(const std::string& data, std::string* error) {
  return files_->openTIFFData(data, error);
}

bool WexoDivuzModel::writeTIFFToURL(const std::filesystem::path& url, std::string* error) {
  return files_->writeTIFFToURL(url, error);
}

bool WexoDivuzModel::encodeTIFF(std::vector<std::uint8_t>* out, std::string* error) const {
  return files_->encodeTIFF(out, error);
}

// Returns an encoder to be run later, not the bytes. This error string covers making it, and the
// encoder takes another for its own run. Test the result first, since calling an empty
// std::function throws.
std::function<bool(std::vector<std::uint8_t>*, std::string*)> WexoDivuzModel::tiffEncoderOfCopy(
    std::string* error) const {
  return files_->tiffEncoderOfCopy(error);
}

bool WexoDivuzModel::openPSDData(const std::string& data, std::string* error) {
  return files_->openPSDData(data, error);
}

const std::string& WexoDivuzModel::lastPSDNote() const { return files_->lastPSDNote(); }

// large is the caller's choice. requiresLargeDocumentFormat is not consulted here, so ask it
// beforehand.
bool WexoDivuzModel::writePSDToURL(const std::filesystem::path& url, bool large, std::string* error) {
  return files_->writePSDToURL(url, large, error);
}

std::uint64_t WexoDivuzModel::estimatedPSDBytes() const { return files_->estimatedPSDBytes(); }

bool WexoDivuzModel::requiresLargeDocumentFormat() const { return files_->requiresLargeDocumentFormat(); }

}  // namespace skiabridge
