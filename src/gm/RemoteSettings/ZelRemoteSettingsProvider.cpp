/*
 * Records an outcome and announces it twice, at once to remote variables and a fixed step later to
 * those waiting for initialization.
 */
#include "gm/RemoteSettings/ZelRemoteSettingsProvider.h"

#include <utility>

#include "runtime/CoroutineController.h"

namespace ZelkorGM::RemoteSettings {

void ZelRemoteSettingsProvider::DoAfterInitialized(std::function<void()> callback) {
  if (!callback) return;
  if (IsInitialized) {
    callback();
    return;
  }
  // The callback needs its own token, which exists only once Subscribe returns, so both share it
  // through a pointer.
  auto token = std::make_shared<engine::EventToken>();
  *token = Initialized.Subscribe([this, token, callback = std::move(callback)](bool) {
    callback();
    Initialized.Unsubscribe(*token);
  });
}

void ZelRemoteSettingsProvider::SetRemoteSettingsReceived(bool isSuccess) {
  IsRemoteSettingsReceived = isSuccess;
  RemoteSettingsReceived.Raise(isSuccess);
  // The provider may be gone when the step ends, so the token is checked before this is used.
  std::weak_ptr<const void> life = _life;
  ZelkorCoroutine::CoroutineController::DoAfterFixedUpdate(
      [this, life, isSuccess] {
        if (life.expired()) return;
        IsInitialized = true;
        Initialized.Raise(isSuccess);
      },
      "gmRemoteSettingsInitialization", /*ignoreTimeScale=*/false);
}

}  // namespace ZelkorGM::RemoteSettings
