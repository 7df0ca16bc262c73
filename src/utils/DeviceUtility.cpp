/*
 * Answers device questions from one lazily built DeviceFacts object. Facts fills the cache on
 * first use, the getters read through it, and UseFacts replaces or empties it.
 */
#include "utils/DeviceUtility.h"

#include <memory>
#include <utility>

#include "engine/core/World.h"

namespace ZelkorUtils {
namespace {

// Returns the owning pointer by reference so that Facts and UseFacts can both reseat it.
std::unique_ptr<engine::DeviceFacts>& Cached() {
  static std::unique_ptr<engine::DeviceFacts> facts;
  return facts;
}

engine::DeviceFactsSettings FromRunningApp() {
  engine::DeviceFactsSettings settings;
  // Without a current world both fields keep their defaults, and facts built from them stay cached
  // until UseFacts is called.
  if (engine::World* world = engine::World::TryCurrent()) {
    settings.bundleIdentifier = world->GetApplication().Identifier();
    settings.appVersion = world->GetApplication().Version();
  }
  return settings;
}

}  // namespace

const engine::DeviceFacts& DeviceUtility::Facts() {
  auto& facts = Cached();
  if (!facts) facts = std::make_unique<engine::DeviceFacts>(FromRunningApp());
  return *facts;
}

void DeviceUtility::UseFacts(std::optional<engine::DeviceFactsSettings> settings) {
  if (settings) {
    // Destroys the previous object, so references obtained earlier from Facts end here.
    Cached() = std::make_unique<engine::DeviceFacts>(std::move(*settings));
  } else {
    Cached().reset();
  }
}

std::string DeviceUtility::GetDeviceOs() { return Facts().OperatingSystem(); }

std::string DeviceUtility::GetDeviceModel() { return Facts().DeviceModel(); }

std::string DeviceUtility::GetDeviceUniqueId() { return Facts().DeviceUniqueId(); }

std::string DeviceUtility::GetSystemLanguage() { return Facts().SystemLanguage(); }

}  // namespace ZelkorUtils
