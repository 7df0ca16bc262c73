#pragma once
// The physics scene's broadphase: one bounding-volume tree per layer, and one more for dynamic bodies
// (whose parts may sit on any layer). An object added or moved out of its tree bounds looks for new pairs
// only in the trees of the layers its own layer meets, so objects of layers that ignore each other (a
// chain of log triggers) never walk through each other's nodes. Queries can be kept to the trees of the
// layers they ask for. Pairs are found as objects are added or moved, and dropped in
// calculateOverlappingPairs once their bounds part.

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/physics/LayerMask.h"

namespace engine::detail {

class LayeredBroadphase final : public btBroadphaseInterface {
 public:
  /// Where an object lives: its tree and the layer it pairs as.
  struct Placement {
    int tree = 0;
    int layer = 0;
  };
  /// The tree of dynamic bodies, visited by every pair search and every query.
  static constexpr int kBodyTree = layer::Count;
  /// Every layer: queries unrestricted.
  static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFU;

  /// place tells a new object's tree and layer; ignore is the layer matrix (bit b of row a: a and b
  /// never meet), read live.
  LayeredBroadphase(std::function<Placement(const btCollisionObject&)> place, const std::uint32_t* ignore);
  ~LayeredBroadphase() override;
  LayeredBroadphase(const LayeredBroadphase&) = delete;
  LayeredBroadphase& operator=(const LayeredBroadphase&) = delete;

  /// Queries (rays, sweeps, box tests) visit the trees of these layers and the body tree only.
  void SetQueryLayers(std::uint32_t layers) { _queryLayers = layers; }
  /// The layers queries visit.
  std::uint32_t QueryLayers() const { return _queryLayers; }

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin, const btVector3& aabbMax) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override { return _pairs.get(); }
  const btOverlappingPairCache* getOverlappingPairCache() const override { return _pairs.get(); }
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  void printStats() override {}

 private:
  struct Proxy;

  bool Meets(int a, int b) const { return (_ignore[a] & (1U << static_cast<std::uint32_t>(b))) == 0U; }
  bool Queried(int tree) const {
    return tree == kBodyTree || (_queryLayers & (1U << static_cast<std::uint32_t>(tree))) != 0U;
  }
  void FindPairs(Proxy& proxy);

  std::function<Placement(const btCollisionObject&)> _place;
  const std::uint32_t* _ignore;
  std::unique_ptr<btHashedOverlappingPairCache> _pairs;
  btDbvt _trees[kBodyTree + 1];
  std::vector<std::unique_ptr<Proxy>> _proxies;  // each knows its slot
  btNodeStack _stack;
  btAlignedObjectArray<const btDbvtNode*> _rayStack;
  std::uint32_t _queryLayers = kAllLayers;
  int _lastId = 0;
  bool _moved = false;  // a leaf moved or went since the last pair clean-up
};

/// Keeps a broadphase's queries to the given layers (and dynamic bodies) while it lives.
class QueryLayerScope {
 public:
  QueryLayerScope(LayeredBroadphase& broadphase, std::uint32_t layers)
      : _broadphase(broadphase), _previous(broadphase.QueryLayers()) {
    broadphase.SetQueryLayers(layers);
  }
  ~QueryLayerScope() { _broadphase.SetQueryLayers(_previous); }
  QueryLayerScope(const QueryLayerScope&) = delete;
  QueryLayerScope& operator=(const QueryLayerScope&) = delete;

 private:
  LayeredBroadphase& _broadphase;
  std::uint32_t _previous;
};

}  // namespace engine::detail
