// The peak memory of three roads that carry a whole page or picture, each
// against a peer doing the same job in the same run:
// - the embedded image of a 300-dpi A4 page (an imported PDF page as a
//   picture), against pdftoppm -r 300 -png drawing and writing the page;
// - a page of a PDF opened as a raster document at 300 dpi, the file read
//   once for its pages, against pdftoppm -r 300 of the same page;
// - an AI console request whose document holds a 24 MP picture (its PNG in
//   the SVG as base64), sent to a loopback fake of the provider, against
//   curl posting the same body streamed from a file.
// "added_MB" is what the road added to the memory resident when it began
// (the document the request carries is already held by the program); the
// peers report their own process's peak. The fake is a python3 process.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/ai/WexoOpenAIClient.h"
#include "bench/raster-formats/process_timing.h"
#include "packages/utilities/app-support/secret_store.h"
#include "platform/base64.h"
#include "platform/http_session.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_image.h"
#include "raster-formats/import/pdf_page_raster.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

korvi::testing::TempDir& temp() {
  static korvi::testing::TempDir dir;
  return dir;
}

// An A4 page drawn by Cairo's PDF surface: text-like strokes over tinted
// blocks, so the page's PNG is neither flat nor noise.
const std::string& a4_page() {
  static const std::string pdf = [] {
    std::string out;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int length) {
          static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
          return CAIRO_STATUS_SUCCESS;
        },
        &out, 595.28, 841.89);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.5);
    cairo_rectangle(cr, 36, 36, 523, 770);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.9, 0.5, 0.1);
    cairo_rectangle(cr, 100, 120, 200, 120);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 0.6);
    for (int line = 0; line < 160; ++line) {
      const double y = 60 + line * 4.6;
      for (int word = 0; word < 12; ++word) {
        const double x = 50 + word * 42 + (line * 7 + word * 13) % 9;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 30 - (word * line) % 11, y + 1.3);
      }
    }
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    std::ofstream(temp() / "a4.pdf", std::ios::binary) << out;
    return out;
  }();
  return pdf;
}

void report_added(benchmark::State& state, long start_kb) {
  const long peak = korvi::testing::peak_rss_kb();
  state.counters["added_MB"] = static_cast<double>(peak - start_kb) / 1024.0;
  korvi::bench::report_memory(state, peak);
}

void BM_EmbeddedPageImageA4At300dpi_Korvi(benchmark::State& state) {
  const std::string& pdf = a4_page();
  korvi::testing::reset_peak_rss();
  const long start = korvi::testing::peak_rss_kb();
  for (auto _ : state) {
    const std::optional<photodoc::RenderedPDFPage> image = photodoc::renderPDFPageImage(pdf, 1);
    if (!image) return state.SkipWithError("the page gave no image");
    benchmark::DoNotOptimize(image->href.data());
  }
  report_added(state, start);
}
BENCHMARK(BM_EmbeddedPageImageA4At300dpi_Korvi)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageAsRasterDocumentA4At300dpi_Korvi(benchmark::State& state) {
  const auto bytes = std::make_shared<const std::string>(a4_page());
  korvi::testing::reset_peak_rss();
  const long start = korvi::testing::peak_rss_kb();
  for (auto _ : state) {
    const std::unique_ptr<photodoc::PdfPages> pdf = photodoc::PdfPages::open(bytes);
    if (!pdf) return state.SkipWithError("the page could not be opened");
    const std::unique_ptr<photodoc::DivuzDocument> doc = photodoc::pdf_page_document(*pdf, 1, 300);
    if (!doc) return state.SkipWithError("the page gave no document");
    benchmark::DoNotOptimize(doc.get());
  }
  report_added(state, start);
}
BENCHMARK(BM_PageAsRasterDocumentA4At300dpi_Korvi)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageA4At300dpi_Pdftoppm(benchmark::State& state) {
  if (!korvi::testing::program_on_path("pdftoppm")) return state.SkipWithError("pdftoppm is not installed");
  a4_page();
  korvi::bench::time_process(state, {"pdftoppm", "-r", "300", "-png", "-singlefile", (temp() / "a4.pdf").string(),
                                     (temp() / "a4-page").string()});
}
BENCHMARK(BM_PageA4At300dpi_Pdftoppm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Reads each request whole and throws it away, answering with a short reply;
// keeps the first body for the peer.
constexpr const char* kServer = R"(import http.server, json, sys, os
reply = json.dumps({'content': [{'type': 'text', 'text': 'ok'}], 'stop_reason': 'end_turn'}).encode()
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *a): pass
    def do_POST(self):
        left = int(self.headers.get('Content-Length', '0'))
        keep = None if os.path.exists(sys.argv[1] + '.body') else open(sys.argv[1] + '.body', 'wb')
        while left > 0:
            piece = self.rfile.read(min(left, 1 << 20))
            if not piece: break
            left -= len(piece)
            if keep: keep.write(piece)
        if keep: keep.close()
        self.send_response(200); self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(reply))); self.end_headers(); self.wfile.write(reply)
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
open(sys.argv[1] + '.tmp', 'w').write(str(s.server_address[1])); os.rename(sys.argv[1] + '.tmp', sys.argv[1])
s.serve_forever()
)";

struct Provider {
  std::string port;
  pid_t pid = -1;
  std::unique_ptr<platform::UserDefaults> defaults;
  std::filesystem::path port_file = temp() / "port";

  Provider() {
    std::ofstream(temp() / "server.py") << kServer;
    defaults = std::make_unique<platform::UserDefaults>(temp() / "defaults.json");
    if (!korvi::testing::program_on_path("python3")) return;
    pid = ::fork();
    if (pid == 0) {
      ::execlp("python3", "python3", (temp() / "server.py").c_str(), port_file.c_str(), nullptr);
      ::_exit(127);
    }
    for (int i = 0; i < 400 && port.empty(); ++i) {
      std::ifstream in(port_file);
      std::getline(in, port);
      if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    defaults->set("WexoAIBaseURL.claude", "http://127.0.0.1:" + port);
    defaults->set("WexoAIProvider", "claude");
    defaults->set("WexoAIResolvedModel.claude", "claude-bench");
    defaults->set("WexoAIResolvedModelAt.claude",
                  std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
    auto secrets = std::make_shared<utilities::MemorySecretStore>();
    brenlow::ai::WexoAIPrefs::useStores({defaults.get(), secrets, &platform::HttpSession::shared(), 1});
  }
  ~Provider() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  static Provider& shared() {
    static Provider provider;
    return provider;
  }
};

// The user message of a vector document holding a 6000 × 4000 picture: its
// PNG (drawn with detail everywhere) as base64 inside the SVG.
std::string document_message(std::size_t* pixel_bytes) {
  constexpr std::int32_t w = 6000, h = 4000;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
  std::uint32_t noise = 12345;
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      noise = noise * 1664525u + 1013904223u;
      std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * w + x) * 3;
      p[0] = static_cast<std::uint8_t>(x / 24 + (noise >> 28));
      p[1] = static_cast<std::uint8_t>(y / 16 + (noise >> 29));
      p[2] = static_cast<std::uint8_t>((x + y) / 40);
    }
  *pixel_bytes = pixels.size();
  photodoc::FlatImage image;
  image.width = w;
  image.height = h;
  image.channels = 3;
  image.bits = 8;
  image.samples = pixels.data();
  std::vector<std::uint8_t> png;
  if (!photodoc::encode_png_image(image, 1, &png, nullptr)) return {};
  pixels = {};
  std::string message = "Current SVG document:\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6000\" height=\"4000\">"
                        "<image width=\"6000\" height=\"4000\" href=\"data:image/png;base64,";
  platform::base64_append(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &message);
  message += "\"/></svg>\n\nUser request: describe the picture";
  return message;
}

void BM_AIRequestFor24MPDocument_Korvi(benchmark::State& state) {
  Provider& f = Provider::shared();
  if (f.port.empty()) return state.SkipWithError("python3 is missing");
  std::size_t pixel_bytes = 0;
  const std::string user = document_message(&pixel_bytes);
  if (user.empty()) return state.SkipWithError("the picture could not be encoded");
  korvi::testing::reset_peak_rss();
  const long start = korvi::testing::peak_rss_kb();
  for (auto _ : state) {
    brenlow::ai::WexoAITask task;
    const std::string reply = brenlow::ai::WexoOpenAIClient::complete(
        task, brenlow::ai::WexoAIPrefs::Provider::claude, "sk-ant-bench", "You describe pictures.", user, {});
    benchmark::DoNotOptimize(reply.data());
  }
  state.counters["pixel_MB"] = static_cast<double>(pixel_bytes) / (1024.0 * 1024.0);
  state.counters["message_MB"] = static_cast<double>(user.size()) / (1024.0 * 1024.0);
  report_added(state, start);
}
BENCHMARK(BM_AIRequestFor24MPDocument_Korvi)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AIRequestFor24MPDocument_Curl(benchmark::State& state) {
  Provider& f = Provider::shared();
  if (f.port.empty()) return state.SkipWithError("python3 is missing");
  if (!korvi::testing::program_on_path("curl")) return state.SkipWithError("curl is not installed");
  const std::filesystem::path body = temp() / "port.body";
  if (!std::filesystem::exists(body)) return state.SkipWithError("run the Korvi request first: it records the body");
  // Streamed from the file, as curl uploads one: its best case.
  korvi::bench::time_process(state, {"curl", "-sS", "--fail", "-o", "/dev/null", "-X", "POST", "-H", "Expect:", "-H",
                                     "Content-Type: application/json", "-H", "x-api-key: sk-ant-bench", "-H",
                                     "anthropic-version: 2023-06-01", "-T", body.string(),
                                     "http://127.0.0.1:" + f.port + "/v1/messages"});
}
BENCHMARK(BM_AIRequestFor24MPDocument_Curl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
