#pragma once
// Overlap of two collision shapes at given poses, without contact points:
// the trigger pass asks only whether two shapes interpenetrate, so it never
// builds contact manifolds. Boxes and spheres meet by exact closed-form tests
// (separating axes for two boxes); other convex pairs by GJK on their cores
// against the sum of their margins, with boxes taken sharp at their full size;
// a triangle mesh is tested triangle by triangle inside the convex shape's
// bounds. Compound shapes are split by the caller, which knows which
// child belongs to which collider.

#include <btBulletCollisionCommon.h>

namespace engine::detail {

/// True when a at pose ta and b at pose tb interpenetrate or touch. Either may be convex or a triangle mesh
/// (two meshes never overlap); compound shapes must be split by the caller and give false here.
bool ShapesOverlap(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b, const btTransform& tb);

}  // namespace engine::detail
