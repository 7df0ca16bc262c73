#pragma once
// ObscuredStore: tamper-evident typed entries on top of a KeyValueStore, for
// values a player might want to edit by hand (coins, levels, unlocks).
//
// Each entry is kept as one string in the underlying store under
// StorageKey(key). The value bytes are XORed with a keystream derived from the
// key and the secret, and carry a keyed integrity tag (HMAC-SHA256, truncated
// to 128 bits) over the key, the entry type and the scrambled value, so a value
// edited, copied from another key or retyped is detected. This hides values
// and detects edits; it is not encryption against someone who holds the secret.
//
// A rejected entry (malformed, failed integrity check, or read as the wrong
// type) is logged as a warning naming the key and the reason, passed to the
// integrity handler, and treated as absent. Nothing throws.
//
// Threads: same as the underlying store (one thread at a time).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/IoResult.h"

namespace engine {

class KeyValueStore;

/// The type an obscured entry was stored with; persisted, do not renumber.
enum class ObscuredType : std::uint8_t { Int = 1, Float = 2, String = 3, Bool = 4, Long = 5 };

class ObscuredStore {
 public:
  /// Called for each rejected entry with its key and the reason; runs on the calling thread.
  using IntegrityHandler = std::function<void(std::string_view key, std::string_view reason)>;

  /// A view of store keyed by secret (from settings, never empty) bound to deviceId (may be empty).
  /// store must outlive the result and must not be moved while it is in use.
  static IoResult<ObscuredStore> Create(KeyValueStore& store, std::string_view secret,
                                        std::string_view deviceId);

  /// Releases the keys; the entries stay in the underlying store.
  ~ObscuredStore();
  /// Moves the keys and the store reference; the moved-from object may only be destroyed or assigned.
  ObscuredStore(ObscuredStore&& other) noexcept;
  /// Moves the keys and the store reference; the moved-from object may only be destroyed or assigned.
  ObscuredStore& operator=(ObscuredStore&& other) noexcept;
  ObscuredStore(const ObscuredStore&) = delete;
  ObscuredStore& operator=(const ObscuredStore&) = delete;

  /// Stores a 32-bit int under key; committed on success.
  IoResult<void> SetInt(std::string_view key, std::int32_t value);
  /// Stores a float under key (bit-exact); committed on success.
  IoResult<void> SetFloat(std::string_view key, float value);
  /// Stores a byte string under key; committed on success.
  IoResult<void> SetString(std::string_view key, std::string_view value);
  /// Stores a bool under key; committed on success.
  IoResult<void> SetBool(std::string_view key, bool value);
  /// Stores a 64-bit int under key; committed on success.
  IoResult<void> SetLong(std::string_view key, std::int64_t value);

  /// The int under key, or defaultValue when absent or rejected.
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  /// The float under key, or defaultValue when absent or rejected.
  float GetFloat(std::string_view key, float defaultValue = 0.0F) const;
  /// The string under key, or defaultValue when absent or rejected.
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  /// The bool under key, or defaultValue when absent or rejected.
  bool GetBool(std::string_view key, bool defaultValue = false) const;
  /// The 64-bit int under key, or defaultValue when absent or rejected.
  std::int64_t GetLong(std::string_view key, std::int64_t defaultValue = 0) const;

  /// True when a valid entry of any type exists under key; a rejected entry reports and counts as absent.
  bool HasKey(std::string_view key) const;
  /// The type of the valid entry under key, or nullopt when absent or rejected.
  std::optional<ObscuredType> StoredType(std::string_view key) const;
  /// Removes the entry under key (absent is fine); committed on success.
  IoResult<void> DeleteKey(std::string_view key);

  /// The store the entries are kept in (for transactions and copies).
  KeyValueStore& Underlying() const;

  /// Installs the handler told about rejected entries; an empty handler only logs.
  void SetIntegrityHandler(IntegrityHandler handler);

  /// The underlying store's key that holds the entry for key.
  static std::string StorageKey(std::string_view key);
  /// Lower-case name of type ("int", "float", "string", "bool", "long").
  static const char* TypeName(ObscuredType type);

 private:
  struct Impl;
  explicit ObscuredStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
