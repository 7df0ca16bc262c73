#pragma once
// KeyValueStore: the engine's persistent player-prefs style settings store.
//
// Model: one SQLite database file holds typed entries by key. Open() loads
// every entry into an in-memory cache, so Get* never touches the database;
// every Set*/Delete* is written and committed before it returns, then the cache
// is updated. One process owns a store file at a time: a second handle on the
// same file does not see the first one's later writes until it is reopened.
//
// Durability: the database runs in WAL mode with synchronous=NORMAL. A commit
// is in the operating system's file cache when Set* returns, so it survives the
// process being killed at any moment (SIGKILL, crash, app kill). A power loss
// or OS crash may roll back the most recent commits but never corrupts the
// file. Full fsync per commit would cost milliseconds per write on phone flash
// for a failure mode the game does not need to cover.
//
// Damage: a file that is not a database, is corrupted, or holds some other
// schema is renamed to "<name>.corrupt-<unix seconds>" (never deleted), the
// failure is logged naming both files, and the store is restored from its
// last-good copy ("<name>.last-good", written by SaveLastGoodCopy with
// SQLite's backup API) when that copy is healthy, else started empty.
//
// Transactions: writes between BeginTransaction and CommitTransaction (or a
// KeyValueTransaction's Commit) are committed together or not at all; a kill
// in between leaves the store as it was before the transaction.
//
// Access: Open refuses a file or folder that cannot be written (no write
// permission, read-only file system) with an error naming it, instead of
// opening it read-only.
//
// Threads: a store is used from one thread at a time (the main thread).
//
// Sections: KeyValueType; KeyValueStore (open, typed set, typed get, keys).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/IoResult.h"

namespace engine {

/// The type an entry was stored with; the values are persisted, do not renumber.
enum class KeyValueType : std::uint8_t { Int = 1, Float = 2, String = 3, Long = 4 };

class KeyValueStore {
 public:
  /// Opens or creates the store at path, creating parent folders; a damaged file is moved aside and replaced.
  static IoResult<KeyValueStore> Open(const std::filesystem::path& path);
  /// A store that lives in memory only and is gone when closed: for tools and bots that play without a save.
  static IoResult<KeyValueStore> OpenInMemory();

  /// Closes the database; every committed write is already on disk.
  ~KeyValueStore();
  /// Moves the open database; the moved-from store may only be destroyed or assigned.
  KeyValueStore(KeyValueStore&& other) noexcept;
  /// Moves the open database; the moved-from store may only be destroyed or assigned.
  KeyValueStore& operator=(KeyValueStore&& other) noexcept;
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  /// Stores a 32-bit int under key, replacing any entry of any type; committed on success.
  IoResult<void> SetInt(std::string_view key, std::int32_t value);
  /// Stores a float under key (NaN and infinities included); committed on success.
  IoResult<void> SetFloat(std::string_view key, float value);
  /// Stores a byte string under key (embedded NULs allowed); committed on success.
  IoResult<void> SetString(std::string_view key, std::string_view value);
  /// Stores a 64-bit int under key; committed on success.
  IoResult<void> SetLong(std::string_view key, std::int64_t value);

  /// The int under key, or defaultValue when absent or stored with another type. From the cache.
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  /// The float under key, or defaultValue when absent or stored with another type. From the cache.
  float GetFloat(std::string_view key, float defaultValue = 0.0F) const;
  /// The string under key, or defaultValue when absent or stored with another type. From the cache.
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  /// The 64-bit int under key, or defaultValue when absent or stored with another type. From the cache.
  std::int64_t GetLong(std::string_view key, std::int64_t defaultValue = 0) const;

  /// True when an entry of any type exists under key.
  bool HasKey(std::string_view key) const;
  /// The type key was stored with, or nullopt when absent.
  std::optional<KeyValueType> TypeOf(std::string_view key) const;
  /// Number of entries.
  std::size_t Count() const;
  /// Removes the entry under key (absent is fine); committed on success.
  IoResult<void> DeleteKey(std::string_view key);
  /// Removes every entry; committed on success.
  IoResult<void> DeleteAll();

  /// Starts a transaction: later writes are committed together by CommitTransaction.
  IoResult<void> BeginTransaction();
  /// Commits the writes since BeginTransaction; on failure they are rolled back.
  IoResult<void> CommitTransaction();
  /// Drops the writes since BeginTransaction; the cache returns to the committed entries.
  void RollbackTransaction();
  /// True between BeginTransaction and its commit or rollback.
  bool InTransaction() const;

  /// Writes a consistent copy of the committed store to LastGoodCopyPath() with SQLite's backup
  /// API: first to a temporary file, checked, then renamed over the old copy.
  IoResult<void> SaveLastGoodCopy();
  /// Where SaveLastGoodCopy writes: "<store file>.last-good".
  static std::filesystem::path LastGoodCopyPath(const std::filesystem::path& storeFile);
  /// True when Open found the file damaged and restored it from the last-good copy.
  bool RestoredFromLastGoodCopy() const;

  /// The database file this store was opened on.
  const std::filesystem::path& Path() const;
  /// Where a damaged file found by Open was moved to, or nullopt when the file was healthy.
  const std::optional<std::filesystem::path>& MovedAsideFile() const;

 private:
  struct Impl;
  explicit KeyValueStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

/// Scoped transaction on a store: begun at construction, rolled back at destruction unless
/// committed. Writes made while it is open are committed together.
class KeyValueTransaction {
 public:
  /// Begins a transaction on store; Ok() tells whether it began.
  explicit KeyValueTransaction(KeyValueStore& store);
  /// Rolls back when not committed.
  ~KeyValueTransaction();
  KeyValueTransaction(const KeyValueTransaction&) = delete;
  KeyValueTransaction& operator=(const KeyValueTransaction&) = delete;

  /// The result of beginning the transaction.
  const IoResult<void>& Began() const { return _began; }
  /// Commits the writes; on failure they are rolled back.
  IoResult<void> Commit();

 private:
  KeyValueStore& _store;
  IoResult<void> _began;
  bool _open = false;
};

}  // namespace engine
