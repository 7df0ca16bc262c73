/*
 * Finds or adds the request system of a world and forwards a CA file to it only when the path has
 * changed.
 */
#include "gm/detail/GmWebRequests.h"

#include "engine/core/World.h"

namespace ZelkorGM::detail {

GmWebRequests& GmWebRequests::Of(engine::World& world) {
  if (auto* existing = world.GetSystem<GmWebRequests>()) return *existing;
  return world.AddSystem<GmWebRequests>();
}

void GmWebRequests::UseCaFile(const std::filesystem::path& caFile) {
  if (_requests.CaFile() != caFile) _requests.SetCaFile(caFile);
}

}  // namespace ZelkorGM::detail
