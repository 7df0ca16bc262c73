/*
 * Keeps each proxy as a leaf in one of several bounding-volume trees, chosen by the placement
 * callback, and fills a hashed pair cache from them. Creating a proxy, or moving it out of its
 * leaf, searches the trees its layer meets for new pairs at once; calculateOverlappingPairs
 * afterwards only drops pairs whose leaves have parted. Ray and box queries walk the trees picked
 * by the query layers, plus the body tree. The searches reuse member node stacks, so one must not
 * start from inside another's callback.
 */
#include "engine/physics/detail/LayeredBroadphase.h"

#include <algorithm>
#include <utility>

namespace engine::detail {
namespace {

// A moved leaf is this much larger than the bounds it was given, so small moves stay inside it.
constexpr btScalar kLeafMargin = btScalar(0.05);

int Clamped(int index, int last) { return std::clamp(index, 0, last); }

// Adds a pair of the searching proxy with every leaf the search meets (the pair cache's filter decides).
class PairCollector final : public btDbvt::ICollide {
 public:
  PairCollector(btOverlappingPairCache& pairs, btBroadphaseProxy& self) : _pairs(pairs), _self(self) {}
  void Process(const btDbvtNode* leaf) override {
    auto* other = static_cast<btBroadphaseProxy*>(leaf->data);
    // The proxy's own leaf is already in its tree when the search runs, so the search can meet it.
    if (other != &_self) _pairs.addOverlappingPair(&_self, other);
  }

 private:
  btOverlappingPairCache& _pairs;
  btBroadphaseProxy& _self;
};

class RayVisitor final : public btDbvt::ICollide {
 public:
  explicit RayVisitor(btBroadphaseRayCallback& callback) : _callback(callback) {}
  void Process(const btDbvtNode* leaf) override { _callback.process(static_cast<btBroadphaseProxy*>(leaf->data)); }

 private:
  btBroadphaseRayCallback& _callback;
};

class BoxVisitor final : public btDbvt::ICollide {
 public:
  explicit BoxVisitor(btBroadphaseAabbCallback& callback) : _callback(callback) {}
  void Process(const btDbvtNode* leaf) override { _callback.process(static_cast<btBroadphaseProxy*>(leaf->data)); }

 private:
  btBroadphaseAabbCallback& _callback;
};

}  // namespace

struct LayeredBroadphase::Proxy : btBroadphaseProxy {
  Proxy(const btVector3& aabbMin, const btVector3& aabbMax, void* userPtr, int group, int mask)
      : btBroadphaseProxy(aabbMin, aabbMax, userPtr, group, mask) {}
  btDbvtNode* leaf = nullptr;
  std::size_t slot = 0;
  // Fixed at creation along with the layer: an object that changes layer has to be destroyed and
  // created again to change trees.
  int tree = 0;
  int layer = 0;
};

LayeredBroadphase::LayeredBroadphase(std::function<Placement(const btCollisionObject&)> place,
                                     const std::uint32_t* ignore)
    : _place(std::move(place)), _ignore(ignore), _pairs(std::make_unique<btHashedOverlappingPairCache>()) {}

LayeredBroadphase::~LayeredBroadphase() = default;

btBroadphaseProxy* LayeredBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                  int /*shapeType*/, void* userPtr, int collisionFilterGroup,
                                                  int collisionFilterMask, btDispatcher* /*dispatcher*/) {
  auto owned = std::make_unique<Proxy>(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
  Proxy& proxy = *owned;
  // The hashed pair cache hashes and orders pairs by this id, so each proxy needs its own. Ids
  // start at 1.
  proxy.m_uniqueId = ++_lastId;
  Placement place;
  if (userPtr != nullptr) place = _place(*static_cast<const btCollisionObject*>(userPtr));
  // Clamping keeps the index inside the tree array: a negative tree becomes 0, and one past the
  // end becomes the body tree.
  proxy.tree = Clamped(place.tree, kBodyTree);
  proxy.layer = Clamped(place.layer, layer::Count - 1);
  // A new leaf gets the exact bounds; the margin is added the first time the object leaves them.
  proxy.leaf = _trees[proxy.tree].insert(btDbvtVolume::FromMM(aabbMin, aabbMax), &proxy);
  proxy.slot = _proxies.size();
  _proxies.push_back(std::move(owned));
  FindPairs(proxy);
  return &proxy;
}

void LayeredBroadphase::destroyProxy(btBroadphaseProxy* absProxy, btDispatcher* dispatcher) {
  auto* proxy = static_cast<Proxy*>(absProxy);
  _trees[proxy->tree].remove(proxy->leaf);
  // Cached pairs hold raw proxy pointers, so they go before the proxy is freed below.
  _pairs->removeOverlappingPairsContainingProxy(proxy, dispatcher);
  const std::size_t slot = proxy->slot;
  // The last proxy fills the hole, so removal shifts nothing. With five proxies and slot 1 freed,
  // the one in slot 4 moves to slot 1 and must be told so.
  if (slot + 1 != _proxies.size()) {
    std::swap(_proxies[slot], _proxies.back());
    _proxies[slot]->slot = slot;
  }
  _proxies.pop_back();  // frees proxy
}

void LayeredBroadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher* /*dispatcher*/) {
  auto* proxy = static_cast<Proxy*>(absProxy);
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
  // Still inside its leaf: every pair it can have is already known.
  if (proxy->leaf->volume.Contain(volume)) return;
  volume.Expand(btVector3(kLeafMargin, kLeafMargin, kLeafMargin));
  _trees[proxy->tree].update(proxy->leaf, volume);
  _moved = true;
  FindPairs(*proxy);
}

void LayeredBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

void LayeredBroadphase::FindPairs(Proxy& proxy) {
  PairCollector collector(*_pairs, proxy);
  for (int t = 0; t <= kBodyTree; ++t) {
    const btDbvt& tree = _trees[t];
    // An empty tree has no root to search. The body tree is searched whatever the layer, and the
    // pair filter then judges the layers.
    if (tree.empty() || (t != kBodyTree && !Meets(proxy.layer, t))) continue;
    tree.collideTVNoStackAlloc(tree.m_root, proxy.leaf->volume, _stack, collector);
  }
}

void LayeredBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                                const btVector3& aabbMin, const btVector3& aabbMax) {
  RayVisitor visitor(rayCallback);
  for (int t = 0; t <= kBodyTree; ++t) {
    const btDbvt& tree = _trees[t];
    if (tree.empty() || !Queried(t)) continue;
    tree.rayTestInternal(tree.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                         rayCallback.m_lambda_max, aabbMin, aabbMax, _rayStack, visitor);
  }
}

void LayeredBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                 btBroadphaseAabbCallback& callback) {
  BoxVisitor visitor(callback);
  const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
  for (int t = 0; t <= kBodyTree; ++t) {
    const btDbvt& tree = _trees[t];
    if (tree.empty() || !Queried(t)) continue;
    tree.collideTVNoStackAlloc(tree.m_root, bounds, _stack, visitor);
  }
}

void LayeredBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  // While no leaf has changed, no pair can have parted.
  if (!_moved) return;
  _moved = false;
  btBroadphasePairArray& pairs = _pairs->getOverlappingPairArray();
  for (int i = 0; i < pairs.size();) {
    auto* a = static_cast<Proxy*>(pairs[i].m_pProxy0);
    auto* b = static_cast<Proxy*>(pairs[i].m_pProxy1);
    // Compares the leaves, as FindPairs does, not the tighter bounds given to setAabb. A pair
    // dropped on the tight bounds could touch again inside unchanged leaves, where setAabb returns
    // early and would not find it.
    if (Intersect(a->leaf->volume, b->leaf->volume)) {
      ++i;
      continue;
    }
    _pairs->removeOverlappingPair(a, b, dispatcher);  // the last pair takes slot i
  }
}

void LayeredBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  bool any = false;
  btDbvtVolume bounds;
  for (const btDbvt& tree : _trees) {
    if (tree.empty()) continue;
    if (any) {
      Merge(bounds, tree.m_root->volume, bounds);
    } else {
      bounds = tree.m_root->volume;
      any = true;
    }
  }
  // With no proxies at all the result is a zero-sized box at the origin.
  if (!any) {
    aabbMin.setValue(0, 0, 0);
    aabbMax.setValue(0, 0, 0);
    return;
  }
  aabbMin = bounds.Mins();
  aabbMax = bounds.Maxs();
}

}  // namespace engine::detail
