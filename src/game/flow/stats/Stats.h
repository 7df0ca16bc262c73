#pragma once
// The stat kinds: bounded numbers (int, float, long, date), bool and string,
// and string-backed containers (list, dictionary, model) kept as JSON text.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/flow/stats/BaseStat.h"

namespace Velmora::Plugins::VelStats::Models {

namespace detail {
/// Converts an arithmetic, bool or string value to T; throws InvalidCastException otherwise.
template <class T>
T ConvertTo(const std::any& value);
template <>
std::int32_t ConvertTo<std::int32_t>(const std::any& value);
template <>
std::int64_t ConvertTo<std::int64_t>(const std::any& value);
template <>
float ConvertTo<float>(const std::any& value);
template <>
bool ConvertTo<bool>(const std::any& value);
template <>
std::string ConvertTo<std::string>(const std::any& value);
}  // namespace detail

/// A bounded number stat (int, float, long).
template <class T>
class NumberStat : public BaseStat {
 public:
  NumberStat(T min, T max) : Min(min), Max(max), Current(min) {}
  NumberStat(T min, T max, T current) : Min(min), Max(max), Current(current) {}

  T Min;
  T Max;
  T Current;

  std::type_index GetStatType() const override { return typeid(T); }
  std::any GetValue() const override { return Current; }
  bool SetValue(std::any value) override {
    const T v = std::clamp(detail::ConvertTo<T>(value), Min, Max);
    if (v == Current) return false;
    Current = v;
    return BaseStat::SetValue({});
  }
  void LoadStored(std::any value) override { Current = detail::ConvertTo<T>(value); }
  std::string ValueText() const override {
    if constexpr (std::is_floating_point_v<T>) {
      std::string s = nlohmann::json(Current).dump();
      return s;
    } else {
      return std::to_string(Current);
    }
  }
};

/// A 32-bit int stat.
class IntStat : public NumberStat<std::int32_t> {
  using NumberStat::NumberStat;
};
/// A 32-bit float stat.
class FloatStat : public NumberStat<float> {
  using NumberStat::NumberStat;
};
/// A 64-bit int stat.
class LongStat : public NumberStat<std::int64_t> {
  using NumberStat::NumberStat;
};

/// A date stat held as ticks, bounded by tick values.
class DateStat : public BaseStat {
 public:
  DateStat() = default;
  explicit DateStat(std::int64_t currentTicks) : Current(currentTicks) {}

  std::int64_t Min = 0;
  std::int64_t Max = 3155378975999999999;  // 9999-12-31 23:59:59.9999999
  std::int64_t Current = 0;

  std::type_index GetStatType() const override { return typeid(DateTime); }
  std::any GetValue() const override { return DateTime{Current}; }
  bool SetValue(std::any value) override;
  void LoadStored(std::any value) override;
  std::string ValueText() const override { return DateTime{Current}.ToString(); }
};

/// A bool stat.
class BoolStat : public BaseStat {
 public:
  explicit BoolStat(bool current) : Current(current) {}
  bool Current;
  std::type_index GetStatType() const override { return typeid(bool); }
  std::any GetValue() const override { return Current; }
  bool SetValue(std::any value) override;
  void LoadStored(std::any value) override { Current = detail::ConvertTo<bool>(value); }
  std::string ValueText() const override { return Current ? "True" : "False"; }
};

/// A string stat.
class StringStat : public BaseStat {
 public:
  explicit StringStat(std::string current) : Current(std::move(current)) {}
  std::string Current;
  std::type_index GetStatType() const override { return typeid(std::string); }
  std::any GetValue() const override { return Current; }
  bool SetValue(std::any value) override;
  void LoadStored(std::any value) override {
    Current = detail::ConvertTo<std::string>(value);
    Reconstruct(Current);
  }
  std::string ValueText() const override { return Current; }
  /// Rebuilds derived content from the stored string; plain strings have none.
  virtual void Reconstruct(const std::string& /*value*/) {}
};

/// A list kept as JSON text in a string stat.
template <class T>
class ListStat : public StringStat {
 public:
  ListStat() : StringStat("[]") {}
  /// The list.
  const std::vector<T>& Items() const { return _items; }
  /// Appends and marks dirty.
  void Add(T item) {
    _items.push_back(std::move(item));
    Store();
  }
  /// Removes every entry and marks dirty.
  void Clear() {
    _items.clear();
    Store();
  }
  void Reconstruct(const std::string& value) override {
    const auto j = nlohmann::json::parse(value, nullptr, false);
    _items.clear();
    if (j.is_array()) {
      try {
        _items = j.get<std::vector<T>>();
      } catch (const nlohmann::json::exception&) {
        _items.clear();
      }
    }
  }

 private:
  void Store() { SetValue(std::any(nlohmann::json(_items).dump())); }
  std::vector<T> _items;
};

/// A dictionary kept as JSON text in a string stat.
template <class K, class V>
class DictStat : public StringStat {
 public:
  DictStat() : StringStat("[]") {}
  const std::map<K, V>& Items() const { return _items; }
  void Set(const K& key, V value) {
    _items[key] = std::move(value);
    Store();
  }
  void Reconstruct(const std::string& value) override {
    const auto j = nlohmann::json::parse(value, nullptr, false);
    _items.clear();
    try {
      if (j.is_array()) _items = j.get<std::map<K, V>>();
    } catch (const nlohmann::json::exception&) {
      _items.clear();
    }
  }

 private:
  void Store() { SetValue(std::any(nlohmann::json(_items).dump())); }
  std::map<K, V> _items;
};

/// A model object kept as JSON text in a string stat (T needs nlohmann converters).
template <class T>
class ObjectStat : public StringStat {
 public:
  ObjectStat() : StringStat("{}") {}
  const T& Model() const { return _model; }
  void SetModel(T model) {
    _model = std::move(model);
    SetValue(std::any(nlohmann::json(_model).dump()));
  }
  void Reconstruct(const std::string& value) override {
    const auto j = nlohmann::json::parse(value, nullptr, false);
    try {
      _model = j.is_object() ? j.get<T>() : T{};
    } catch (const nlohmann::json::exception&) {
      _model = T{};
    }
  }

 private:
  T _model{};
};

}  // namespace Velmora::Plugins::VelStats::Models
