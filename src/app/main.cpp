// quendra: starts the engine loop and runs the game.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

struct Options {
  bool headless = false;
  std::optional<long> frames;
};

void PrintHelp() {
  std::puts(
      "Usage: quendra [options]\n"
      "\n"
      "  --headless     run the engine loop without a window (for CI and servers)\n"
      "  --frames N     stop after N frames\n"
      "  --help         show this text\n");
}

std::optional<Options> Parse(int argc, char** argv, int& exitCode) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      exitCode = 0;
      return std::nullopt;
    }
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--frames" && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (end == nullptr || *end != '\0' || n < 0) {
        std::fprintf(stderr, "quendra: --frames needs a whole number, got '%s'\n", argv[i]);
        exitCode = 2;
        return std::nullopt;
      }
      options.frames = n;
    } else {
      std::fprintf(stderr, "quendra: unknown option '%s' (see --help)\n", argv[i]);
      exitCode = 2;
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  const auto options = Parse(argc, argv, exitCode);
  if (!options) return exitCode;

  engine::World world;
  auto& time = world.GetTime();
  time.SetTargetFrameRate(60);
  engine::Log::Info("Quendra starting");

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  long frame = 0;
  while (!world.GetApplication().QuitRequested()) {
    if (options->frames && frame >= *options->frames) break;
    const auto now = Clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    world.Step(options->headless ? 1.0F / 60.0F : dt);
    ++frame;
    if (!options->headless && time.TargetFrameRate() > 0) {
      std::this_thread::sleep_until(now + std::chrono::microseconds(1000000 / time.TargetFrameRate()));
    }
  }
  world.NotifyQuit();
  engine::Log::Info("Quendra stopped");
  return 0;
}
