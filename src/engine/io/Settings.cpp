/*
 * Reads typed settings from a TOML table, with environment variables taking precedence over it.
 * Load reads a file and passes its text to Parse; the typed getters all go through Impl::Lookup,
 * which tries the environment, then the table, then the default. Lookups also record the keys
 * asked for, so CheckEveryKeyRead is meaningful only after the program has made all its lookups.
 * Keys given to MarkSecret are masked in later messages and in ToDisplayString, so mark them
 * before either can show a value.
 */
#include "engine/io/Settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include <toml++/toml.h>

#include "engine/io/IoLog.h"

namespace engine {
namespace {

constexpr std::string_view kRedacted = "<redacted>";

IoError Fail(std::string message) {
  IoLog::Write(IoLogLevel::Error, message);
  return IoError{std::move(message)};
}

// Each name carries its article because Lookup places it straight after "found".
const char* NodeTypeName(toml::node_type type) {
  switch (type) {
    case toml::node_type::none:
      return "nothing";
    case toml::node_type::table:
      return "a table";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::string:
      return "a string";
    case toml::node_type::integer:
      return "an integer";
    case toml::node_type::floating_point:
      return "a floating-point number";
    case toml::node_type::boolean:
      return "a boolean";
    case toml::node_type::date:
      return "a date";
    case toml::node_type::time:
      return "a time";
    case toml::node_type::date_time:
      return "a date-time";
  }
  return "an unknown value";
}

// An empty variable counts as unset, so the environment cannot override a setting with an empty
// string.
std::optional<std::string> EnvValue(std::string_view key) {
  const char* value = std::getenv(Settings::EnvironmentName(key).c_str());
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  return std::string(value);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // Takes unsigned char because tolower is undefined for negative values other than EOF.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Environment text parsed as the lookup's type; nullopt when it does not parse.
template <class T>
std::optional<T> ParseEnv(const std::string& text) {
  if constexpr (std::is_same_v<T, std::string>) {
    return text;
  } else if constexpr (std::is_same_v<T, bool>) {
    // Case is ignored, so "TRUE" and "1" both give true, while "yes" does not parse.
    const std::string lower = Lower(text);
    if (lower == "true" || lower == "1") return true;
    if (lower == "false" || lower == "0") return false;
    return std::nullopt;
  } else {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text has to be used up: "10ms" stops at the "m" and is refused rather than read as
    // 10. Out-of-range numbers fail through ec.
    if (ec != std::errc() || ptr != end) {
      return std::nullopt;
    }
    return value;
  }
}

template <class T>
const char* ExpectedName() {
  if constexpr (std::is_same_v<T, std::string>) {
    return "a string";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "a boolean";
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return "an integer";
  } else {
    return "a number";
  }
}

// Prints the value in TOML syntax. An empty string still yields its quotes, so ToDisplayString
// does not take it for a setting without a value.
std::string Display(const toml::node& node) {
  std::ostringstream out;
  node.visit([&out](const auto& value) { out << value; });
  return out.str();
}

}  // namespace

struct Settings::Impl {
  toml::table table;
  std::filesystem::path file;
  std::string sourceName = "(no file)";
  // A name here also covers the keys below it; see IsSecret.
  std::vector<std::string> secrets;
  // Every key a lookup asked for, so a key nobody reads can be named.
  mutable std::set<std::string, std::less<>> asked;

  std::string Where() const { return "Settings '" + sourceName + "'"; }

  template <class T>
  IoResult<T> Lookup(std::string_view key, T defaultValue, const Settings& owner) const {
    // Recorded before any return, so keys answered by the environment, by the default or with an
    // error count as read too.
    asked.emplace(key);
    // A variable that is set but does not parse is an error. It does not fall back to the file,
    // which would hide the mistake.
    if (auto env = EnvValue(key)) {
      if (auto parsed = ParseEnv<T>(*env)) {
        return std::move(*parsed);
      }
      std::string message = "Settings: environment variable " + Settings::EnvironmentName(key) +
                            " for '" + std::string(key) + "' must be " + ExpectedName<T>();
      if (!owner.IsSecret(key)) {
        message += ", got '" + *env + "'";
      }
      return Fail(std::move(message));
    }
    const toml::node_view<const toml::node> node = table.at_path(key);
    if (!node) {
      return defaultValue;
    }
    std::optional<T> value;
    if constexpr (std::is_same_v<T, double>) {
      // Integers are numbers too: `timeout = 10` reads as 10.0.
      value = node.value<double>();
    } else {
      // Accepts only the exact TOML type, so 10.0 is refused for an integer and 1 for a boolean.
      value = node.value_exact<T>();
    }
    if (!value) {
      // Names only the type found and not the value, so no secret check is needed here.
      return Fail(Where() + ": key '" + std::string(key) + "' must be " + ExpectedName<T>() +
                  ", found " + NodeTypeName(node.type()));
    }
    return std::move(*value);
  }

  // Collects values under dotted keys by recursion: b = 1 inside table a becomes "a.b" with the
  // text "1". The prefix is empty or ends in a dot.
  void Flatten(const toml::table& from, const std::string& prefix,
               std::map<std::string, std::string>& out, const Settings& owner) const {
    for (const auto& [name, node] : from) {
      const std::string key = prefix + std::string(name.str());
      // A secret table is not entered. It stays one entry under its own key, which ToDisplayString
      // then masks as a whole.
      if (const auto* child = node.as_table(); child != nullptr && !owner.IsSecret(key)) {
        Flatten(*child, key + ".", out, owner);
      } else {
        out[key] = Display(node);
      }
    }
  }
};

Settings::Settings() : _impl(std::make_unique<Impl>()) {}
Settings::~Settings() = default;
Settings::Settings(Settings&& other) noexcept = default;
Settings& Settings::operator=(Settings&& other) noexcept = default;

IoResult<Settings> Settings::Parse(std::string_view text, std::string_view sourceName) {
  Settings settings;
  settings._impl->sourceName = sourceName;
  // toml::parse reports bad syntax by throwing; catching it here turns the position into an
  // ordinary IoError.
  try {
    settings._impl->table = toml::parse(text, sourceName);
  } catch (const toml::parse_error& error) {
    const toml::source_position& at = error.source().begin;
    return Fail("Settings file '" + std::string(sourceName) + "' line " + std::to_string(at.line) +
                ", column " + std::to_string(at.column) + ": " + std::string(error.description()));
  }
  return settings;
}

IoResult<Settings> Settings::Load(const std::filesystem::path& file) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  // A missing file is not an error: the result has an empty table, so lookups use the environment
  // and defaults. This test precedes the one on ec because status may set ec for a missing file as
  // well.
  if (status.type() == std::filesystem::file_type::not_found) {
    Settings empty;
    empty._impl->file = file;
    empty._impl->sourceName = file.string();
    return empty;
  }
  if (ec || status.type() != std::filesystem::file_type::regular) {
    return Fail("Settings file '" + file.string() + "' cannot be read: " +
                (ec ? ec.message() : std::string("not a regular file")));
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in || in.bad()) {
    return Fail("Settings file '" + file.string() + "' cannot be read");
  }
  auto settings = Parse(text.str(), file.string());
  if (settings) {
    // Parse knows only a display name, so the path for SourceFile is filled in here.
    settings->_impl->file = file;
  }
  return settings;
}

IoResult<std::string> Settings::GetString(std::string_view key, std::string_view defaultValue) const {
  return _impl->Lookup<std::string>(key, std::string(defaultValue), *this);
}
IoResult<std::int64_t> Settings::GetInt(std::string_view key, std::int64_t defaultValue) const {
  return _impl->Lookup<std::int64_t>(key, defaultValue, *this);
}
IoResult<double> Settings::GetDouble(std::string_view key, double defaultValue) const {
  return _impl->Lookup<double>(key, defaultValue, *this);
}
IoResult<bool> Settings::GetBool(std::string_view key, bool defaultValue) const {
  return _impl->Lookup<bool>(key, defaultValue, *this);
}

bool Settings::Has(std::string_view key) const {
  // Testing for a key counts as reading it, so CheckEveryKeyRead does not call it unknown.
  _impl->asked.emplace(key);
  return EnvValue(key).has_value() || static_cast<bool>(_impl->table.at_path(key));
}

namespace {

// Lists every key whose value is not a table. An array is one leaf, even when it holds tables.
void CollectLeafKeys(const toml::table& from, const std::string& prefix, std::vector<std::string>& out) {
  for (const auto& [name, node] : from) {
    const std::string key = prefix + std::string(name.str());
    if (const auto* child = node.as_table()) {
      CollectLeafKeys(*child, key + ".", out);
    } else {
      out.push_back(key);
    }
  }
}

}  // namespace

// Walks the file's table only, so environment variables that match no setting are not reported.
IoResult<void> Settings::CheckEveryKeyRead() const {
  std::vector<std::string> keys;
  CollectLeafKeys(_impl->table, "", keys);
  std::string unknown;
  for (const std::string& key : keys) {
    // The match is exact: asking for table "a" does not cover "a.b", which must be asked for
    // itself.
    if (_impl->asked.contains(key)) continue;
    unknown += unknown.empty() ? "'" : ", '";
    unknown += key + "'";
  }
  if (unknown.empty()) return {};
  // Names are joined as 'a', 'b', so a comma means more than one and selects the plural.
  return Fail(_impl->Where() + ": unknown key" + (unknown.find(',') == std::string::npos ? " " : "s ") + unknown);
}

void Settings::MarkSecret(std::string_view key) {
  if (!IsSecret(key)) {
    _impl->secrets.emplace_back(key);
  }
}

bool Settings::IsSecret(std::string_view key) const {
  return std::any_of(_impl->secrets.begin(), _impl->secrets.end(), [key](const std::string& s) {
    // The dot test keeps the match on whole names: "net" covers "net" and "net.token" but not
    // "network", where the character at index 3 is "w".
    return key == s || (key.size() > s.size() && key.starts_with(s) && key[s.size()] == '.');
  });
}

std::string Settings::ToDisplayString() const {
  std::map<std::string, std::string> lines;
  _impl->Flatten(_impl->table, "", lines, *this);
  for (const std::string& secret : _impl->secrets) {
    // Adds secrets missing from the file with empty text, so one set only by the environment gets
    // a line. Existing entries are left unchanged.
    lines.try_emplace(secret);
  }
  std::string out;
  for (auto& [key, shown] : lines) {
    // The environment value replaces the file's text, matching the precedence in Lookup.
    const auto env = EnvValue(key);
    if (!env && shown.empty()) {
      continue;  // a secret that is set nowhere
    }
    out += key + " = ";
    // Tested before the other branches so that neither source of a secret's value is printed.
    if (IsSecret(key)) {
      out += kRedacted;
    } else if (env) {
      out += "'" + *env + "'";
    } else {
      out += shown;
    }
    if (env) {
      out += " (from " + EnvironmentName(key) + ")";
    }
    out += "\n";
  }
  return out;
}

const std::filesystem::path& Settings::SourceFile() const { return _impl->file; }

// Turns "audio.volume" into "QUENDRA_AUDIO_VOLUME". Keys that differ only in letter case or
// punctuation share one variable.
std::string Settings::EnvironmentName(std::string_view key) {
  std::string name = "QUENDRA_";
  name.reserve(name.size() + key.size());
  for (const char c : key) {
    const auto u = static_cast<unsigned char>(c);
    name.push_back(std::isalnum(u) != 0 ? static_cast<char>(std::toupper(u)) : '_');
  }
  return name;
}

}  // namespace engine
