#pragma once
// --memory-report FILE [--levels N]: soak runs watch memory over long play.
// Once per level, on the second frame after it started (when the previous
// level is gone, the glyph atlases no text holds were released and the freed
// heap was handed back), one line is appended to FILE:
//
//   level <n> resident_kib <r> heap_kib <h> textures <t> buffers <b> vertex_arrays <v> meshes <m> texture_kib <k>
//
// n counts the levels started in this run (1 for the first); r is the
// process's resident memory, h its heap in use, the rest the renderer's live
// GPU objects (zeros when headless). With --levels N the run ends when level N + 1 starts, after
// its line, so the file holds N + 1 samples of N levels played.

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "AppOptions.h"
#include "engine/core/Result.h"
#include "engine/core/World.h"

namespace quendra::app {

class AppMemoryReport {
 public:
  explicit AppMemoryReport(const AppOptions& options) : _options(options) {}
  ~AppMemoryReport();
  AppMemoryReport(const AppMemoryReport&) = delete;
  AppMemoryReport& operator=(const AppMemoryReport&) = delete;

  /// True when this run writes a memory report.
  bool Active() const { return _options.memoryReport.has_value(); }
  /// Opens the report (truncated); an error names the file.
  engine::Result<void> Start(engine::World& world);
  /// Appends the sample of the level started last; asks the world to quit after the last level asked for.
  void Sample();

  /// Resident memory of this process in KiB (0 when the system does not tell).
  static std::int64_t ResidentKib();
  /// Heap in use (allocated and not freed) in KiB.
  static std::int64_t HeapKib();

 private:
  const AppOptions& _options;
  engine::World* _world = nullptr;
  std::ofstream _out;
  int _levels = 0;
};

}  // namespace quendra::app
