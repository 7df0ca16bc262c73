/*
 * Keeps stats in memory and copies them to and from a key-value store. Initialize goes through the
 * table once, loading entries that exist and writing defaults for those that don't, then starts
 * the periodic save. From there Get and Set touch memory only, and SaveDirtyStats writes what has
 * changed. UseStore has to come before Initialize, or saved values are not loaded and the stats
 * stay at their defaults.
 */
#include "game/flow/stats/PlayerStats.h"

#include <fmt/format.h>

#include "engine/io/ObscuredStore.h"
#include "runtime/CoroutineController.h"

namespace Velmora::Plugins::VelStats {

using Models::BaseStat;
using Models::DateTime;

// Replacing a stat keeps its place in the order but destroys the old object, so pointers from an
// earlier Find become invalid. The two vectors must stay the same length, as an index in one is
// used in the other.
void StatsTable::Add(std::string key, std::unique_ptr<BaseStat> stat) {
  for (std::size_t i = 0; i < _keys.size(); ++i) {
    if (_keys[i] == key) {
      _stats[i] = std::move(stat);
      return;
    }
  }
  _keys.push_back(std::move(key));
  _stats.push_back(std::move(stat));
}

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
  // A null table detaches the stats: later saves do nothing, and Get and Set throw.
  if (_stats == nullptr) return;
  for (const std::string& key : _stats->Keys()) {
    if (_store != nullptr && _store->HasKey(key)) {
      PopulateFromStore(key);
    } else {
      // Writing the default at once means the next start finds an entry for the key.
      SaveToStore(key, _stats->Find(key)->GetStatType());
    }
  }
  ZelkorCoroutine::CoroutineController::StartCoroutine(SavePlayerStatsCoroutine(15.0F), false, {});
}

namespace {

// DateTime shares the Long entry with 64-bit integers because it is stored as its ticks. Unlisted
// types fall through to String, so a new kind of stat needs a branch both here and in SaveToStore.
engine::ObscuredType EntryTypeOf(std::type_index type) {
  if (type == typeid(std::int32_t)) return engine::ObscuredType::Int;
  if (type == typeid(float)) return engine::ObscuredType::Float;
  if (type == typeid(bool)) return engine::ObscuredType::Bool;
  if (type == typeid(std::int64_t) || type == typeid(DateTime)) return engine::ObscuredType::Long;
  return engine::ObscuredType::String;
}

}  // namespace

void PlayerStats::PopulateFromStore(const std::string& statKey) {
  BaseStat* stat = _stats != nullptr ? _stats->Find(statKey) : nullptr;
  if (stat == nullptr || _store == nullptr) return;
  Log().Debug("Populating " + statKey);
  const std::type_index type = stat->GetStatType();
  const engine::ObscuredType expected = EntryTypeOf(type);
  const auto stored = _store->StoredType(statKey);
  // For example, if PlayerLevel is stored as a string, the mismatch is logged, the stat keeps its
  // default of 1, and that 1 replaces the string.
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
      // A DateTime stat also comes through here and receives its ticks as a plain 64-bit integer.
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

void PlayerStats::SaveToStore(const std::string& statKey, std::type_index type) {
  BaseStat* stat = _stats != nullptr ? _stats->Find(statKey) : nullptr;
  if (stat == nullptr) return;
  // The type selects the store call below, so it must match the stat's own type.
  if (type != stat->GetStatType()) {
    throw Models::InvalidCastException(fmt::format("{} cannot be saved as {}", statKey, Models::TypeDisplayName(type)));
  }
  if (_store != nullptr) {
    engine::IoResult<void> written;
    if (type == typeid(std::int32_t)) {
      written = _store->SetInt(statKey, stat->Get<std::int32_t>());
    } else if (type == typeid(float)) {
      written = _store->SetFloat(statKey, stat->Get<float>());
    } else if (type == typeid(bool)) {
      written = _store->SetBool(statKey, stat->Get<bool>());
    } else if (type == typeid(std::int64_t)) {
      written = _store->SetLong(statKey, stat->Get<std::int64_t>());
    } else if (type == typeid(DateTime)) {
      written = _store->SetLong(statKey, stat->Get<DateTime>().Ticks);
    } else {
      written = _store->SetString(statKey, stat->Get<std::string>());
    }
    // A failed write is logged rather than thrown, so a loop over several stats goes on to the
    // next.
    if (!written) Log().Error(statKey + " could not be saved: " + written.ErrorMessage());
  }
  Log().Debug(fmt::format("Value {0} with Key {1} Saved", stat->ValueText(), statKey));
}

void PlayerStats::SaveDirtyStats() {
  if (_stats == nullptr) return;
  for (const std::string& key : _stats->Keys()) {
    BaseStat* stat = _stats->Find(key);
    // Skipping clean stats means a periodic pass with no changes writes nothing.
    if (!stat->IsDirty()) continue;
    SaveToStore(key, stat->GetStatType());
    // Clearing the flag does not raise Changed, so listeners hear about value changes but not
    // about saves.
    stat->SetIsDirty(false);
    Log().Debug(fmt::format(" {0} stat saved as {1}", key, Models::TypeDisplayName(stat->GetStatType())),
                "SaveTimerCoroutine");
  }
}

// Saves before the first wait, then repeats. With the 15 seconds passed by Initialize, a change
// waits about that long at most unless a level end, a pause or quitting saves it sooner.
engine::Routine PlayerStats::SavePlayerStatsCoroutine(float waitTime) {
  while (true) {
    SaveDirtyStats();
    co_yield engine::WaitForSecondsRealtime{waitTime};
  }
}

}  // namespace Velmora::Plugins::VelStats
