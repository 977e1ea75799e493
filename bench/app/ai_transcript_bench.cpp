// The AI console's transcript: 2,000 lines appended one by one, each shown
// as it comes (a line per document block, the earlier ones left alone),
// against QPlainTextEdit::appendPlainText of the same lines (target: at
// most 2×). Each reports its peak resident memory.
#include <benchmark/benchmark.h>

#include <QPlainTextEdit>
#include <QTextDocument>

#include <string>
#include <vector>

#include "Brenlow/controls/WexoAITranscriptText.h"
#include "bench/app/bench_qt_app.h"
#include "testing/peak_memory.h"

namespace {

void report_rss(benchmark::State& state) {
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

std::string transcript_line(int i) {
  return i % 3 ? "\u2699 svg_create_path {d:\"M 0 0 L " + std::to_string(i) + " 5\"}"
               : "  \u2192 {\"ok\":true,\"id\":\"svg_" + std::to_string(i) + "\",\"engine\":\"native\"}";
}

void BM_AITranscriptAppend2000(benchmark::State& state) {
  brenlow::app();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    brenlow::WexoAITranscriptText view;
    view.resize(480, 320);
    std::vector<brenlow::ai::WexoAIConsoleLine> lines;
    lines.reserve(2000);
    for (int i = 0; i < 2000; ++i) {
      lines.push_back(brenlow::ai::WexoAIConsoleLine::make(brenlow::ai::WexoAIConsoleLine::Role::info, transcript_line(i)));
      view.show(lines);
    }
    benchmark::DoNotOptimize(view.document()->blockCount());
  }
  report_rss(state);
}

void BM_AITranscriptAppend2000PlainTextEdit(benchmark::State& state) {
  brenlow::app();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    QPlainTextEdit view;
    view.setReadOnly(true);
    view.resize(480, 320);
    for (int i = 0; i < 2000; ++i) view.appendPlainText(QString::fromStdString(transcript_line(i)));
    benchmark::DoNotOptimize(view.document()->blockCount());
  }
  report_rss(state);
}

}  // namespace

BENCHMARK(BM_AITranscriptAppend2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AITranscriptAppend2000PlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(3);
