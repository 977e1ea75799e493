/*
 * Keeps one instance channel per process, in a shared holder. A starting process either claims the
 * channel and later serves it, or sends its file paths to the process that has it. Serving does
 * nothing unless the claim came first, and releasing ends both.
 */
#include "Brenlow/app_instance.h"

#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <optional>

#include "Brenlow/process_modes.h"
#include "platform/instance_channel.h"
#include "platform/log.h"

namespace brenlow {

namespace {

// A starting copy waits this long for the running one to listen.
constexpr int kHandOffWaitMs = 3000;

// Members are destroyed in reverse order, so the notifier goes before the channel whose descriptor
// it watches.
struct Held {
  std::unique_ptr<platform::InstanceChannel> channel;
  std::unique_ptr<QSocketNotifier> notifier;
};

Held& held() {
  static Held h;
  return h;
}

}  // namespace

bool hand_to_running_instance(const std::vector<std::string>& args) {
  if (debug_photo_switches(args)) return false;
  const std::optional<std::filesystem::path> folder = platform::InstanceChannel::session_folder();
  if (!folder) return false;
  std::string error;
  held().channel = platform::InstanceChannel::claim(*folder, &error);
  if (held().channel) return false;
  // No channel and no error text is taken to mean that another process holds it, and goes on to
  // the hand-off.
  if (!error.empty()) {
    // The channel cannot be made here: run on our own.
    platform::log(platform::LogLevel::Warn, "", "One instance: " + error);
    return false;
  }
  std::vector<std::string> paths;
  for (const std::string& file : launch_file_arguments(args)) {
    std::error_code ec;
    // The receiving process may have another working directory, so relative names are resolved
    // here. A name that can't be resolved is sent as it was typed.
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    paths.push_back(ec ? file : absolute.lexically_normal().string());
  }
  if (platform::InstanceChannel::hand_off(*folder, paths, kHandOffWaitMs, &error)) return true;
  std::fprintf(stderr, "Korvi: the running Korvi did not answer (%s); starting another.\n", error.c_str());
  return false;
}

void serve_running_instance(std::function<void(std::vector<std::filesystem::path>)> open) {
  Held& h = held();
  if (!h.channel) return;
  h.notifier = std::make_unique<QSocketNotifier>(h.channel->listening_fd(), QSocketNotifier::Read);
  QObject::connect(h.notifier.get(), &QSocketNotifier::activated, h.notifier.get(),
                   [open = std::move(open)] {
                     platform::InstanceChannel* channel = held().channel.get();
                     if (!channel) return;
                     while (std::optional<std::vector<std::string>> paths = channel->accept_one()) {
                       open(std::vector<std::filesystem::path>(paths->begin(), paths->end()));
                       // `open` may release the channel, which would leave `channel` dangling for
                       // the next accept_one.
                       if (!held().channel) return;
                     }
                   });
}

void release_running_instance() {
  // The notifier must stop watching before the channel behind its descriptor goes away.
  held().notifier.reset();
  held().channel.reset();
}

}  // namespace brenlow
