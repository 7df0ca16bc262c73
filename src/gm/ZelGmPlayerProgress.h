#pragma once
// ZelGmPlayerProgress: the player-progress tracker of the GM client, reached
// as ZelGm::PlayerProgress(). Created by the GM facade at construction, last,
// with the game settings' PersistentProgressEnabled.
//
// Model. A step runs from StartProgress to StopProgress: "GameStart" from the
// first launch of the installation until the first level starts, then one step
// per level attempt ("L007"). A stopped step is a finished record; finished
// records are aggregated by Key (name + status) and sent in one request to
// "{0}/updatePlayerProgress" by the keyed routine "gmSendProgress". At most one
// send runs; steps finished meanwhile wait and go out right after it. An
// answer that cannot be read, or "ServerReturnCode" -1, keeps the records and
// retries 10 s of real time later ("gmRetrySendProgress"); any other answer
// counts as delivered. Progress switched off on the server discards it all.
//
// Storage. Every change of the unsent records is one committed write of the
// complete table to "gmPlayerProgress" (records waiting for a running send
// included), so a kill at any moment loses no finished record; a record may
// be sent twice when the kill falls between the server's answer and the write
// that forgets it. With persistence on, "gmNonFinalizedPlayerProgress" holds
// the running steps (their time banked at the last pause) and is rewritten
// when a step starts, stops or the app pauses. A stored table that cannot be
// read is reported and left aside; the other store and the tracker go on.
//
// Main thread only.
//
// Sections: record types and keys; steps; sending; pause and storage; inspection.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"
#include "gm/PlayerProgress.h"
#include "gm/detail/Lifeline.h"
#include "gm/detail/ProgressJson.h"
#include "runtime/ZelLog.h"

namespace ZelkorGM {

class ZelGmPlayerProgress {
 public:
  // ---- record types and keys ----

  /// The request body's source: the finished records to send.
  struct PlayerProgressCollection {
    /// The records, in the finished table's order.
    std::vector<PlayerProgress> ProgressList;
  };
  /// Records by step name (running) or by Key (finished), in insertion order.
  using ProgressDictionary = detail::ProgressJson::Table;

  /// Store key of the finished, unsent records.
  static constexpr std::string_view PlayerProgressKey = "gmPlayerProgress";
  /// Store key of the running records (persistence on).
  static constexpr std::string_view NonFinalizedPlayerProgressKey = "gmNonFinalizedPlayerProgress";
  /// Routine key of the delayed retry.
  static constexpr std::string_view RetryCoroutineKey = "gmRetrySendProgress";
  /// Routine key of the send.
  static constexpr std::string_view SendCoroutineKey = "gmSendProgress";
  /// Store key: 1 once "GameStart" has been stopped.
  static constexpr std::string_view GameStartKey = "gmProgressGameStart";
  /// Store key of the level the argument-less operations use (1 when absent).
  static constexpr std::string_view ProgressLevel = "gmProgressLevel";
  /// Seconds of real time before a rejected send is tried again.
  static constexpr float RetryInterval = 10.0F;
  /// Name of the step from the first launch until the first level starts.
  static constexpr std::string_view GameStartStepName = "GameStart";

  /// Restores the stored records and starts "GameStart" on the first run (see the header comment).
  explicit ZelGmPlayerProgress(bool persistentProgressEnabled);
  /// Stops listening to the GM controller; routines and callbacks still pending do nothing.
  virtual ~ZelGmPlayerProgress();
  ZelGmPlayerProgress(const ZelGmPlayerProgress&) = delete;
  ZelGmPlayerProgress& operator=(const ZelGmPlayerProgress&) = delete;

  // ---- steps ----

  /// Starts measuring stepName; an already running step is resumed (persistence on) or
  /// reported as already tracked.
  void StartProgress(const std::string& stepName);
  /// Starts the step of the current level (ProgressLevel).
  void StartProgress();
  /// Starts "L" + level (at least three digits); the first call also finishes "GameStart".
  void StartProgress(int level);
  /// Pauses a running step; a step that does not run is reported.
  void PauseProgress(const std::string& stepName);
  void PauseProgress();
  void PauseProgress(int level);
  /// Resumes a paused step.
  void ResumeProgress(const std::string& stepName);
  void ResumeProgress();
  void ResumeProgress(int level);
  /// Finishes stepName: status 1 records a success, anything else a failure; 1 and 2 advance
  /// the level of a level step.
  void StopProgress(const std::string& stepName, int status);
  /// Finishes the current level's step with status 0 (failed), 1 (succeeded) or 2 (failed,
  /// level still advances).
  void StopProgress(int status);
  /// The same for the given level.
  void StopProgress(int level, int status);

  // ---- sending ----

  /// Adds a finished record and sends, or queues it while a send runs.
  void SendProgress(PlayerProgress record);
  /// Sends every finished record (logs an error when there is none).
  void SendProgress();
  /// Starts the send routine with a collection text ({"ProgressList":[...]}).
  void SendProgress(const std::string& json);

  // ---- pause and storage ----

  /// Banks and stores the running steps (persistence on), then pauses them all.
  void PauseAllProgresses();
  /// Resumes every running step.
  void ResumeAllProgresses();
  /// Writes the unsent records (finished and waiting) to "gmPlayerProgress".
  void SaveProgress();
  /// Banks the time of every running step and writes them to "gmNonFinalizedPlayerProgress".
  void SaveNonFinalizedProgress();
  /// Deletes "gmPlayerProgress" and, with persistence on, "gmNonFinalizedPlayerProgress".
  void DeleteProgress();

  // ---- inspection ----

  /// A new list of the finished, unsent records.
  std::vector<PlayerProgress> GetPlayerProgressList() const;
  /// The running steps, by step name.
  const ProgressDictionary& NonFinalizedProgress() const { return _nonFinalizedProgressDictionary; }
  /// Steps finished while a send ran, waiting for the next one.
  const std::vector<PlayerProgress>& WaitingProgress() const { return _waitingToBeSentProgressList; }
  /// Whether running steps are stored across restarts.
  bool IsPersistent() const { return _isPersistent; }
  /// The server's trackProgress; false until the handshake.
  bool IsTrackProgressActive() const { return _isTrackProgressActive; }
  /// The level the argument-less operations use.
  int CurrentProgressLevel() const { return GetProgressLevel(); }
  /// "GameStart" has been finished on this installation.
  bool IsGameStartTracked() const { return GetGameStartTracked(); }
  /// "L" + level with at least three digits ("L007", "L1234").
  static std::string LevelStepName(int level);
  /// Adds record to table under its Key, or adds its count and time to the record already there.
  static void Aggregate(ProgressDictionary& table, const PlayerProgress& record);
  /// The "progress" field of a request carrying collection: a JSON array of the records'
  /// objects, members in the stored order, no blanks.
  static std::string ProgressField(const PlayerProgressCollection& collection);
  /// Reads a stored table ("gmPlayerProgress", "gmNonFinalizedPlayerProgress"); on any fault the
  /// table is left unchanged and the reason returned.
  static std::optional<std::string> ReadStoredTable(std::string_view text, ProgressDictionary& table);

 private:
  engine::Routine SendProgressRoutine(std::string json, detail::Lifeline::Watch alive);
  bool FindRunning(const std::string& stepName, std::string_view operation);
  void AddToFinalized(const PlayerProgress& record);
  void StoreRunning();
  void RestoreStoredTables();
  void OnPauseStateChanged(bool paused);
  void OnFocusStateChanged(bool focused);
  void OnApplicationQuit();
  bool GetGameStartTracked() const;
  void SetGameStartTracked(bool value);
  int GetProgressLevel() const;
  void SetProgressLevel(int value);
  bool LevelIsValid(int level) const;

  ZelkorLog::ZelLog Log{"ZelGm", ZelkorLog::DebugLevels::Debug};
  ProgressDictionary _nonFinalizedProgressDictionary;
  ProgressDictionary _finalizedPlayerProgressDictionary;
  std::vector<PlayerProgress> _waitingToBeSentProgressList;
  PlayerProgressCollection _playerProgressCollection;
  bool _isTrackProgressActive = false;
  bool _isPersistent = false;
  // The running table is written only once construction has read the stored one.
  bool _restored = false;
  // One handshake wait at a time, however many sends found the client not initialized.
  bool _waitingForInitialization = false;
  detail::Lifeline _lifeline;
};

}  // namespace ZelkorGM
