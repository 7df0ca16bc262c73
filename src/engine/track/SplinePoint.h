#pragma once
// Marks a child object of a SplineComputer as one of its control points.

#include "engine/core/Component.h"

namespace engine {

class SplinePoint : public Component {};

}  // namespace engine
