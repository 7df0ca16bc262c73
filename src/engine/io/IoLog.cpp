/*
 * Holds the process-wide sink in an atomic function pointer and forwards each line to it; the
 * default sink passes lines to the engine log by severity.
 */
#include "engine/io/IoLog.h"

#include <atomic>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::atomic<IoLog::Sink> gSink{&IoLog::ConsoleSink};

}  // namespace

// Null becomes the console sink, so Write can call the pointer unchecked.
void IoLog::SetSink(Sink sink) { gSink.store(sink != nullptr ? sink : &IoLog::ConsoleSink); }

IoLog::Sink IoLog::GetSink() { return gSink.load(); }

void IoLog::Write(IoLogLevel level, std::string_view message) { gSink.load()(level, message); }

void IoLog::ConsoleSink(IoLogLevel level, std::string_view message) {
  switch (level) {
    case IoLogLevel::Info:
      Log::Info(message);
      break;
    case IoLogLevel::Warning:
      Log::Warning(message);
      break;
    case IoLogLevel::Error:
      Log::Error(message);
      break;
  }
}

}  // namespace engine
