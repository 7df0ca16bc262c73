#pragma once
// The stats store: the process-wide table of registered stats, loaded from
// and written to the obscured key-value store. Changes stay in memory until
// SaveDirtyStats, which runs every 15 s of real time, on pause and on quit.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"
#include "game/flow/stats/Stats.h"
#include "runtime/ZelLog.h"

namespace engine {
class ObscuredStore;
}

namespace Velmora::Plugins::VelStats {

/// Registered stats by key, in registration order.
class StatsTable {
 public:
  /// Registers a stat under key (replacing an earlier one with that key); a null stat is not registered.
  void Add(std::string key, std::unique_ptr<Models::BaseStat> stat);
  /// The stat under key, or nullptr.
  Models::BaseStat* Find(const std::string& key) const;
  /// Keys in registration order.
  const std::vector<std::string>& Keys() const { return _keys; }
  /// Number of stats.
  std::size_t Count() const { return _keys.size(); }

 private:
  std::vector<std::string> _keys;
  std::vector<std::unique_ptr<Models::BaseStat>> _stats;
};

class PlayerStats {
 public:
  /// Binds the device store the stats are kept in; must outlive its use (set once at start-up).
  static void UseStore(engine::ObscuredStore* store);
  /// Takes the registration table, loads every stored entry or writes its default, starts the periodic save.
  static void Initialize(StatsTable* stats);
  /// True when key is registered.
  static bool HasStat(const std::string& statKey);

  /// The value of key as T; logs and rethrows on an unknown key or a wrong type.
  template <class T>
  static T Get(const std::string& statKey) {
    return Guard(statKey, [&](Models::BaseStat& s) { return s.Get<T>(); });
  }
  /// Sets key to value (converted and clamped); logs and rethrows on failure.
  template <class T>
  static bool Set(const std::string& statKey, T value) {
    return Guard(statKey, [&](Models::BaseStat& s) { return s.Set<T>(std::move(value)); });
  }
  /// The lower bound of a number stat.
  template <class T>
  static T GetMin(const std::string& statKey) {
    return Guard(statKey, [&](Models::BaseStat& s) { return Bound<T>(s, true); });
  }
  /// The upper bound of a number stat.
  template <class T>
  static T GetMax(const std::string& statKey) {
    return Guard(statKey, [&](Models::BaseStat& s) { return Bound<T>(s, false); });
  }

  /// Loads the stored entry of key into its stat.
  static void PopulateFromStore(const std::string& statKey);
  /// Writes the stat of key with the entry type of type.
  static void SaveToStore(const std::string& statKey, std::type_index type);
  /// Endless: save the dirty stats, then wait waitTime seconds of real time.
  static engine::Routine SavePlayerStatsCoroutine(float waitTime);
  /// Writes every dirty stat (but those a level's result holds) in one transaction and marks them
  /// clean once it is committed; when it fails, nothing is written and the stats stay dirty.
  /// Returns whether everything was saved.
  static bool SaveDirtyStats();
  /// Opens a level's result: the dirty stats are saved now, and from here on the given stats
  /// (the coins and the level) are left out of every save until SaveLevelResult writes them
  /// together, so a save in between (periodic, pause, quit) cannot bank one without the other.
  static void BeginLevelResult(std::vector<std::string> heldKeys);
  /// The save at the end of a level: SaveDirtyStats with the held stats, then the store's
  /// last-good copy; closes the level's result.
  static bool SaveLevelResult();
  /// Called after each stat is written inside SaveDirtyStats's transaction, before the commit;
  /// the kill-and-restart soak uses it to die between two writes. Empty by default.
  using WriteObserver = std::function<void(const std::string& statKey)>;
  /// Installs the write observer; an empty function removes it.
  static void SetWriteObserver(WriteObserver observer) { _writeObserver = std::move(observer); }
  /// Called when the application quits.
  static void OnAppQuit() { SaveDirtyStats(); }
  /// Called when the application pauses (true) or resumes.
  static void OnPauseStateChanged(bool isPaused) {
    if (isPaused) SaveDirtyStats();
  }

  /// The logger ("PlayerStats", Info).
  static ZelkorLog::ZelLog& Log();

 private:
  template <class F>
  static auto Guard(const std::string& key, F&& f) -> decltype(f(std::declval<Models::BaseStat&>())) {
    Models::BaseStat* stat = _stats != nullptr ? _stats->Find(key) : nullptr;
    try {
      if (stat == nullptr) throw Models::InvalidCastException(key + " is not registered");
      return f(*stat);
    } catch (...) {
      Log().Error(key + " does NOT exist in DefaultPlayerStats.", "");
      throw;
    }
  }
  template <class T>
  static T Bound(Models::BaseStat& s, bool min) {
    s.ValidateType(typeid(T));
    if (auto* n = dynamic_cast<Models::NumberStat<T>*>(&s)) return min ? n->Min : n->Max;
    throw Models::InvalidCastException("the stat has no bounds");
  }

  static inline StatsTable* _stats = nullptr;
  static inline engine::ObscuredStore* _store = nullptr;
  static inline WriteObserver _writeObserver;
  static inline std::vector<std::string> _heldKeys;
};

/// The same table operations without persistence.
class TempStats {
 public:
  static void Initialize(StatsTable* stats) { _stats = stats; }
  template <class T>
  static T Get(const std::string& key) {
    return Find(key).Get<T>();
  }
  template <class T>
  static bool Set(const std::string& key, T value) {
    return Find(key).Set<T>(std::move(value));
  }

 private:
  static Models::BaseStat& Find(const std::string& key) {
    Models::BaseStat* s = _stats != nullptr ? _stats->Find(key) : nullptr;
    if (s == nullptr) throw Models::InvalidCastException(key + " is not registered");
    return *s;
  }
  static inline StatsTable* _stats = nullptr;
};

}  // namespace Velmora::Plugins::VelStats
