#pragma once
// Draws a shared mesh with one material per sub-mesh at its object's
// transform. Disabling the component (or deactivating its object) stops the
// drawing; nothing else changes.
//
// Material slots follow the common engine: SharedMaterials() are the assets
// as assigned; GetMaterial() gives this renderer its own copy of slot 0 on
// first use and returns the same copy afterwards, so setting a colour on it
// tints only this object. Main thread only.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class RenderScene;

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  /// A renderer of mesh with material in slot 0.
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);
  ~MeshRenderer() override;

  /// The mesh drawn, or null (nothing is drawn).
  const std::shared_ptr<Mesh>& GetMesh() const { return _mesh; }
  /// Sets the mesh drawn.
  void SetMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }

  /// This renderer's own material of slot 0, copied from the shared one on first use (a lit white one when empty).
  Material& GetMaterial();
  /// This renderer's own materials of every slot, copying shared ones on first use; valid while the slots stay.
  std::vector<Material*> GetMaterials();
  /// The material of slot 0 as assigned (the own copy once GetMaterial made one), or null.
  std::shared_ptr<Material> SharedMaterial() const;
  /// Puts material in slot 0 as it is (shared with whoever else holds it).
  void SetSharedMaterial(std::shared_ptr<Material> material);
  /// Every slot's material; sub-mesh i is drawn with slot i (a sub-mesh without a slot is not drawn).
  const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return _materials; }
  /// Replaces every slot, as shared materials.
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderScene;

  Material& OwnSlot(std::size_t slot);

  std::shared_ptr<Mesh> _mesh;
  std::vector<std::shared_ptr<Material>> _materials;
  std::vector<bool> _ownsMaterial;
  RenderScene* _registeredIn = nullptr;
  int _renderSlot = -1;
};

}  // namespace engine
