/*
 * Converts the two session containers to JSON text and back. Writing appends the text by hand, so
 * the order of the statements fixes the member order; reading parses the whole text with
 * nlohmann::json, finds the list and checks each known member before storing it. Each Decode fills
 * a local container and moves it to the caller after the last item has passed, so a failed read
 * leaves the target as it was. A member absent from an item keeps the default of its struct.
 */
#include "gm/detail/SessionJson.h"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "gm/detail/GmJsonText.h"

namespace ZelkorGM::detail {
namespace {

using Json = nlohmann::json;
using Models::UpdateSession::ImpressionData;
using Models::UpdateSession::ImpressionDataContainer;
using Models::UpdateSession::SentSessionData;
using Models::UpdateSession::SentSessionDataContainer;

// The list of a stored container: none for "{}", an error text when the structure is wrong.
std::optional<std::string> FindList(const Json& json, const Json*& list) {
  // There are three outcomes: an error text, no error with list null (the member is absent or
  // null, so there is nothing to read), or no error with list set. list points into json, so json
  // must outlive its use.
  list = nullptr;
  // Parsing without exceptions reports bad syntax as a discarded value, which is caught here
  // together with valid JSON of another kind, such as [] or 5.
  if (json.is_discarded() || !json.is_object()) return std::string("the stored text is not a JSON object");
  const auto it = json.find("impressionDataList");
  if (it == json.end() || it->is_null()) return std::nullopt;
  if (!it->is_array()) return std::string("\"impressionDataList\" is not an array");
  list = &*it;
  return std::nullopt;
}

bool ReadString(const Json& object, const char* name, std::string& out) {
  const auto it = object.find(name);
  // Absent and null both count as success and leave out untouched; the integer and double readers
  // accept absence but refuse null.
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool ReadInt(const Json& object, const char* name, std::int32_t& out) {
  const auto it = object.find(name);
  if (it == object.end()) return true;
  // A number written with a fraction, such as 31.0, is parsed as floating point and refused here.
  if (!it->is_number_integer()) return false;
  const auto value = it->get<std::int64_t>();
  // Compared in 64 bits before the cast, so 3000000000 is refused because it exceeds 2147483647
  // instead of being cut down to 32 bits.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  out = static_cast<std::int32_t>(value);
  return true;
}

bool ReadDouble(const Json& object, const char* name, double& out) {
  const auto it = object.find(name);
  if (it == object.end()) return true;
  if (!it->is_number()) return false;
  out = it->get<double>();
  return true;
}

}  // namespace

std::string SessionJson::Encode(const ImpressionDataContainer& container) {
  std::string out = "{\"impressionDataList\":[";
  for (std::size_t i = 0; i < container.impressionDataList.size(); ++i) {
    const ImpressionData& item = container.impressionDataList[i];
    if (i != 0) out += ',';
    out += "{\"g\":";
    GmJsonText::AppendString(out, item.AdGroupType);
    out += ",\"n\":";
    GmJsonText::AppendString(out, item.AdNetwork);
    out += ",\"f\":";
    GmJsonText::AppendString(out, item.AdUnitFormat);
    out += ",\"c\":";
    GmJsonText::AppendInt(out, item.WatchCount);
    out += ",\"r\":";
    GmJsonText::AppendDouble(out, item.AdRevenue);
    out += '}';
  }
  out += "]}";
  return out;
}

std::string SessionJson::Encode(const SentSessionDataContainer& container) {
  std::string out = "{\"impressionDataList\":[";
  for (std::size_t i = 0; i < container.SentImpressionDataList.size(); ++i) {
    const SentSessionData& entry = container.SentImpressionDataList[i];
    if (i != 0) out += ',';
    out += "{\"k\":";
    GmJsonText::AppendString(out, entry.Key);
    out += ",\"d\":";
    GmJsonText::AppendInt(out, entry.Duration);
    out += ",\"i\":";
    // The entry's impressions are already text, so they are written as a JSON string inside the
    // JSON, and Decode hands them back without parsing them.
    GmJsonText::AppendString(out, entry.ImpressionData);
    out += '}';
  }
  out += "]}";
  return out;
}

std::optional<std::string> SessionJson::Decode(std::string_view text, ImpressionDataContainer& out) {
  const Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  const Json* list = nullptr;
  if (std::optional<std::string> error = FindList(json, list)) return error;
  ImpressionDataContainer read;
  if (list != nullptr) {
    for (const Json& item : *list) {
      ImpressionData data;
      if (!item.is_object() || !ReadString(item, "g", data.AdGroupType) || !ReadString(item, "n", data.AdNetwork) ||
          !ReadString(item, "f", data.AdUnitFormat) || !ReadInt(item, "c", data.WatchCount) ||
          !ReadDouble(item, "r", data.AdRevenue)) {
        return std::string("a stored impression has a member of the wrong type");
      }
      read.impressionDataList.push_back(std::move(data));
    }
  }
  out = std::move(read);
  return std::nullopt;
}

// The list has the same name in both kinds of text and unknown members are ignored, so the caller
// must pick the overload that matches the text.
std::optional<std::string> SessionJson::Decode(std::string_view text, SentSessionDataContainer& out) {
  const Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  const Json* list = nullptr;
  if (std::optional<std::string> error = FindList(json, list)) return error;
  SentSessionDataContainer read;
  if (list != nullptr) {
    for (const Json& item : *list) {
      SentSessionData entry;
      if (!item.is_object() || !ReadString(item, "k", entry.Key) || !ReadInt(item, "d", entry.Duration) ||
          !ReadString(item, "i", entry.ImpressionData)) {
        return std::string("a stored session entry has a member of the wrong type");
      }
      read.SentImpressionDataList.push_back(std::move(entry));
    }
  }
  out = std::move(read);
  return std::nullopt;
}

}  // namespace ZelkorGM::detail
