/*
 * Keeps the registered stats in memory and in step with the obscured key-value store. Initialize
 * loads each stored stat or writes its default, then starts a routine that saves dirty stats every
 * 15 seconds of real time. Saves write the dirty stats in one transaction and clear their flags
 * only after the commit. Around a level's end, BeginLevelResult holds chosen keys back from these
 * saves until SaveLevelResult writes them together. The store and the table are raw pointers owned
 * elsewhere, so UseStore belongs before Initialize and both objects must outlive their use here.
 */
#include "game/flow/stats/PlayerStats.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/io/KeyValueStore.h"
#include "engine/io/ObscuredStore.h"
#include "runtime/CoroutineController.h"

namespace Velmora::Plugins::VelStats {

using Models::BaseStat;
using Models::DateTime;

// Keys and stats are parallel vectors, so index i in one belongs to index i in the other. Adding
// an existing key replaces its stat but keeps its position, and a null stat is ignored. Replacing
// destroys the old stat, which ends any pointer Find returned for it.
void StatsTable::Add(std::string key, std::unique_ptr<BaseStat> stat) {
  if (stat == nullptr) return;
  for (std::size_t i = 0; i < _keys.size(); ++i) {
    if (_keys[i] == key) {
      _stats[i] = std::move(stat);
      return;
    }
  }
  _keys.push_back(std::move(key));
  _stats.push_back(std::move(stat));
}

// A linear search over the keys. The table keeps ownership of the result; an unknown key gives
// nullptr.
BaseStat* StatsTable::Find(const std::string& key) const {
  for (std::size_t i = 0; i < _keys.size(); ++i) {
    if (_keys[i] == key) return _stats[i].get();
  }
  return nullptr;
}

ZelkorLog::ZelLog& PlayerStats::Log() {
  static ZelkorLog::ZelLog log("PlayerStats", ZelkorLog::DebugLevels::Info);
  return log;
}

void PlayerStats::UseStore(engine::ObscuredStore* store) { _store = store; }

bool PlayerStats::HasStat(const std::string& statKey) { return _stats != nullptr && _stats->Find(statKey) != nullptr; }

void PlayerStats::Initialize(StatsTable* stats) {
  _stats = stats;
  if (_stats == nullptr) return;
  for (const std::string& key : _stats->Keys()) {
    // A key the store already has is loaded; a new one is written at once with its default, so
    // after the first run each registered stat normally has an entry.
    if (_store != nullptr && _store->HasKey(key)) {
      PopulateFromStore(key);
    } else if (const BaseStat* stat = _stats->Find(key)) {
      SaveToStore(key, stat->GetStatType());
    }
  }
  ZelkorCoroutine::CoroutineController::StartCoroutine(SavePlayerStatsCoroutine(15.0F), false, {});
}

namespace {

// Maps a stat's C++ type to the kind of entry that holds it. A DateTime shares Long with int64
// because only its ticks are stored, and a type not listed falls through to String. WriteStat has
// to follow the same mapping, or the next load would reject the entry as the wrong type.
engine::ObscuredType EntryTypeOf(std::type_index type) {
  if (type == typeid(std::int32_t)) return engine::ObscuredType::Int;
  if (type == typeid(float)) return engine::ObscuredType::Float;
  if (type == typeid(bool)) return engine::ObscuredType::Bool;
  if (type == typeid(std::int64_t) || type == typeid(DateTime)) return engine::ObscuredType::Long;
  return engine::ObscuredType::String;
}

}  // namespace

// Loads one entry into its stat after checking that the stored kind fits. LoadStored takes the
// value without marking the stat dirty, so loading does not cause a write by the next periodic
// save.
void PlayerStats::PopulateFromStore(const std::string& statKey) {
  BaseStat* stat = _stats != nullptr ? _stats->Find(statKey) : nullptr;
  if (stat == nullptr || _store == nullptr) return;
  Log().Debug("Populating " + statKey);
  const std::type_index type = stat->GetStatType();
  const engine::ObscuredType expected = EntryTypeOf(type);
  const auto stored = _store->StoredType(statKey);
  if (!stored || *stored != expected) {
    // An entry of another type cannot be read as this stat: keep the registered default and write it.
    Log().Error(fmt::format("{} is stored as {}, expected {}; the default is used", statKey,
                            stored ? engine::ObscuredStore::TypeName(*stored) : "nothing",
                            engine::ObscuredStore::TypeName(expected)));
    SaveToStore(statKey, type);
    return;
  }
  switch (expected) {
    case engine::ObscuredType::Int:
      stat->LoadStored(_store->GetInt(statKey));
      break;
    case engine::ObscuredType::Float:
      stat->LoadStored(_store->GetFloat(statKey));
      break;
    case engine::ObscuredType::Bool:
      stat->LoadStored(_store->GetBool(statKey));
      break;
    case engine::ObscuredType::Long:
      // A DateTime stat also arrives here and receives the plain tick count, not a DateTime.
      stat->LoadStored(_store->GetLong(statKey));
      break;
    case engine::ObscuredType::String:
      stat->LoadStored(_store->GetString(statKey));
      break;
  }
  if (expected == engine::ObscuredType::Long) {
    Log().Debug(fmt::format("Value {0} with key {1} Loaded", stat->ValueText(), statKey));
  } else {
    Log().Debug(fmt::format("Value {0} with Key {1} Loaded", stat->ValueText(), statKey));
  }
}

namespace {

// Writes the current value as the entry kind EntryTypeOf expects and passes the store's result
// back. The dirty flag is left alone, so a caller can wait for the commit before clearing it.
engine::IoResult<void> WriteStat(engine::ObscuredStore& store, const std::string& statKey, BaseStat& stat,
                                 std::type_index type) {
  if (type == typeid(std::int32_t)) return store.SetInt(statKey, stat.Get<std::int32_t>());
  if (type == typeid(float)) return store.SetFloat(statKey, stat.Get<float>());
  if (type == typeid(bool)) return store.SetBool(statKey, stat.Get<bool>());
  if (type == typeid(std::int64_t)) return store.SetLong(statKey, stat.Get<std::int64_t>());
  if (type == typeid(DateTime)) return store.SetLong(statKey, stat.Get<DateTime>().Ticks);
  return store.SetString(statKey, stat.Get<std::string>());
}

}  // namespace

void PlayerStats::SaveToStore(const std::string& statKey, std::type_index type) {
  BaseStat* stat = _stats != nullptr ? _stats->Find(statKey) : nullptr;
  if (stat == nullptr) return;
  // Checked before anything is written, so a mismatched type throws and leaves the stored entry as
  // it was.
  if (type != stat->GetStatType()) {
    throw Models::InvalidCastException(fmt::format("{} cannot be saved as {}", statKey, Models::TypeDisplayName(type)));
  }
  if (_store != nullptr) {
    if (const engine::IoResult<void> written = WriteStat(*_store, statKey, *stat, type); !written) {
      Log().Error(statKey + " could not be saved: " + written.ErrorMessage());
    }
  }
  Log().Debug(fmt::format("Value {0} with Key {1} Saved", stat->ValueText(), statKey));
}

// Collects the dirty stats that are not held, writes them in one transaction and then marks them
// clean. Returns true when there was nothing to write. On failure it returns false with the flags
// still set, so the next save tries the same stats again.
bool PlayerStats::SaveDirtyStats() {
  if (_stats == nullptr) return true;
  std::vector<std::string> dirty;
  for (const std::string& key : _stats->Keys()) {
    const BaseStat* stat = _stats->Find(key);
    // A held stat is passed over but stays dirty. If currency, level and vibration have all
    // changed while the first two are held, only vibration is written now.
    const bool held = std::find(_heldKeys.begin(), _heldKeys.end(), key) != _heldKeys.end();
    if (stat != nullptr && stat->IsDirty() && !held) dirty.push_back(key);
  }
  if (dirty.empty()) return true;
  if (_store != nullptr) {
    // All or nothing: coins paid at a level's end and the level it moves to are one save, so a
    // kill in between can neither pay a level twice nor lose it.
    engine::KeyValueTransaction transaction(_store->Underlying());
    if (!transaction.Began()) {
      Log().Error("Dirty stats could not be saved: " + transaction.Began().ErrorMessage());
      return false;
    }
    for (const std::string& key : dirty) {
      BaseStat* stat = _stats->Find(key);
      if (const engine::IoResult<void> written = WriteStat(*_store, key, *stat, stat->GetStatType()); !written) {
        Log().Error(key + " could not be saved: " + written.ErrorMessage());
        return false;
      }
      if (_writeObserver) _writeObserver(key);
    }
    if (const engine::IoResult<void> committed = transaction.Commit(); !committed) {
      Log().Error("Dirty stats could not be saved: " + committed.ErrorMessage());
      return false;
    }
  }
  // Reached only after a successful commit, or when there is no store. Clearing a flag any earlier
  // would make later saves skip a value that never got written.
  for (const std::string& key : dirty) {
    BaseStat* stat = _stats->Find(key);
    stat->SetIsDirty(false);
    Log().Debug(fmt::format("Value {0} with Key {1} Saved", stat->ValueText(), key));
    Log().Debug(fmt::format(" {0} stat saved as {1}", key, Models::TypeDisplayName(stat->GetStatType())),
                "SaveTimerCoroutine");
  }
  return true;
}

void PlayerStats::BeginLevelResult(std::vector<std::string> heldKeys) {
  // Any earlier hold is dropped and pending changes are saved first, so what is held afterwards
  // starts from the state before the level's result. With the new hold already in place, this save
  // would skip those keys.
  _heldKeys.clear();
  SaveDirtyStats();
  _heldKeys = std::move(heldKeys);
}

// Lifts the hold and saves what is dirty, so held values go out in the same transaction. The hold
// stays lifted even when the save fails, which lets the periodic save retry them.
bool PlayerStats::SaveLevelResult() {
  _heldKeys.clear();
  if (!SaveDirtyStats()) return false;
  if (_store == nullptr) return true;
  // The copy is made only after the save succeeded, so it includes the new result; a failed copy
  // is reported as false although the stats themselves are already committed.
  return _store->Underlying().SaveLastGoodCopy().Ok();
}

engine::Routine PlayerStats::SavePlayerStatsCoroutine(float waitTime) {
  // The loop has no exit of its own. A failed save is not handled here because its stats stay
  // dirty and are picked up on the next pass.
  while (true) {
    SaveDirtyStats();
    co_yield engine::WaitForSecondsRealtime{waitTime};
  }
}

}  // namespace Velmora::Plugins::VelStats
