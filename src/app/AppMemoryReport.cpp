/*
 * Writes one line of memory figures to the report file per sample, and ends the run once enough
 * levels have been played. Start must succeed before Sample is called, since it sets the world and
 * opens the file; when the report is off, both return at once.
 */
#include "AppMemoryReport.h"

#include <malloc.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace quendra::app {

AppMemoryReport::~AppMemoryReport() = default;

engine::Result<void> AppMemoryReport::Start(engine::World& world) {
  if (!Active()) return {};
  _world = &world;
  _out.open(*_options.memoryReport, std::ios::trunc);
  if (!_out) return engine::Error{"--memory-report: cannot write " + _options.memoryReport->string()};
  return {};
}

std::int64_t AppMemoryReport::ResidentKib() {
  // The second field of statm is the resident set in pages.
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0;
  std::int64_t resident = 0;
  if (!(statm >> size >> resident)) return 0;
  // Pages to KiB: 50000 pages of 4096 bytes give 200000.
  return resident * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

std::int64_t AppMemoryReport::HeapKib() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<std::int64_t>((info.uordblks + info.hblkhd) / 1024);
}

void AppMemoryReport::Sample() {
  if (!Active()) return;
  ++_levels;
  engine::RenderResources gpu;
  if (auto* renderer = _world->GetSystem<engine::Renderer>()) gpu = renderer->LiveResources();
  _out << fmt::format(
      "level {0} resident_kib {1} heap_kib {2} textures {3} buffers {4} vertex_arrays {5} meshes {6} texture_kib {7}\n",
      _levels, ResidentKib(), HeapKib(), gpu.Textures, gpu.Buffers, gpu.VertexArrays, gpu.Meshes,
      gpu.TextureBytes / 1024);
  _out.flush();
  // A sample follows a level's start, so with --levels 3 the fourth sample, when three levels are
  // over, asks for the quit.
  if (_options.levels && _levels > *_options.levels) {
    engine::Log::Info(fmt::format("{0} levels played; stopping", *_options.levels));
    _world->GetApplication().Quit();
  }
}

}  // namespace quendra::app
