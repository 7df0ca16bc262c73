#pragma once
// ZelGm: the facade of the GM client (the makers' game-management service).
//
// Model. The GM controller constructs the facade with the game settings the
// app starts with (Construct), gives it the service settings (UseSettings)
// and then a ZelGmConfig (Initialize). Initialize waits until the device has a
// connection, then runs the handshake routine: a POST of the device record to
// "{0}/initialize". Success sets the player id, the A/B assignment, the merged
// game settings and the server clock and raises Initialized once; any failure
// is logged and the handshake is tried again 10 s of real time later, without
// limit. Status() tells where start-up is; StatusChanged reports each change.
//
// Requests. CreateRequest() gives a form that already holds the three fields
// every call starts with; Post() sends a form to an endpoint path on the GM
// client's own web request system. Outcomes arrive at the start of a frame;
// a routine waits for one with `engine::WaitUntil done{[r] { return
// r->IsDone(); }}; co_yield std::move(done);`. The secret key travels only in
// request bodies, which are never logged.
//
// All state is process-wide. Main thread only.
//
// Sections: status and events; start-up; requests; state; components.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/net/WebForm.h"
#include "engine/net/WebRequest.h"
#include "gm/GmSettings.h"
#include "gm/ZelGmGameSettings.h"
#include "runtime/ZelLog.h"
#include "utils/DateTimeExtensions.h"
#include "utils/JsonMap.h"

namespace engine {
class WebRequestSystem;
}

namespace ZelkorGM {

class ZelGmConfig;
class ZelGmLiveTune;
class ZelGmPlayerProgress;
class ZelGmReporting;
namespace RemoteSettings {
class ZelRemoteSettingsProvider;
}

class ZelGm {
 public:
  // ---- status and events ----

  /// Where the start-up handshake is.
  enum class InitializationStatus : std::int32_t {
    Failed = -1,
    NotStarted = 0,
    Initializing = 1,
    RetryingToSolveConnectionProblems = 2,
    WaitingToConnectInternet = 3,
    Initialized = 5,
  };
  /// The decoded handshake response.
  using Parameters = ZelkorUtils::JsonMap;
  /// Called with the handshake response and the merged game settings.
  using InitializedCallback = std::function<void(const Parameters& parameters, const ZelGmGameSettings& gameSettings)>;

  /// Static class; not constructible.
  ZelGm() = delete;

  /// Raised once, when the handshake succeeded, with the whole response and the merged settings.
  /// Handlers already see IsInitialized() true and the status still Initializing (or Retrying…).
  static inline engine::Event<const Parameters&, const ZelGmGameSettings&> Initialized;
  /// Raised whenever the status changes to a different value.
  static inline engine::Event<InitializationStatus> StatusChanged;

  /// Platform id reported on platforms other than iOS and Android.
  static inline int SimulatePlatform = 0;
  /// Seconds of real time between a failed handshake and the next attempt.
  static constexpr int RetryIntervalInSeconds = 10;
  /// Handshake member holding the game settings as JSON text.
  static constexpr std::string_view GameSettingsKey = "gameSettings";
  /// Handshake member holding the server clock in Unix milliseconds.
  static constexpr std::string_view ServerTimeKey = "serverTime";

  // ---- start-up ----

  /// Stores the game settings and creates Reporting, LiveTune and PlayerProgress, in that order.
  static void Construct(ZelGmGameSettings gameSettings);
  /// Takes the service settings: tracker URL, store origins and the CA file for GM requests.
  static void UseSettings(const GmSettings& settings);
  /// Starts the handshake with config (kept as Config()); logs and stops when already
  /// initialized or when the game id is 0.
  static void Initialize(std::unique_ptr<ZelGmConfig> config);
  /// Runs callback now when initialized, otherwise once, when Initialized is raised.
  static void DoAfterInitialized(InitializedCallback callback);
  /// The same for a callback without arguments.
  static void DoAfterInitialized(std::function<void()> callback);
  /// Opens the app's store page (Android store on Android, the iOS store elsewhere).
  static void OpenStorePage();

  // ---- requests ----

  /// A form holding "clientApiVersion" = "1.2", "secretKey" and "gameId", in that order.
  static engine::WebForm CreateRequest();
  /// Sends form to ZelGmTrackerUrl() + path (path starts with "/") with the 100-continue
  /// handshake off; timeoutSeconds 0 waits without limit. The request is done in a later frame.
  static std::unique_ptr<engine::WebRequest> Post(std::string_view path, engine::WebForm form, int timeoutSeconds,
                                                  bool chunkedTransfer = false);
  /// The web request system GM requests go through (polled at the start of every frame).
  static engine::WebRequestSystem& WebRequests();

  // ---- state ----

  /// True once the handshake has set the player id; stays true for the process.
  static bool IsInitialized() { return PlayerId() != 0; }
  /// The start-up status.
  static InitializationStatus Status();
  /// The service's id of this player; 0 until the handshake succeeds.
  static std::int64_t PlayerId();
  /// The server time received in the handshake.
  static ZelkorUtils::DateTime ServerTime();
  /// Sets the server time and the local-minus-server difference, and logs both.
  static void SetServerTime(ZelkorUtils::DateTime value);
  /// The current UTC time corrected by the server difference once initialized; the local UTC time before.
  static ZelkorUtils::DateTime ServerTimeNow();
  /// The configuration given to Initialize; nullptr before.
  static ZelGmConfig* Config();
  /// The game settings (merged with the server's after the handshake).
  static ZelGmGameSettings& GameSettings();
  /// Base URL of the GM service; every endpoint path is appended to it.
  static const std::string& ZelGmTrackerUrl();

  // ---- components ----

  /// The remote settings provider of the process, created at the first call.
  static ::ZelkorGM::RemoteSettings::ZelRemoteSettingsProvider& RemoteSettings();
  /// The account reporting; nullptr before Construct.
  static ZelGmReporting* Reporting();
  /// The live quality tuner; nullptr before Construct.
  static ZelGmLiveTune* LiveTune();
  /// The player-progress tracker; nullptr before Construct.
  static ZelGmPlayerProgress* PlayerProgress();
  /// "[ZelGm]" at Debug level.
  static const ZelkorLog::ZelLog& Log();

  /// Forgets every piece of state, subscriber and component, as at process start (tests,
  /// tools). Call it with no handshake routine running.
  static void Reset();

 private:
  static void SetStatus(InitializationStatus status);
  static void Begin();
  static void Retry();
  static engine::Routine InitializeRoutine();
  static bool TakeResponse(const engine::WebRequest& request, bool advertisingIdSent);

  static constexpr double _clientApiVersion = 1.2;
};

}  // namespace ZelkorGM
