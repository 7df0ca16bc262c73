/*
 * Measures average frame rates and steers a quality setting between 1 and 10 until one is final.
 * The handshake callback leads to LoadConfig, which uses a stored value, a server value or a quick
 * sample. Later, TakeSnapshot delivers an average asynchronously and ApplyResult compares it with
 * the one before, so the two must alternate. Changes go through SetQualitySetting, which uses the
 * recorded samples to notice a setting tried before and then ends with the best one.
 * SetFinalQualitySetting stores, reports and announces the outcome, after which IsTuningCompleted
 * blocks further sampling.
 */
#include "gm/ZelGmLiveTune.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/net/WebRequest.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmConfig.h"
#include "gm/ZelGmHelper.h"
#include "gm/detail/GmConvert.h"
#include "gm/detail/GmNumbers.h"
#include "runtime/CoroutineController.h"
#include "utils/InternetConnectionController.h"

namespace ZelkorGM {
namespace {

using detail::GmConvert;
using detail::GmNumbers;

constexpr std::string_view kPerformancePath = "/performance";
constexpr int kQuickTuneSampleCount = 30;
constexpr int kQuickTuneSampleRate = 15;
constexpr float kQuickTuneGoodEnough = 0.75F;
constexpr int kLowestSetting = 1;
constexpr int kHighestSetting = 10;
constexpr int kWeakDeviceTargetFps = 30;

std::string Text(float value) { return GmConvert::FormatFloat(value); }

}  // namespace

ZelGmLiveTune::ZelGmLiveTune() {
  // The callback may run after this object is gone, so it checks a lifeline watch before touching
  // any member, as the later callbacks do.
  ZelGm::DoAfterInitialized(
      [this, alive = _lifeline.Get()](const ZelGm::Parameters&, const ZelGmGameSettings& gameSettings) {
        if (!alive.expired()) OnHandshake(gameSettings.LiveTuneEnabled());
      });
}

void ZelGmLiveTune::OnHandshake(bool liveTuneEnabled) {
  _isLiveTuneEnabledFromGameSettings = liveTuneEnabled;
  if (!IsLiveTuneEnabled()) return;
  ReadInitialResolution();
  _source = LiveTuneSource::None;
  ZelkorCoroutine::CoroutineController::DoAfterFixedUpdate([this, alive = _lifeline.Get()] {
    if (!alive.expired()) LoadConfig();
  });
}

void ZelGmLiveTune::ReadInitialResolution() {
  const engine::Application& application = engine::World::Current().GetApplication();
  _initialWidth = application.ScreenWidth();
  _initialHeight = application.ScreenHeight();
}

// ---- start and configuration ----

void ZelGmLiveTune::LoadConfig() {
  if (ApplyLocalConfig()) {
    _isConfigApplied = true;
    return;
  }
  if (!ZelkorUtils::InternetConnectionController::HasConnection()) {
    QuickTune();
    return;
  }
  ZelGm::DoAfterInitialized(
      [this, alive = _lifeline.Get()](const ZelGm::Parameters& parameters, const ZelGmGameSettings&) {
        if (alive.expired()) return;
        _isConfigApplied = ApplyRemoteConfig(parameters);
        if (!_isConfigApplied) QuickTune();
      });
}

bool ZelGmLiveTune::ApplyLocalConfig() {
  // The default -1 marks a missing key, so a negative stored value is treated as missing too. A
  // stored 0 is accepted and becomes 1 when SetQualitySetting clamps it.
  const int stored = engine::PlayerPrefs::GetInt(QualitySettingKey, -1);
  if (stored < 0) return false;
  IsTuningCompleted = true;
  _receivedQualitySetting = stored;
  Log.Info("Local Config will be applied. QualitySetting: " + std::to_string(stored));
  ApplyConfig(stored);
  return true;
}

bool ZelGmLiveTune::ApplyRemoteConfig(const ZelkorUtils::JsonMap& parameters) {
  const ZelkorUtils::JsonValue* value = parameters.Find(QualitySettingKey);
  if (value == nullptr) {
    Log.Info("Server did NOT return any QualitySetting");
    return false;
  }
  const std::optional<std::int32_t> setting = GmConvert::ParseInt32(value->ToText());
  if (!setting) {
    Log.Error("Server returned MALFORMED QualitySetting");
    return false;
  }
  _source = LiveTuneSource::Remote;
  _receivedQualitySetting = *setting;
  Log.Info("Received QualitySetting from Server. QualitySetting: " + std::to_string(*setting));
  ApplyConfig(*setting);
  return true;
}

bool ZelGmLiveTune::ApplyConfig(int q) {
  Log.Info("Config will be applied. QualitySetting: " + std::to_string(q));
  SetQualitySetting(q);
  return true;
}

// ---- tuning ----

bool ZelGmLiveTune::CanBeTuned() {
  if (!IsLiveTuneEnabled()) {
    Log.Info("LiveTune is DISABLED");
    return false;
  }
  if (IsTuningCompleted) {
    Log.Info("Tuning is already completed");
    return false;
  }
  // Set when a snapshot's average arrives and cleared by ApplyResult. Another snapshot before that
  // would shift the unevaluated average into the previous slot.
  if (_waitingForApplyResult) {
    Log.Warning("There is unapplied results. Snapshot will NOT be taken");
    return false;
  }
  return true;
}

void ZelGmLiveTune::QuickTune() {
  if (!CanBeTuned()) return;
  Log.Info("QuickTune is started. Taking sample");
  _fpsSampler.TakeSample(kQuickTuneSampleCount, kQuickTuneSampleRate, [this, alive = _lifeline.Get()](float average) {
    if (alive.expired()) return;
    // Filed before the setting moves, so the average belongs to the setting it was measured at.
    RecordSample(_currentQualitySetting, average);
    if (average / static_cast<float>(_targetFps) > kQuickTuneGoodEnough) {
      Log.Info("Average FPS: " + Text(average) + ", No need to QuickTune!");
      return;
    }
    _initialFps = GmNumbers::TruncateToInt(average);
    const int q = CalculateQualitySetting(average, static_cast<float>(_targetFps));
    Log.Info("QuickTune is finished. Average FPS: " + Text(average) + ", QualitySetting: " + std::to_string(q));
    SetQualitySetting(q);
  });
}

void ZelGmLiveTune::TakeSnapshot(int duration) {
  if (!CanBeTuned()) return;
  Log.Info("Taking Snapshot");
  const int count = GmNumbers::TruncateToInt(static_cast<double>(duration) * SampleRate);
  _fpsSampler.TakeSample(count, SampleRate, [this, alive = _lifeline.Get()](float average) {
    if (alive.expired()) return;
    Log.Info("## Average FPS: " + Text(average));
    RecordSample(_currentQualitySetting, average);
    // denorm_min is the smallest positive float, so the first test means zero or negative, as
    // before the first snapshot. The second test keeps a value QuickTune has already measured.
    if (_fpsOnlastSnapshot < std::numeric_limits<float>::denorm_min() && _initialFps == -1) {
      _initialFps = GmNumbers::TruncateToInt(average);
      Log.Info("Initial FPS: " + std::to_string(_initialFps));
    }
    // Shift before overwriting. On the first snapshot this copies -1, which ApplyResult reads as
    // having no earlier average.
    _fpsOnPreviousSnapshot = _fpsOnlastSnapshot;
    _fpsOnlastSnapshot = average;
    _waitingForApplyResult = true;
  });
}

// Judges how close the last average is to the target and how much it changed since the previous
// one. The branches are tried in order, so reaching the target wins over the checks on change.
void ZelGmLiveTune::ApplyResult() {
  if (IsTuningCompleted) {
    Log.Info("Tuning is already completed");
    return;
  }
  if (!_waitingForApplyResult) {
    Log.Info("No Snapshot to Apply");
    return;
  }
  // The flag is cleared although nothing is decided, otherwise CanBeTuned would refuse the next
  // snapshot that this branch waits for.
  if (_isConfigApplied && _fpsOnPreviousSnapshot < 0.0F) {
    Log.Info("Config applied but previous snapshot is NOT available. Wait for next capture.");
    _waitingForApplyResult = false;
    return;
  }
  _waitingForApplyResult = false;
  const float last = _fpsOnlastSnapshot;
  const float previous = _fpsOnPreviousSnapshot;
  const auto limit = static_cast<float>(_minInitialFpsLimit);
  // Must come before the ratios, which divide by the target. With the limit of 20, an average up
  // to 20, or up to 40 at setting 5 or lower, drops the target to 30. At setting 4 and 28 fps the
  // ratio is then 0.93 and the setting becomes final; a target of 60 would give 0.47.
  if (last <= limit || (_currentQualitySetting <= 5 && last <= 2.0F * limit)) _targetFps = kWeakDeviceTargetFps;

  const auto target = static_cast<float>(_targetFps);
  const float ratio = last / target;
  // With no earlier average, previous is -1: 30 fps at setting 10 gives (30 + 1) / 60 = 0.52,
  // which leads to the last branch.
  const float increase = (last - previous) / target;
  Log.Info(fmt::format("FpsToTarget: {0},\nIncreaseInLastTry: {1},\nFpsOnPreviousSnapshot: {2},\nCurrentQualitySetting: {3}",
                       Text(ratio), Text(increase), Text(previous), _currentQualitySetting));
  // Bisects between the last two settings: 10 and 6 give 8. Neighbours can round back to the
  // current one, as 7 then 6 give 6.5 and the even 6, so the branches then step by one.
  const int middle = GmNumbers::RoundToInt(static_cast<double>(_previousQualitySetting + _currentQualitySetting) * 0.5);

  if (ratio > 0.95F && increase > 0.3F && previous >= 0.0F) {
    // Going from 10 to 4 with 24 and then 58 fps gives a ratio of 0.97 and an increase of 0.57, so
    // 7 is tried. The test on previous keeps a first snapshot out of here.
    Log.Info("Target FPS is reached. But There was too big difference try higher value");
    SetQualitySetting(middle == _currentQualitySetting ? _currentQualitySetting + 1 : middle);
  } else if (ratio > 0.9F) {
    Log.Info("Target FPS is reached");
    SetFinalQualitySetting(_currentQualitySetting);
  } else if (std::abs(increase) < 0.05F) {
    Log.Info("Nothing changed on last try, stay! targetFrameRate:" + Text(last));
    SetFinalQualitySetting(_currentQualitySetting);
  } else if (increase < -0.2F) {
    Log.Info("Gone too bad, try lower value");
    SetQualitySetting(middle == _currentQualitySetting ? _currentQualitySetting - 1 : middle);
  } else if (increase < -0.05F) {
    Log.Info("Gone a little bad, go back and stay");
    SetQualitySetting(_previousQualitySetting);
    // Going back to a sampled setting has already completed the tuning with the best sample;
    // completing it a second time would report and announce it twice.
    if (!IsTuningCompleted) SetFinalQualitySetting(_currentQualitySetting);
  } else {
    Log.Info("Got better");
    const int calculated = CalculateQualitySetting(last, target);
    // Asks for less than the current setting: from 10, 30 fps against 60 gives 5.5, rounded to 6.
    // If the formula gives no lower value, the step is one down, and the clamp stops it at 1.
    SetQualitySetting(calculated < _currentQualitySetting ? calculated : _currentQualitySetting - 1);
  }
}

int ZelGmLiveTune::CalculateQualitySetting(float averageFps, float targetFps) {
  const float raw = averageFps * 9.0F / targetFps + 1.0F;
  return std::clamp(GmNumbers::RoundToInt(static_cast<double>(raw)), kLowestSetting, kHighestSetting);
}

// ---- settings ----

const float* ZelGmLiveTune::FindSample(int qualitySetting) const {
  for (const auto& [setting, average] : _previousSamples) {
    if (setting == qualitySetting) return &average;
  }
  return nullptr;
}

void ZelGmLiveTune::SetQualitySetting(int q) {
  q = std::clamp(q, kLowestSetting, kHighestSetting);
  // Checked before the sample lookup, because a current setting that was already sampled would
  // otherwise count as a loop. Applying it again still passes a target lowered by ApplyResult to
  // the engine.
  if (q == _currentQualitySetting) {
    ApplyQualitySetting(_currentQualitySetting);
    return;
  }
  bool finish = false;
  // With samples of 25 fps at 10, 50 at 6 and 40 at 8, a request for 8 ends at 6. Ties keep the
  // earlier sample, and if no average is above 0 the requested setting stays.
  if (FindSample(q) != nullptr) {
    Log.Info("We are in a loop, choose best sample and continue");
    int bestSetting = q;
    float bestFps = 0.0F;
    for (const auto& [setting, average] : _previousSamples) {
      if (average > bestFps) {
        bestFps = average;
        bestSetting = setting;
      }
    }
    Log.Info("## BEST SAMPLE: QualitySetting: " + std::to_string(bestSetting) + ", FPS: " + Text(bestFps));
    q = bestSetting;
    // SetFinalQualitySetting takes the final frame rate from this field, so it must carry the
    // chosen sample's average.
    _fpsOnlastSnapshot = bestFps;
    finish = true;
  }
  Log.Info("Set QualitySetting: " + std::to_string(q));
  _previousQualitySetting = _currentQualitySetting;
  _currentQualitySetting = q;
  ApplyQualitySetting(q);
  // Comes last, because ApplyQualitySetting sets the engine to _targetFps and finalizing then
  // replaces that with the measured rate.
  if (finish) SetFinalQualitySetting(q);
}

void ZelGmLiveTune::ApplyQualitySetting(int q) {
  engine::World& world = engine::World::Current();
  world.GetTime().SetTargetFrameRate(_targetFps);
  world.GetApplication().SetVSyncCount(0);
  QualitySettingsApplied.Raise(q);
}

void ZelGmLiveTune::SetFinalQualitySetting(int q) {
  IsTuningCompleted = true;
  Log.Info("Best value for Quality Setting is: " + std::to_string(q) + ", best FPS available: " +
           Text(_fpsOnlastSnapshot));
  engine::PlayerPrefs::SetInt(QualitySettingKey, q);
  const int finalFps = GmNumbers::TruncateToInt(static_cast<double>(_fpsOnlastSnapshot));
  engine::World::Current().GetTime().SetTargetFrameRate(finalFps);
  // Tuning that ends on the received value keeps its source. With nothing received the field is 0,
  // which no clamped setting equals, so the source becomes Runtime.
  if (q != _receivedQualitySetting) _source = LiveTuneSource::Runtime;
  ReportPerformance(q, _initialFps, finalFps);
  TuningCompleted.Raise(q, finalFps, _source);
}

void ZelGmLiveTune::ReportPerformance(int qualitySetting, int initialFps, int finalFps) {
  ZelkorCoroutine::CoroutineController::StartCoroutine(
      PerformanceReportRoutine(qualitySetting, initialFps, finalFps, _lifeline.Get()));
}

// Runs detached, so its outcome does not change the final setting. The watch is checked again
// after the wait, because the tuner may be destroyed meanwhile.
engine::Routine ZelGmLiveTune::PerformanceReportRoutine(int qualitySetting, int initialFps, int finalFps,
                                                        detail::Lifeline::Watch alive) {
  if (alive.expired()) co_return;
  const ZelGmConfig* config = ZelGm::Config();
  if (!ZelGm::IsInitialized() || config == nullptr) {
    Log.Error("ZelGm is NOT Initialized yet!");
    co_return;
  }
  Log.Info(fmt::format("PerformanceReport:\nplayerId:{0}\ngameId: {1}\nqualitySetting: {2}\ninitialFps: {3}\nfinalFps: {4}",
                       ZelGm::PlayerId(), config->GameId, qualitySetting, initialFps, finalFps));
  engine::WebForm form = ZelGm::CreateRequest();
  form.AddField("deviceModel", config->DeviceModel);
  form.AddField("deviceOs", config->DeviceOs);
  form.AddField("qualitySetting", qualitySetting);
  form.AddField("initialFps", initialFps);
  form.AddField("finalFps", finalFps);
  const std::unique_ptr<engine::WebRequest> request =
      ZelGm::Post(kPerformancePath, std::move(form), /*timeoutSeconds=*/0, /*chunkedTransfer=*/false);
  engine::WaitUntil response{[r = request.get()] { return r->IsDone(); }};
  co_yield std::move(response);
  if (alive.expired()) co_return;

  if (request->ResponseCode() != 200) {
    Log.Error(fmt::format("Performance report REJECTED! responseCode: {0} errorCode: {1}", request->ResponseCode(),
                          ZelGmHelper::BodyForLog(request->Text())));
    co_return;
  }
  std::optional<ZelkorUtils::JsonMap> result;
  if (ZelGmHelper::GetServerResult(request->Text(), result)) Log.Info("Performance report is sent!");
}

void ZelGmLiveTune::RecordSample(int qualitySetting, float averageFps) {
  if (FindSample(qualitySetting) != nullptr) {
    Log.Warning("Sample is ALREADY recorded");
    return;
  }
  _previousSamples.emplace_back(qualitySetting, averageFps);
}

// ---- state ----

bool ZelGmLiveTune::IsLiveTuneEnabled() {
  // -1 means not read yet. A missing key counts as on, but nothing is written to the store.
  if (_isLiveTuneEnabled == -1) {
    if (!engine::PlayerPrefs::HasKey(LiveTuneEnabledKey)) {
      _isLiveTuneEnabled = 1;
      return _isLiveTuneEnabledFromGameSettings;
    }
    _isLiveTuneEnabled = engine::PlayerPrefs::GetInt(LiveTuneEnabledKey, 1);
  }
  return _isLiveTuneEnabled == 1 && _isLiveTuneEnabledFromGameSettings;
}

void ZelGmLiveTune::SetIsLiveTuneEnabled(bool value) {
  _isLiveTuneEnabled = value ? 1 : 0;
  engine::PlayerPrefs::SetInt(LiveTuneEnabledKey, _isLiveTuneEnabled);
}

}  // namespace ZelkorGM
