/*
 * Writes progress records as compact JSON by appending text, and reads a stored table back through
 * nlohmann/json. A table is stored as two parallel arrays, where entry i of m_keys names entry i
 * of m_values. Decoding fills a separate table, checks it and hands it over only at the end. It
 * reports failure as a message, so an empty optional means success.
 */
#include "gm/detail/ProgressJson.h"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "gm/detail/GmJsonText.h"

namespace ZelkorGM::detail {
namespace {

using Json = nlohmann::json;

// A missing member counts as 0. One of the wrong type sets error and returns nothing; a number
// written as 3.0 is floating point to the parser and is refused too.
std::optional<std::int32_t> ReadInt(const Json& object, const char* name, std::string& error) {
  const auto it = object.find(name);
  if (it == object.end()) return 0;
  if (it->is_number_integer()) {
    const auto value = it->get<std::int64_t>();
    if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
      return static_cast<std::int32_t>(value);
    }
  }
  error = std::string("a stored record has a \"") + name + "\" that is not a 32-bit integer";
  return std::nullopt;
}

}  // namespace

void ProgressJson::AppendRecord(std::string& out, const PlayerProgress& record) {
  out += "{\"stepName\":";
  GmJsonText::AppendString(out, record.stepName);
  out += ",\"stepCount\":";
  GmJsonText::AppendInt(out, record.stepCount);
  out += ",\"stepDuration\":";
  GmJsonText::AppendInt(out, record.stepDuration);
  out += ",\"status\":";
  GmJsonText::AppendInt(out, record.status);
  out += '}';
}

std::string ProgressJson::EncodeTable(const Table& table) {
  std::string out = "{\"m_keys\":[";
  // An estimate that saves reallocations, not a limit: 10 records reserve 864 bytes.
  out.reserve(64 + table.Count() * 80);
  const std::vector<std::string>& keys = table.Keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i != 0) out += ',';
    GmJsonText::AppendString(out, keys[i]);
  }
  out += "],\"m_values\":[";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i != 0) out += ',';
    // Looks each record up by its key, so the values follow the order of the keys written above.
    AppendRecord(out, table.At(keys[i]));
  }
  out += "]}";
  return out;
}

std::optional<std::string> ProgressJson::DecodeTable(std::string_view text, Table& table) {
  // With exceptions off, malformed text yields a discarded value, which the next test turns into a
  // message.
  const Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) return std::string("the stored text is not a JSON object");
  const auto keys = json.find("m_keys");
  const auto values = json.find("m_values");
  if (keys == json.end() || values == json.end() || !keys->is_array() || !values->is_array()) {
    return std::string("the stored text lacks the m_keys or m_values array");
  }

  // Collects the result apart from the caller's table, which therefore stays unchanged on every
  // early return.
  Table restored;
  restored.m_keys.reserve(keys->size());
  for (const Json& key : *keys) {
    if (!key.is_string()) return std::string("a stored key is not a string");
    restored.m_keys.push_back(key.get<std::string>());
  }
  std::string error;
  restored.m_values.reserve(values->size());
  for (const Json& value : *values) {
    if (!value.is_object()) return std::string("a stored record is not an object");
    PlayerProgress record;
    if (const auto name = value.find("stepName"); name != value.end()) {
      if (!name->is_string()) return std::string("a stored record has a \"stepName\" that is not a string");
      record.stepName = name->get<std::string>();
    }
    const std::optional<std::int32_t> count = ReadInt(value, "stepCount", error);
    // Each read runs only if the one before it succeeded, so error keeps the first failure and
    // testing status covers all three fields.
    const std::optional<std::int32_t> duration = count ? ReadInt(value, "stepDuration", error) : std::nullopt;
    const std::optional<std::int32_t> status = duration ? ReadInt(value, "status", error) : std::nullopt;
    if (!status) return error;
    record.stepCount = *count;
    record.stepDuration = *duration;
    record.status = *status;
    restored.m_values.push_back(std::move(record));
  }
  // The arrays are paired by position, so the lengths must agree before OnAfterDeserialize runs.
  if (restored.m_keys.size() != restored.m_values.size()) {
    return "the stored m_keys (" + std::to_string(restored.m_keys.size()) + ") and m_values (" +
           std::to_string(restored.m_values.size()) + ") differ in length";
  }
  restored.hasStoredArrays = true;
  restored.OnAfterDeserialize();
  table = std::move(restored);
  return std::nullopt;
}

std::string ProgressJson::EncodeCollection(const std::vector<PlayerProgress>& records) {
  std::string out = "{\"ProgressList\":[";
  out.reserve(32 + records.size() * 80);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i != 0) out += ',';
    AppendRecord(out, records[i]);
  }
  out += "]}";
  return out;
}

// Reduces the collection to its bare array: {"ProgressList":[]} loses the member name, leaving
// {[]}, and then the outer braces, leaving []. The same words inside a stepName are not matched,
// because AppendString puts a backslash before their closing quote.
std::string ProgressJson::ProgressFieldFromCollection(std::string collectionJson) {
  static constexpr std::string_view kMember = "\"ProgressList\":";
  for (std::size_t at = collectionJson.find(kMember); at != std::string::npos; at = collectionJson.find(kMember, at)) {
    collectionJson.erase(at, kMember.size());
  }
  // Without two characters to strip, size() - 2 would wrap around to a huge length.
  if (collectionJson.size() < 2) return {};
  return collectionJson.substr(1, collectionJson.size() - 2);
}

}  // namespace ZelkorGM::detail
