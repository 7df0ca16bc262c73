/*
 * Stores float parameters in a list searched by the hash of their name. Declare is what adds
 * entries; Set changes existing ones and returns false for an unknown id.
 */
#include "engine/anim/AnimatorParameters.h"

#include <cstdint>

#include "engine/core/Log.h"

namespace engine {

int AnimatorParameters::Hash(std::string_view name) {
  // 32-bit FNV-1a: cheap, stable, and collisions among a controller's handful
  // of names are checked at declaration.
  std::uint32_t h = 2166136261U;
  for (const char c : name) {
    // The cast matters where char is signed: a byte above 127 would otherwise sign-extend and flip
    // the upper bits too.
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619U;
  }
  return static_cast<int>(h);
}

void AnimatorParameters::Declare(std::string_view name, float defaultValue) {
  const int id = Hash(name);
  for (Entry& e : _entries) {
    if (e.id != id) continue;
    // Two names with one id would share a value, so the later name is refused.
    if (e.name != name) {
      Log::Format(LogChannel::Error, "[AnimatorParameters]: '{0}' has the same id as '{1}'; not declared", name,
                  e.name);
      return;
    }
    // Declaring a name again resets its value instead of adding a second entry.
    e.value = defaultValue;
    return;
  }
  _entries.push_back(Entry{std::string(name), id, defaultValue});
}

const AnimatorParameters::Entry* AnimatorParameters::Find(int id) const {
  for (const Entry& e : _entries) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

float AnimatorParameters::Get(int id) const {
  const Entry* e = Find(id);
  return e != nullptr ? e->value : 0.0F;
}

bool AnimatorParameters::Set(int id, float value) {
  for (Entry& e : _entries) {
    if (e.id == id) {
      e.value = value;
      return true;
    }
  }
  return false;
}

std::vector<std::string> AnimatorParameters::Names() const {
  std::vector<std::string> out;
  out.reserve(_entries.size());
  for (const Entry& e : _entries) out.push_back(e.name);
  return out;
}

}  // namespace engine
