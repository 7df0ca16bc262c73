#pragma once
// The process's key-value settings store, reached from anywhere on the main
// thread, the way game code reaches an engine's player preferences. The
// application binds the KeyValueStore it opened in the save directory at
// start-up; tests bind one in a temporary folder. Until a store is bound,
// values live in memory only (nothing is lost, nothing is written).

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class KeyValueStore;

class PlayerPrefs {
 public:
  /// Uses store for every later call (nullptr: back to the in-memory store). store must outlive its use.
  static void Bind(KeyValueStore* store);
  /// The bound store, or nullptr while values are kept in memory.
  static KeyValueStore* Bound();

  /// Stores an int; committed before returning when a store is bound.
  static void SetInt(std::string_view key, std::int32_t value);
  /// Stores a float.
  static void SetFloat(std::string_view key, float value);
  /// Stores a string.
  static void SetString(std::string_view key, std::string_view value);
  /// The int under key, or defaultValue when absent or stored with another type.
  static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
  /// The float under key, or defaultValue.
  static float GetFloat(std::string_view key, float defaultValue = 0.0F);
  /// The string under key, or defaultValue.
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  /// True when key holds a value of any type.
  static bool HasKey(std::string_view key);
  /// Removes key.
  static void DeleteKey(std::string_view key);
  /// Removes every key.
  static void DeleteAll();
  /// Every write is already committed; kept for callers that save explicitly.
  static void Save() {}
};

}  // namespace engine
