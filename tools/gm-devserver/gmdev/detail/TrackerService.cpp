/*
 * Turns one tracker form into a stored record and a JSON answer. Handle fills the record, judges
 * and blanks the secret key, and then lets a fault from the fault table shape the answer before
 * any endpoint logic runs. Otherwise Dispatch picks an endpoint handler, which fills an Outcome
 * with a return code, answer members and effects but does not store the request. Every path goes
 * through Finish, which commits the record and the effects together before the answer is returned.
 * Initialize is the one handler that writes to the store itself, because it needs the player id
 * for its answer.
 */
#include "gmdev/detail/TrackerService.h"

#include "gmdev/Endpoints.h"
#include "gmdev/ReturnCode.h"
#include "gmdev/detail/AbTestSplitter.h"
#include "gmdev/detail/FaultTable.h"
#include "gmdev/detail/FormDecoder.h"
#include "gmdev/detail/GameRegistry.h"
#include "gmdev/detail/HoldGate.h"
#include "gmdev/detail/Secrets.h"
#include "gmdev/detail/ServerClock.h"
#include "gmdev/detail/StopSignal.h"
#include "gmdev/detail/Store.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

namespace gmdev::detail {
namespace {

using Json = nlohmann::ordered_json;

// The body of a MalformedBody fault: starts like a real answer, then breaks off.
constexpr std::string_view MalformedBody = R"({"ServerReturnCode":0,"playerId":)";

// Lets the named codes mix with the plain number that a fault supplies in the same record and
// answer fields.
constexpr int Code(ReturnCode code) {
    return static_cast<int>(code);
}

// Takes the text only when all of it is one number: "12" gives 12, while "12a", " 12", "+12",
// empty text and values beyond 64 bits give nothing.
std::optional<std::int64_t> ParseInt64(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Goes through 64 bits so that a number outside int is refused and not wrapped: "2147483648"
// parses first and then fails the range test.
std::optional<int> ParseInt(std::string_view text) {
    const std::optional<std::int64_t> value = ParseInt64(text);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// A missing field and one that is not a whole number both give nothing, so callers cannot tell
// them apart.
std::optional<int> FieldInt(const ReceivedRequest& record, std::string_view name) {
    const std::optional<std::string> text = record.Field(name);
    return text ? ParseInt(*text) : std::nullopt;
}

// A missing field reads as empty text, which lets handlers refuse missing and empty values with
// one test.
std::string FieldText(const ReceivedRequest& record, std::string_view name) {
    return record.Field(name).value_or(std::string());
}

// Parses with exceptions turned off, so bad text comes back as a discarded value and becomes
// nullopt. Empty text is not JSON either, so a missing field fails in the same place.
std::optional<Json> ParseJson(std::string_view text) {
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

// The member must be a JSON integer: 5 is taken, while 5.0 and "5" count as absent. It is read at
// 64 bits so that the int range can be tested before narrowing.
std::optional<int> JsonInt(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    const auto value = it->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// A member of another type, null included, counts as absent.
std::optional<std::string> JsonString(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

// The JSON type keeps insertion order, so the code is set first to come first in the text: code 0
// with playerId 7 gives {"ServerReturnCode":0,"playerId":7}.
std::string AnswerBody(int returnCode, const Json& members) {
    Json answer = Json::object();
    answer["ServerReturnCode"] = returnCode;
    for (const auto& [key, value] : members.items()) {
        answer[key] = value;
    }
    // Invalid UTF-8 is replaced instead of throwing, so configured text that is passed on as a
    // string cannot make the answer fail.
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

TrackerService::TrackerService(Store& store, const GameRegistry& games, FaultTable& faults, const ServerClock& clock,
                               const StopSignal& stop, HoldGate& holds, Settings settings)
    : _store(store), _games(games), _faults(faults), _clock(clock), _stop(stop), _holds(holds), _settings(settings) {}

TrackerAnswer TrackerService::Handle(const IncomingRequest& incoming) {
    ReceivedRequest record;
    record.endpoint = incoming.endpoint;
    record.fields = FormDecoder::Decode(incoming.body);
    record.contentType = incoming.contentType;
    record.chunked = incoming.chunked;
    record.expectContinue = incoming.expectContinue;
    // Receipt time comes from the system clock; the serverTime sent by Initialize comes from
    // _clock and need not agree with it.
    record.receivedAtMs = ServerClock::SystemNowMs();
    // Missing or unreadable ids become 0, so the request can still be recorded. A game id of 0
    // skips the lookup below, and playerId is only the client's claim until CheckPlayer or
    // Initialize settles it.
    record.gameId = ParseInt64(FieldText(record, "gameId")).value_or(0);
    record.playerId = ParseInt64(FieldText(record, "playerId")).value_or(0);

    const std::optional<GameConfig> game = record.gameId != 0 ? _games.Find(record.gameId) : std::nullopt;
    const std::optional<std::string> secretKey = record.Field("secretKey");
    record.authenticated = game && secretKey && Secrets::ConstantTimeEquals(*secretKey, game->secretKey);
    // The key is checked above and never kept: stored requests show only that it was there.
    for (FormField& field : record.fields) {
        // A form can repeat a name, so the loop runs over all fields and does not stop at the
        // first match.
        if (field.name == "secretKey") {
            field.value = RedactedValue;
        }
    }

    // Taken before the game and key results are acted on, so a fault also shapes the answer for an
    // unknown game or a wrong key.
    const std::optional<Fault> fault = _faults.Take(record.endpoint);
    if (fault) {
        record.fault = fault->kind;
        if (fault->kind == FaultKind::NoAnswer) {
            // The limit caps a given delay and stands in for a missing one: at 35000 ms, a delay
            // of 5000 holds for 5 s, while 60000 and 0 both hold for 35 s.
            const auto hold = fault->delayMs > 0 ? std::min(std::chrono::milliseconds(fault->delayMs), _settings.holdLimit)
                                                 : _settings.holdLimit;
            // Stored before the wait, with HTTP status 0, so the request can be seen in the store
            // while the client is still waiting. The returned answer is dropped because none is
            // sent.
            Finish(record, {}, {0, {}});
            _stop.WaitFor(hold);
            // The client has given up or the server is stopping; nobody reads this.
            return {503, {}};
        }
        // False from either wait means it was broken off, and the request is then answered 503
        // whatever the fault kind. A delay runs before a hold, and unlike NoAnswer the request is
        // stored only after the waiting ends.
        const bool cutShort = (fault->delayMs > 0 && !_stop.WaitFor(std::chrono::milliseconds(fault->delayMs))) ||
                              (fault->kind == FaultKind::Hold && !_holds.Hold(record.endpoint));
        if (cutShort) {
            record.returnCode = Code(ReturnCode::ServerError);
            return Finish(record, {}, {503, AnswerBody(Code(ReturnCode::ServerError), Json::object())});
        }
        // Kinds that build their own answer return from here with empty effects, so only the
        // request itself is stored. Delay and Hold have done their waiting by now and go on to
        // normal handling.
        switch (fault->kind) {
        case FaultKind::Http500:
            record.returnCode = Code(ReturnCode::ServerError);
            return Finish(record, {}, {500, AnswerBody(Code(ReturnCode::ServerError), Json::object())});
        case FaultKind::MalformedBody:
            // The record gets no return code, since the broken text does not deliver one.
            return Finish(record, {}, {200, std::string(MalformedBody)});
        case FaultKind::ReturnCode:
            record.returnCode = fault->returnCode;
            return Finish(record, {}, {fault->httpStatus, AnswerBody(fault->returnCode, Json::object())});
        case FaultKind::CutBody:
        case FaultKind::StalledBody: {
            // The body is a full Ok answer; bodyEnd alone tells the sender to cut or stall it. The
            // record's return code stays unset here too.
            TrackerAnswer answer{200, AnswerBody(Code(ReturnCode::Ok), Json::object())};
            answer.bodyEnd =
                fault->kind == FaultKind::CutBody ? TrackerAnswer::BodyEnd::Cut : TrackerAnswer::BodyEnd::Stall;
            return Finish(record, {}, answer);
        }
        case FaultKind::NullCode:
            return Finish(record, {}, {fault->httpStatus, R"({"ServerReturnCode":null})"});
        case FaultKind::TextCode:
            // The right number in the wrong JSON type: returnCode 7 gives
            // {"ServerReturnCode":"7"}.
            return Finish(record, {},
                          {fault->httpStatus, R"({"ServerReturnCode":")" + std::to_string(fault->returnCode) + "\"}"});
        case FaultKind::None:
        case FaultKind::Delay:
        case FaultKind::NoAnswer:
        case FaultKind::Hold:
            break;
        }
    }

    Outcome outcome;
    // An unknown game also leaves authenticated false, so the game is tested first to keep the two
    // refusals apart.
    if (!game) {
        outcome.returnCode = Code(ReturnCode::UnknownGame);
    } else if (!record.authenticated) {
        outcome.returnCode = Code(ReturnCode::WrongSecretKey);
    } else {
        outcome = Dispatch(*game, record);
    }
    record.returnCode = outcome.returnCode;
    // A handler may return with half-filled effects, such as the progress entries read before a
    // bad one. Clearing them here makes a refusal all or nothing.
    if (outcome.returnCode != Code(ReturnCode::Ok)) {
        // A refused request changes nothing.
        outcome.effects = {};
        outcome.members = Json::object();
    }
    // Refusals found by the checks above also go out as HTTP 200; the client learns of them from
    // ServerReturnCode.
    return Finish(record, outcome.effects, {200, AnswerBody(outcome.returnCode, outcome.members)});
}

// The status is set before the commit because the stored row must hold it. When the commit fails,
// the planned answer is replaced as a whole, bodyEnd included, so no client is told Ok for a
// request that was not kept.
TrackerAnswer TrackerService::Finish(ReceivedRequest& record, const RequestEffects& effects, TrackerAnswer answer) {
    record.httpStatus = answer.httpStatus;
    if (!_store.Commit(record, effects)) {
        record.returnCode = Code(ReturnCode::ServerError);
        answer = {500, AnswerBody(Code(ReturnCode::ServerError), Json::object())};
        spdlog::error("gm-devserver: cannot store a request to {}", record.endpoint);
    }
    if (_settings.logRequests) {
        // Logs the status of the answer and not of the record, because the two differ after a
        // failed commit.
        spdlog::info("gm-devserver: {} game={} player={} -> HTTP {} code {} fault {}", record.endpoint, record.gameId,
                     record.playerId, answer.httpStatus,
                     record.returnCode ? std::to_string(*record.returnCode) : std::string("none"),
                     FaultKindName(record.fault));
    }
    return answer;
}

// The order of the tests matters. Initialize hands out the player id and UpdateSessionDataSuccess
// works from its keys alone, so both come before the player check. The handlers after it can take
// record.playerId as a player of this game.
TrackerService::Outcome TrackerService::Dispatch(const GameConfig& game, ReceivedRequest& record) {
    const std::string_view endpoint = record.endpoint;
    if (endpoint == Endpoints::Initialize) {
        return Initialize(game, record);
    }
    if (endpoint == Endpoints::UpdateSessionDataSuccess) {
        return UpdateSessionDataSuccess(record);
    }
    // "performance" carries no player id; when one is sent it must be valid.
    const bool playerRequired = endpoint != Endpoints::Performance;
    if (const int code = CheckPlayer(record, playerRequired); code != Code(ReturnCode::Ok)) {
        Outcome refused;
        refused.returnCode = code;
        return refused;
    }
    if (endpoint == Endpoints::UpdatePlayerProgress) {
        return UpdatePlayerProgress(record);
    }
    if (endpoint == Endpoints::UpdateSessionData) {
        return UpdateSessionData(record);
    }
    if (endpoint == Endpoints::Payment) {
        return Payment(record);
    }
    if (endpoint == Endpoints::UpdatePlayerAbTestAttributes) {
        return UpdatePlayerAbTestAttributes(record);
    }
    if (endpoint == Endpoints::UpdatePlayerAdvertiserId) {
        return UpdatePlayerAdvertiserId(record);
    }
    if (endpoint == Endpoints::UpdatePlayerPushAttributes) {
        return UpdatePlayerPushAttributes(record);
    }
    if (endpoint == Endpoints::UpdatePlayerAppsFlyerAttributes) {
        return UpdatePlayerAppsFlyerAttributes(record);
    }
    // "updateSession" and "performance" are kept as received.
    return {};
}

// Reads the field again because record.playerId is 0 for missing and garbled text alike. "abc",
// "0" and "-3" are InvalidRequest, and a well-formed id the store does not find in this game is
// UnknownPlayer. A missing field passes only when it is not required.
int TrackerService::CheckPlayer(const ReceivedRequest& record, bool required) {
    const std::optional<std::string> text = record.Field("playerId");
    if (!text) {
        return required ? Code(ReturnCode::InvalidRequest) : Code(ReturnCode::Ok);
    }
    const std::optional<std::int64_t> playerId = ParseInt64(*text);
    if (!playerId || *playerId <= 0) {
        return Code(ReturnCode::InvalidRequest);
    }
    const Result<bool> known = _store.HasPlayer(record.gameId, *playerId);
    // The Result tells whether the query worked, and Value() whether the player exists; testing
    // only one would mix up a store failure and an unknown player.
    if (!known) {
        return Code(ReturnCode::ServerError);
    }
    return known.Value() ? Code(ReturnCode::Ok) : Code(ReturnCode::UnknownPlayer);
}

TrackerService::Outcome TrackerService::Initialize(const GameConfig& game, ReceivedRequest& record) {
    Outcome outcome;
    const std::string deviceId = FieldText(record, "deviceId");
    if (deviceId.empty()) {
        outcome.returnCode = Code(ReturnCode::InvalidRequest);
        return outcome;
    }
    // Runs apart from the commit in Finish, so a player created here remains even if storing the
    // request fails.
    const Result<std::int64_t> playerId = _store.FindOrCreatePlayer(game.id, deviceId, ServerClock::SystemNowMs());
    if (!playerId) {
        outcome.returnCode = Code(ReturnCode::ServerError);
        return outcome;
    }
    // Replaces any id the client sent, so the stored request names the player that was found or
    // created.
    record.playerId = playerId.Value();

    Json& members = outcome.members;
    members["playerId"] = record.playerId;
    if (game.abTest) {
        // The same test id and group go into the answer and the effects, so the stored assignment
        // is what the client was told.
        const int group = AbTestSplitter::GroupFor(game.id, record.playerId, *game.abTest);
        members["abTestId"] = game.abTest->id;
        members["abTestGroup"] = group;
        outcome.effects.assignment = std::pair{game.abTest->id, group};
    }
    // Both settings members go out as configured, without the parsing that qualitySetting gets
    // below.
    members["gameSettings"] = game.gameSettingsJson;
    if (game.remoteSettingsJson) {
        members["settings"] = *game.remoteSettingsJson;
    }
    members["serverTime"] = _clock.NowMs();
    if (game.qualitySettingJson) {
        // Configured as JSON; text that is not JSON goes out as a string.
        members["qualitySetting"] = ParseJson(*game.qualitySettingJson).value_or(Json(*game.qualitySettingJson));
    }
    // An empty id is no error here, unlike in UpdatePlayerAdvertiserId; it just leaves the effect
    // unset.
    if (const std::string advertiserId = FieldText(record, "advertiserId"); !advertiserId.empty()) {
        outcome.effects.advertiserId = advertiserId;
    }
    return outcome;
}

// Needs a JSON array whose entries each have a text stepName and three whole numbers. One bad
// entry refuses the request as a whole, while an empty array is accepted and has no effects.
TrackerService::Outcome TrackerService::UpdatePlayerProgress(const ReceivedRequest& record) {
    Outcome outcome;
    const std::optional<Json> progress = ParseJson(FieldText(record, "progress"));
    if (!progress || !progress->is_array()) {
        outcome.returnCode = Code(ReturnCode::InvalidRequest);
        return outcome;
    }
    for (const Json& entry : *progress) {
        const std::optional<std::string> stepName = entry.is_object() ? JsonString(entry, "stepName") : std::nullopt;
        const std::optional<int> stepCount = entry.is_object() ? JsonInt(entry, "stepCount") : std::nullopt;
        const std::optional<int> stepDuration = entry.is_object() ? JsonInt(entry, "stepDuration") : std::nullopt;
        const std::optional<int> status = entry.is_object() ? JsonInt(entry, "status") : std::nullopt;
        if (!stepName || !stepCount || !stepDuration || !status) {
            outcome.returnCode = Code(ReturnCode::InvalidRequest);
            return outcome;
        }
        outcome.effects.progress.push_back({0, record.gameId, record.playerId, *stepName, *stepCount, *stepDuration, *status});
    }
    return outcome;
}

// Stores each impression entry and returns its key: [{"k":"a","d":3}] as impressionDataList
// answers Keys ["a"]. "k" and "d" are required, a missing "i" becomes empty text, and repeated
// keys are returned as often as they came.
TrackerService::Outcome TrackerService::UpdateSessionData(const ReceivedRequest& record) {
    Outcome outcome;
    const std::optional<Json> data = ParseJson(FieldText(record, "sessionData"));
    const Json* list = nullptr;
    if (data && data->is_object()) {
        if (const auto it = data->find("impressionDataList"); it != data->end() && it->is_array()) {
            // Points into data, which must therefore live as long as list is used.
            list = &*it;
        }
    }
    if (list == nullptr) {
        outcome.returnCode = Code(ReturnCode::InvalidRequest);
        return outcome;
    }
    Json keys = Json::array();
    for (const Json& entry : *list) {
        const std::optional<std::string> key = entry.is_object() ? JsonString(entry, "k") : std::nullopt;
        const std::optional<int> duration = entry.is_object() ? JsonInt(entry, "d") : std::nullopt;
        const std::optional<std::string> impressions = entry.is_object() ? JsonString(entry, "i") : std::nullopt;
        if (!key || !duration) {
            outcome.returnCode = Code(ReturnCode::InvalidRequest);
            return outcome;
        }
        outcome.effects.sessionData.push_back(
            {0, record.gameId, record.playerId, *key, *duration, impressions.value_or(std::string()), false});
        keys.push_back(*key);
    }
    outcome.members["Keys"] = std::move(keys);
    return outcome;
}

TrackerService::Outcome TrackerService::UpdateSessionDataSuccess(const ReceivedRequest& record) {
    Outcome outcome;
    const std::string keys = FieldText(record, "keys");
    std::size_t start = 0;
    // Empty pieces are skipped, so "a,,b," gives "a" and "b". After a last comma start equals the
    // size, and that round finds nothing and ends the loop. Pieces are not trimmed.
    while (start <= keys.size()) {
        std::size_t end = keys.find(',', start);
        if (end == std::string::npos) {
            end = keys.size();
        }
        if (end > start) {
            outcome.effects.confirmedKeys.push_back(keys.substr(start, end - start));
        }
        start = end + 1;
    }
    if (outcome.effects.confirmedKeys.empty()) {
        outcome.returnCode = Code(ReturnCode::InvalidRequest);
    }
    return outcome;
}

// Only the presence of a receipt is tested; its content is stored with the request fields and not
// examined.
TrackerService::Outcome TrackerService::Payment(const ReceivedRequest& record) {
    Outcome outcome;
    if (FieldText(record, "receipt").empty()) {
        outcome.returnCode = Code(ReturnCode::InvalidRequest);
    }
    return outcome;
}

// What the client reports is kept apart from the assignment made in Initialize, and the two are
// not compared here. Any pair of whole numbers passes.
TrackerService::Outcome TrackerService::UpdatePlayerAbTestAttributes(const ReceivedRequest& record) {
    Outcome outcome;
    const std::optional<int> testId = FieldInt(record, "abTestId");
    const std::optional<int> group = FieldInt(record, "abTestGroup");
    if (!testId || !group) {
        outcome.returnCode = Code(ReturnCode::InvalidRequest);
        return outcome;
    }
    outcome.effects.reportedAbTest = std::pair{*testId, *group};
    return outcome;
}

TrackerService::Outcome TrackerService::UpdatePlayerAdvertiserId(const ReceivedRequest& record) {
    Outcome outcome;
    const std::string advertiserId = FieldText(record, "advertiserId");
    if (advertiserId.empty()) {
        outcome.returnCode = Code(ReturnCode::InvalidRequest);
        return outcome;
    }
    outcome.effects.advertiserId = advertiserId;
    return outcome;
}

TrackerService::Outcome TrackerService::UpdatePlayerPushAttributes(const ReceivedRequest& record) {
    Outcome outcome;
    const std::string pushToken = FieldText(record, "pushToken");
    // An empty token is refused like a missing one, so the effects never carry an empty token.
    if (pushToken.empty()) {
        outcome.returnCode = Code(ReturnCode::InvalidRequest);
        return outcome;
    }
    outcome.effects.pushToken = pushToken;
    return outcome;
}

// The attribution goes only into the answer; the effects stay empty.
// {"af_status":"Organic","campaign":"c1"} answers refSource "Organic" and refCampaign "c1", and an
// object with none of the known members is still Ok.
TrackerService::Outcome TrackerService::UpdatePlayerAppsFlyerAttributes(const ReceivedRequest& record) {
    Outcome outcome;
    const std::optional<Json> data = ParseJson(FieldText(record, "conversionData"));
    if (!data || !data->is_object()) {
        outcome.returnCode = Code(ReturnCode::InvalidRequest);
        return outcome;
    }
    // Attribution as the service reports it back: from the attribution provider's
    // conversion members, only those present.
    std::optional<std::string> source = JsonString(*data, "media_source");
    // af_status counts only when media_source is absent or not text, and only with exactly this
    // spelling.
    if (!source && JsonString(*data, "af_status") == std::optional<std::string>("Organic")) {
        source = "Organic";
    }
    const std::optional<std::string> campaign = JsonString(*data, "campaign");
    std::optional<std::string> adGroup = JsonString(*data, "af_adset");
    // af_adset wins over adgroup when both are there.
    if (!adGroup) {
        adGroup = JsonString(*data, "adgroup");
    }
    const std::optional<std::string> creative = JsonString(*data, "af_ad");
    Json& members = outcome.members;
    if (source) {
        members["refSource"] = *source;
    }
    if (campaign) {
        members["refCampaign"] = *campaign;
    }
    if (adGroup) {
        members["refAdGroup"] = *adGroup;
    }
    if (creative) {
        members["refCreative"] = *creative;
    }
    return outcome;
}

} // namespace gmdev::detail
