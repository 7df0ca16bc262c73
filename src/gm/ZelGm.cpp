#include "gm/ZelGm.h"

#include <optional>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/WebRequestSystem.h"
#include "gm/GmClock.h"
#include "gm/RemoteSettings/ZelGmRemoteSettings.h"
#include "gm/ZelGmConfig.h"
#include "gm/ZelGmHelper.h"
#include "gm/ZelGmLiveTune.h"
#include "gm/ZelGmPlayerProgress.h"
#include "gm/ZelGmReporting.h"
#include "gm/detail/GmConvert.h"
#include "gm/detail/GmWebRequests.h"
#include "runtime/CoroutineController.h"
#include "utils/InternetConnectionController.h"
#include "utils/Json.h"

namespace ZelkorGM {
namespace {

using Status = ZelGm::InitializationStatus;
using detail::GmConvert;
using ZelkorUtils::DateTime;
using ZelkorUtils::JsonMap;
using ZelkorUtils::JsonValue;

constexpr std::string_view kInitializePath = "/initialize";
constexpr int kFirstTimeoutSeconds = 5;
constexpr int kRetryTimeoutSeconds = 10;
constexpr float kAdvertisingIdWaitSeconds = 5.0F;

// Owns the components and the handshake results. Construct creates reporting, liveTune and
// playerProgress, Initialize hands over config, and remoteSettings is created on first request, so
// each pointer can be null before its step.
struct State {
  GmSettings settings;
  ZelGmGameSettings gameSettings;
  std::unique_ptr<ZelGmReporting> reporting;
  std::unique_ptr<ZelGmLiveTune> liveTune;
  std::unique_ptr<ZelGmPlayerProgress> playerProgress;
  std::unique_ptr<RemoteSettings::ZelRemoteSettingsProvider> remoteSettings;
  std::unique_ptr<ZelGmConfig> config;
  JsonMap parameters;
  std::int64_t playerId = 0;
  Status status = Status::NotStarted;
  bool failedOnce = false;
  std::chrono::milliseconds serverClientTimeDiff{0};
  DateTime serverTime{};
};

State& TheState() {
  // Built at the first call, so even code that runs during static initialization finds it
  // constructed.
  static State state;
  return state;
}

engine::RuntimePlatform CurrentPlatform() {
  engine::World* world = engine::World::TryCurrent();
  return world == nullptr ? engine::RuntimePlatform::Other : world->GetApplication().Platform();
}

// 2020-01-01 00:00:00 UTC: no server clock of this service is older.
constexpr std::int64_t kEarliestServerTimeMs = 1'577'836'800'000;
constexpr std::chrono::hours kMostServerTimeAhead{24};

// The server time in the answer when it is plausible: a whole number of Unix milliseconds from
// 2020 on and at most a day ahead of the device clock.
std::optional<DateTime> PlausibleServerTime(const JsonValue& value) {
  if (!value.IsInteger() && !value.IsDouble()) return std::nullopt;
  const std::optional<std::int64_t> ms = GmConvert::ToInt64(value);
  if (!ms || *ms < kEarliestServerTimeMs) return std::nullopt;
  const DateTime latest = GmClock::UtcNow() + kMostServerTimeAhead;
  if (*ms > latest.time_since_epoch().count()) return std::nullopt;
  return ZelkorUtils::DateTimeExtensions::FromUnixTimestamp(*ms);
}

// "gameSettings" and "settings" arrive as JSON text holding an object.
std::optional<JsonMap> DecodeObjectText(const JsonValue& value) {
  // An object that is already decoded is accepted as well. Text that does not parse, or parses to
  // something other than an object, gives nullopt.
  if (const JsonMap* map = value.AsMap()) return *map;
  const std::string* text = value.AsString();
  if (text == nullptr) return std::nullopt;
  ZelkorUtils::JsonResult decoded = ZelkorUtils::Json::Deserialize(*text);
  if (decoded.HasError()) return std::nullopt;
  JsonValue object = std::move(decoded).Value();
  if (JsonMap* map = object.AsMap()) return std::move(*map);
  return std::nullopt;
}

}  // namespace

const ZelkorLog::ZelLog& ZelGm::Log() {
  static const ZelkorLog::ZelLog log("ZelGm", ZelkorLog::DebugLevels::Debug);
  return log;
}

void ZelGm::Construct(ZelGmGameSettings gameSettings) {
  State& s = TheState();
  // Stored before the components are made, because the playerProgress constructor argument is read
  // from it.
  s.gameSettings = std::move(gameSettings);
  s.reporting = std::make_unique<ZelGmReporting>();
  s.liveTune = std::make_unique<ZelGmLiveTune>();
  s.playerProgress = std::make_unique<ZelGmPlayerProgress>(s.gameSettings.PersistentProgressEnabled());
}

void ZelGm::UseSettings(const GmSettings& settings) {
  State& s = TheState();
  // The loop below cuts trailing slashes because paths such as "/initialize" bring their own: a
  // URL ending in "//" loses both.
  s.settings = settings;
  while (s.settings.trackerUrl.ends_with('/')) s.settings.trackerUrl.pop_back();
  // Without a world there is nothing to configure yet; WebRequests passes the same caFile on each
  // call, so the setting is not lost.
  if (engine::World* world = engine::World::TryCurrent()) {
    detail::GmWebRequests::Of(*world).UseCaFile(s.settings.caFile);
  }
}

engine::WebRequestSystem& ZelGm::WebRequests() {
  detail::GmWebRequests& requests = detail::GmWebRequests::Of(engine::World::Current());
  requests.UseCaFile(TheState().settings.caFile);
  return requests.Requests();
}

void ZelGm::Initialize(std::unique_ptr<ZelGmConfig> config) {
  if (IsInitialized()) {
    Log().Error("Already initialized!", "Initialize");
    return;
  }
  // The config is kept across failed attempts, so Retry can call Begin without a new one.
  TheState().config = std::move(config);
  Begin();
}

void ZelGm::Retry() {
  if (IsInitialized()) {
    Log().Error("Already initialized!", "Initialize");
    return;
  }
  Begin();
}

void ZelGm::Begin() {
  const ZelGmConfig* config = TheState().config.get();
  // A missing config or a GameId of 0 ends the attempt here, with the status unchanged and no
  // retry scheduled.
  if (config == nullptr || config->GameId == 0) {
    Log().Error("Please change default gameId to a valid value!");
    return;
  }
  // This status makes ZelGmRemoteSettings fall back to its stored settings, so the game need not
  // wait for the connection. The callback below is registered in either case and starts the actual
  // handshake.
  if (!ZelkorUtils::InternetConnectionController::HasConnection()) SetStatus(Status::WaitingToConnectInternet);
  ZelkorUtils::InternetConnectionController::DoAfterConnectionAvailable([] {
    Log().Debug("Initialization is started");
    SetStatus(Status::Initializing);
    ZelkorCoroutine::CoroutineController::StartCoroutine(InitializeRoutine());
  });
}

engine::Routine ZelGm::InitializeRoutine() {
  // Checked again because the wait for a connection lies between Initialize and this point, and
  // another attempt may have succeeded meanwhile.
  if (IsInitialized()) {
    Log().Error("Already initialized!", "InitializeRoutine");
    co_return;
  }
  if (CurrentPlatform() == engine::RuntimePlatform::IPhonePlayer) {
    float remaining = kAdvertisingIdWaitSeconds;
    // The state is read anew on each pass because Reset can remove the config between frames. The
    // wait ends early when the id arrives; otherwise passes of 0.02 seconds use up the 5.0 in
    // about 250 rounds, and the handshake goes on without it.
    while (TheState().config != nullptr && !TheState().config->IsAdvertisingIdReceived && remaining > 0.0F) {
      remaining -= engine::World::Current().GetTime().DeltaTime();
      co_yield nullptr;
    }
  }
  // Fetched after the wait, since a pointer taken before it could refer to a config that has been
  // replaced or freed.
  const ZelGmConfig* config = TheState().config.get();
  if (config == nullptr) co_return;

  const std::optional<std::string> advertisingId = config->AdvertisingId();
  const int userAge = config->UserAge();
  Log().Debug(fmt::format("Initialize: \nGameId: {}\nPlatform: {}\nDeviceId: {}\nAdvertisingId: {}\nUserAge: {}\n"
                          "Language: {}\nDeviceModel: {}\nDeviceOs: {}",
                          config->GameId, config->PlatformId(), config->DeviceId, advertisingId.value_or(""), userAge,
                          config->Language, config->DeviceModel, config->DeviceOs));

  engine::WebForm form = CreateRequest();
  form.AddField("platform", config->PlatformId());
  form.AddField("environment", static_cast<int>(config->Environment()));
  form.AddField("deviceId", config->DeviceId);
  form.AddField("userAge", userAge);
  form.AddField("lang", config->Language);
  form.AddField("deviceModel", config->DeviceModel);
  form.AddField("deviceOs", config->DeviceOs);
  form.AddField("clientVersion", GmConvert::FormatFloat(config->ClientVersion()));
  // Remembered until the answer arrives, so that TakeResponse marks the id as updated only if this
  // very request carried it. An empty id counts as none.
  const bool advertisingIdSent = advertisingId.has_value() && !advertisingId->empty();
  if (advertisingIdSent) form.AddField("advertiserId", *advertisingId);

  Log().Info("Sending INITIALIZATION request to server: " + ZelGmTrackerUrl());
  int timeoutSeconds = kFirstTimeoutSeconds;
  // The first attempt gets 5 seconds. Once one has failed, the flag stays set until Reset, so
  // later attempts get 10 seconds and show the retrying status.
  if (TheState().failedOnce) {
    SetStatus(Status::RetryingToSolveConnectionProblems);
    timeoutSeconds = kRetryTimeoutSeconds;
  }
  // The request lives in the coroutine frame, which keeps the raw pointer in the wait condition
  // below valid until the response is done.
  const std::unique_ptr<engine::WebRequest> request = Post(kInitializePath, std::move(form), timeoutSeconds);
  // A named wait: GCC 12 may destroy a co_yield operand's temporary twice.
  engine::WaitUntil response{[r = request.get()] { return r->IsDone(); }};
  co_yield std::move(response);

  Log().Info("Received initialization response.");
  if (TakeResponse(*request, advertisingIdSent)) co_return;

  Log().Error(fmt::format("Initialization FAILED!\nresponseCode: {0}\nerror: {1}\ntext: {2}", request->ResponseCode(),
                          request->Error(), ZelGmHelper::BodyForLog(request->Text())));
  // Set before the retry is scheduled, so the next attempt uses the longer timeout. The Failed
  // status below also starts the offline mode of the remote settings if it has not run yet.
  TheState().failedOnce = true;
  ZelkorCoroutine::CoroutineController::DoAfterGivenTime(static_cast<float>(RetryIntervalInSeconds), [] { Retry(); });
  SetStatus(Status::Failed);
}

bool ZelGm::TakeResponse(const engine::WebRequest& request, bool advertisingIdSent) {
  if (request.ResponseCode() != 200 || TheState().config == nullptr) return false;
  std::optional<JsonMap> result;
  if (!ZelGmHelper::GetServerResult(request.Text(), result)) {
    // The transfer itself succeeded, so the request layer logged a plain 200: name the refusal.
    engine::Log::Warning("POST " + request.UrlPath() + ": the GM service refused the handshake: " +
                         ZelGmHelper::DescribeRefusal(result));
    return false;
  }

  // Everything the success path relies on is checked before anything is taken over, so a
  // broken answer is one more failed attempt instead of a client stuck half-initialized.
  const JsonValue* playerIdValue = result->Find("playerId");
  const std::optional<std::int64_t> playerId = playerIdValue == nullptr ? std::nullopt : playerIdValue->AsInteger();
  if (!playerId || *playerId == 0) {
    Log().Error("Initialization response has no valid playerId!", "InitializeRoutine");
    return false;
  }
  const JsonValue* gameSettingsValue = result->Find(GameSettingsKey);
  const std::optional<JsonMap> serverSettings =
      gameSettingsValue == nullptr ? std::nullopt : DecodeObjectText(*gameSettingsValue);
  if (!serverSettings) {
    Log().Error("Initialization response has no readable gameSettings!", "InitializeRoutine");
    return false;
  }

  State& s = TheState();
  s.parameters = std::move(*result);
  s.playerId = *playerId;
  if (const JsonValue* abTestId = s.parameters.Find("abTestId")) {
    const JsonValue* abTestGroup = s.parameters.Find("abTestGroup");
    s.config->AbTestId = GmConvert::ToInt32(*abTestId).value_or(0);
    s.config->AbTestGroup = abTestGroup == nullptr ? 0 : GmConvert::ToInt32(*abTestGroup).value_or(0);
  }
  if (advertisingIdSent) s.config->SetIsAdvertisingIdUpdated(true);
  s.gameSettings.Merge(ZelGmGameSettings::FromJson(*serverSettings));
  if (const JsonValue* serverTime = s.parameters.Find(ServerTimeKey)) {
    if (const std::optional<DateTime> plausible = PlausibleServerTime(*serverTime)) {
      SetServerTime(*plausible);
    } else {
      // An implausible clock would repeat or overflow the times derived from it (session entry
      // keys among them); the device clock serves instead.
      engine::Log::Warning("GM handshake: serverTime " + serverTime->ToText() +
                           " is implausible (before 2020 or more than a day ahead of the device clock); "
                           "the device clock is used");
    }
  }
  Initialized.Raise(s.parameters, s.gameSettings);
  SetStatus(Status::Initialized);
  Log().Debug("Initialization to GM server completed! PlayerId: " + std::to_string(s.playerId), "InitializeRoutine");
  return true;
}

void ZelGm::DoAfterInitialized(InitializedCallback callback) {
  if (!callback) return;
  if (IsInitialized()) {
    callback(TheState().parameters, TheState().gameSettings);
    return;
  }
  // The lambda removes itself after one run and needs its token for that. The token exists only
  // when Subscribe returns, hence the shared pointer.
  auto token = std::make_shared<engine::EventToken>();
  *token = Initialized.Subscribe([token, callback = std::move(callback)](const Parameters&, const ZelGmGameSettings&) {
    callback(TheState().parameters, TheState().gameSettings);
    Initialized.Unsubscribe(*token);
  });
}

void ZelGm::DoAfterInitialized(std::function<void()> callback) {
  // Tested before wrapping: the lambda below always makes a non-empty InitializedCallback, so the
  // other overload could not notice an empty callback inside it.
  if (!callback) return;
  DoAfterInitialized(
      InitializedCallback([callback = std::move(callback)](const Parameters&, const ZelGmGameSettings&) { callback(); }));
}

void ZelGm::OpenStorePage() {
  const State& s = TheState();
  const std::string storeId = s.gameSettings.AppStoreId().value_or("");
  engine::Application& application = engine::World::Current().GetApplication();
  // Only Android uses the first address form; every other platform takes the iOS one.
  if (application.Platform() == engine::RuntimePlatform::Android) {
    application.OpenURL(s.settings.androidStoreUrl + "/store/apps/details?id=" + storeId);
  } else {
    application.OpenURL(s.settings.iosStoreUrl + "/app/id" + storeId);
  }
}

// Starts a form with the fields that identify client and game; the caller adds its own. Without a
// config the key is empty and the game id 0.
engine::WebForm ZelGm::CreateRequest() {
  const ZelGmConfig* config = TheState().config.get();
  engine::WebForm form;
  form.AddField("clientApiVersion", GmConvert::FormatDouble(_clientApiVersion));
  form.AddField("secretKey", config == nullptr ? std::string() : config->SecretKey);
  form.AddField("gameId", config == nullptr ? 0 : config->GameId);
  return form;
}

// The path must begin with a slash, because UseSettings cuts those at the end of the tracker URL.
// The caller owns the returned request, which has already been sent, and should keep it until it
// is done.
std::unique_ptr<engine::WebRequest> ZelGm::Post(std::string_view path, engine::WebForm form, int timeoutSeconds,
                                                bool chunkedTransfer) {
  auto request = engine::WebRequest::Post(ZelGmTrackerUrl() + std::string(path), std::move(form));
  request->SetTimeoutSeconds(timeoutSeconds);
  request->SetChunkedTransfer(chunkedTransfer);
  request->SetUseHttpContinue(false);
  WebRequests().Send(*request);
  return request;
}

ZelGm::InitializationStatus ZelGm::Status() { return TheState().status; }

void ZelGm::SetStatus(InitializationStatus status) {
  State& s = TheState();
  // Setting the current status again raises nothing, so listeners hear only real changes. The new
  // value is stored before the event, so a handler that calls Status() sees it.
  if (s.status == status) return;
  s.status = status;
  StatusChanged.Raise(status);
}

std::int64_t ZelGm::PlayerId() { return TheState().playerId; }

DateTime ZelGm::ServerTime() { return TheState().serverTime; }

void ZelGm::SetServerTime(DateTime value) {
  State& s = TheState();
  s.serverTime = value;
  // Client minus server: a client clock at 12:00:10 against a server time of 12:00:00 gives +10
  // seconds. ServerTimeNow subtracts this, so at 12:01:10 on the client it returns 12:01:00.
  s.serverClientTimeDiff = GmClock::UtcNow() - value;
  const double differenceSeconds = std::chrono::duration<double>(s.serverClientTimeDiff).count();
  Log().Info("Server Time is set to " + GmConvert::FormatGeneralDateTime(ServerTimeNow()) + " Time Difference is " +
             GmConvert::FormatDouble(differenceSeconds));
}

DateTime ZelGm::ServerTimeNow() {
  const DateTime now = GmClock::UtcNow();
  // Before the handshake completes no difference is applied, and the result is plain client time.
  return IsInitialized() ? now - TheState().serverClientTimeDiff : now;
}

ZelGmConfig* ZelGm::Config() { return TheState().config.get(); }

ZelGmGameSettings& ZelGm::GameSettings() { return TheState().gameSettings; }

const std::string& ZelGm::ZelGmTrackerUrl() { return TheState().settings.trackerUrl; }

RemoteSettings::ZelRemoteSettingsProvider& ZelGm::RemoteSettings() {
  auto& provider = TheState().remoteSettings;
  // Created on first use, often by the first remote variable that attaches. Its constructor
  // subscribes to Initialized and StatusChanged, so it has to exist before the handshake to
  // receive its outcome.
  if (!provider) provider = std::make_unique<::ZelkorGM::RemoteSettings::ZelGmRemoteSettings>();
  return *provider;
}

// Null before Construct and after Reset, as are the two components returned below.
ZelGmReporting* ZelGm::Reporting() { return TheState().reporting.get(); }

ZelGmLiveTune* ZelGm::LiveTune() { return TheState().liveTune.get(); }

ZelGmPlayerProgress* ZelGm::PlayerProgress() { return TheState().playerProgress.get(); }

void ZelGm::Reset() {
  State& s = TheState();
  // Components go first: they may unsubscribe from the events cleared below.
  s.playerProgress.reset();
  s.liveTune.reset();
  s.reporting.reset();
  s.remoteSettings.reset();
  Initialized.Clear();
  StatusChanged.Clear();
  // Also frees the config and clears failedOnce, so the next handshake starts with the short
  // timeout again. The settings map is static in its class and outlives the provider, so it is
  // emptied separately.
  s = State{};
  ::ZelkorGM::RemoteSettings::ZelGmRemoteSettings::ClearSettings();
  SimulatePlatform = 0;
}

}  // namespace ZelkorGM
