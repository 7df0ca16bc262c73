#pragma once

#include <functional>
#include <string>

namespace Mirevo::FloatingPoint {

class ScientificFloat;

/// Turns a scientific float into the text of a label (for example Extensions::Beautify).
using ScientificFloatFormatter = std::function<std::string(const ScientificFloat&)>;

}  // namespace Mirevo::FloatingPoint
