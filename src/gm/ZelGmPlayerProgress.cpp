/*
 * Times the steps a player goes through and delivers the finished ones to the GM service until
 * they are accepted. StopProgress takes a step out of the running table and hands its record to
 * SendProgress, which merges it into the finished table, or parks it in a waiting list while a
 * request is in flight. The send routine clears the finished table on delivery, merges the waiting
 * list into it and sends again if anything is left. Finished and waiting records are mirrored in
 * PlayerPrefs, so they outlive a restart; running steps are mirrored only in persistent mode.
 */
#include "gm/ZelGmPlayerProgress.h"

#include <memory>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "engine/io/PlayerPrefs.h"
#include "engine/net/WebRequest.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmHelper.h"
#include "gm/detail/GmConvert.h"
#include "gm/detail/GmNumbers.h"
#include "runtime/CoroutineController.h"
#include "utils/JsonMap.h"

namespace ZelkorGM {
namespace {

using ZelkorCoroutine::CoroutineController;

constexpr std::string_view kUpdatePlayerProgressPath = "/updatePlayerProgress";
constexpr int kRequestTimeoutSeconds = 30;

constexpr std::string_view kInvalidStatusMessage =
    "Stop progress could not be initiated. Please send one of the following options as status parameter:\n"
    "- 0: Player failed the level.\n- 1: Player succeeded the level.\n"
    "- 2: Player failed the level, but still increase the player's level in GM.";

}  // namespace

// Uses the same two encoding stages as a real send, where SendProgress encodes the list and the
// routine wraps it into the form field.
std::string ZelGmPlayerProgress::ProgressField(const PlayerProgressCollection& collection) {
  return detail::ProgressJson::ProgressFieldFromCollection(detail::ProgressJson::EncodeCollection(collection.ProgressList));
}

std::optional<std::string> ZelGmPlayerProgress::ReadStoredTable(std::string_view text, ProgressDictionary& table) {
  return detail::ProgressJson::DecodeTable(text, table);
}

// Records with equal keys collapse into one: attempts with stepCount 1 and durations 40 and 25 end
// as stepCount 2 and duration 65. The other fields stay as the first record set them.
void ZelGmPlayerProgress::Aggregate(ProgressDictionary& table, const PlayerProgress& record) {
  const std::string key = record.Key();
  if (!table.ContainsKey(key)) {
    table.Set(key, record);
    return;
  }
  PlayerProgress& stored = table.At(key);
  stored.stepCount = detail::GmNumbers::AddClamped(stored.stepCount, record.stepCount);
  stored.stepDuration = detail::GmNumbers::AddClamped(stored.stepDuration, record.stepDuration);
}

ZelGmPlayerProgress::ZelGmPlayerProgress(bool persistentProgressEnabled) : _isPersistent(persistentProgressEnabled) {
  // The settings may arrive after this object is gone, so the callback tests the lifeline before
  // it touches a member.
  ZelGm::DoAfterInitialized([this, alive = _lifeline.Get()](const ZelGm::Parameters&,
                                                            const ZelGmGameSettings& gameSettings) {
    if (alive.expired()) return;
    _isTrackProgressActive = gameSettings.TrackProgress();
  });
  ZelGmControllerBase::PauseStateChanged.Subscribe(this, &ZelGmPlayerProgress::OnPauseStateChanged);
  ZelGmControllerBase::FocusStateChanged.Subscribe(this, &ZelGmPlayerProgress::OnFocusStateChanged);
  ZelGmControllerBase::ApplicationQuit.Subscribe(this, &ZelGmPlayerProgress::OnApplicationQuit);

  if (!GetGameStartTracked()) StartProgress(std::string(GameStartStepName));
  RestoreStoredTables();
  // Opens StoreRunning for writing. Were this set before the GameStart step is started above, that
  // start would replace the stored running table with one holding just GameStart, before
  // RestoreStoredTables had read it.
  _restored = true;
}

// The events belong to the controller class and outlive this object, so each subscription made in
// the constructor has to be undone here.
ZelGmPlayerProgress::~ZelGmPlayerProgress() {
  ZelGmControllerBase::PauseStateChanged.Unsubscribe(this, &ZelGmPlayerProgress::OnPauseStateChanged);
  ZelGmControllerBase::FocusStateChanged.Unsubscribe(this, &ZelGmPlayerProgress::OnFocusStateChanged);
  ZelGmControllerBase::ApplicationQuit.Unsubscribe(this, &ZelGmPlayerProgress::OnApplicationQuit);
}

void ZelGmPlayerProgress::RestoreStoredTables() {
  if (engine::PlayerPrefs::HasKey(PlayerProgressKey)) {
    ProgressDictionary stored;
    const std::optional<std::string> error = ReadStoredTable(engine::PlayerPrefs::GetString(PlayerProgressKey), stored);
    if (error) {
      // The unreadable text stays where it is until the next finished record replaces it.
      Log.Error("Stored player progress is CORRUPTED and will be ignored: " + *error, "LoadProgress");
    } else {
      // Decoding goes into a local table that is moved in only on success, so a text that fails
      // halfway leaves the member as it was. The restored records are then sent without waiting
      // for a new one to finish.
      _finalizedPlayerProgressDictionary = std::move(stored);
      SendProgress();
    }
  }
  if (_isPersistent && engine::PlayerPrefs::HasKey(NonFinalizedPlayerProgressKey)) {
    ProgressDictionary stored;
    const std::optional<std::string> error =
        ReadStoredTable(engine::PlayerPrefs::GetString(NonFinalizedPlayerProgressKey), stored);
    if (error) {
      Log.Error("Stored running progress is CORRUPTED and will be ignored: " + *error, "LoadNonFinalizedProgress");
    } else {
      _nonFinalizedProgressDictionary = std::move(stored);
    }
  }
}

// ---- steps ----

std::string ZelGmPlayerProgress::LevelStepName(int level) { return fmt::format("L{:03d}", level); }

bool ZelGmPlayerProgress::LevelIsValid(int level) const {
  if (level >= 1) return true;
  Log.Error("Level can NOT be lower than 1!");
  return false;
}

// A step name can run only once at a time. In persistent mode the existing entry may come from an
// earlier run, so starting it again resumes it with its time kept; otherwise the second start is
// logged and the running record stays untouched.
void ZelGmPlayerProgress::StartProgress(const std::string& stepName) {
  PlayerProgress record(stepName);
  Log.Info("Progress Started: " + stepName);
  if (!_nonFinalizedProgressDictionary.ContainsKey(stepName)) {
    _nonFinalizedProgressDictionary.Set(stepName, std::move(record));
    StoreRunning();
    return;
  }
  if (_isPersistent) {
    _nonFinalizedProgressDictionary.At(stepName).Resume();
    return;
  }
  Log.Error("Same progress with key: " + stepName + "is ALREADY being tracked!");
}

void ZelGmPlayerProgress::StartProgress() { StartProgress(GetProgressLevel()); }

void ZelGmPlayerProgress::StartProgress(int level) {
  if (!LevelIsValid(level)) return;
  if (!GetGameStartTracked()) {
    // The record is committed before the flag: a kill between the two writes reports
    // "GameStart" twice rather than never.
    StopProgress(std::string(GameStartStepName), 1);
    SetGameStartTracked(true);
  }
  // Level 7 becomes step "L007" and level 1000 becomes "L1000"; the capital L is what StopProgress
  // later looks for when it decides about the level.
  StartProgress(LevelStepName(level));
}

// Guards the At calls of pause, resume and stop, which run only after this has found the key. A
// miss is logged twice, under the lookup's own name and under the caller's operation.
bool ZelGmPlayerProgress::FindRunning(const std::string& stepName, std::string_view operation) {
  if (_nonFinalizedProgressDictionary.ContainsKey(stepName)) return true;
  const std::string message = "Player progress with key " + stepName + " does NOT exist!";
  Log.Error(message, "GetNonFinalizedProgress");
  Log.Error(message, operation);
  return false;
}

void ZelGmPlayerProgress::PauseProgress(const std::string& stepName) {
  if (FindRunning(stepName, "PauseProgress")) _nonFinalizedProgressDictionary.At(stepName).Pause();
}

void ZelGmPlayerProgress::PauseProgress() { PauseProgress(GetProgressLevel()); }

void ZelGmPlayerProgress::PauseProgress(int level) {
  if (LevelIsValid(level)) PauseProgress(LevelStepName(level));
}

void ZelGmPlayerProgress::ResumeProgress(const std::string& stepName) {
  if (FindRunning(stepName, "ResumeProgress")) _nonFinalizedProgressDictionary.At(stepName).Resume();
}

void ZelGmPlayerProgress::ResumeProgress() { ResumeProgress(GetProgressLevel()); }

void ZelGmPlayerProgress::ResumeProgress(int level) {
  if (LevelIsValid(level)) ResumeProgress(LevelStepName(level));
}

void ZelGmPlayerProgress::StopProgress(const std::string& stepName, int status) {
  if (!FindRunning(stepName, "StopProgress")) return;
  Log.Info(fmt::format("Progress Stopped.Name:{0} Status:{1}", stepName, status));
  // Works on a copy, because the entry is removed from the running table before the record is
  // handed on.
  PlayerProgress record = _nonFinalizedProgressDictionary.At(stepName);
  record.stepCount = 1;
  // Status 2 is reported as a failure but still moves the level: with stored level 5,
  // StopProgress(5, 2) sends status 0 for "L005" and stores level 6.
  record.status = status == 1 ? 1 : 0;
  record.SaveDuration();
  _nonFinalizedProgressDictionary.Remove(stepName);
  // The finished record is committed before the running table forgets the step, so a kill
  // between the two writes keeps the attempt (at worst also as a running step) instead of losing it.
  SendProgress(std::move(record));
  StoreRunning();
  if ((status == 1 || status == 2) && stepName.find('L') != std::string::npos) {
    SetProgressLevel(GetProgressLevel() + 1);
  }
}

void ZelGmPlayerProgress::StopProgress(int status) { StopProgress(GetProgressLevel(), status); }

void ZelGmPlayerProgress::StopProgress(int level, int status) {
  if (status >= 0 && status <= 2 && level >= 1) {
    StopProgress(LevelStepName(level), status);
    return;
  }
  // The status is tested first, so a call with both a bad status and a bad level reports the
  // status.
  if (status < 0 || status > 2) {
    Log.Error(kInvalidStatusMessage);
  } else {
    Log.Error("Level can NOT be lower than 1!");
  }
}

// ---- sending ----

void ZelGmPlayerProgress::SendProgress(PlayerProgress record) {
  // A record finished during a request must not enter the finished table yet: the routine clears
  // that table on delivery, and the record would vanish without having been sent. SaveProgress
  // stores it all the same.
  if (CoroutineController::IsCoroutineRunning(std::string(SendCoroutineKey))) {
    _waitingToBeSentProgressList.push_back(std::move(record));
    SaveProgress();
    return;
  }
  AddToFinalized(record);
  SaveProgress();
  SendProgress();
}

// Builds the collection afresh from the finished table on each call, so a retry also carries
// records that were merged after the failed attempt.
void ZelGmPlayerProgress::SendProgress() {
  _playerProgressCollection.ProgressList = _finalizedPlayerProgressDictionary.Values();
  if (_playerProgressCollection.ProgressList.empty()) {
    Log.Error("PlayerProgressCollection is EMPTY", "SendProgress");
    return;
  }
  SendProgress(detail::ProgressJson::EncodeCollection(_playerProgressCollection.ProgressList));
}

void ZelGmPlayerProgress::SendProgress(const std::string& json) {
  // The key has to be the one the record overload checks with IsCoroutineRunning; otherwise
  // records would be added to the table while a request is in flight.
  CoroutineController::StartCoroutine(SendProgressRoutine(json, _lifeline.Get()), std::string(SendCoroutineKey),
                                      /*overrideIfExists=*/false);
}

void ZelGmPlayerProgress::AddToFinalized(const PlayerProgress& record) {
  Aggregate(_finalizedPlayerProgressDictionary, record);
}

// The JSON is taken by value because the coroutine keeps using it after the caller's string may be
// gone. The watch is tested at the start and again after the wait, the two points where this
// object may have been destroyed.
engine::Routine ZelGmPlayerProgress::SendProgressRoutine(std::string json, detail::Lifeline::Watch alive) {
  if (alive.expired()) co_return;
  if (!ZelGm::IsInitialized()) {
    Log.Error("ZelGm is NOT Initialized yet!");
    // Several sends can come before initialization; the flag lets them share one callback, which
    // sends the whole finished table at once.
    if (!_waitingForInitialization) {
      _waitingForInitialization = true;
      ZelGm::DoAfterInitialized([this, watch = _lifeline.Get()] {
        if (watch.expired()) return;
        _waitingForInitialization = false;
        SendProgress();
      });
    }
    SaveProgress();
    co_return;
  }
  // With tracking off nothing is kept, neither in memory nor in the store. Running steps go too,
  // so stopping one afterwards ends in the "does NOT exist" error.
  if (!_isTrackProgressActive) {
    Log.Error("Player Progress is disabled in GM. Please enable it.");
    _waitingToBeSentProgressList.clear();
    _nonFinalizedProgressDictionary.Clear();
    _finalizedPlayerProgressDictionary.Clear();
    DeleteProgress();
    co_return;
  }

  engine::WebForm form = ZelGm::CreateRequest();
  form.AddField("playerId", ZelGm::PlayerId());
  form.AddField("progress", detail::ProgressJson::ProgressFieldFromCollection(std::move(json)));
  // The request is owned by the coroutine frame, which keeps the raw pointer in the wait condition
  // below valid while the routine is suspended.
  const std::unique_ptr<engine::WebRequest> request =
      ZelGm::Post(kUpdatePlayerProgressPath, std::move(form), kRequestTimeoutSeconds, /*chunkedTransfer=*/false);
  Log.Info("Sending UpdatePlayerProgress request");
  // A named wait: GCC 12 may destroy a co_yield operand's temporary twice.
  engine::WaitUntil response{[r = request.get()] { return r->IsDone(); }};
  co_yield std::move(response);
  if (alive.expired()) co_return;

  std::optional<ZelkorUtils::JsonMap> result;
  // The returned verdict is ignored on purpose: it is false for any code other than 0, while
  // delivery is judged by the looser rule below. Only the decoded object is used.
  ZelGmHelper::GetServerResult(request->Text(), result);
  const ZelkorUtils::JsonValue* code = result ? result->Find("ServerReturnCode") : nullptr;
  // Only a JSON number is a code: null or a text is as unreadable as a body that is not an
  // object. Such answers, server errors (5xx) and failed transfers keep the records for a retry
  // rather than count them as delivered.
  const bool numericCode = code != nullptr && (code->IsInteger() || code->IsDouble());
  const std::optional<std::int32_t> codeValue =
      numericCode ? detail::GmConvert::ToInt32(*code) : std::optional<std::int32_t>{};
  const bool transportFailed = request->ResultKind() == engine::WebRequestResult::ConnectionError ||
                               request->ResultKind() == engine::WebRequestResult::DataProcessingError;
  const bool serverError = request->ResponseCode() >= 500;
  // An object without a code, or with a code such as 3, counts as delivered when the transfer
  // worked and the status is below 500. Code -1, a code of null or "0" as text, and a 503 with any
  // body keep the records.
  const bool rejected = transportFailed || serverError || !result ||
                        (code != nullptr && (!codeValue || *codeValue == -1));
  const std::string failure = fmt::format("UpdatePlayerProgress REJECTED! responseCode: {0} errorCode: {1}",
                                          request->ResponseCode(), ZelGmHelper::BodyForLog(request->Text()));
  if (rejected) {
    Log.Error(failure);
    // The retry runs under its own key and replaces one already pending, so failures do not pile
    // up timers. Ignoring the time scale lets it fire while the game's time stands still.
    CoroutineController::DoAfterGivenTime(
        RetryInterval,
        [this, watch = _lifeline.Get()] {
          if (!watch.expired()) SendProgress();
        },
        std::string(RetryCoroutineKey), /*overrideIfExists=*/true, /*ignoreTimeScale=*/true);
  } else {
    if (request->ResponseCode() != 200) Log.Error(failure);
    // Clearing everything loses nothing, since records finished during the request sit in the
    // waiting list. They are merged only after this: if L004 finished while L003 was being sent,
    // the table then holds just L004.
    _finalizedPlayerProgressDictionary.Clear();
  }

  for (const PlayerProgress& waiting : _waitingToBeSentProgressList) {
    Log.Info("Adding Waiting Progress: " + waiting.Key() + " to Finalized Dictionary");
    AddToFinalized(waiting);
  }
  _waitingToBeSentProgressList.clear();

  // One write leaves the store holding exactly what is still unsent. The running steps are
  // kept in their own store: a delivery says nothing about them.
  if (_finalizedPlayerProgressDictionary.Count() == 0) {
    // The key is deleted rather than filled with an empty table, because RestoreStoredTables sends
    // whenever the key exists and an empty list would only log an error.
    if (engine::PlayerPrefs::HasKey(PlayerProgressKey)) engine::PlayerPrefs::DeleteKey(PlayerProgressKey);
  } else {
    SaveProgress();
  }
  // After a rejection the retry above already covers the remaining records. Otherwise the next
  // send is put off to a fixed update, because this routine is still running under the send key.
  if (!rejected && _finalizedPlayerProgressDictionary.Count() != 0) {
    CoroutineController::DoAfterFixedUpdate([this, watch = _lifeline.Get()] {
      if (!watch.expired()) SendProgress();
    });
  }
}

// ---- pause and storage ----

void ZelGmPlayerProgress::PauseAllProgresses() {
  // Written at every pause because a mobile system may end a paused app without further notice.
  if (_isPersistent) SaveNonFinalizedProgress();
  for (const std::string& name : _nonFinalizedProgressDictionary.Keys()) _nonFinalizedProgressDictionary.At(name).Pause();
}

void ZelGmPlayerProgress::ResumeAllProgresses() {
  for (const std::string& name : _nonFinalizedProgressDictionary.Keys()) _nonFinalizedProgressDictionary.At(name).Resume();
}

void ZelGmPlayerProgress::SaveProgress() {
  if (_waitingToBeSentProgressList.empty()) {
    engine::PlayerPrefs::SetString(PlayerProgressKey, detail::ProgressJson::EncodeTable(_finalizedPlayerProgressDictionary));
    return;
  }
  // Waiting records are merged into a copy, so the store holds everything unsent while the
  // finished table still matches the request in flight.
  ProgressDictionary unsent = _finalizedPlayerProgressDictionary;
  for (const PlayerProgress& waiting : _waitingToBeSentProgressList) Aggregate(unsent, waiting);
  engine::PlayerPrefs::SetString(PlayerProgressKey, detail::ProgressJson::EncodeTable(unsent));
}

void ZelGmPlayerProgress::SaveNonFinalizedProgress() {
  for (const std::string& name : _nonFinalizedProgressDictionary.Keys()) {
    // Banks each step's time before encoding, unlike StoreRunning, which writes the steps as they
    // are.
    _nonFinalizedProgressDictionary.At(name).SaveDuration();
  }
  engine::PlayerPrefs::SetString(NonFinalizedPlayerProgressKey,
                                 detail::ProgressJson::EncodeTable(_nonFinalizedProgressDictionary));
}

void ZelGmPlayerProgress::StoreRunning() {
  // The time banked so far is written, not the time measured since; construction first
  // reads what an earlier run stored before anything may replace it.
  if (!_isPersistent || !_restored) return;
  engine::PlayerPrefs::SetString(NonFinalizedPlayerProgressKey,
                                 detail::ProgressJson::EncodeTable(_nonFinalizedProgressDictionary));
}

// Touches the store only; the caller empties the tables itself. Outside persistent mode a running
// table left by an earlier run stays in place.
void ZelGmPlayerProgress::DeleteProgress() {
  if (engine::PlayerPrefs::HasKey(PlayerProgressKey)) engine::PlayerPrefs::DeleteKey(PlayerProgressKey);
  if (_isPersistent && engine::PlayerPrefs::HasKey(NonFinalizedPlayerProgressKey)) {
    engine::PlayerPrefs::DeleteKey(NonFinalizedPlayerProgressKey);
  }
}

// Holds neither running steps nor records still in the waiting list.
std::vector<PlayerProgress> ZelGmPlayerProgress::GetPlayerProgressList() const {
  return _finalizedPlayerProgressDictionary.Values();
}

// ---- relays ----

void ZelGmPlayerProgress::OnPauseStateChanged(bool paused) {
  // Going to the background can raise both the pause and the focus event, so pausing or resuming
  // may happen twice in a row.
  if (paused) {
    PauseAllProgresses();
  } else {
    ResumeAllProgresses();
  }
}

void ZelGmPlayerProgress::OnFocusStateChanged(bool focused) {
  if (focused) {
    ResumeAllProgresses();
  } else {
    PauseAllProgresses();
  }
}

// A quit that comes without a pause (desktop) banks the running steps like a pause would.
void ZelGmPlayerProgress::OnApplicationQuit() { PauseAllProgresses(); }

bool ZelGmPlayerProgress::GetGameStartTracked() const { return engine::PlayerPrefs::GetInt(GameStartKey, 0) == 1; }

void ZelGmPlayerProgress::SetGameStartTracked(bool value) { engine::PlayerPrefs::SetInt(GameStartKey, value ? 1 : 0); }

// Without a stored value the player is at level 1, the lowest that LevelIsValid accepts.
int ZelGmPlayerProgress::GetProgressLevel() const { return engine::PlayerPrefs::GetInt(ProgressLevel, 1); }

void ZelGmPlayerProgress::SetProgressLevel(int value) { engine::PlayerPrefs::SetInt(ProgressLevel, value); }

}  // namespace ZelkorGM
