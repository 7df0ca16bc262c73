#pragma once
// ZelGmPlayerProgress: the player-progress tracker of the GM client, reached
// as ZelGm::PlayerProgress(). Created by the GM facade at construction, last,
// with the game settings' PersistentProgressEnabled.

namespace ZelkorGM {

class ZelGmPlayerProgress {
 public:
  /// A tracker whose running steps survive restarts when persistentProgressEnabled.
  explicit ZelGmPlayerProgress(bool persistentProgressEnabled) : _isPersistent(persistentProgressEnabled) {}
  ZelGmPlayerProgress(const ZelGmPlayerProgress&) = delete;
  ZelGmPlayerProgress& operator=(const ZelGmPlayerProgress&) = delete;
  virtual ~ZelGmPlayerProgress() = default;

  /// Whether running steps are stored across restarts.
  bool IsPersistent() const { return _isPersistent; }

 private:
  bool _isPersistent = false;
};

}  // namespace ZelkorGM
