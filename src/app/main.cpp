// quendra: the game's executable.

#include <cstdio>

#include "AppHost.h"
#include "AppOptions.h"
#include "LevelCheck.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
  const auto parsed = quendra::app::ParseOptions(argc, argv);
  if (!parsed.options) return parsed.exitCode;

  if (parsed.options->level) {
    if (auto level = quendra::app::CheckLevel(*parsed.options->level); !level) {
      std::fprintf(stderr, "quendra: %s\n", level.ErrorMessage().c_str());
      return 2;
    }
  }
  quendra::app::AppHost host(*parsed.options);
  if (auto ready = host.Initialize(); !ready) {
    std::fprintf(stderr, "quendra: %s\n", ready.ErrorMessage().c_str());
    return 1;
  }
  engine::Log::Info("Quendra started");
  const int code = host.Run();
  engine::Log::Info("Quendra stopped");
  return code;
}
