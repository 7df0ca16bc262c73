#pragma once
// Typed, bounded values that the stats store keeps in memory and persists.
// A stat is clean after load; a change that alters its value marks it dirty
// and raises Changed; the next save writes it and makes it clean.
// Get<T> with a T that is not the stat's own type throws InvalidCastException.

#include <any>
#include <stdexcept>
#include <string>
#include <typeindex>

#include "engine/core/Event.h"

namespace Velmora::Plugins::VelStats::Models {

/// Raised when a stat is read or written with a type it cannot take.
class InvalidCastException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Calendar time held as ticks of 100 ns since 0001-01-01 00:00:00.
struct DateTime {
  std::int64_t Ticks = 0;
  bool operator==(const DateTime&) const = default;
  /// The invariant culture's general form "MM/dd/yyyy HH:mm:ss".
  std::string ToString() const;
};

class BaseStat {
 public:
  virtual ~BaseStat() = default;

  /// Raised when the stat becomes dirty.
  engine::Event<> Changed;

  /// True when the value changed since the last save.
  bool IsDirty() const { return _isDirty; }
  /// Stores the flag; setting it to true raises Changed.
  void SetIsDirty(bool dirty) {
    _isDirty = dirty;
    if (dirty) Changed.Raise();
  }

  /// The current value as T; T must be the stat's own type.
  template <class T>
  T Get() const {
    ValidateType(std::type_index(typeid(T)));
    return std::any_cast<T>(GetValue());
  }
  /// Converts value to the stat's type and stores it; false when nothing changed.
  template <class T>
  bool Set(T value) {
    return SetValue(std::any(std::move(value)));
  }

  /// The stat's value type.
  virtual std::type_index GetStatType() const = 0;
  /// Throws InvalidCastException when type differs from GetStatType().
  void ValidateType(std::type_index type) const;
  /// The current value, of type GetStatType().
  virtual std::any GetValue() const = 0;
  /// Converts and stores; the base marks the stat dirty and returns true.
  virtual bool SetValue(std::any value);
  /// Takes a stored value as current without clamping and without marking dirty.
  virtual void LoadStored(std::any value) = 0;
  /// The current value as display text.
  virtual std::string ValueText() const = 0;

 private:
  bool _isDirty = false;
};

/// Names a type for messages ("int", "float", …).
std::string TypeDisplayName(std::type_index type);

}  // namespace Velmora::Plugins::VelStats::Models
