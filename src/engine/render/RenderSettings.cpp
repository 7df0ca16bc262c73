/*
 * Reaches the current World's settings through its RenderScene, added on demand.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/World.h"
#include "engine/render/RenderScene.h"

namespace engine {

RenderSettings& RenderSettings::Current() { return RenderScene::Of(World::Current()).Settings(); }

}  // namespace engine
