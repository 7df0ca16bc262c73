#pragma once
// ZelGmController: the game's GM controller, the concrete component put in
// the scene. Its hooks only call the base's.

#include "gm/ZelGmControllerBase.h"

namespace ZelkorGames {

class ZelGmController final : public ZelkorGM::ZelGmControllerBase {
 public:
  using ZelkorGM::ZelGmControllerBase::ZelGmControllerBase;

 protected:
  void OnAwake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnQualitySettingsApplied(int qualitySetting) override;
};

}  // namespace ZelkorGames
