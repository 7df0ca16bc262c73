/*
 * Forwards each hook straight to the base; an override that stopped doing so would lose the base's
 * set-up, events or resolution change.
 */
#include "gm/ZelGmController.h"

namespace ZelkorGames {

void ZelGmController::OnAwake() { ZelGmControllerBase::OnAwake(); }

void ZelGmController::OnApplicationPause(bool paused) { ZelGmControllerBase::OnApplicationPause(paused); }

void ZelGmController::OnApplicationFocus(bool focused) { ZelGmControllerBase::OnApplicationFocus(focused); }

void ZelGmController::OnQualitySettingsApplied(int qualitySetting) {
  ZelGmControllerBase::OnQualitySettingsApplied(qualitySetting);
}

}  // namespace ZelkorGames
