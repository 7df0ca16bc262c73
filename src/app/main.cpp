// quendra: the game's executable.

#include <cstdio>

#include "AppHost.h"
#include "AppOptions.h"
#include "LevelCheck.h"
#include "QuitSignals.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
  quendra::app::QuitSignals::Install();
  const auto parsed = quendra::app::ParseOptions(argc, argv);
  if (!parsed.options) return parsed.exitCode;

  if (parsed.options->level) {
    if (auto level = quendra::app::CheckLevel(*parsed.options->level); !level) {
      std::fprintf(stderr, "quendra: %s\n", level.ErrorMessage().c_str());
      return 2;
    }
  }
  int code = 0;
  {
    quendra::app::AppHost host(*parsed.options);
    {
      // Errors the layers already logged are not printed a second time.
      const engine::LogCapture startup;
      if (auto ready = host.Initialize(); !ready) {
        if (!startup.Contains(engine::LogChannel::Error, ready.ErrorMessage())) {
          engine::Log::Error("quendra: " + ready.ErrorMessage());
        }
        return 1;
      }
    }
    engine::Log::Info("Quendra started");
    code = host.Run();
  }
  // The host is gone: its quit notification and last save ran before this line.
  engine::Log::Info("Quendra stopped");
  return code;
}
