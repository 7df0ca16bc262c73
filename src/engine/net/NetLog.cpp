/*
 * Passes each log line to one process-wide sink held in an atomic pointer, so the sink can be
 * swapped while other threads write.
 */
#include "engine/net/NetLog.h"

#include <atomic>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::atomic<NetLog::Sink> gSink{&NetLog::ConsoleSink};

}  // namespace

// Storing the console sink in place of nullptr lets Write call the pointer without a check.
void NetLog::SetSink(Sink sink) { gSink.store(sink != nullptr ? sink : &NetLog::ConsoleSink); }

NetLog::Sink NetLog::GetSink() { return gSink.load(); }

void NetLog::Write(NetLogLevel level, std::string_view message) { gSink.load()(level, message); }

void NetLog::ConsoleSink(NetLogLevel level, std::string_view message) {
  switch (level) {
    case NetLogLevel::Info:
      Log::Info(message);
      break;
    case NetLogLevel::Warning:
      Log::Warning(message);
      break;
    case NetLogLevel::Error:
      Log::Error(message);
      break;
  }
}

}  // namespace engine
