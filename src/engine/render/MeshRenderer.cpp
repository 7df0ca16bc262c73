/*
 * Keeps a list of material slots and, beside it, flags telling which materials are this renderer's
 * own copies; both lists must stay the same length. Handing out a modifiable material goes through
 * OwnSlot, which copies a shared one first. While enabled, the renderer is registered in the
 * RenderScene it remembers in _registeredIn.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/World.h"
#include "engine/render/RenderScene.h"

namespace engine {

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) : _mesh(std::move(mesh)) {
  SetSharedMaterial(std::move(material));
}

MeshRenderer::~MeshRenderer() {
  // Covers destruction while still registered, which would leave the scene with a dangling entry.
  if (_registeredIn != nullptr) _registeredIn->_meshRenderers.Remove(_renderSlot);
}

Material& MeshRenderer::OwnSlot(std::size_t slot) {
  if (_materials.size() <= slot) {
    _materials.resize(slot + 1);
    _ownsMaterial.resize(slot + 1, false);
  }
  auto& material = _materials[slot];
  if (!material) {
    material = Material::Create(MaterialShader::Lit, "Default");
    _ownsMaterial[slot] = true;
  } else if (!_ownsMaterial[slot]) {
    // Replaces this renderer's pointer only; other holders keep the original.
    material = material->Clone();
    _ownsMaterial[slot] = true;
  }
  return *material;
}

Material& MeshRenderer::GetMaterial() { return OwnSlot(0); }

std::vector<Material*> MeshRenderer::GetMaterials() {
  std::vector<Material*> out;
  out.reserve(_materials.size());
  for (std::size_t i = 0; i < _materials.size(); ++i) out.push_back(&OwnSlot(i));
  return out;
}

std::shared_ptr<Material> MeshRenderer::SharedMaterial() const {
  return _materials.empty() ? nullptr : _materials.front();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (_materials.empty()) {
    _materials.resize(1);
    _ownsMaterial.resize(1);
  }
  _materials[0] = std::move(material);
  // The new material may have other holders, so the next GetMaterial copies again.
  _ownsMaterial[0] = false;
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  _materials = std::move(materials);
  _ownsMaterial.assign(_materials.size(), false);
}

void MeshRenderer::OnEnable() {
  if (_registeredIn != nullptr) return;
  _registeredIn = &RenderScene::Of(World::Current());
  _registeredIn->_meshRenderers.Add(*this, _renderSlot);
}

void MeshRenderer::OnDisable() {
  if (_registeredIn == nullptr) return;
  // Uses the remembered scene, as the current world may have changed since OnEnable.
  _registeredIn->_meshRenderers.Remove(_renderSlot);
  _registeredIn = nullptr;
}

}  // namespace engine
