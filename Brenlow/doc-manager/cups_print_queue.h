#pragma once

// The printing service (CUPS): the installed queues, the default queue and
// its default paper with its printable margins, and sending a finished PDF
// page to a queue. A queue that is stopped or refuses jobs is refused here
// with a sentence, so nothing waits unseen in a paused queue. Main thread
// only; every call asks the service afresh.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brenlow {

// A sheet as the queue lists it; sizes and margins in points.
struct WexoPrinterMedia {
  std::string name;  // the PWG media name, "iso_a4_210x297mm"
  double width = 0;
  double height = 0;
  double left = 0, bottom = 0, right = 0, top = 0;
};

// The queues the service knows, in its order.
std::vector<std::string> installedPrinterNames();
bool printerExists(const std::string& name);
// The queue to use: the service's default, else the first; none without
// queues.
std::optional<std::string> defaultPrinter();
// The queue's default sheet; none when the queue lists none.
std::optional<WexoPrinterMedia> printerDefaultMedia(const std::string& printer);

struct WexoPrinterPaper {
  std::optional<std::string> name;  // none when there is no usable paper
  double width = 0;
  double height = 0;
};
// The queue's default paper as the vector Document Setup reads it; an
// empty queue name asks the default queue.
WexoPrinterPaper printerPaper(const std::string& printer);

// The page of a job as the PDF we send draws it, in points: wider than tall
// when it lies across the sheet.
struct WexoPrintSheet {
  double width = 0;
  double height = 0;
};

// Sends `pdf` as one job of `copies` copies titled `title`, asking for the
// sheet of `sheet` (the queue's own name for that size, else its size) and
// the page's orientation, so the queue neither refits the page to its own
// default paper nor crops it; false with a sentence naming the queue when
// it cannot take the job.
bool sendPrintJob(const std::string& printer, const std::filesystem::path& pdf, const std::string& title,
                  int copies, const WexoPrintSheet& sheet, std::string* error);

}  // namespace brenlow
