#pragma once
// Position, rotation and scale of a GameObject, and its place in the hierarchy.
// Local values are stored; world values are derived through the parents and
// cached until something above changes. Units are world units and degrees
// where Euler angles are used. Main thread only.

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : _owner(&owner) {}
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  /// The object this transform belongs to.
  GameObject& GetGameObject() const { return *_owner; }

  // Hierarchy ----------------------------------------------------------------
  /// The parent, or nullptr for a root.
  Transform* Parent() const { return _parent; }
  /// Re-parents; with worldPositionStays the world pose is kept, else the local pose is.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  /// The topmost ancestor (this for a root).
  Transform& Root();
  /// Children in sibling order.
  const std::vector<Transform*>& Children() const { return _children; }
  /// Number of children.
  int ChildCount() const { return static_cast<int>(_children.size()); }
  /// Child at index (sibling order); nullptr when out of range.
  Transform* GetChild(int index) const;
  /// Index among the parent's children (roots: 0).
  int GetSiblingIndex() const;
  /// Moves this transform to index among its siblings (clamped).
  void SetSiblingIndex(int index);
  /// Moves this transform first among its siblings.
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  /// Moves this transform last among its siblings.
  void SetAsLastSibling();
  /// Finds a descendant by a name path ("a/b/c"); nullptr when missing.
  Transform* Find(std::string_view path) const;
  /// True if this is parent or a descendant of it.
  bool IsChildOf(const Transform& parent) const;

  // Local pose ---------------------------------------------------------------
  /// Position relative to the parent, in world units.
  glm::vec3 LocalPosition() const { return _localPosition; }
  void SetLocalPosition(const glm::vec3& p);
  /// Rotation relative to the parent.
  glm::quat LocalRotation() const { return _localRotation; }
  void SetLocalRotation(const glm::quat& q);
  /// Scale relative to the parent.
  glm::vec3 LocalScale() const { return _localScale; }
  void SetLocalScale(const glm::vec3& s);
  /// Sets local position and rotation at once.
  void SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q);
  /// Local rotation as Euler angles in degrees (x pitch, y yaw, z roll; applied z, x, y).
  glm::vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // World pose ---------------------------------------------------------------
  /// Position in world space.
  glm::vec3 Position() const;
  void SetPosition(const glm::vec3& p);
  /// Rotation in world space.
  glm::quat Rotation() const;
  void SetRotation(const glm::quat& q);
  /// Rotation in world space as Euler angles in degrees.
  glm::vec3 EulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  /// Approximate world scale (product of scales, ignoring skew).
  glm::vec3 LossyScale() const;
  /// Sets world position and rotation at once.
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
  /// True when the world matrix is the identity (every -0 counting as 0): children's local values are
  /// their world values. Known once per change.
  bool IsWorldIdentity() const;

  /// World +z axis of this transform.
  glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
  /// World +x axis.
  glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
  /// World +y axis.
  glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
  /// Rotates so that Forward points along direction (no effect for a zero vector).
  void SetForward(const glm::vec3& direction);

  /// Matrix from local to world space.
  const glm::mat4& LocalToWorldMatrix() const;
  /// Matrix from world to local space.
  glm::mat4 WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }
  /// Local point to world point.
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  /// World point to local point.
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  /// Local direction to world direction (rotation only).
  glm::vec3 TransformDirection(const glm::vec3& d) const { return Rotation() * d; }
  /// World direction to local direction (rotation only).
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return InverseRotation() * d; }
  /// Local vector to world vector (rotation and scale).
  glm::vec3 TransformVector(const glm::vec3& v) const;

  /// Moves by delta, in world space (or local axes when relativeToSelf).
  void Translate(const glm::vec3& delta, bool relativeToSelf = false);
  /// Rotates by Euler degrees about local axes (or world axes when !relativeToSelf).
  void Rotate(const glm::vec3& eulerDegrees, bool relativeToSelf = true);
  /// Turns Forward towards target with the given up hint.
  void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

  /// Increases whenever the world pose of this transform may have changed.
  std::uint64_t Version() const {
    NoteObserved();
    return _version;
  }

  /// Engine systems that keep state per transform (physics) watch it: a watched transform whose pose,
  /// parent or scale changes, or whose object's layer changes, is queued once on its scene until the
  /// scene's queue is taken (Scene::TakeChangedTransforms).
  void AddWatcher() {
    ++_watchers;
    NoteObserved();
  }
  void RemoveWatcher() {
    if (_watchers > 0) --_watchers;
  }

 private:
  friend class GameObject;
  friend class Scene;

  void MarkDirty();
  void NoteChange() {
    if (_watchers != 0 && !_changeQueued) QueueChange();
  }
  void QueueChange();
  // Something outside the transform now depends on this transform's present state (its world matrix, its
  // version, its place in the change queue): no ancestor may skip it when it moves next.
  void NoteObserved() const {
    if (_parent != nullptr && _parent->_descendantsStale) ClearStaleAncestors();
  }
  void ClearStaleAncestors() const;
  // Inverse of Rotation(), made once per change: children set in world space divide by it.
  const glm::quat& InverseRotation() const;
  void DetachFromParent();
  std::vector<Transform*>& SiblingList();

  // What marking a subtree dirty touches comes first, next to the child list, so a moving parent reads one
  // cache line per child.
  GameObject* _owner;
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
  std::uint64_t _version = 1;
  std::uint32_t _watchers = 0;
  mutable bool _dirty = true;
  mutable bool _inverseDirty = true;
  mutable bool _inverseRotationDirty = true;
  mutable bool _identityDirty = true;
  mutable bool _isIdentity = true;
  bool _changeQueued = false;
  // True when every descendant is dirty, has a version nobody has read since it was raised and, when
  // watched, waits in the change queue: marking this transform dirty again need not visit them. Cleared
  // on the ancestors of a descendant that is observed (NoteObserved). An ancestor's flag implies its
  // descendants' flags, so clearing stops at the first ancestor whose flag is already clear.
  mutable bool _descendantsStale = false;
  glm::vec3 _localPosition{0.0F};
  glm::quat _localRotation{1.0F, 0.0F, 0.0F, 0.0F};
  glm::vec3 _localScale{1.0F};
  mutable glm::mat4 _worldMatrix{1.0F};
  mutable glm::quat _worldRotation{1.0F, 0.0F, 0.0F, 0.0F};
  mutable glm::mat4 _worldToLocal{1.0F};  // inverse of _worldMatrix, made on first use
  mutable glm::quat _inverseRotation{1.0F, 0.0F, 0.0F, 0.0F};
};

}  // namespace engine
