#pragma once
// Dictionaries that can be stored and restored as two parallel arrays,
// m_keys and m_values (also as JSON text in that field order). The inner
// dictionary keeps insertion order, which is the order the arrays are
// written in. Main thread only.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace ZelkorUtils::SerializableDictionary {

/// Non-generic base of every storable dictionary.
class SerializableDictionaryBase {
 public:
  virtual ~SerializableDictionaryBase() = default;
};

/// A storable dictionary whose stored values have the type TValueStorage.
template <class TKey, class TValue, class TValueStorage>
class SerializableDictionaryBaseT : public SerializableDictionaryBase {
 public:
  using KeyValuePair = std::pair<TKey, TValue>;

  /// The stored key array (filled only between serializer passes).
  std::vector<TKey> m_keys;  // NOLINT(readability-identifier-naming): stored field name
  /// The stored value array (filled only between serializer passes).
  std::vector<TValueStorage> m_values;  // NOLINT(readability-identifier-naming)
  /// True when the stored arrays are present (a restore without them changes nothing).
  bool hasStoredArrays = false;

  /// Number of entries.
  std::size_t Count() const { return _order.size(); }
  /// Always false: the dictionary can be changed.
  bool IsReadOnly() const { return false; }
  /// Keys in insertion order.
  const std::vector<TKey>& Keys() const { return _order; }
  /// Values in key order.
  std::vector<TValue> Values() const {
    std::vector<TValue> out;
    out.reserve(_order.size());
    for (const auto& k : _order) out.push_back(_map.at(k));
    return out;
  }
  /// The value of key; throws std::out_of_range when absent.
  const TValue& At(const TKey& key) const { return _map.at(key); }
  TValue& At(const TKey& key) { return _map.at(key); }
  /// Sets key to value, adding it when absent (the indexer's set).
  void Set(const TKey& key, TValue value) {
    auto it = _map.find(key);
    if (it == _map.end()) {
      _order.push_back(key);
      _map.emplace(key, std::move(value));
    } else {
      it->second = std::move(value);
    }
  }
  /// Value of key, inserted default-constructed when absent.
  TValue& operator[](const TKey& key) {
    if (!ContainsKey(key)) Set(key, TValue{});
    return _map.at(key);
  }
  /// Adds a new entry; false (and no change) when the key exists.
  bool Add(const TKey& key, TValue value) {
    if (ContainsKey(key)) return false;
    Set(key, std::move(value));
    return true;
  }
  /// True when key is present.
  bool ContainsKey(const TKey& key) const { return _map.find(key) != _map.end(); }
  /// True when the pair is present with an equal value.
  bool Contains(const KeyValuePair& pair) const {
    auto it = _map.find(pair.first);
    return it != _map.end() && it->second == pair.second;
  }
  /// Removes key; false when it was absent.
  bool Remove(const TKey& key) {
    if (_map.erase(key) == 0) return false;
    _order.erase(std::find(_order.begin(), _order.end(), key));
    return true;
  }
  /// Copies the value of key into value; false when absent.
  bool TryGetValue(const TKey& key, TValue& value) const {
    auto it = _map.find(key);
    if (it == _map.end()) return false;
    value = it->second;
    return true;
  }
  /// Removes every entry.
  void Clear() {
    _map.clear();
    _order.clear();
  }
  /// Copies the entries, in order, into out starting at index.
  void CopyTo(std::vector<KeyValuePair>& out, std::size_t index) const {
    if (out.size() < index + _order.size()) out.resize(index + _order.size());
    for (std::size_t i = 0; i < _order.size(); ++i) out[index + i] = {_order[i], _map.at(_order[i])};
  }
  /// Entries in insertion order.
  std::vector<KeyValuePair> Entries() const {
    std::vector<KeyValuePair> out;
    CopyTo(out, 0);
    return out;
  }

  /// Fills m_keys and m_values from the dictionary, in its order.
  void OnBeforeSerialize() {
    m_keys.assign(_order.begin(), _order.end());
    m_values.clear();
    m_values.resize(_order.size());
    for (std::size_t i = 0; i < _order.size(); ++i) SetValue(m_values, i, _map.at(_order[i]));
    hasStoredArrays = true;
  }

  /// Rebuilds the dictionary from m_keys and m_values; arrays missing or of different lengths change nothing.
  void OnAfterDeserialize() {
    if (!hasStoredArrays || m_keys.size() != m_values.size()) return;
    Clear();
    for (std::size_t i = 0; i < m_keys.size(); ++i) Set(m_keys[i], GetValue(m_values, i));
    m_keys.clear();
    m_values.clear();
    hasStoredArrays = false;
  }

  /// The stored form as JSON text: {"m_keys":[…],"m_values":[…]}.
  std::string ToJson() {
    OnBeforeSerialize();
    nlohmann::ordered_json j;
    j["m_keys"] = m_keys;
    j["m_values"] = m_values;
    m_keys.clear();
    m_values.clear();
    hasStoredArrays = false;
    return j.dump();
  }

  /// Restores from the stored JSON form; returns an error text, empty on success.
  /// Malformed text or arrays of different lengths leave the dictionary unchanged.
  std::string FromJson(const std::string& text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return "stored dictionary is not a JSON object";
    const auto keys = j.find("m_keys");
    const auto values = j.find("m_values");
    if (keys == j.end() || values == j.end() || !keys->is_array() || !values->is_array()) {
      return "stored dictionary lacks the m_keys or m_values array";
    }
    try {
      m_keys = keys->get<std::vector<TKey>>();
      m_values = values->get<std::vector<TValueStorage>>();
    } catch (const nlohmann::json::exception& ex) {
      m_keys.clear();
      m_values.clear();
      return std::string("stored dictionary has entries of the wrong type: ") + ex.what();
    }
    hasStoredArrays = true;
    const bool sameLength = m_keys.size() == m_values.size();
    OnAfterDeserialize();
    if (!sameLength) {
      m_keys.clear();
      m_values.clear();
      hasStoredArrays = false;
      return "stored dictionary has arrays of different lengths";
    }
    return {};
  }

 protected:
  /// Stores value at index of the storage array.
  virtual void SetValue(std::vector<TValueStorage>& storage, std::size_t index, const TValue& value) = 0;
  /// Reads the value at index of the storage array.
  virtual TValue GetValue(const std::vector<TValueStorage>& storage, std::size_t index) = 0;

 private:
  std::unordered_map<TKey, TValue> _map;
  std::vector<TKey> _order;
};

/// A storable dictionary whose values are stored as they are.
template <class TKey, class TValue>
class SerializableDictionary : public SerializableDictionaryBaseT<TKey, TValue, TValue> {
 protected:
  void SetValue(std::vector<TValue>& storage, std::size_t index, const TValue& value) override {
    storage[index] = value;
  }
  TValue GetValue(const std::vector<TValue>& storage, std::size_t index) override { return storage[index]; }
};

}  // namespace ZelkorUtils::SerializableDictionary
