/*
 * Brings up the social SDK and settles its advertiser-tracking flag before logging the activation.
 * Control goes from Initialize, directly or through the SDK's callback, to OnInitialize. That
 * either finishes at once or subscribes to the tracking decision, in which case
 * OnAuthorizationStatusChanged does the remaining steps.
 */
#include "analytics/ZelFacebookController.h"

#include <string>

#include "analytics/Sdk/FacebookSdk.h"
#include "engine/core/World.h"
#include "gm/ZelGmIDFAController.h"

namespace ZelkorFacebook {
namespace {

using ZelkorAnalytics::Sdk::FacebookSdk;
using ZelkorGM::ZelGmIDFAController;
using ZelkorGM::Models::IDFAAuthorizationStatus;

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

const ZelkorLog::ZelLog& ZelFacebookController::_log() {
  static const ZelkorLog::ZelLog log("ZelFacebookController", ZelkorLog::DebugLevels::Debug);
  return log;
}

void ZelFacebookController::Initialize() {
  if (FacebookSdk::IsInitialized()) {
    // Init does nothing on an initialized SDK and would never run InitCallback, so the start-up
    // has to go on from here.
    OnInitialize();
    _log().Debug("Facebook SDK is already INITIALIZED!", "Initialize");
    return;
  }
  FacebookSdk::Init(&ZelFacebookController::InitCallback, &ZelFacebookController::OnGameVisibilityChanged);
  _log().Debug("Initializing Facebook SDK", "Initialize");
}

void ZelFacebookController::InitCallback() {
  const bool initialized = FacebookSdk::IsInitialized();
  _log().Debug(std::string("Facebook initialize result: ") + TrueFalse(initialized));
  if (initialized) {
    OnInitialize();
  } else {
    _log().Error("Failed to Initialize the Facebook SDK");
  }
}

void ZelFacebookController::OnGameVisibilityChanged(bool isGameShown) {
  // Without a current world the change is skipped. Showing the game sets the scale to exactly 1,
  // whatever it was before.
  if (engine::World* world = engine::World::TryCurrent()) world->GetTime().SetTimeScale(isGameShown ? 1.0F : 0.0F);
}

void ZelFacebookController::OnInitialize() {
  if (ZelGmIDFAController::IsAuthorizationNeeded()) {
    if (ZelGmIDFAController::IDFAAuthorizationStatus == IDFAAuthorizationStatus::NotDetermined) {
      _log().Debug("Wait for authorization!");
      ZelGmIDFAController::AuthorizationStatusChanged.Subscribe(&ZelFacebookController::OnAuthorizationStatusChanged);
      // Leaves without activating, because the activation entry records the tracking flag and the
      // flag is not known yet.
      return;
    }
    // Every other decided status gives false, for example Denied or Restricted.
    const bool enabled = ZelGmIDFAController::IDFAAuthorizationStatus == IDFAAuthorizationStatus::Authorized;
    _log().Debug(std::string("AdvertiserTrackingEnabled: ") + TrueFalse(enabled));
    FacebookSdk::SetAdvertiserTrackingEnabled(enabled);
  } else {
    FacebookSdk::SetAdvertiserTrackingEnabled(true);
  }
  ActivateApp();
}

void ZelFacebookController::OnAuthorizationStatusChanged(IDFAAuthorizationStatus status) {
  // Ends the wait at the first change, so that a later change of status does not activate the app
  // again.
  ZelGmIDFAController::AuthorizationStatusChanged.Unsubscribe(&ZelFacebookController::OnAuthorizationStatusChanged);
  const bool enabled = status == IDFAAuthorizationStatus::Authorized;
  _log().Debug(std::string("FacebookAdvertiserTrackingEnabled: ") + TrueFalse(enabled));
  // Set before ActivateApp, which records the flag's current value.
  FacebookSdk::SetAdvertiserTrackingEnabled(enabled);
  ActivateApp();
}

void ZelFacebookController::ActivateApp() {
  FacebookSdk::ActivateApp();
  _log().Info("Facebook activated");
}

void ZelFacebookController::Reset() {
  // Touches only the subscription; the SDK keeps its own state, which FacebookSdk::Reset clears.
  ZelGmIDFAController::AuthorizationStatusChanged.Unsubscribe(&ZelFacebookController::OnAuthorizationStatusChanged);
}

}  // namespace ZelkorFacebook
