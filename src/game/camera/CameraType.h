#pragma once

#include <cstdint>

#include "engine/camera/VirtualCamera.h"
#include "runtime/SerializableDictionary.h"

namespace CpiTemplate::Game::Scripts {

/// The game's three framings.
enum class CameraType : std::int32_t { BoosterCamera = 0, FollowCamera = 1, FinishCamera = 2 };

/// Virtual cameras by type, set up with the scene.
class CameraTypes
    : public ZelkorUtils::SerializableDictionary::SerializableDictionary<CameraType, engine::VirtualCamera*> {};

}  // namespace CpiTemplate::Game::Scripts
