#include "gm/ZelGmLiveTune.h"

#include "engine/core/World.h"

namespace ZelkorGM {

void ZelGmLiveTune::ReadInitialResolution() {
  const engine::Application& application = engine::World::Current().GetApplication();
  _initialWidth = application.ScreenWidth();
  _initialHeight = application.ScreenHeight();
}

}  // namespace ZelkorGM
