/*
 * Poses are stored locally and turned into world values only when someone asks. Pose setters and
 * SetParent write local fields and then call MarkDirty, which invalidates the transform and its
 * descendants; readers such as LocalToWorldMatrix rebuild through the parents, cache the result
 * and clear the dirty flag. World setters first convert into the parent's space with the parent's
 * cached inverses. Watched transforms also enter a change queue held by the scene. Any new code
 * that writes a local field must finish with MarkDirty, or cached world values stay old.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/MathUtil.h"

namespace engine {

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return _children[static_cast<std::size_t>(index)];
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->_parent != nullptr) t = t->_parent;
  return *t;
}

std::vector<Transform*>& Transform::SiblingList() {
  return _parent != nullptr ? _parent->_children : _owner->GetScene().RootList();
}

int Transform::GetSiblingIndex() const {
  // A root is looked up in the scene's root list, so its index is its place among the roots. The
  // const_cast serves only a read.
  auto& list = const_cast<Transform*>(this)->SiblingList();
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = SiblingList();
  const auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The list is already one shorter here, so index counts positions without this transform: moving
  // A to 2 in A B C D leaves B C D, then gives B C A D. An index equal to the size appends.
  const auto clamped = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(clamped), this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingList().size())); }

// Each path part takes the first child of that name, without backtracking: with two children "a",
// "a/b" searches only the first. An empty path returns this transform, and inactive objects match
// too.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (const Transform* child : current->_children) {
      if (child->_owner->Name() == name) {
        next = child;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& parent) const {
  for (const Transform* t = this; t != nullptr; t = t->_parent) {
    if (t == &parent) return true;
  }
  return false;
}

void Transform::DetachFromParent() {
  // The list must be fetched before _parent is cleared, because SiblingList chooses it by _parent.
  auto& list = SiblingList();
  std::erase(list, this);
  _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent) return;
  // IsChildOf also accepts the transform itself, so parenting to itself is refused as well.
  if (parent != nullptr && parent->IsChildOf(*this)) return;  // would create a cycle
  // World pose and activity are read while the old parent is still linked; after the detach they
  // would be computed from the wrong chain.
  const glm::vec3 worldPos = Position();
  const glm::quat worldRot = Rotation();
  const glm::vec3 worldScale = LossyScale();
  const bool wasActive = _owner->ActiveInHierarchy();

  DetachFromParent();
  _parent = parent;
  SiblingList().push_back(this);

  if (worldPositionStays) {
    if (_parent != nullptr) {
      const glm::vec3 parentScale = _parent->LossyScale();
      _localPosition = _parent->InverseTransformPoint(worldPos);
      _localRotation = glm::normalize(_parent->InverseRotation() * worldRot);
      // A world scale of 6 under a parent scale of 2 stores 3; on an axis where the parent scale
      // is 0, the world scale is stored undivided.
      auto safeDiv = [](float a, float b) { return b != 0.0F ? a / b : a; };
      _localScale = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                     safeDiv(worldScale.z, parentScale.z)};
    } else {
      _localPosition = worldPos;
      _localRotation = worldRot;
      _localScale = worldScale;
    }
  }
  MarkDirty();
  _owner->GetScene().OnHierarchyActivityMaybeChanged(*_owner, wasActive);
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  _localPosition = p;
  MarkDirty();
}

void Transform::SetLocalRotation(const glm::quat& q) {
  _localRotation = glm::normalize(q);
  MarkDirty();
}

void Transform::SetLocalScale(const glm::vec3& s) {
  _localScale = s;
  MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  _localPosition = p;
  _localRotation = glm::normalize(q);
  MarkDirty();
}

glm::vec3 Transform::LocalEulerAngles() const { return math::EulerAngles(_localRotation); }

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

const glm::mat4& Transform::LocalToWorldMatrix() const {
  if (_dirty) {
    // Translation * rotation * scale, composed in place.
    glm::mat4 local = glm::mat4_cast(_localRotation);
    local[0] *= _localScale.x;
    local[1] *= _localScale.y;
    local[2] *= _localScale.z;
    local[3] = glm::vec4(_localPosition, 1.0F);
    if (_parent != nullptr) {
      _worldMatrix = _parent->LocalToWorldMatrix() * local;
      _worldRotation = glm::normalize(_parent->Rotation() * _localRotation);
    } else {
      _worldMatrix = local;
      _worldRotation = _localRotation;
    }
    _dirty = false;
    // Now that a clean matrix is cached, ancestors must visit this transform on their next move,
    // so their skip flags are cleared.
    NoteObserved();
  }
  return _worldMatrix;
}

glm::vec3 Transform::Position() const {
  if (_parent == nullptr) return _localPosition;
  if (!_dirty) return glm::vec3(_worldMatrix[3]);
  // Only the translation column of the composed matrix, summed in the order the full product sums it, so
  // the result is the same to the bit; the matrix itself waits for a caller that needs it.
  const glm::mat4& parent = _parent->LocalToWorldMatrix();
  return glm::vec3(parent[0] * _localPosition.x + parent[1] * _localPosition.y + parent[2] * _localPosition.z +
                   parent[3]);
}

void Transform::SetPosition(const glm::vec3& p) {
  // With an unrotated parent at x = 10 and scale 2, a world x of 14 is stored as local x 2.
  _localPosition = _parent != nullptr ? _parent->InverseTransformPoint(p) : p;
  MarkDirty();
}

glm::quat Transform::Rotation() const {
  if (_parent == nullptr) return _localRotation;
  LocalToWorldMatrix();
  return _worldRotation;
}

void Transform::SetRotation(const glm::quat& q) {
  const glm::quat n = glm::normalize(q);
  _localRotation = _parent != nullptr ? glm::normalize(_parent->InverseRotation() * n) : n;
  MarkDirty();
}

glm::vec3 Transform::EulerAngles() const { return math::EulerAngles(Rotation()); }

void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(math::Euler(degrees)); }

glm::vec3 Transform::LossyScale() const {
  glm::vec3 s = _localScale;
  for (const Transform* t = _parent; t != nullptr; t = t->_parent) s *= t->_localScale;
  return s;
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  const glm::quat n = glm::normalize(q);
  if (_parent != nullptr) {
    _localPosition = _parent->InverseTransformPoint(p);
    _localRotation = glm::normalize(_parent->InverseRotation() * n);
  } else {
    _localPosition = p;
    _localRotation = n;
  }
  MarkDirty();
}

void Transform::SetForward(const glm::vec3& direction) {
  // The squared length is compared, so directions shorter than about 1e-6 leave the rotation
  // unchanged instead of being normalized from almost nothing.
  if (glm::dot(direction, direction) < 1e-12F) return;
  SetRotation(math::LookRotation(direction, glm::vec3(0, 1, 0)));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(LocalToWorldMatrix() * glm::vec4(p, 1.0F));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  if (_inverseDirty) {
    _worldToLocal = glm::inverse(LocalToWorldMatrix());
    _inverseDirty = false;
  }
  return glm::vec3(_worldToLocal * glm::vec4(p, 1.0F));
}

bool Transform::IsWorldIdentity() const {
  if (_identityDirty) {
    // Exact comparison without tolerance: a matrix off by the smallest rounding error is not
    // identity.
    _isIdentity = LocalToWorldMatrix() == glm::mat4(1.0F);
    _identityDirty = false;
  }
  return _isIdentity;
}

const glm::quat& Transform::InverseRotation() const {
  if (_inverseRotationDirty) {
    _inverseRotation = glm::inverse(Rotation());
    _inverseRotationDirty = false;
  }
  return _inverseRotation;
}

glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
  return glm::vec3(LocalToWorldMatrix() * glm::vec4(v, 0.0F));
}

void Transform::Translate(const glm::vec3& delta, bool relativeToSelf) {
  // TransformDirection applies rotation only, so the distance moved is in world units whatever the
  // scale.
  SetPosition(Position() + (relativeToSelf ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool relativeToSelf) {
  const glm::quat r = math::Euler(eulerDegrees);
  if (relativeToSelf) {
    // Multiplying on the right turns about the local axes, on the left about the world axes.
    SetLocalRotation(_localRotation * r);
  } else {
    SetRotation(r * Rotation());
  }
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  const glm::vec3 d = target - Position();
  if (glm::dot(d, d) < 1e-12F) return;
  SetRotation(math::LookRotation(d, worldUp));
}

Transform::~Transform() {
  if (!_changeQueued) return;
  // The entry is nulled, not erased, so whoever reads the queue must expect null.
  for (Transform*& queued : _owner->GetScene()._changedTransforms) {
    if (queued == this) queued = nullptr;
  }
}

void Transform::QueueChange() {
  _changeQueued = true;
  _owner->GetScene()._changedTransforms.push_back(this);
}

void Transform::ClearStaleAncestors() const {
  // With A above B and D, and C under B, all flagged, reading C's matrix clears B and A but not D.
  // The next move of A then walks down to C again, yet stops at D without visiting D's children.
  for (Transform* t = _parent; t != nullptr && t->_descendantsStale; t = t->_parent) t->_descendantsStale = false;
}

void Transform::MarkDirty() {
  ++_version;
  _dirty = true;
  _inverseDirty = true;
  _inverseRotationDirty = true;
  _identityDirty = true;
  // This comes before the early return, so a watched transform is queued even when its descendants
  // are skipped.
  NoteChange();
  // Moving a parent twice with no reads between walks the subtree once; the second call touches
  // only the parent.
  if (_descendantsStale) return;
  for (Transform* child : _children) child->MarkDirty();
  _descendantsStale = true;
}

}  // namespace engine
