// Opening the Settings window on each of its panes, cold and warm, against a
// plain QDialog holding the same kind and number of widgets in the same
// tree, and the Plug-ins pane over 500 bundles against find listing them.
//
// Cold is the first opening in a fresh process: each iteration starts this
// program again with --cold, which opens once and prints its time and peak
// resident memory (the application object is made before the clock starts,
// alike for both). Warm is opening again in this process. An opening builds
// the window on the pane, shows it, lets the queued work run and renders it
// whole; the Plug-ins pane waits for the list's scan and the pane's update.
// The controller's own modal loop is left out: it waits a fixed moment for
// the window manager, which is no cost of the window.
#include <benchmark/benchmark.h>

#include "bench/platform/loud_failures.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "Brenlow/models/settings/WexoSettingsSection.h"
#include "Brenlow/models/settings/WexoSettingsView.h"
#include "Brenlow/settings/WexoSettingsWindowController.h"
#include "bench/app/bench_qt_app.h"
#include "platform/main_queue.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

constexpr int kBundles = 500;
constexpr QSize kWindowSize(560, 480);

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report_rss(benchmark::State& state) {
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

WexoSettingsSection section_at(int index) { return wexo_settings_sections()[static_cast<std::size_t>(index)].section; }
std::string section_name(int index) { return std::string(wexo_settings_sections()[static_cast<std::size_t>(index)].raw); }

void run_queued_work() {
  QCoreApplication::processEvents();
  platform::drain_main_queue();
  QCoreApplication::processEvents();
}

// The Plug-ins pane is whole once the list has scanned and the pane updated
// from it; bounded, so a scan that never ends fails the run instead.
bool settle_plugin_list() {
  const WexoOFXMenuPlugins& list = WexoOFXMenuPlugins::shared();
  const Clock::time_point start = Clock::now();
  while (list.scanning() || !list.plugins()) {
    if (ms_since(start) > 60'000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    platform::drain_main_queue();
  }
  run_queued_work();
  return true;
}

QDialog* open_settings(WexoSettingsSection section) {
  WexoSettingsView::pending_section() = std::string(wexo_settings_section_raw(section));
  WexoSettingsWindowController& settings = WexoSettingsWindowController::shared();
  QDialog* window = settings.ensureWindow();
  WexoSettingsView::pending_section().reset();
  window->show();
  run_queued_work();
  if (section == WexoSettingsSection::plugins && !settle_plugin_list()) return nullptr;
  benchmark::DoNotOptimize(window->grab());
  return window;
}

void close_window(QDialog* window) {
  if (!window) return;
  window->done(QDialog::Rejected);
  run_queued_work();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- the plain dialog: the pane's widget tree, rebuilt from Qt's own kinds

struct Node {
  std::string kind;
  bool row = false;  // children laid out in a row, else a column
  std::vector<std::string> texts;
  std::vector<Node> children;
};

std::string kind_of(const QWidget* w) {
  static const char* const kinds[] = {"QCheckBox", "QRadioButton", "QPushButton", "QToolButton", "QComboBox",
                                      "QDoubleSpinBox", "QSpinBox", "QLineEdit", "QPlainTextEdit", "QTextEdit",
                                      "QListWidget", "QScrollArea", "QSlider", "QProgressBar", "QGroupBox",
                                      "QLabel", "QFrame"};
  for (const char* kind : kinds)
    if (w->inherits(kind)) return kind;
  return "QWidget";
}

Node census(const QWidget* w) {
  Node node;
  node.kind = kind_of(w);
  node.row = qobject_cast<const QHBoxLayout*>(w->layout()) != nullptr;
  if (auto* label = qobject_cast<const QLabel*>(w)) node.texts.push_back(label->text().toStdString());
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) node.texts.push_back(button->text().toStdString());
  if (auto* group = qobject_cast<const QGroupBox*>(w)) node.texts.push_back(group->title().toStdString());
  if (auto* combo = qobject_cast<const QComboBox*>(w))
    for (int i = 0; i < combo->count(); ++i) node.texts.push_back(combo->itemText(i).toStdString());
  // A composite's inner parts come with it.
  if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
      qobject_cast<const QAbstractSpinBox*>(w))
    return node;
  // What the window shows: a part it keeps hidden until needed is left out.
  for (const QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isHidden() || !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
      node.children.push_back(census(child));
  return node;
}

std::size_t count(const Node& node) {
  std::size_t n = 1;
  for (const Node& child : node.children) n += count(child);
  return n;
}

// One line a node: depth, kind, row, then its texts, tab-separated, with
// tabs and line breaks in texts escaped.
std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char c = s[++i];
      out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

void write_node(std::ostream& out, const Node& node, int depth) {
  out << depth << '\t' << node.kind << '\t' << (node.row ? 1 : 0);
  for (const std::string& t : node.texts) out << '\t' << escape(t);
  out << '\n';
  for (const Node& child : node.children) write_node(out, child, depth + 1);
}

bool read_tree(const std::string& path, Node* root) {
  std::ifstream in(path);
  std::vector<Node*> stack;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    if (fields.size() < 3) return false;
    const std::size_t depth = static_cast<std::size_t>(std::atoi(fields[0].c_str()));
    Node node;
    node.kind = fields[1];
    node.row = fields[2] == "1";
    for (std::size_t i = 3; i < fields.size(); ++i) node.texts.push_back(unescape(fields[i]));
    if (depth == 0) {
      *root = std::move(node);
      stack = {root};
      continue;
    }
    if (depth > stack.size()) return false;
    stack.resize(depth);
    stack.back()->children.push_back(std::move(node));
    stack.push_back(&stack.back()->children.back());
  }
  return !stack.empty();
}

QWidget* build(const Node& node) {
  const QString text = node.texts.empty() ? QString() : QString::fromStdString(node.texts.front());
  QWidget* w = nullptr;
  const std::string& k = node.kind;
  if (k == "QCheckBox") w = new QCheckBox(text);
  else if (k == "QRadioButton") w = new QRadioButton(text);
  else if (k == "QPushButton") w = new QPushButton(text);
  else if (k == "QToolButton") {
    auto* b = new QToolButton();
    b->setText(text);
    w = b;
  } else if (k == "QComboBox") {
    auto* combo = new QComboBox();
    for (const std::string& t : node.texts) combo->addItem(QString::fromStdString(t));
    w = combo;
  } else if (k == "QDoubleSpinBox") w = new QDoubleSpinBox();
  else if (k == "QSpinBox") w = new QSpinBox();
  else if (k == "QLineEdit") w = new QLineEdit();
  else if (k == "QPlainTextEdit") w = new QPlainTextEdit();
  else if (k == "QTextEdit") w = new QTextEdit();
  else if (k == "QListWidget") w = new QListWidget();
  else if (k == "QScrollArea") w = new QScrollArea();
  else if (k == "QSlider") w = new QSlider(Qt::Horizontal);
  else if (k == "QProgressBar") w = new QProgressBar();
  else if (k == "QGroupBox") w = new QGroupBox(text);
  else if (k == "QLabel") {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    w = label;
  } else if (k == "QFrame") w = new QFrame();
  else w = new QWidget();
  if (!node.children.empty()) {
    QBoxLayout* layout = node.row ? static_cast<QBoxLayout*>(new QHBoxLayout(w)) : new QVBoxLayout(w);
    for (const Node& child : node.children) layout->addWidget(build(child));
  }
  return w;
}

// The same frame as the Settings window: a sidebar of the sections and a
// scrolling detail holding the pane's tree.
QDialog* open_plain(const Node& pane) {
  auto* dialog = new QDialog();
  dialog->setFixedSize(kWindowSize);
  auto* sidebar = new QListWidget();
  sidebar->setFixedWidth(160);
  for (const WexoSettingsSectionSpec& spec : wexo_settings_sections())
    sidebar->addItem(QString::fromUtf8(spec.raw.data(), static_cast<int>(spec.raw.size())));
  // Scrolled as the Settings window's detail is: the vertical bar always
  // shown, never a horizontal one.
  auto* detail = new QScrollArea();
  detail->setWidgetResizable(true);
  detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  detail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  detail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  detail->setWidget(build(pane));
  auto* split = new QHBoxLayout(dialog);
  split->setContentsMargins(0, 0, 0, 0);
  split->addWidget(sidebar);
  split->addWidget(detail, 1);
  dialog->show();
  run_queued_work();
  benchmark::DoNotOptimize(dialog->grab());
  return dialog;
}

void close_plain(QDialog* dialog) {
  dialog->hide();
  delete dialog;
}

// The pane's tree as the Settings window builds it, taken once.
const Node& pane_tree(int index) {
  static std::vector<std::unique_ptr<Node>> trees(wexo_settings_sections().size());
  std::unique_ptr<Node>& tree = trees[static_cast<std::size_t>(index)];
  if (!tree) {
    tree = std::make_unique<Node>();
    QDialog* window = open_settings(section_at(index));
    if (QWidget* pane = window ? WexoSettingsWindowController::shared().detail()->widget() : nullptr)
      *tree = census(pane);
    close_window(window);
  }
  return *tree;
}

// ---- the fixture: a private home and a plug-in folder of fake bundles

struct Fixture {
  korvi::testing::TempDir temp;
  std::filesystem::path plugins = temp / "Plugins";
  int child = 0;

  Fixture() {
    std::filesystem::create_directories(plugins);
    for (int i = 0; i < kBundles; ++i) {
      const std::string name = "Fake" + std::to_string(i);
      const std::filesystem::path executables = plugins / (name + ".ofx.bundle") / "Contents" / "Linux-x86-64";
      std::filesystem::create_directories(executables);
      // Not a loadable object: each bundle is listed among those not loaded.
      std::ofstream(executables / (name + ".ofx")) << "not an ELF object\n";
    }
    setenv("OFX_PLUGIN_PATH", plugins.c_str(), 1);
    use_home(temp / "home");
  }

  static void use_home(const std::filesystem::path& home) {
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  }

  // A home of its own for each fresh process, so nothing is remembered.
  std::filesystem::path fresh_home() { return temp / ("child-" + std::to_string(child++)); }
};

Fixture& fixture() {
  static Fixture* shared = new Fixture;
  return *shared;
}

std::string self_path() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// One fresh process's first opening; false with the reason on failure.
bool cold_run(const std::vector<std::string>& args, double* ms, double* rss_kb, std::string* error) {
  std::vector<std::string> argv = {self_path(), "--cold"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string output;
  if (!korvi::testing::run_program_output(argv, &output, {}, error)) return false;
  std::istringstream in(output);
  in.imbue(std::locale::classic());
  if (!(in >> *ms >> *rss_kb)) {
    *error = "no figures from the fresh process: " + output;
    return false;
  }
  return true;
}

void BM_SettingsCold_Korvi(benchmark::State& state) {
  Fixture& f = fixture();
  const int index = static_cast<int>(state.range(0));
  double peak = 0;
  for (auto _ : state) {
    double ms = 0, rss = 0;
    std::string error;
    if (!cold_run({"korvi", std::to_string(index), f.fresh_home().string()}, &ms, &rss, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(ms / 1000.0);
    peak = std::max(peak, rss);
  }
  state.SetLabel(section_name(index));
  state.counters["peak_rss_MiB"] = peak / 1024.0;
}

void BM_SettingsCold_PlainDialog(benchmark::State& state) {
  Fixture& f = fixture();
  app();
  platform::mark_main_thread();
  const int index = static_cast<int>(state.range(0));
  const Node& tree = pane_tree(index);
  const std::filesystem::path file = f.temp / ("tree-" + std::to_string(index) + ".txt");
  {
    std::ofstream out(file);
    write_node(out, tree, 0);
  }
  double peak = 0;
  for (auto _ : state) {
    double ms = 0, rss = 0;
    std::string error;
    if (!cold_run({"plain", file.string(), f.fresh_home().string()}, &ms, &rss, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(ms / 1000.0);
    peak = std::max(peak, rss);
  }
  state.SetLabel(section_name(index));
  state.counters["widgets"] = static_cast<double>(count(tree));
  state.counters["peak_rss_MiB"] = peak / 1024.0;
}

void BM_SettingsWarm_Korvi(benchmark::State& state) {
  fixture();
  app();
  platform::mark_main_thread();
  const int index = static_cast<int>(state.range(0));
  close_window(open_settings(section_at(index)));
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    QDialog* window = open_settings(section_at(index));
    if (!window) {
      state.SkipWithError("the plug-in list did not settle");
      return;
    }
    state.PauseTiming();
    close_window(window);
    state.ResumeTiming();
  }
  state.SetLabel(section_name(index));
  state.counters["widgets"] = static_cast<double>(count(pane_tree(index)));
  report_rss(state);
}

void BM_SettingsWarm_PlainDialog(benchmark::State& state) {
  fixture();
  app();
  platform::mark_main_thread();
  const int index = static_cast<int>(state.range(0));
  const Node& tree = pane_tree(index);
  close_plain(open_plain(tree));
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    QDialog* dialog = open_plain(tree);
    state.PauseTiming();
    close_plain(dialog);
    state.ResumeTiming();
  }
  state.SetLabel(section_name(index));
  state.counters["widgets"] = static_cast<double>(count(tree));
  report_rss(state);
}

void BM_PluginBundles_Find(benchmark::State& state) {
  Fixture& f = fixture();
  long peak = 0;
  std::size_t listed = 0;
  for (auto _ : state) {
    std::string output;
    long rss = 0;
    if (!korvi::testing::run_program_with_peak({"find", f.plugins.string(), "-name", "*.ofx.bundle"}, &rss,
                                               &output)) {
      state.SkipWithError("find failed");
      return;
    }
    listed = static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n'));
    peak = std::max(peak, rss);
  }
  state.counters["bundles"] = static_cast<double>(listed);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}

void each_pane(benchmark::internal::Benchmark* b) {
  for (std::size_t i = 0; i < wexo_settings_sections().size(); ++i) b->Arg(static_cast<int>(i));
}

BENCHMARK(BM_SettingsCold_Korvi)->Apply(each_pane)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsCold_PlainDialog)
    ->Apply(each_pane)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsWarm_Korvi)->Apply(each_pane)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsWarm_PlainDialog)->Apply(each_pane)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PluginBundles_Find)->Unit(benchmark::kMillisecond);

// The fresh process: --cold korvi <pane index> <home> or --cold plain <tree
// file> <home>. Prints the opening's milliseconds and the process's peak
// resident KiB.
int cold_main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string what = argv[2];
  Fixture::use_home(argv[4]);
  app();
  platform::mark_main_thread();
  double ms = 0;
  if (what == "korvi") {
    const int index = std::atoi(argv[3]);
    if (index < 0 || static_cast<std::size_t>(index) >= wexo_settings_sections().size()) return 2;
    const Clock::time_point start = Clock::now();
    QDialog* window = open_settings(section_at(index));
    ms = ms_since(start);
    if (!window) return 3;
    close_window(window);
    // The scan's plug-in tables must outlive it.
    WexoOFXMenuPlugins::shared().finishBackgroundWork();
  } else if (what == "plain") {
    Node tree;
    if (!read_tree(argv[3], &tree)) return 3;
    const Clock::time_point start = Clock::now();
    QDialog* dialog = open_plain(tree);
    ms = ms_since(start);
    close_plain(dialog);
  } else {
    return 2;
  }
  // The application object set the locale from the environment.
  std::ostringstream figures;
  figures.imbue(std::locale::classic());
  figures << ms << ' ' << korvi::testing::peak_rss_kb() << '\n';
  std::fputs(figures.str().c_str(), stdout);
  std::fflush(stdout);
  return 0;
}

}  // namespace
}  // namespace brenlow

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--cold") return brenlow::cold_main(argc, argv);
  return korvi::bench::run_benchmarks_failing_loudly(argc, argv);
}
