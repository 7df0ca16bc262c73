#pragma once
// Settings: deployment facts and secrets (service URLs, ids, keys, CA file)
// read from a TOML file, each overridable from the environment.
//
// Keys are dotted paths into the file's tables: "gm.base_url" is base_url in
// the [gm] table. The environment variable for a key is "QUENDRA_" followed by
// the key upper-cased with every character other than a letter or digit turned
// into '_': "gm.base_url" -> QUENDRA_GM_BASE_URL. A set, non-empty variable
// wins over the file; its text is parsed as the type the lookup asks for.
//
// Secret keys (MarkSecret) never have their values in a message or in
// ToDisplayString. Errors are logged through IoLog and returned.
//
// Threads: load and mark on one thread; lookups are const and read the
// environment, so they are safe wherever getenv is.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/io/IoResult.h"

namespace engine {

class Settings {
 public:
  /// Reads the TOML file; a missing file gives empty settings, a malformed one an error with line and column.
  static IoResult<Settings> Load(const std::filesystem::path& file);
  /// Parses TOML text; sourceName names it in error messages.
  static IoResult<Settings> Parse(std::string_view text, std::string_view sourceName);

  /// Empty settings: every lookup gives its environment override or its default.
  Settings();
  /// Frees the parsed document.
  ~Settings();
  /// Moves the parsed document; the moved-from object may only be destroyed or assigned.
  Settings(Settings&& other) noexcept;
  /// Moves the parsed document; the moved-from object may only be destroyed or assigned.
  Settings& operator=(Settings&& other) noexcept;
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  /// The string at key, or defaultValue when absent; an error when it is not a string.
  IoResult<std::string> GetString(std::string_view key, std::string_view defaultValue = {}) const;
  /// The integer at key, or defaultValue when absent; an error when it is not an integer.
  IoResult<std::int64_t> GetInt(std::string_view key, std::int64_t defaultValue = 0) const;
  /// The number at key (integers are accepted), or defaultValue when absent; an error otherwise.
  IoResult<double> GetDouble(std::string_view key, double defaultValue = 0.0) const;
  /// The boolean at key, or defaultValue when absent; an error when it is not a boolean.
  /// Environment text true/false/1/0 (case-insensitive) is accepted.
  IoResult<bool> GetBool(std::string_view key, bool defaultValue = false) const;
  /// True when key has a value in the file or in the environment.
  bool Has(std::string_view key) const;
  /// An error naming every value of the file that no lookup (Get…, Has) asked for so far: once
  /// every part has read its settings, such a key is a typo or a setting that does not exist.
  IoResult<void> CheckEveryKeyRead() const;

  /// Marks key (and every key below it) as secret: its value is never shown or logged.
  void MarkSecret(std::string_view key);
  /// True when key or one of its parent tables was marked secret.
  bool IsSecret(std::string_view key) const;
  /// Every value of the file (overrides applied) and every overridden secret, one "key = value"
  /// line each in key order; secret values show as <redacted>.
  std::string ToDisplayString() const;

  /// The file these settings came from; empty for parsed text.
  const std::filesystem::path& SourceFile() const;
  /// The environment variable that overrides key, e.g. QUENDRA_GM_BASE_URL for "gm.base_url".
  static std::string EnvironmentName(std::string_view key);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
