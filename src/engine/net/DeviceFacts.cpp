/*
 * Gathers the OS description, device model, language name and hashed device id in one pass of the
 * constructor and keeps them as strings. The anonymous readers take a root folder and walk a short
 * list of candidate files until one gives a usable answer. What they find goes through the static
 * methods, which work on their arguments alone and can be called without a DeviceFacts. The
 * settings are moved into _settings before the readers run, so the constructor body must read that
 * member and not the moved-from parameter.
 */
#include "engine/net/DeviceFacts.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "engine/net/NetLog.h"

namespace engine {
namespace {

// Gives nullopt when the file can't be opened and an empty string when it is empty, so callers can
// tell a missing candidate from a blank one. It streams to the end of the file because sysfs and
// procfs don't report the real content length as the file size.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Calling str() on an rvalue stream lets C++20 hand over the buffer instead of copying it.
  return std::move(text).str();
}

// The result is a view into the caller's buffer, which must outlive it. NUL counts as space
// because device-tree strings end in one. The cast to unsigned char is needed because std::isspace
// is undefined for negative char values.
std::string_view Trim(std::string_view text) {
  const auto isSpace = [](char c) {
    return c == '\0' || std::isspace(static_cast<unsigned char>(c)) != 0;
  };
  while (!text.empty() && isSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Works byte by byte, which is enough for the ASCII tags and placeholder texts it is compared
// with.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Writes the high half of each byte first, so 0xA7 gives "a7" and 32 bytes give 64 digits.
std::string ToHex(const unsigned char* bytes, std::size_t count) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    out += kHex[bytes[i] >> 4U];
    out += kHex[bytes[i] & 0x0FU];
  }
  return out;
}

// Values firmware leaves in the DMI product name when the vendor filled in nothing.
bool IsPlaceholderModel(std::string_view model) {
  // Entries must be lower case, since they are compared with the lowered model. The whole text has
  // to match, so a real name that merely contains "none" is kept.
  static constexpr std::array<std::string_view, 8> kPlaceholders{
      "to be filled by o.e.m.", "system product name", "default string", "none",
      "not applicable",         "not specified",       "o.e.m.",         "type1productconfigid"};
  const std::string lower = Lower(model);
  return std::find(kPlaceholders.begin(), kPlaceholders.end(), lower) != kPlaceholders.end();
}

// Both views point at string literals, so entries own nothing and stay valid for the whole run.
struct LanguageName {
  std::string_view code;
  std::string_view name;
};

// ISO 639 codes (with the old he/id/yi spellings iw/in/ji) to the engine's language names.
constexpr std::array<LanguageName, 47> kLanguages{{
    {"af", "Afrikaans"},     {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"bs", "SerboCroatian"}, {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},
    {"de", "German"},        {"el", "Greek"},      {"en", "English"},    {"es", "Spanish"},
    {"et", "Estonian"},      {"eu", "Basque"},     {"fi", "Finnish"},    {"fo", "Faroese"},
    {"fr", "French"},        {"he", "Hebrew"},     {"hi", "Hindi"},      {"hr", "SerboCroatian"},
    {"hu", "Hungarian"},     {"id", "Indonesian"}, {"in", "Indonesian"}, {"is", "Icelandic"},
    {"it", "Italian"},       {"iw", "Hebrew"},     {"ja", "Japanese"},   {"ko", "Korean"},
    {"lt", "Lithuanian"},    {"lv", "Latvian"},    {"nb", "Norwegian"},  {"nl", "Dutch"},
    {"nn", "Norwegian"},     {"no", "Norwegian"},  {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ro", "Romanian"},      {"ru", "Russian"},    {"sk", "Slovak"},     {"sl", "Slovenian"},
    {"sr", "SerboCroatian"}, {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"},     {"vi", "Vietnamese"}, {"zh", "Chinese"},
}};

// An empty rest, or one with no known part, gives plain "Chinese". "TW" gives "ChineseTraditional"
// and "Hans-CN" gives "ChineseSimplified".
std::string ChineseVariant(std::string_view rest) {
  // rest is what follows "zh" and its separator: a script (Hans, Hant) and/or a territory.
  const std::string lower = Lower(rest);
  // Accepts a part only when separators or the ends of the text enclose it. In "mong", "mo" is
  // found at 0 but followed by 'n', so the search goes on from position 2 and fails.
  const auto has = [&lower](std::string_view part) {
    std::size_t pos = 0;
    while ((pos = lower.find(part, pos)) != std::string::npos) {
      const bool startOk = pos == 0 || lower[pos - 1] == '_' || lower[pos - 1] == '-';
      const std::size_t end = pos + part.size();
      const bool endOk = end == lower.size() || lower[end] == '_' || lower[end] == '-';
      if (startOk && endOk) {
        return true;
      }
      pos = end;
    }
    return false;
  };
  if (has("hant") || has("tw") || has("hk") || has("mo")) {
    return "ChineseTraditional";
  }
  if (has("hans") || has("cn") || has("sg")) {
    return "ChineseSimplified";
  }
  return "Chinese";
}

// A variable set to an empty string counts as unset and the next one is tried. The value is copied
// into a string because a later change to the environment may invalidate getenv's pointer.
std::string ReadLocaleFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(name); value != nullptr && value[0] != '\0') {
      return value;
    }
  }
  return {};
}

std::string ReadOperatingSystem(const std::filesystem::path& root) {
  std::string pretty;
  for (const char* file : {"etc/os-release", "usr/lib/os-release"}) {
    if (const std::optional<std::string> text = ReadFile(root / file)) {
      // The first readable file decides, even when it has no PRETTY_NAME; the description is then
      // the kernel text alone.
      pretty = DeviceFacts::OsReleasePrettyName(*text);
      break;
    }
  }
  std::string kernel;
  utsname names{};
  // uname describes the running kernel whatever root is, so a fake tree changes only the
  // distribution part of the result.
  if (::uname(&names) == 0) {
    kernel = std::string(names.sysname) + " " + names.release + " " + names.machine;
  }
  if (pretty.empty()) {
    return kernel.empty() ? std::string("Unknown") : kernel;
  }
  return kernel.empty() ? pretty : pretty + ", " + kernel;
}

std::string ReadDeviceModel(const std::filesystem::path& root) {
  for (const char* file : {"sys/class/dmi/id/product_name", "proc/device-tree/model"}) {
    if (const std::optional<std::string> text = ReadFile(root / file)) {
      // model points into text, which ends with this if statement, so the name is copied on
      // return. A blank or placeholder name moves on to the next file.
      const std::string_view model = Trim(*text);
      if (!model.empty() && !IsPlaceholderModel(model)) {
        return std::string(model);
      }
    }
  }
  return "PC";
}

// An empty result tells the constructor that neither file held a usable id and that it must make a
// random one.
std::string ReadMachineId(const std::filesystem::path& root) {
  for (const char* file : {"etc/machine-id", "var/lib/dbus/machine-id"}) {
    if (const std::optional<std::string> text = ReadFile(root / file)) {
      const std::string_view id = Trim(*text);
      // systemd writes "uninitialized" during first boot, before the id exists.
      if (!id.empty() && id != "uninitialized") {
        return std::string(id);
      }
    }
  }
  return {};
}

}  // namespace

DeviceFacts::DeviceFacts(DeviceFactsSettings settings) : _settings(std::move(settings)) {
  _operatingSystem = ReadOperatingSystem(_settings.rootDirectory);
  _deviceModel = ReadDeviceModel(_settings.rootDirectory);
  // An explicit locale wins over the environment. The chosen string is a temporary that lives
  // until the end of this statement, long enough for the view passed in.
  _systemLanguage = LanguageNameFromLocale(_settings.locale.empty() ? ReadLocaleFromEnvironment()
                                                                    : _settings.locale);

  // The salt is part of every id: changing it, or the bundle identifier when the default is in
  // use, gives each device a new id.
  const std::string salt = _settings.deviceIdSalt.empty()
                               ? "device-id:" + _settings.bundleIdentifier
                               : _settings.deviceIdSalt;
  std::string machineId = ReadMachineId(_settings.rootDirectory);
  if (machineId.empty()) {
    std::array<unsigned char, 32> random{};
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) {
      NetLog::Write(NetLogLevel::Error, "DeviceFacts: no random source for the device id.");
    }
    // The bytes become hex text before hashing because HashDeviceId trims its input and could cut
    // raw bytes that look like spaces or NULs.
    machineId = ToHex(random.data(), random.size());
    NetLog::Write(NetLogLevel::Warning,
                  "DeviceFacts: no machine id found; the device id is random for this run.");
  }
  _deviceUniqueId = HashDeviceId(machineId, salt);
}

// For "zh_TW.UTF-8" the tag is "zh_TW", the separator is at 2, the language is "zh" and
// ChineseVariant gets "TW". When a delimiter is absent, find_first_of gives npos and substr keeps
// the whole text, so a bare "de" works too.
std::string DeviceFacts::LanguageNameFromLocale(std::string_view locale) {
  // POSIX: language[_territory][.codeset][@modifier]; BCP 47: language[-script][-region].
  const std::size_t codeset = locale.find_first_of(".@");
  const std::string_view tag = locale.substr(0, codeset);
  const std::size_t separator = tag.find_first_of("_-");
  const std::string language = Lower(tag.substr(0, separator));
  if (language.empty() || language == "c" || language == "posix") {
    return "Unknown";
  }
  // Chinese is settled before the table because its script or territory picks the name. For other
  // languages the territory is ignored: "pt_BR" and "pt_PT" both give "Portuguese".
  if (language == "zh") {
    return ChineseVariant(separator == std::string_view::npos ? std::string_view{}
                                                              : tag.substr(separator + 1));
  }
  for (const LanguageName& entry : kLanguages) {
    if (entry.code == language) {
      return std::string(entry.name);
    }
  }
  return "Unknown";
}

std::string DeviceFacts::HashDeviceId(std::string_view machineId, std::string_view salt) {
  // Machine id files end in a newline; trimming makes the id the same whether the caller removed
  // it or not.
  const std::string_view id = Trim(machineId);
  std::string message;
  message.reserve(salt.size() + 1 + id.size());
  message.append(salt);
  // The NUL keeps the border between the parts: without it, salt "ab" with id "c" and salt "a"
  // with id "bc" would hash the same bytes.
  message.push_back('\0');
  message.append(id);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(message.data(), message.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
      1) {
    NetLog::Write(NetLogLevel::Error, "DeviceFacts: SHA-256 failed; the device id is empty.");
    return {};
  }
  // The array has room for the largest OpenSSL digest, so only the first length bytes, 32 for
  // SHA-256, are the hash.
  return ToHex(digest.data(), length);
}

// Walks the text line by line and returns at the first PRETTY_NAME line; later ones are not looked
// at. Trimming each line also removes the '\r' of CRLF text.
std::string DeviceFacts::OsReleasePrettyName(std::string_view osReleaseText) {
  std::string_view text = osReleaseText;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.starts_with("PRETTY_NAME=")) {
      continue;
    }
    std::string_view value = line.substr(std::string_view("PRETTY_NAME=").size());
    // Shell-style quoting as os-release allows: "..." with backslash escapes, or '...'.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      const char quote = value.front();
      value = value.substr(1, value.size() - 2);
      if (quote == '\'') {
        return std::string(value);
      }
      std::string out;
      for (std::size_t i = 0; i < value.size(); ++i) {
        // Drops the backslash and keeps the character after it, so \" becomes a plain quote. A
        // backslash at the very end has nothing to escape and is kept.
        if (value[i] == '\\' && i + 1 < value.size()) {
          ++i;
        }
        out += value[i];
      }
      return out;
    }
    return std::string(value);
  }
  return {};
}

}  // namespace engine
