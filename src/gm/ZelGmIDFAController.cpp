/*
 * Runs one tracking-permission attempt at a time, from the decision to ask through to the
 * completion callback. TryToInitiateAuthorization stores the callback and either completes at once
 * or goes on through TriggerRequestAuthorization to the overlay event or the system dialog. The
 * remote variables steer the decision, and three PlayerPrefs entries carry its history across
 * restarts. Initialize must come before the remote variables are read, so the entry points that
 * need them call it themselves.
 */
#include "gm/ZelGmIDFAController.h"

#include <utility>

#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"

namespace ZelkorGM {
namespace {

ZelGmIDFAController::SystemPrompt& Prompt() {
  static ZelGmIDFAController::SystemPrompt prompt;
  return prompt;
}

}  // namespace

const ZelkorLog::ZelLog& ZelGmIDFAController::Log() {
  static const ZelkorLog::ZelLog log("ZelGmIDFAController", ZelkorLog::DebugLevels::Debug);
  return log;
}

void ZelGmIDFAController::Initialize() {
  // One pointer stands for all four, which are created together here and dropped together in
  // Reset.
  if (_idfaAuthorizationInterval) return;
  _idfaAuthorizationInterval = std::make_unique<RemoteSettings::RemoteInt>("idfaAuthorizationInterval", 3);
  _idfaAuthorizationInitialThreshold =
      std::make_unique<RemoteSettings::RemoteInt>("idfaAuthorizationInitialThreshold", 1);
  _idfaAuthorizationEnabled = std::make_unique<RemoteSettings::RemoteBool>("idfaAuthorizationEnabled", true);
  _idfaAuthorizationWithCustomUi = std::make_unique<RemoteSettings::RemoteBool>("idfaAuthorizationWithCustomUi", false);
}

// Both functions of the prompt must be set, because callers invoke them without a further check
// once this returns true. With no current world the answer is false.
bool ZelGmIDFAController::IsIos() {
  engine::World* world = engine::World::TryCurrent();
  return world != nullptr && world->GetApplication().Platform() == engine::RuntimePlatform::IPhonePlayer &&
         Prompt().GetStatus && Prompt().Request;
}

bool ZelGmIDFAController::IsAuthorizationNeeded() {
  if (!IsIos()) {
    Log().Info("Request Authorization is ONLY avaliable in iOS");
    return false;
  }
  return true;
}

void ZelGmIDFAController::TryToInitiateAuthorization(bool overrideInterval, bool atStart, Callback callback) {
  Initialize();
  // There is a single slot, so a callback still waiting from an earlier attempt is replaced and
  // will not run.
  _callback = std::move(callback);
  if (!IsAuthorizationNeeded()) {
    ExecuteCallback();
    return;
  }
  IDFAAuthorizationStatus = Prompt().GetStatus();
  if (IDFAAuthorizationStatus != Models::IDFAAuthorizationStatus::NotDetermined || IDFAAuthorizationRequested() ||
      !_idfaAuthorizationEnabled->Value) {
    ExecuteCallback();
    return;
  }
  // Attempts that ended above are not counted: the count grows only while the status is
  // undetermined, no request has been made and asking is enabled.
  const int tryCount = IDFAAuthorizationTotalTryCount() + 1;
  SetIDFAAuthorizationTotalTryCount(tryCount);
  if (!IsDue(overrideInterval, tryCount)) {
    ExecuteCallback();
    return;
  }
  const bool isInitial = !IDFAAuthorizationInGameInitialShown();
  // An attempt at start leaves the flag alone, so the first one made during play still counts as
  // initial.
  if (isInitial && !atStart) SetIDFAAuthorizationInGameInitialShown(true);
  TriggerRequestAuthorization(atStart, isInitial);
}

bool ZelGmIDFAController::IsDue(bool overrideInterval, int tryCount) {
  if (overrideInterval) return true;
  const int threshold = _idfaAuthorizationInitialThreshold->Value;
  const int interval = _idfaAuthorizationInterval->Value;
  // With threshold 1 and interval 3, attempts 1, 4 and 7 are due: for 4, (4 - 1) % 3 is 0. An
  // interval of 0 or less leaves only the threshold attempt, and testing it first avoids a
  // division by zero.
  if (tryCount < threshold) return false;
  if (tryCount == threshold) return true;
  return interval > 0 && (tryCount - threshold) % interval == 0;
}

void ZelGmIDFAController::TriggerRequestAuthorization(bool atStart, bool isInitial) {
  Initialize();
  if (!_idfaAuthorizationWithCustomUi->Value) {
    // Elsewhere than on iOS the flags have no listener to reach, as the system dialog never shows.
    if (IsIos()) {
      RequestAuthorization(atStart, isInitial);
    } else {
      RequestAuthorization(false, false);
    }
    return;
  }
  // The stored callback stays pending on this path until RequestAuthorization or ExecuteCallback
  // is called in response to the event.
  IDFACustomUiAuthorizationInitiated.Raise(atStart, isInitial);
}

void ZelGmIDFAController::RequestAuthorization(bool atStart, bool isInitial) {
  Initialize();
  if (!_idfaAuthorizationEnabled->Value || IDFAAuthorizationRequested()) {
    // On iOS a refused request still has to finish the attempt. Elsewhere
    // TryToInitiateAuthorization runs the callback itself and does not get this far.
    if (IsIos()) ExecuteCallback();
    return;
  }
  // Stored before the dialog opens, so an app closed before the answer arrives does not ask again
  // on its next run.
  SetIDFAAuthorizationRequested(true);
  if (!IsAuthorizationNeeded()) return;

  IDFANativeUiAuthorizationInitiated.Raise(atStart, isInitial, IDFAAuthorizationTotalTryCount());
  Prompt().Request([](Models::IDFAAuthorizationStatus status) {
    // The status is set before the event and the event is raised before the callback, so both see
    // the new status.
    IDFAAuthorizationStatus = status;
    AuthorizationStatusChanged.Raise(status);
    ExecuteCallback();
  });
}

void ZelGmIDFAController::ExecuteCallback() {
  // The slot is emptied before the call, so the callback can start another attempt without its new
  // callback being lost.
  Callback callback = std::exchange(_callback, {});
  if (callback) callback();
}

bool ZelGmIDFAController::IDFAAuthorizationRequested() {
  return engine::PlayerPrefs::GetInt(_idfaAuthorizationRequestedKey, 0) == 1;
}

void ZelGmIDFAController::SetIDFAAuthorizationRequested(bool value) {
  engine::PlayerPrefs::SetInt(_idfaAuthorizationRequestedKey, value ? 1 : 0);
}

int ZelGmIDFAController::IDFAAuthorizationTotalTryCount() {
  return engine::PlayerPrefs::GetInt(_idfaAuthorizationTotalTryCountKey, 0);
}

void ZelGmIDFAController::SetIDFAAuthorizationTotalTryCount(int value) {
  engine::PlayerPrefs::SetInt(_idfaAuthorizationTotalTryCountKey, value);
}

bool ZelGmIDFAController::IDFAAuthorizationInGameInitialShown() {
  return engine::PlayerPrefs::GetInt(_idfaAuthorizationInGameInitialShownKey, 0) == 1;
}

void ZelGmIDFAController::SetIDFAAuthorizationInGameInitialShown(bool value) {
  engine::PlayerPrefs::SetInt(_idfaAuthorizationInGameInitialShownKey, value ? 1 : 0);
}

void ZelGmIDFAController::SetSystemPrompt(SystemPrompt prompt) { Prompt() = std::move(prompt); }

// The PlayerPrefs entries are kept, so the try count and the once-only request still hold
// afterwards. The prompt is removed, and iOS needs SetSystemPrompt again before it can ask.
void ZelGmIDFAController::Reset() {
  AuthorizationStatusChanged.Clear();
  IDFACustomUiAuthorizationInitiated.Clear();
  IDFANativeUiAuthorizationInitiated.Clear();
  IDFAAuthorizationStatus = Models::IDFAAuthorizationStatus::NotNecessary;
  _callback = nullptr;
  _idfaAuthorizationInterval.reset();
  _idfaAuthorizationInitialThreshold.reset();
  _idfaAuthorizationEnabled.reset();
  _idfaAuthorizationWithCustomUi.reset();
  Prompt() = SystemPrompt{};
}

}  // namespace ZelkorGM
