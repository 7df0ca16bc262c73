/*
 * Sends each message to one process-wide spdlog logger and then to the registered listeners. The
 * four channel methods funnel into Write, which logs under the console's mutex but calls listeners
 * after releasing it. OpenFile and SetConsoleOutput change the logger's sinks under that same
 * mutex. LogCapture is a client of the listener list: it registers on construction and unregisters
 * on destruction.
 */
#include "engine/core/Log.h"

#include <map>
#include <memory>
#include <mutex>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

struct Console {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> logger;
  std::shared_ptr<spdlog::sinks::sink> stderrSink;
  std::map<int, LogListener> listeners;
  int nextId = 0;
  bool consoleOutput = true;

  Console() {
    stderrSink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    logger = std::make_shared<spdlog::logger>("quendra", stderrSink);
    logger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    logger->set_level(spdlog::level::trace);
    // Every line goes through to the file at once: a kill must not take the last lines with it
    // (they tell what happened just before it, a store commit or a network send).
    logger->flush_on(spdlog::level::trace);
  }
};

// Built on first use, so logging also works from the initialisers of other static objects.
Console& TheConsole() {
  static Console console;
  return console;
}

spdlog::level::level_enum LevelOf(LogChannel channel) {
  switch (channel) {
    case LogChannel::Info:
      return spdlog::level::info;
    case LogChannel::Warning:
      return spdlog::level::warn;
    case LogChannel::Error:
      return spdlog::level::err;
    case LogChannel::Exception:
      return spdlog::level::critical;
  }
  return spdlog::level::info;
}

}  // namespace

void Log::OpenFile(const std::filesystem::path& file, std::size_t maxBytes, std::size_t maxFiles) {
  auto& c = TheConsole();
  std::lock_guard lock(c.mutex);
  std::error_code ec;
  // A failure here is not reported by itself; it shows up when the sink cannot open the file
  // below.
  std::filesystem::create_directories(file.parent_path(), ec);
  try {
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), maxBytes, maxFiles);
    sink->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
    c.logger->sinks().push_back(std::move(sink));
  } catch (const spdlog::spdlog_ex& ex) {
    // Goes straight to the logger, because Log::Error would lock the mutex already held here.
    // Listeners therefore do not see this line.
    c.logger->error("Log file {} could not be opened: {}", file.string(), ex.what());
  }
}

void Log::SetConsoleOutput(bool enabled) {
  auto& c = TheConsole();
  std::lock_guard lock(c.mutex);
  c.consoleOutput = enabled;
  // Only the stderr sink is muted; the file sink and the listeners still get every message.
  c.stderrSink->set_level(enabled ? spdlog::level::trace : spdlog::level::off);
}

void Log::Info(std::string_view message) { Write(LogChannel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogChannel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogChannel::Error, message); }
void Log::Exception(std::string_view message) { Write(LogChannel::Exception, message); }

void Log::Write(LogChannel channel, std::string_view message) {
  auto& c = TheConsole();
  std::map<int, LogListener> listeners;
  {
    std::lock_guard lock(c.mutex);
    // The message is passed as an argument, so braces in it are printed as they are.
    c.logger->log(LevelOf(channel), "{}", message);
    // Copied so that listeners run without the lock and may themselves log, add or remove
    // listeners without deadlock.
    listeners = c.listeners;
  }
  for (auto& [id, listener] : listeners) listener(channel, message);
}

int Log::AddListener(LogListener listener) {
  auto& c = TheConsole();
  std::lock_guard lock(c.mutex);
  // Ids start at 1, so the initial 0 in LogCapture matches no listener.
  const int id = ++c.nextId;
  c.listeners.emplace(id, std::move(listener));
  return id;
}

void Log::RemoveListener(int id) {
  auto& c = TheConsole();
  std::lock_guard lock(c.mutex);
  c.listeners.erase(id);
}

LogCapture::LogCapture() {
  _id = Log::AddListener([this](LogChannel channel, std::string_view text) {
    // The text is copied because the view need not outlive the call.
    _lines.push_back(Line{channel, std::string(text)});
  });
}

LogCapture::~LogCapture() { Log::RemoveListener(_id); }

bool LogCapture::Contains(std::string_view text) const {
  for (const auto& line : _lines) {
    if (line.text.find(text) != std::string::npos) return true;
  }
  return false;
}

bool LogCapture::Contains(LogChannel channel, std::string_view text) const {
  for (const auto& line : _lines) {
    if (line.channel == channel && line.text.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace engine
