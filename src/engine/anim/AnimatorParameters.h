#pragma once
// The float parameters of an animator, addressed by name or by the integer
// id that Animator::StringToHash gives for the name. A controller declares
// them with their defaults; each animator holds its own values.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimatorParameters {
 public:
  /// The id of a parameter name (stable across runs and builds).
  static int Hash(std::string_view name);

  /// Declares a float parameter with its default value; a second declaration of a name only updates the default.
  void Declare(std::string_view name, float defaultValue = 0.0F);
  /// True when a parameter with that id is declared.
  bool Has(int id) const { return Find(id) != nullptr; }
  /// The value, or 0 for an undeclared id.
  float Get(int id) const;
  /// Sets a declared parameter; returns false (and changes nothing) for an undeclared id.
  bool Set(int id, float value);
  /// The declared names, in declaration order.
  std::vector<std::string> Names() const;

 private:
  struct Entry {
    std::string name;
    int id = 0;
    float value = 0.0F;
  };
  const Entry* Find(int id) const;

  std::vector<Entry> _entries;
};

}  // namespace engine
