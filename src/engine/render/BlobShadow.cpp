/*
 * Lists the shadow in the current world's RenderScene while enabled, and remembers that scene so
 * removal reaches the same one.
 */
#include "engine/render/BlobShadow.h"

#include "engine/core/World.h"
#include "engine/render/RenderScene.h"

namespace engine {

BlobShadow::~BlobShadow() {
  if (_registeredIn != nullptr) _registeredIn->_blobShadows.Remove(_renderSlot);
}

void BlobShadow::OnEnable() {
  if (_registeredIn != nullptr) return;
  _registeredIn = &RenderScene::Of(World::Current());
  _registeredIn->_blobShadows.Add(*this, _renderSlot);
}

void BlobShadow::OnDisable() {
  // Null means not registered, so repeated calls do nothing.
  if (_registeredIn == nullptr) return;
  _registeredIn->_blobShadows.Remove(_renderSlot);
  _registeredIn = nullptr;
}

}  // namespace engine
