/*
 * Each call goes to the bound KeyValueStore if there is one, and otherwise to an in-memory map
 * that is lost when the process ends. The binding is checked on every call and Bind copies
 * nothing, so values set while unbound are hidden while a store is bound and reappear after
 * Bind(nullptr). Write failures are logged, not returned.
 */
#include "engine/io/PlayerPrefs.h"

#include <map>
#include <variant>

#include "engine/io/IoLog.h"
#include "engine/io/KeyValueStore.h"

namespace engine {
namespace {

using MemoryValue = std::variant<std::int32_t, float, std::string>;

// The store is borrowed, so it must stay alive until another Bind call replaces it. std::less<>
// lets the map be searched by string_view without building a string.
struct State {
  KeyValueStore* store = nullptr;
  std::map<std::string, MemoryValue, std::less<>> memory;
};

// Built on first use, so it is ready even during static initialisation elsewhere.
State& TheState() {
  static State state;
  return state;
}

void Report(const IoResult<void>& result, std::string_view key) {
  if (!result) IoLog::Write(IoLogLevel::Error, "PlayerPrefs could not write '" + std::string(key) + "': " + result.ErrorMessage());
}

// T must be one of MemoryValue's alternatives. A value held as another type yields the default, as
// in KeyValueStore.
template <class T>
T FromMemory(std::string_view key, T defaultValue) {
  auto& memory = TheState().memory;
  auto it = memory.find(key);
  if (it == memory.end()) return defaultValue;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return defaultValue;
}

}  // namespace

void PlayerPrefs::Bind(KeyValueStore* store) { TheState().store = store; }

KeyValueStore* PlayerPrefs::Bound() { return TheState().store; }

void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) {
  // Returns even when the write fails, so a bound store never falls back to memory.
  if (auto* s = TheState().store) return Report(s->SetInt(key, value), key);
  TheState().memory.insert_or_assign(std::string(key), value);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
  if (auto* s = TheState().store) return Report(s->SetFloat(key, value), key);
  TheState().memory.insert_or_assign(std::string(key), value);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  if (auto* s = TheState().store) return Report(s->SetString(key, value), key);
  TheState().memory.insert_or_assign(std::string(key), std::string(value));
}

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
  if (auto* s = TheState().store) return s->GetInt(key, defaultValue);
  return FromMemory<std::int32_t>(key, defaultValue);
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  if (auto* s = TheState().store) return s->GetFloat(key, defaultValue);
  return FromMemory<float>(key, defaultValue);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  if (auto* s = TheState().store) return s->GetString(key, defaultValue);
  return FromMemory<std::string>(key, std::string(defaultValue));
}

bool PlayerPrefs::HasKey(std::string_view key) {
  if (auto* s = TheState().store) return s->HasKey(key);
  return TheState().memory.find(key) != TheState().memory.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  if (auto* s = TheState().store) return Report(s->DeleteKey(key), key);
  auto& memory = TheState().memory;
  // Erases by iterator, because erasing by string_view needs a newer standard library than lookup
  // does.
  if (auto it = memory.find(key); it != memory.end()) memory.erase(it);
}

void PlayerPrefs::DeleteAll() {
  // The "*" stands for all keys in the log message.
  if (auto* s = TheState().store) return Report(s->DeleteAll(), "*");
  TheState().memory.clear();
}

}  // namespace engine
