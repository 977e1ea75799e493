/*
 * Lists the CUPS queues, reads a queue's default sheet and sends a PDF to a queue as a job. Queue
 * lookups go through Destinations, which fetches the list anew and frees it on leaving scope, so
 * names are copied out as strings before the functions return. For the sheet and job functions an
 * empty printer name means the default queue. Sizes are points outside and hundredths of a
 * millimetre towards CUPS.
 */
#include "Brenlow/doc-manager/cups_print_queue.h"

#include <cups/cups.h>
#include <cups/pwg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/set_error.h"

namespace brenlow {

namespace {

constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;

// Owns the list CUPS allocated. Queues found through it point into that list and die with it, and
// copying is barred because two owners would free it twice.
struct Destinations {
  cups_dest_t* list = nullptr;
  int count = 0;
  Destinations() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &list); }
  ~Destinations() { cupsFreeDests(count, list); }
  Destinations(const Destinations&) = delete;
  Destinations& operator=(const Destinations&) = delete;
  cups_dest_t* find(const std::string& name) const {
    // An empty name finds nothing here; callers that take it as the default queue use preferred()
    // instead.
    return name.empty() ? nullptr : cupsGetDest(name.c_str(), nullptr, count, list);
  }
  // The queue marked default, or the first listed when none is marked; null only for an empty
  // list.
  cups_dest_t* preferred() const {
    for (int i = 0; i < count; ++i)
      if (list[i].is_default) return &list[i];
    return count > 0 ? &list[0] : nullptr;
  }
};

std::string last_error() {
  const char* text = cupsLastErrorString();
  return text && *text ? text : "the printing service did not answer";
}

std::string quoted(const std::string& name) { return "\u201c" + name + "\u201d"; }

// Rounds to the nearest unit: 612 pt gives 21590 and 792 pt gives 27940.
int hundredths_mm(double points) { return static_cast<int>(std::lround(points / kPointsPerHundredthMm)); }

// The PWG name of the upright sheet under `sheet` ("na_letter_8.5x11in", or
// a custom name for a size no standard has). The service maps it to the
// queue's own name for that size; a name the queue lists for a variant of
// the size (its borderless Letter) is one its driver may not know.
std::string media_name(const WexoPrintSheet& sheet) {
  // The shorter side is taken as the width, so 792 × 612 and 612 × 792 name the same sheet;
  // sendPrintJob passes the orientation separately.
  const int width = hundredths_mm(std::min(sheet.width, sheet.height));
  const int length = hundredths_mm(std::max(sheet.width, sheet.height));
  if (const pwg_media_t* pwg = pwgMediaForSize(width, length); pwg && pwg->pwg) return pwg->pwg;
  // An empty name makes sendPrintJob leave the media option out.
  return {};
}

}  // namespace

std::vector<std::string> installedPrinterNames() {
  Destinations dests;
  std::vector<std::string> names;
  // An instance is a saved set of options for a queue, so skipping those lists each queue once,
  // under its plain name.
  for (int i = 0; i < dests.count; ++i)
    if (dests.list[i].instance == nullptr) names.emplace_back(dests.list[i].name);
  return names;
}

bool printerExists(const std::string& name) {
  Destinations dests;
  return dests.find(name) != nullptr;
}

std::optional<std::string> defaultPrinter() {
  Destinations dests;
  if (cups_dest_t* dest = dests.preferred()) return std::string(dest->name);
  return std::nullopt;
}

std::optional<WexoPrinterMedia> printerDefaultMedia(const std::string& printer) {
  Destinations dests;
  cups_dest_t* dest = printer.empty() ? dests.preferred() : dests.find(printer);
  if (dest == nullptr) return std::nullopt;
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  if (info == nullptr) return std::nullopt;
  cups_size_t size{};
  const int found = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
  // Can be freed already, because the size struct holds its own copy of the media name.
  cupsFreeDestInfo(info);
  if (!found || size.width <= 0 || size.length <= 0) return std::nullopt;
  // A queue described by a PPD gives its sheets in whole points, which the
  // service turns into whole hundredths of a millimetre (A4 comes back as
  // 594.99 × 842.00 pt); a self-describing name such as "iso_a4_210x297mm"
  // holds the exact size.
  if (const pwg_media_t* named = pwgMediaForPWG(size.media);
      named && std::abs(named->width - size.width) <= 50 && std::abs(named->length - size.length) <= 50) {
    // The match allows half a millimetre a side. A4 reported as 594.99 pt is 20990, 10 away from
    // 21000, so the exact width is used and comes out as 595.28 pt. The margins stay as reported.
    size.width = named->width;
    size.length = named->length;
  }
  WexoPrinterMedia media;
  media.name = size.media;
  media.width = size.width * kPointsPerHundredthMm;
  media.height = size.length * kPointsPerHundredthMm;
  media.left = size.left * kPointsPerHundredthMm;
  media.bottom = size.bottom * kPointsPerHundredthMm;
  media.right = size.right * kPointsPerHundredthMm;
  media.top = size.top * kPointsPerHundredthMm;
  return media;
}

WexoPrinterPaper printerPaper(const std::string& printer) {
  WexoPrinterPaper paper;
  const std::optional<WexoPrinterMedia> media = printerDefaultMedia(printer);
  // Without a usable sheet the caller gets a default-constructed paper.
  if (!media || !(media->width > 0) || !(media->height > 0)) return paper;
  // An empty name is replaced by the default queue's real one, picked by the same rule as its
  // media.
  paper.name = printer.empty() ? defaultPrinter().value_or("") : printer;
  paper.width = media->width;
  paper.height = media->height;
  return paper;
}

// Everything that can be checked beforehand is checked before the job is created, so those
// refusals leave nothing in the queue. Each failure returns through platform::refuse with a
// message.
bool sendPrintJob(const std::string& printer, const std::filesystem::path& pdf, const std::string& title,
                  int copies, const WexoPrintSheet& sheet, std::string* error) {
  Destinations dests;
  cups_dest_t* dest = printer.empty() ? dests.preferred() : dests.find(printer);
  if (dest == nullptr)
    return platform::refuse(error, printer.empty() ? std::string("No printer is installed.")
                                                   : "The printer " + quoted(printer) + " is not installed.");
  const std::string name = dest->name;
  // 5 is the IPP state for a stopped printer. A queue that reports no state is not refused here.
  if (const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
      state && std::string(state) == "5") {
    const char* why = cupsGetOption("printer-state-message", dest->num_options, dest->options);
    return platform::refuse(error, "The printer " + quoted(name) + " is stopped" +
                                       (why && *why ? std::string(" (") + why + ")" : std::string()) +
                                       "; nothing was printed.");
  }
  if (const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
      accepting && std::string(accepting) == "false")
    return platform::refuse(error, "The printer " + quoted(name) + " does not accept jobs; nothing was printed.");

  std::ifstream in(pdf, std::ios::binary);
  if (!in) return platform::refuse(error, "The page to print could not be read.");
  // The service's own connection: a queue of the service is reached through
  // it, whatever address the queue advertises.
  http_t* http = CUPS_HTTP_DEFAULT;
  cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
  if (info == nullptr) return platform::refuse(error, "The printer " + quoted(name) + " could not be asked: " + last_error() + ".");
  // Frees the queue's info on every return below, while the calls go on using the raw pointer.
  std::unique_ptr<cups_dinfo_t, void (*)(cups_dinfo_t*)> dest_info(info, cupsFreeDestInfo);

  cups_option_t* options = nullptr;
  int option_count = 0;
  // Zero or negative copies are sent as 1.
  const std::string copies_text = std::to_string(std::max(1, copies));
  // cupsAddOption may move the array and returns the new count, so both are carried from call to
  // call and freed together on either path below.
  option_count = cupsAddOption(CUPS_COPIES, copies_text.c_str(), option_count, &options);
  if (sheet.width > 0 && sheet.height > 0) {
    const std::string media = media_name(sheet);
    if (!media.empty()) option_count = cupsAddOption(CUPS_MEDIA, media.c_str(), option_count, &options);
    // A square sheet counts as portrait.
    option_count = cupsAddOption(CUPS_ORIENTATION, sheet.width > sheet.height ? CUPS_ORIENTATION_LANDSCAPE
                                                                                : CUPS_ORIENTATION_PORTRAIT,
                                 option_count, &options);
  }
  int job = 0;
  const ipp_status_t created = cupsCreateDestJob(http, dest, info, &job, title.c_str(), option_count, options);
  // Statuses up to this one are IPP successes; a job without a positive id counts as refused too.
  if (created > IPP_STATUS_OK_CONFLICTING || job <= 0) {
    cupsFreeOptions(option_count, options);
    return platform::refuse(error, "The printer " + quoted(name) + " refused the job: " + last_error() + ".");
  }
  // The final 1 marks this as the job's last document. CONTINUE means the service is ready for the
  // data.
  bool sent = cupsStartDestDocument(http, dest, info, job, title.c_str(), CUPS_FORMAT_PDF, option_count, options, 1) ==
              HTTP_STATUS_CONTINUE;
  cupsFreeOptions(option_count, options);
  std::vector<char> chunk(1 << 16);
  while (sent && in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const std::streamsize got = in.gcount();
    // A short last read ends the stream, yet its bytes are still counted and written: 150000 bytes
    // go out as 65536, 65536 and 18928.
    if (got > 0 && cupsWriteRequestData(http, chunk.data(), static_cast<size_t>(got)) != HTTP_STATUS_CONTINUE)
      sent = false;
  }
  // Called even after a failed write, to end the request that was started.
  const ipp_status_t finished = cupsFinishDestDocument(http, dest, info);
  if (!sent || finished > IPP_STATUS_OK_CONFLICTING) {
    // The job already exists by now, so the service is asked to cancel it rather than keep a
    // partial document.
    cupsCancelDestJob(http, dest, job);
    return platform::refuse(error, "The page could not be sent to " + quoted(name) + ": " + last_error() + ".");
  }
  return true;
}

}  // namespace brenlow
