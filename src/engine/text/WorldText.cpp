/*
 * Keeps one process-wide list of enabled labels: enabling appends the label, disabling erases it,
 * so the raw pointers stand in enabling order.
 */
#include "engine/text/WorldText.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<WorldText*>& Registry() {
  static std::vector<WorldText*> labels;
  return labels;
}

}  // namespace

const std::vector<WorldText*>& WorldText::ActiveLabels() { return Registry(); }

void WorldText::OnEnable() { Registry().push_back(this); }

void WorldText::OnDisable() { std::erase(Registry(), this); }

}  // namespace engine
