/*
 * Lists the light in the current world's RenderScene from enable until disable or destruction.
 */
#include "engine/render/Light.h"

#include "engine/core/World.h"
#include "engine/render/RenderScene.h"

namespace engine {

Light::~Light() {
  if (_registeredIn != nullptr) _registeredIn->_lights.Remove(_renderSlot);
}

void Light::OnEnable() {
  // Already registered: adding again would put the light in the list twice.
  if (_registeredIn != nullptr) return;
  _registeredIn = &RenderScene::Of(World::Current());
  _registeredIn->_lights.Add(*this, _renderSlot);
}

void Light::OnDisable() {
  if (_registeredIn == nullptr) return;
  _registeredIn->_lights.Remove(_renderSlot);
  _registeredIn = nullptr;
}

}  // namespace engine
