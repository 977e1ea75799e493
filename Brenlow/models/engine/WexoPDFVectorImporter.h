#pragma once

// Turns one page of a PDF into the SVG text of a new vector document. The
// drawing is done by a child process (the small converter program beside
// Korvi, or Korvi's own "--pdf-to-svg" mode: poppler
// onto a Cairo SVG surface, text as outlines) under time and memory limits,
// so a hostile file cannot take the editor down; the answer is then checked,
// its root tag rewritten (size, view box, namespaces) and its colour mode
// voted from the PDF's content streams (by the child, beside its drawing).
// Main thread for the calls and the completions; the child is waited for on
// the importer's own queue.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/pdf_converter_child.h"
#include "SkiaBridge/pdf-import/WexoPDFColorVote.h"

namespace platform {
class SerialQueue;
}

namespace brenlow {

class WexoPDFVectorImporter {
 public:
  struct Outcome {
    std::string svg;
    // Page size in points as the converter reported it.
    double width = 0;
    double height = 0;
    // The page converted (from 1) and the page count.
    std::int64_t page = 1;
    std::int64_t pages = 1;
    // One line of element counts, for the log.
    std::string coverage;
  };

  // Made on first use, never destroyed.
  static WexoPDFVectorImporter& shared();

  // Completes on the main queue with the finished SVG text, or none when the
  // page could not be turned into vectors (each reason is logged). The
  // bytes are shared, never copied, until the last run lets them go.
  static void importPage(std::shared_ptr<const std::string> pdf, std::int64_t page,
                         std::function<void(std::optional<std::string>)> done);
  void convert(std::shared_ptr<const std::string> pdf, std::int64_t page,
               std::function<void(std::optional<Outcome>)> done);
  // The page as one embedded picture (the six-line document of
  // buildImportedPDFSVG), drawn by the same child under the same limits;
  // none when it cannot be rendered.
  static void importPageImage(std::shared_ptr<const std::string> pdf, std::int64_t page,
                              std::function<void(std::optional<std::string>)> done);

  // The program started as the converter (by default converterBeside the
  // running program's folder) and its limits; tests point it at the built
  // program and shorten them.
  std::string converter_program;
  // The small converter program installed in `folder` when it is an
  // executable file there, else this process's own program, whose
  // "--pdf-to-svg" mode is the same child.
  static std::string converterBeside(const std::filesystem::path& folder);
  PdfConverterLimits limits;

  // PostScript names of the embedded faces adopted in this run. The
  // converter draws text as outlines, so it stays empty in practice.
  std::set<std::string> registered_faces;

  // ---- The converter's answer ----

  // Checks the answer (its header object and the SVG text), finishes the
  // SVG with the colour verdict and builds the outcome; none, with the
  // reason logged, when the page gave nothing usable. `requested` is the
  // clamped page.
  std::optional<Outcome> finish_answer(const nlohmann::json& answer, std::string svg, std::int64_t requested,
                                       skiabridge::WexoPDFColorVerdict verdict);
  // A statistic of the answer: an integer, else a number's whole part, else 0.
  static std::int64_t statCount(const nlohmann::json& stats, const char* key);

  // ---- Finishing the converted SVG ----

  // Finds "@font-face" rules with base64 data, adopts their faces under
  // their PostScript names and renames the font-family attributes that use
  // them. Yields the rules found and the faces adopted.
  static std::pair<std::int64_t, std::int64_t> registerEmbeddedFonts(std::string& svg,
                                                                     std::set<std::string>& registered);
  // The root tag with width, height, viewBox and data-wexo-color-mode
  // written anew and the namespaces the engine expects; text without a
  // root tag comes back unchanged.
  static std::string normalizeRoot(std::string_view svg, std::string_view colour_mode, double width, double height);
  // A length as SVG text: two decimals at most, whole numbers bare.
  static std::string formatLength(double value);

 private:
  WexoPDFVectorImporter();
  // Runs the child with `args` on the queue and hands its run over on the
  // main queue, after its messages were logged.
  void run_child(std::shared_ptr<const std::string> pdf, std::vector<std::string> args,
                 std::function<void(PdfConverterRun&)> done);
  std::shared_ptr<platform::SerialQueue> queue_;
};

}  // namespace brenlow
