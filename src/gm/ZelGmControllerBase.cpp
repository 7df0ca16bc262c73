/*
 * Ties the GM client to the life of a scene component. OnAwake prepares the ZelGm facade and
 * listens to its live tuner; Start builds the configuration and begins the handshake. When the
 * remote settings are ready, the shared initialized flag is set and AfterStart checks the client
 * version. From then on the pause, focus and quit hooks pass engine notifications to events, and
 * pause and quit also save the last-activity date. The flag and Initialized belong to the class,
 * not to one controller, so callbacks waiting on them can outlive the component.
 */
#include "gm/ZelGmControllerBase.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>

#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "gm/GmClock.h"
#include "gm/RemoteSettings/ZelRemoteSettingsProvider.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmConfig.h"
#include "gm/ZelGmIDFAController.h"
#include "gm/ZelGmLiveTune.h"
#include "gm/detail/GmConvert.h"
#include "runtime/CoroutineController.h"
#include "utils/InternetConnectionController.h"

namespace ZelkorGM {
namespace {

constexpr std::string_view kIsCustomBuildNumberUsageForcedKey = "IsCustomBuildNumberUsageForced";
constexpr std::string_view kCustomBuildNumberKey = "CustomBuildNumber";

// The simple name of the object's run-time class ("ZelGmController").
std::string SimpleClassName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns memory from malloc, so the pointer must release it with free, not
  // delete. If it fails, the raw type name is used.
  std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                        &std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Cuts everything up to the last "::": in "ZelkorGames::ZelGmController" it is found at 11, so
  // 13 characters go and "ZelGmController" remains.
  if (const std::size_t colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

// nearbyint follows the current rounding mode; in the default one ties go to the even neighbour,
// so 2.5 gives 2 and 3.5 gives 4.
int RoundHalfToEven(float value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

// Members are initialized in declaration order, not in the order of this list. _secretKey must
// stay declared before _settings, or it would be copied from an object already moved from.
ZelGmControllerBase::ZelGmControllerBase(GmSettings settings, GameSettings gameSettings)
    : _gameId(settings.gameId),
      _secretKey(settings.secretKey),
      _gameSettings(std::move(gameSettings)),
      _settings(std::move(settings)) {
  // The key lives in the configuration the handshake uses; the settings copy is not needed.
  _settings.secretKey.clear();
}

void ZelGmControllerBase::OnAwake() {
  GetGameObject().MarkDontDestroyOnLoad();
  _firstFrame = true;
  // typeid gives the derived class here; inside this class's constructor it would still name the
  // base.
  Log = ZelkorLog::ZelLog(SimpleClassName(typeid(*this)), ZelkorLog::DebugLevels::Debug);

  // The callback runs later, when the component may be gone, so it holds a weak reference and
  // checks it. Until it runs, pause and focus events are held back.
  engine::Weak<ZelGmControllerBase> self(this);
  ZelkorCoroutine::CoroutineController::DoAfterFixedUpdate([self] {
    if (ZelGmControllerBase* controller = self.Get()) {
      controller->_firstFrame = false;
      controller->Log.Info("First frame finished!");
    }
  });

  ZelkorUtils::InternetConnectionController::Initialize();
  // Server certificates are checked by the engine's network stack on every request (trusted
  // chain, host name, validity; an unknown revocation status does not fail it). The one
  // choice left here is which certificate authorities are trusted: the system's or the CA file.
  ZelGm::UseSettings(_settings);
  ZelGmIDFAController::Initialize();

  const engine::Application& application = engine::World::Current().GetApplication();
  // Android uses the application identifier and iOS the configured store id; on other platforms
  // storeId stays empty.
  std::string storeId;
  if (application.Platform() == engine::RuntimePlatform::Android) {
    storeId = application.Identifier();
  } else if (application.Platform() == engine::RuntimePlatform::IPhonePlayer) {
    storeId = _gameSettings.AppStoreId;
  }
  ZelGm::Construct(ZelGmGameSettings(storeId, _gameSettings.LegacyMarketingEnabled, _gameSettings.SubscriptionEnabled,
                                     _gameSettings.PersistentProgressEnabled));
  // This must follow Construct, which creates the live tuner; before that LiveTune() is null and
  // the subscription would be skipped.
  if (ZelGmLiveTune* liveTune = ZelGm::LiveTune()) {
    liveTune->QualitySettingsApplied.Subscribe(this, &ZelGmControllerBase::OnQualitySettingsApplied);
  }
}

// Also at destruction: a component freed without its destruction hook must not stay subscribed.
ZelGmControllerBase::~ZelGmControllerBase() { StopListeningToLiveTune(); }

void ZelGmControllerBase::OnDestroy() { StopListeningToLiveTune(); }

// Uses the same object and method pair as the subscription in OnAwake. The null test covers a
// facade that was not constructed or has been reset.
void ZelGmControllerBase::StopListeningToLiveTune() {
  if (ZelGmLiveTune* liveTune = ZelGm::LiveTune()) {
    liveTune->QualitySettingsApplied.Unsubscribe(this, &ZelGmControllerBase::OnQualitySettingsApplied);
  }
}

void ZelGmControllerBase::Start() {
  Log.Info("Initializing");
  auto config = std::make_unique<ZelGmConfig>(_gameId, _secretKey);
  // The controller counts as initialized when the remote settings are, not as soon as the
  // handshake succeeds. The callback is registered before Initialize starts the work that leads
  // there.
  ZelGm::RemoteSettings().DoAfterInitialized([] { SetIsInitialized(true); });
  ZelGm::Initialize(std::move(config));

  // The wait may outlast this component, hence the weak reference. If the shared flag is already
  // set, AfterStart runs right here.
  engine::Weak<ZelGmControllerBase> self(this);
  DoAfterInitialized([self] {
    if (ZelGmControllerBase* controller = self.Get()) controller->AfterStart();
  });
}

void ZelGmControllerBase::AfterStart() {
  if (IdfaAuthenticationOnInitialize.Value) {
    ZelGmIDFAController::TryToInitiateAuthorization(/*overrideInterval=*/true, /*atStart=*/true, {});
  }
  // No answer is treated as no update, so UpdateRequired is raised only on a definite true.
  const std::optional<bool> updateRequired = IsUpdateRequired();
  if (updateRequired.value_or(false)) {
    Log.Error("Min Client Version requirement does NOT satisfied!");
    UpdateRequired.Raise();
  }
}

std::optional<bool> ZelGmControllerBase::IsUpdateRequired() const {
  const ZelGmConfig* config = ZelGm::Config();
  if (!ZelGm::IsInitialized() || config == nullptr) {
    Log.Error("Zelkor GM is not initialized yet!");
    return std::nullopt;
  }
  const float clientVersion = config->ClientVersion();
  const float minClientVersion = ZelGm::GameSettings().MinClientVersion();
  Log.Info("ClientVersion: " + detail::GmConvert::FormatFloat(clientVersion));
  Log.Info("MinClientVersion: " + detail::GmConvert::FormatFloat(minClientVersion));
  return minClientVersion > clientVersion;
}

void ZelGmControllerBase::OnQualitySettingsApplied(int qualitySetting) {
  // Maps the setting to a scale: 10 gives 18/18 = 1, the full size, and 1 gives 9/18 = 0.5, so
  // 1920x1080 becomes 960x540.
  const float multiplier = static_cast<float>(qualitySetting + 8) / 18.0F;
  Log.Info("QualitySetting: " + std::to_string(qualitySetting) + "Multiplier: " +
               detail::GmConvert::FormatFloat(multiplier),
           "ApplyQualitySettings");
  const ZelGmLiveTune* liveTune = ZelGm::LiveTune();
  if (liveTune == nullptr) return;
  // Scales the initial size, not the current one, so applying settings repeatedly does not shrink
  // the picture further each time.
  const int width = RoundHalfToEven(multiplier * static_cast<float>(liveTune->InitialWidth()));
  const int height = RoundHalfToEven(multiplier * static_cast<float>(liveTune->InitialHeight()));
  engine::World::Current().GetApplication().SetResolution(width, height, /*fullscreen=*/true);
  Log.Info("Resolution is set. W: " + std::to_string(width) + ", H: " + std::to_string(height));
  if (width != liveTune->InitialWidth() || height != liveTune->InitialHeight()) {
    Log.Info("Resolution is changed!");
    ResolutionChanged.Raise(width, height);
  }
}

void ZelGmControllerBase::OnApplicationPause(bool paused) {
  Log.Debug(std::string("Pause state changed. Paused: ") + (paused ? "True" : "False"));
  // Only going into pause writes the date, so handlers of the later resume event can still read
  // the day the app was paused. Config() is null until Start has handed one over.
  if (paused && !_firstFrame) {
    if (ZelGmConfig* config = ZelGm::Config()) config->SetLastActiveAt(GmClock::UtcNow());
  }
  if (_firstFrame) {
    Log.Info("On first frame. Will not fire Pause event.");
    return;
  }
  PauseStateChanged.Raise(paused);
}

void ZelGmControllerBase::OnApplicationFocus(bool focused) {
  Log.Debug(std::string("Focus state changed. Focused: ") + (focused ? "True" : "False"));
  if (_firstFrame) {
    Log.Info("On first frame. Will not fire Focus event.");
    return;
  }
  FocusStateChanged.Raise(focused);
}

// Unlike pause and focus, quitting has no first-frame test. The date is saved before the event, so
// handlers already see it.
void ZelGmControllerBase::OnApplicationQuit() {
  if (ZelGmConfig* config = ZelGm::Config()) config->SetLastActiveAt(GmClock::UtcNow());
  ApplicationQuit.Raise();
}

void ZelGmControllerBase::SetIsInitialized(bool value) {
  if (_isInitialized == value) return;
  // The flag changes before the event, so a handler that calls DoAfterInitialized gets its
  // callback at once. A change back to false raises the event too.
  _isInitialized = value;
  Initialized.Raise();
}

void ZelGmControllerBase::DoAfterInitialized(std::function<void()> callback) {
  if (!callback) return;
  if (_isInitialized) {
    callback();
    return;
  }
  // The handler needs its own token to unsubscribe, but the token exists only once Subscribe has
  // returned; the shared holder lets it be filled in afterwards.
  auto token = std::make_shared<engine::EventToken>();
  *token = Initialized.Subscribe([token, callback = std::move(callback)] {
    // The event also fires when the flag turns false; the handler then stays subscribed and waits
    // for true.
    if (!_isInitialized) return;
    callback();
    Initialized.Unsubscribe(*token);
  });
}

bool ZelGmControllerBase::IsCustomBuildNumberUsageForced() {
  return engine::PlayerPrefs::GetInt(kIsCustomBuildNumberUsageForcedKey, 0) == 1;
}

void ZelGmControllerBase::SetIsCustomBuildNumberUsageForced(bool value) {
  engine::PlayerPrefs::SetInt(kIsCustomBuildNumberUsageForcedKey, value ? 1 : 0);
}

// Reads 0 when no number has been stored.
float ZelGmControllerBase::CustomBuildNumber() { return engine::PlayerPrefs::GetFloat(kCustomBuildNumberKey, 0.0F); }

void ZelGmControllerBase::SetCustomBuildNumber(float value) {
  engine::PlayerPrefs::SetFloat(kCustomBuildNumberKey, value);
}

void ZelGmControllerBase::Reset() {
  Initialized.Clear();
  PauseStateChanged.Clear();
  FocusStateChanged.Clear();
  ApplicationQuit.Clear();
  UpdateRequired.Clear();
  ResolutionChanged.Clear();
  // Set directly, not through SetIsInitialized, so no event is raised. Callbacks still waiting in
  // DoAfterInitialized were dropped with the subscribers and will not run.
  _isInitialized = false;
  SetInstance(nullptr);
}

}  // namespace ZelkorGM
