#pragma once
// The JSON texts of player progress:
//
//   table       {"m_keys":["L0070"],"m_values":[{"stepName":"L007","stepCount":3,
//               "stepDuration":41,"status":0}]} — the stored form of a progress
//               dictionary ("gmPlayerProgress", "gmNonFinalizedPlayerProgress");
//   collection  {"ProgressList":[{...},{...}]} — the request's source text;
//   progress    [{...},{...}] — the "progress" field: the collection without
//               "\"ProgressList\":" and without its outer braces.
//
// Writing never fails; reading validates the whole text first and reports
// what is wrong instead of taking part of it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gm/PlayerProgress.h"
#include "runtime/SerializableDictionary.h"

namespace ZelkorGM::detail {

class ProgressJson {
 public:
  /// Running or finished records by step name or key, in insertion order.
  using Table = ZelkorUtils::SerializableDictionary::SerializableDictionary<std::string, PlayerProgress>;

  ProgressJson() = delete;

  /// The stored form of table.
  static std::string EncodeTable(const Table& table);
  /// Reads the stored form into table; on any fault (not JSON, a missing array, arrays of
  /// different lengths, a member of the wrong type) table is left unchanged and the reason
  /// is returned.
  static std::optional<std::string> DecodeTable(std::string_view text, Table& table);
  /// {"ProgressList":[...]} of records, in order.
  static std::string EncodeCollection(const std::vector<PlayerProgress>& records);
  /// The "progress" field made from a collection text: "\"ProgressList\":" removed, then the
  /// first and the last character.
  static std::string ProgressFieldFromCollection(std::string collectionJson);
  /// Appends one record's object, members in the stored order.
  static void AppendRecord(std::string& out, const PlayerProgress& record);
};

}  // namespace ZelkorGM::detail
