#include "engine/physics/detail/ShapeOverlap.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <cmath>

namespace engine::detail {
namespace {

// Separating-axis test of two boxes (the box faces' 6 axes and the 9 edge-pair axes); touching counts.
bool BoxBoxOverlap(const btVector3& ha, const btTransform& ta, const btVector3& hb, const btTransform& tb) {
  const btMatrix3x3& ra = ta.getBasis();
  const btMatrix3x3 r = ra.transposeTimes(tb.getBasis());  // b's axes in a's frame
  const btVector3 t = ra.transpose() * (tb.getOrigin() - ta.getOrigin());
  // The small bias keeps the edge axes meaningful when two edges are (nearly) parallel.
  constexpr btScalar kParallel = btScalar(1e-6);
  btScalar ar[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) ar[i][j] = std::abs(r[i][j]) + kParallel;
  }
  for (int i = 0; i < 3; ++i) {
    const btScalar rb = hb[0] * ar[i][0] + hb[1] * ar[i][1] + hb[2] * ar[i][2];
    if (std::abs(t[i]) > ha[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const btScalar rA = ha[0] * ar[0][j] + ha[1] * ar[1][j] + ha[2] * ar[2][j];
    const btScalar d = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::abs(d) > rA + hb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      const btScalar rA = ha[i1] * ar[i2][j] + ha[i2] * ar[i1][j];
      const btScalar rB = hb[j1] * ar[i][j2] + hb[j2] * ar[i][j1];
      const btScalar d = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::abs(d) > rA + rB) return false;
    }
  }
  return true;
}

bool SphereBoxOverlap(btScalar radius, const btVector3& centre, const btVector3& h, const btTransform& tb) {
  const btVector3 local = tb.invXform(centre);
  const btVector3 closest(btClamped(local.x(), -h.x(), h.x()), btClamped(local.y(), -h.y(), h.y()),
                          btClamped(local.z(), -h.z(), h.z()));
  return (local - closest).length2() <= radius * radius;
}

// GJK on the cores (margins left out) against the sum of the margins. Boxes go in sharp, at their full
// size with no margin, so a box is the box its collider describes, not one with rounded edges.
bool GjkOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
  btGjkEpaSolver2::sResults results;
  btVector3 guess = tb.getOrigin() - ta.getOrigin();
  if (guess.fuzzyZero()) guess.setValue(1, 0, 0);
  // Cores inside each other, or touching so closely that GJK cannot tell, overlap.
  if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, results)) return true;
  return results.distance <= a.getMargin() + b.getMargin();
}

// Shapes whose own origin lies inside them.
bool HoldsItsOrigin(const btConvexShape& s) {
  const int type = s.getShapeType();
  return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

bool PointInBox(const btVector3& point, const btVector3& half, const btTransform& box) {
  const btVector3 local = box.invXform(point);
  return std::abs(local.x()) <= half.x() && std::abs(local.y()) <= half.y() && std::abs(local.z()) <= half.z();
}

bool ConvexOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
  const bool boxA = a.getShapeType() == BOX_SHAPE_PROXYTYPE;
  const bool boxB = b.getShapeType() == BOX_SHAPE_PROXYTYPE;
  const bool sphereA = a.getShapeType() == SPHERE_SHAPE_PROXYTYPE;
  const bool sphereB = b.getShapeType() == SPHERE_SHAPE_PROXYTYPE;
  // A shape with its centre inside a box overlaps it (a log riding through a zone): no full test.
  if (boxA && HoldsItsOrigin(b) &&
      PointInBox(tb.getOrigin(), static_cast<const btBoxShape&>(a).getHalfExtentsWithMargin(), ta)) {
    return true;
  }
  if (boxB && HoldsItsOrigin(a) &&
      PointInBox(ta.getOrigin(), static_cast<const btBoxShape&>(b).getHalfExtentsWithMargin(), tb)) {
    return true;
  }
  if (boxA && boxB) {
    return BoxBoxOverlap(static_cast<const btBoxShape&>(a).getHalfExtentsWithMargin(), ta,
                         static_cast<const btBoxShape&>(b).getHalfExtentsWithMargin(), tb);
  }
  if (sphereA && boxB) {
    return SphereBoxOverlap(static_cast<const btSphereShape&>(a).getRadius(), ta.getOrigin(),
                            static_cast<const btBoxShape&>(b).getHalfExtentsWithMargin(), tb);
  }
  if (boxA && sphereB) {
    return SphereBoxOverlap(static_cast<const btSphereShape&>(b).getRadius(), tb.getOrigin(),
                            static_cast<const btBoxShape&>(a).getHalfExtentsWithMargin(), ta);
  }
  if (sphereA && sphereB) {
    const btScalar reach = static_cast<const btSphereShape&>(a).getRadius() + static_cast<const btSphereShape&>(b).getRadius();
    return (tb.getOrigin() - ta.getOrigin()).length2() <= reach * reach;
  }
  if (boxA) {
    btBoxShape sharp(static_cast<const btBoxShape&>(a).getHalfExtentsWithMargin());
    sharp.setMargin(0);
    return GjkOverlap(sharp, ta, b, tb);
  }
  if (boxB) {
    btBoxShape sharp(static_cast<const btBoxShape&>(b).getHalfExtentsWithMargin());
    sharp.setMargin(0);
    return GjkOverlap(a, ta, sharp, tb);
  }
  return GjkOverlap(a, ta, b, tb);
}

// Stops at the first triangle that overlaps the convex shape; the mesh walk itself cannot be cut short.
class TriangleOverlap final : public btTriangleCallback {
 public:
  TriangleOverlap(const btConvexShape& convex, const btTransform& convexInMesh, btScalar margin)
      : _convex(convex), _convexInMesh(convexInMesh), _margin(margin) {}

  void processTriangle(btVector3* triangle, int /*partId*/, int /*triangleIndex*/) override {
    if (hit) return;
    btTriangleShape shape(triangle[0], triangle[1], triangle[2]);
    shape.setMargin(_margin);
    hit = ConvexOverlap(shape, btTransform::getIdentity(), _convex, _convexInMesh);
  }

  bool hit = false;

 private:
  const btConvexShape& _convex;
  const btTransform& _convexInMesh;
  btScalar _margin;
};

bool MeshOverlap(const btConcaveShape& mesh, const btTransform& tm, const btConvexShape& convex,
                 const btTransform& tc) {
  // In the mesh's frame, so the triangles are used as they are stored.
  const btTransform convexInMesh = tm.inverseTimes(tc);
  btVector3 min;
  btVector3 max;
  convex.getAabb(convexInMesh, min, max);
  TriangleOverlap callback(convex, convexInMesh, mesh.getMargin());
  mesh.processAllTriangles(&callback, min, max);
  return callback.hit;
}

}  // namespace

bool ShapesOverlap(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b, const btTransform& tb) {
  if (a.isConvex() && b.isConvex()) {
    return ConvexOverlap(static_cast<const btConvexShape&>(a), ta, static_cast<const btConvexShape&>(b), tb);
  }
  if (a.isConcave() && b.isConvex()) {
    return MeshOverlap(static_cast<const btConcaveShape&>(a), ta, static_cast<const btConvexShape&>(b), tb);
  }
  if (a.isConvex() && b.isConcave()) {
    return MeshOverlap(static_cast<const btConcaveShape&>(b), tb, static_cast<const btConvexShape&>(a), ta);
  }
  return false;
}

}  // namespace engine::detail
