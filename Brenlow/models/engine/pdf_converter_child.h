#pragma once

// Runs the PDF converter as a child process ("Korvi --pdf-to-svg"): the
// bytes go to its standard input, its standard output comes back whole,
// its standard error line by line. A child that outlives its time or grows
// past its memory is killed, so a hostile file costs the editor nothing but
// the wait. Blocks the calling thread: never call it on the main thread.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brenlow {

struct PdfConverterLimits {
  std::chrono::milliseconds time{std::chrono::seconds(90)};
  // Resident memory of the child.
  std::size_t memory = std::size_t{2} << 30;
  // Standard output kept; a child writing more is killed.
  std::size_t output = std::size_t{1} << 30;
};

struct PdfConverterRun {
  bool started = false;
  // Ended by itself with exit status 0.
  bool succeeded = false;
  bool out_of_time = false;
  bool out_of_memory = false;
  std::string output;
  // Its standard error, one entry per line, as written (not yet cleaned).
  std::vector<std::string> messages;
  // Why it could not start, or how it ended when it failed.
  std::string failure;
};

PdfConverterRun run_pdf_converter_child(const std::string& program, const std::vector<std::string>& args,
                                        std::string_view input, const PdfConverterLimits& limits);

// Text that came from a file, fit for one log line: malformed UTF-8
// replaced, control characters (C0, DEL, C1) dropped, at most `limit` bytes.
std::string loggable_page_text(std::string_view text, std::size_t limit = 300);

}  // namespace brenlow
