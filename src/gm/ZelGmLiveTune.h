#pragma once
// ZelGmLiveTune: the live quality tuner of the GM client, reached as
// ZelGm::LiveTune(). It picks a graphics quality setting from 1 (lowest) to
// 10 (highest) so the game runs close to its target frame rate. The GM
// controller listens to QualitySettingsApplied and scales the resolution the
// screen had when the tuner started (InitialWidth x InitialHeight).
//
// Start. Once the handshake has succeeded and the tuner is enabled (the
// server's liveTuneEnabled and the local switch "LiveTuneEnabled"), it reads
// the screen size and, one fixed step later, loads a setting: the final
// setting of an earlier tuning stored under "qualitySetting" (the tuning is
// then complete), else the server's "qualitySetting" from the handshake, else
// a quick two-second frame-rate sample. A run whose handshake never succeeds
// does not tune at all.
//
// Finer tuning. The host game may call TakeSnapshot(seconds) during play and
// ApplyResult() afterwards; each evaluation moves the setting or makes it
// final. A final setting is stored, reported to "{0}/performance" and
// announced with TuningCompleted.
//
// Frame rates come from ZelGmFpsSampler in real time. Main thread.
//
// Sections: types and events; start and configuration; tuning; settings; state.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "gm/ZelGmFpsSampler.h"
#include "gm/detail/Lifeline.h"
#include "runtime/ZelLog.h"
#include "utils/JsonMap.h"

namespace ZelkorGM {

class ZelGmLiveTune {
 public:
  // ---- types and events ----

  /// Where the final setting came from.
  enum class LiveTuneSource : std::int32_t { None = 0, Remote = 1, Runtime = 2 };

  /// Samples per second of a snapshot.
  static constexpr int SampleRate = 10;
  /// Store key of the final setting, and the handshake member of the server's setting.
  static constexpr std::string_view QualitySettingKey = "qualitySetting";
  /// Store key of the local switch (1 on, anything else off).
  static constexpr std::string_view LiveTuneEnabledKey = "LiveTuneEnabled";

  /// Waits for the handshake (see the header comment).
  ZelGmLiveTune();
  ZelGmLiveTune(const ZelGmLiveTune&) = delete;
  ZelGmLiveTune& operator=(const ZelGmLiveTune&) = delete;
  virtual ~ZelGmLiveTune() = default;

  /// Raised with the quality setting (1 lowest … 10 highest) each time one is applied. Main thread.
  engine::Event<int> QualitySettingsApplied;
  /// Raised with each final setting: (quality setting, frames per second, source).
  engine::Event<int, int, LiveTuneSource> TuningCompleted;
  /// A final setting has been chosen or loaded.
  bool IsTuningCompleted = false;

  // ---- start and configuration ----

  /// Applies the stored final setting, else the server's, else runs the quick tune.
  void LoadConfig();
  /// Applies the stored "qualitySetting" and completes the tuning; false when none is stored.
  bool ApplyLocalConfig();
  /// Applies the handshake's "qualitySetting"; false when it is missing or not a 32-bit integer.
  bool ApplyRemoteConfig(const ZelkorUtils::JsonMap& parameters);
  /// Applies q; always true.
  bool ApplyConfig(int q);

  // ---- tuning ----

  /// Whether a sample may be taken now (enabled, not completed, no result waiting).
  bool CanBeTuned();
  /// Samples 30 frames at 15 per second and lowers the setting when the rate is below 3/4 of the target.
  void QuickTune();
  /// Samples duration seconds at SampleRate readings per second; ApplyResult evaluates it.
  void TakeSnapshot(int duration);
  /// Evaluates the last snapshot against the one before and moves or finalizes the setting.
  void ApplyResult();
  /// averageFps * 9 / targetFps + 1, rounded halves to even, clamped to 1…10.
  static int CalculateQualitySetting(float averageFps, float targetFps);

  // ---- settings ----

  /// Moves to setting q (clamped to 1…10); a setting sampled before ends the tuning with the best sample.
  virtual void SetQualitySetting(int q);
  /// Sets the target frame rate, switches vertical sync off and raises QualitySettingsApplied(q).
  void ApplyQualitySetting(int q);
  /// Completes the tuning with q: stores it, reports it and raises TuningCompleted.
  void SetFinalQualitySetting(int q);
  /// Starts the "{0}/performance" report (no retry).
  void ReportPerformance(int qualitySetting, int initialFps, int finalFps);
  /// Keeps the first average measured at setting q.
  void RecordSample(int qualitySetting, float averageFps);

  // ---- state ----

  /// The local switch and the server's liveTuneEnabled together.
  bool IsLiveTuneEnabled();
  /// Sets the local switch and stores it under "LiveTuneEnabled".
  void SetIsLiveTuneEnabled(bool value);
  /// Screen width in pixels when the tuner started.
  int InitialWidth() const { return _initialWidth; }
  /// Screen height in pixels when the tuner started.
  int InitialHeight() const { return _initialHeight; }
  /// Takes the current screen size as the initial resolution (the tuner's start does this).
  void ReadInitialResolution();
  /// The setting in force.
  int CurrentQualitySetting() const { return _currentQualitySetting; }
  /// The setting before the current one.
  int PreviousQualitySetting() const { return _previousQualitySetting; }
  /// Frames per second the tuner aims for (60, or 30 on weak devices).
  int TargetFps() const { return _targetFps; }
  /// Where the final setting came from.
  LiveTuneSource Source() const { return _source; }
  /// Frame rate before tuning; -1 until measured.
  int InitialFps() const { return _initialFps; }
  /// Average of the last snapshot; -1 before the first.
  float FpsOnLastSnapshot() const { return _fpsOnlastSnapshot; }
  /// Average of the snapshot before the last; -1 before.
  float FpsOnPreviousSnapshot() const { return _fpsOnPreviousSnapshot; }
  /// A snapshot waits for ApplyResult.
  bool IsWaitingForApplyResult() const { return _waitingForApplyResult; }
  /// A stored or server setting was applied at start.
  bool IsConfigApplied() const { return _isConfigApplied; }
  /// The first average measured at each setting, in the order measured.
  const std::vector<std::pair<int, float>>& PreviousSamples() const { return _previousSamples; }
  /// The frame-rate sampler.
  ZelGmFpsSampler& FpsSampler() { return _fpsSampler; }

 protected:
  ZelkorLog::ZelLog Log{"ZelGmLiveTune", ZelkorLog::DebugLevels::Debug};

  int _initialWidth = 0;
  int _initialHeight = 0;

 private:
  void OnHandshake(bool liveTuneEnabled);
  engine::Routine PerformanceReportRoutine(int qualitySetting, int initialFps, int finalFps,
                                           detail::Lifeline::Watch alive);
  const float* FindSample(int qualitySetting) const;

  int _isLiveTuneEnabled = -1;
  bool _isLiveTuneEnabledFromGameSettings = false;
  LiveTuneSource _source = LiveTuneSource::None;
  int _receivedQualitySetting = 0;
  int _targetFps = 60;
  std::vector<std::pair<int, float>> _previousSamples;
  ZelGmFpsSampler _fpsSampler;
  int _initialFps = -1;
  float _fpsOnPreviousSnapshot = -1.0F;
  float _fpsOnlastSnapshot = -1.0F;
  bool _waitingForApplyResult = false;
  bool _isConfigApplied = false;
  int _previousQualitySetting = 10;
  int _currentQualitySetting = 10;
  int _minInitialFpsLimit = 20;
  detail::Lifeline _lifeline;
};

}  // namespace ZelkorGM
