/*
 * Turns a PDF page into SVG text by running a converter child and judging what it prints. Both
 * import paths go through run_child, which waits for the child on the importer's queue and brings
 * the result back to the main queue. The child's output is one line of JSON followed by the SVG. A
 * vector import passes both to finish_answer, which checks the size and element counts and then
 * rewrites the root tag, while a picture import returns the text after the first line as it came.
 * A failed import completes with an empty optional.
 */
#include "Brenlow/models/engine/WexoPDFVectorImporter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "SkiaBridge/pdf-import/pdf_page_svg.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/serial_queue.h"

namespace brenlow {

namespace {

using utilities::QiroLogger;

// The converter helper's name, beside the Korvi program.
constexpr const char* kPdfConverterProgram = "korvi-pdf-to-svg";

// The child's messages logged for one import; the rest are dropped.
constexpr std::size_t kLoggedMessages = 40;

// Cuts toward zero, so 595.28 gives "595". The finite test comes first because casting NaN or
// infinity to an integer is undefined.
std::string whole_text(double value) {
  if (!std::isfinite(value)) return "0";
  return std::to_string(static_cast<long long>(std::trunc(value)));
}

// The shortest text that reads back exactly, with ".0" for whole numbers.
std::string exact_text(double value) {
  std::string text = platform::format_shortest(value, platform::ShortestForm::Fixed);
  if (std::isfinite(value) && text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

// The converter is chosen once, here. A helper installed later is not noticed unless
// converter_program is set again.
WexoPDFVectorImporter::WexoPDFVectorImporter()
    : converter_program(converterBeside(platform::program_dir())),
      queue_(std::make_shared<platform::SerialQueue>("org.korvi.pdf-vector-import")) {}

std::string WexoPDFVectorImporter::converterBeside(const std::filesystem::path& folder) {
  // Starting the whole application as the child costs most of a small
  // page's import in loading its libraries; the helper links the
  // conversion alone.
  if (!folder.empty()) {
    const std::filesystem::path helper = folder / kPdfConverterProgram;
    struct stat st {};
    // The regular-file test is needed beside access, because a directory that may be searched also
    // passes X_OK.
    if (::stat(helper.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(helper.c_str(), X_OK) == 0) {
      return helper.string();
    }
  }
  // Linux keeps this link pointing at the running executable, so the fallback needs no folder and
  // also works when the given one is empty.
  return "/proc/self/exe";
}

WexoPDFVectorImporter& WexoPDFVectorImporter::shared() {
  // The completion made in convert holds a bare `this`. It stays valid because this object is
  // never deleted.
  static WexoPDFVectorImporter* importer = new WexoPDFVectorImporter();
  return *importer;
}

void WexoPDFVectorImporter::importPage(std::shared_ptr<const std::string> pdf, std::int64_t page,
                                       std::function<void(std::optional<std::string>)> done) {
  shared().convert(std::move(pdf), page, [done = std::move(done)](std::optional<Outcome> outcome) {
    if (!outcome) {
      done(std::nullopt);
      return;
    }
    QiroLogger::shared().debug("native PDF import: page " + std::to_string(outcome->page) + "/" +
                               std::to_string(outcome->pages) + " reconstructed as VECTORS (" + outcome->coverage +
                               ") on a " + whole_text(outcome->width) + "×" + whole_text(outcome->height) +
                               " pt artboard");
    done(std::move(outcome->svg));
  });
}

void WexoPDFVectorImporter::run_child(std::shared_ptr<const std::string> pdf, std::vector<std::string> args,
                                      std::function<void(PdfConverterRun&)> done) {
  // One run object is shared by both closures: the queue fills it, then the main queue reads it.
  // The two steps follow each other, so no lock is needed.
  auto run = std::make_shared<PdfConverterRun>();
  // The program and limits are copied at the time of the call, so changing the members afterwards
  // affects later runs only and cannot race with the queue. The captured pdf pointer keeps the
  // bytes alive while the child reads them.
  queue_->async([run, program = converter_program, run_limits = limits, pdf = std::move(pdf), args = std::move(args),
                 done = std::move(done)]() mutable {
    *run = run_pdf_converter_child(program, args, *pdf, run_limits);
    platform::main_queue_post([run, done = std::move(done)] {
      std::size_t logged = 0;
      for (const std::string& message : run->messages) {
        // Messages that come out empty still use up the allowance, since the count rises before
        // the text is looked at.
        if (logged++ == kLoggedMessages) break;
        const std::string line = loggable_page_text(message);
        if (!line.empty()) QiroLogger::shared().debug("PDF vector import · " + line);
      }
      // A child that did not start is logged here for both kinds of import, and done still runs,
      // so callers must test the run themselves.
      if (!run->started) {
        QiroLogger::shared().error("PDF vector import: the converter process could not be started — " +
                                   loggable_page_text(run->failure));
      }
      done(*run);
    });
  });
}

namespace {

// The answer line of a run that ended well; null otherwise.
nlohmann::json answer_header(const PdfConverterRun& run, std::size_t* line_end) {
  *line_end = run.output.find('\n');
  // line_end is set even when null is returned and may then be npos, so callers use it only after
  // the header proved to be an object.
  if (!run.succeeded || *line_end == std::string::npos) return nullptr;
  // With exceptions turned off, bad JSON gives a discarded value. That is not an object either, so
  // callers catch it with the same is_object test as null.
  return nlohmann::json::parse(run.output.begin(), run.output.begin() + static_cast<long>(*line_end), nullptr, false);
}

void log_no_verdict(const PdfConverterRun& run) {
  QiroLogger::shared().warning(
      "PDF vector import: no verdict from the converter (timeout after 90s, or a dead converter process" +
      (run.failure.empty() ? std::string() : ": " + run.failure) + ")");
}

}  // namespace

void WexoPDFVectorImporter::convert(std::shared_ptr<const std::string> pdf, std::int64_t page,
                                    std::function<void(std::optional<Outcome>)> done) {
  if (!pdf || pdf->empty()) {
    // Posted rather than called directly, so done does not run inside the caller's own call, just
    // as with a real run.
    platform::main_queue_post([done = std::move(done)] { done(std::nullopt); });
    return;
  }
  // Zero and negative pages become 1, while 2 and above pass through. The upper end is not checked
  // here because the page count is not known yet.
  const std::int64_t clamped = page >= 2 ? page : 1;
  run_child(std::move(pdf), {"--pdf-to-svg", std::to_string(clamped)},
            [this, clamped, done = std::move(done)](PdfConverterRun& run) {
              if (!run.started) {
                QiroLogger::shared().warning("PDF vector import: the offscreen converter could not be started");
                done(std::nullopt);
                return;
              }
              std::size_t line_end = 0;
              const nlohmann::json header = answer_header(run, &line_end);
              if (!header.is_object()) {
                log_no_verdict(run);
                done(std::nullopt);
                return;
              }
              // The child voted on the page's colours beside its drawing.
              const auto mode = header.find("colorMode");
              // A missing or non-text colour mode is no error; it counts as undecided, which
              // finish_answer writes as cmyk.
              const skiabridge::WexoPDFColorVerdict verdict =
                  mode != header.end() && mode->is_string() ? skiabridge::color_mode_verdict(mode->get<std::string>())
                                                            : skiabridge::WexoPDFColorVerdict::undecided;
              // The header was parsed into its own values, so its text can go. For an output of
              // {"ok":true}, a newline and the SVG, line_end is 11 and the first 12 characters are
              // erased.
              run.output.erase(0, line_end + 1);
              done(finish_answer(header, std::move(run.output), clamped, verdict));
            });
}

void WexoPDFVectorImporter::importPageImage(std::shared_ptr<const std::string> pdf, std::int64_t page,
                                            std::function<void(std::optional<std::string>)> done) {
  if (!pdf || pdf->empty()) {
    platform::main_queue_post([done = std::move(done)] { done(std::nullopt); });
    return;
  }
  shared().run_child(std::move(pdf), {"--pdf-to-svg", std::to_string(page), "--as-image"},
                     [done = std::move(done)](PdfConverterRun& run) {
                       std::size_t line_end = 0;
                       const nlohmann::json header = answer_header(run, &line_end);
                       if (!header.is_object()) {
                         // A child that never started was already logged by run_child, so only one
                         // that ran without a readable answer is reported here.
                         if (run.started) log_no_verdict(run);
                         done(std::nullopt);
                         return;
                       }
                       const auto ok = header.find("ok");
                       // Only a JSON true counts as success; the number 1 or the text "true" does
                       // not. The last test catches an answer with nothing after its first line.
                       if (ok == header.end() || !ok->is_boolean() || !ok->get<bool>() ||
                           line_end + 1 >= run.output.size()) {
                         done(std::nullopt);
                         return;
                       }
                       done(run.output.substr(line_end + 1));
                     });
}

std::int64_t WexoPDFVectorImporter::statCount(const nlohmann::json& stats, const char* key) {
  if (!stats.is_object()) return 0;
  const auto it = stats.find(key);
  if (it == stats.end()) return 0;
  // The JSON library counts unsigned numbers as integers too, so this branch takes all whole
  // counts. Only numbers stored as floating point go on to the next one, where 3.9 gives 3.
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) {
    const double value = it->get<double>();
    return std::isfinite(value) ? static_cast<std::int64_t>(value) : 0;
  }
  return 0;
}

std::optional<WexoPDFVectorImporter::Outcome> WexoPDFVectorImporter::finish_answer(
    const nlohmann::json& answer, std::string svg, std::int64_t requested, skiabridge::WexoPDFColorVerdict verdict) {
  const auto ok = answer.find("ok");
  // The type is tested before the value is read, because get throws on a mismatched type.
  if (ok == answer.end() || !ok->is_boolean() || !ok->get<bool>() || svg.empty()) {
    const auto error = answer.find("error");
    const std::string reason =
        error != answer.end() && error->is_string() ? loggable_page_text(error->get<std::string>()) : "unknown error";
    QiroLogger::shared().warning("PDF vector import: poppler could not convert this page — " + reason);
    return std::nullopt;
  }
  // A missing or non-numeric size becomes 0, which the size test below rejects.
  const auto number = [&answer](const char* key) {
    const auto it = answer.find(key);
    return it != answer.end() && it->is_number() ? it->get<double>() : 0.0;
  };
  const double width = number("width"), height = number("height");
  // Written as a negated test so that NaN, which fails every comparison, is refused as well.
  if (!(width > 0 && height > 0)) {
    QiroLogger::shared().warning("PDF vector import: the converted page has no usable size (" + exact_text(width) +
                                 "×" + exact_text(height) + ")");
    return std::nullopt;
  }
  // The reference below needs an object that outlives the expression, so a static empty one stands
  // in when the answer has no statistics. Each count then reads as 0 and the page is refused.
  static const nlohmann::json no_stats = nlohmann::json::object();
  const auto stats_it = answer.find("stats");
  const nlohmann::json& stats = stats_it != answer.end() && stats_it->is_object() ? *stats_it : no_stats;
  const std::int64_t paths = statCount(stats, "paths"), texts = statCount(stats, "texts"),
                     images = statCount(stats, "images"), uses = statCount(stats, "uses");
  // Gradients, patterns and clips are left out of the sum because they paint nothing by
  // themselves. A page with 3 gradients and no paths, texts, images or uses is therefore refused.
  if (paths + texts + images + uses < 1) {
    QiroLogger::shared().warning("PDF vector import: the page converted to 0 drawable elements — falling back");
    return std::nullopt;
  }
  const auto [rules, adopted] = registerEmbeddedFonts(svg, registered_faces);
  // Anything but a clear rgb verdict gives cmyk, the undecided case included.
  const std::string mode = verdict == skiabridge::WexoPDFColorVerdict::rgb ? "rgb" : "cmyk";
  Outcome outcome;
  outcome.svg = normalizeRoot(svg, mode, width, height);
  outcome.coverage = "paths=" + std::to_string(paths) + " texts=" + std::to_string(texts) +
                     " images=" + std::to_string(images) + " gradients=" +
                     std::to_string(statCount(stats, "gradients")) + " patterns=" +
                     std::to_string(statCount(stats, "patterns")) + " clips=" +
                     std::to_string(statCount(stats, "clips")) + " uses=" + std::to_string(uses) +
                     " fonts=" + std::to_string(adopted) + "/" + std::to_string(rules);
  const std::int64_t blobs = statCount(stats, "blobRefs");
  // Surviving references are only reported; the outcome is still returned.
  if (blobs > 0) {
    QiroLogger::shared().warning("PDF vector import: " + std::to_string(blobs) +
                                 " blob: reference(s) survived the conversion — those resources will not render");
  }
  outcome.width = width;
  outcome.height = height;
  const auto page_it = answer.find("page");
  // The child's own page number wins over the requested one. Without a usable number the log shows
  // the clamped request, and the page count falls back to 1.
  outcome.page = page_it != answer.end() && page_it->is_number_integer() ? page_it->get<std::int64_t>() : requested;
  const auto pages_it = answer.find("pages");
  outcome.pages = pages_it != answer.end() && pages_it->is_number_integer() ? pages_it->get<std::int64_t>() : 1;
  return outcome;
}

}  // namespace brenlow
