/*
 * Translates between the server's structs and JSON. The writing half copies each record into an
 * ordered object, so members come out in the order they are assigned, and an unset optional
 * becomes null instead of disappearing. The reading half checks type and range before it converts,
 * stops at the first problem and returns a Result with a message naming the expected form. Nothing
 * is kept between calls, so the functions can be used in any order.
 */
#include "gmdev/detail/JsonCodec.h"

#include "gmdev/Endpoints.h"

#include <limits>

namespace gmdev::detail {
namespace {

using OrderedJson = nlohmann::ordered_json;
using Json = nlohmann::json;

// Reads an optional integer member. A missing key counts as success and leaves `out` as the caller
// set it, so defaults survive; a present key of another type, null included, fails and fills
// `error`.
bool ReadInt(const Json& json, const char* key, int& out, std::string& error) {
    const auto it = json.find(key);
    if (it == json.end()) {
        return true;
    }
    const Json& value = *it;
    // The number is taken as 64 bits first, so 3000000000 is seen to be out of range and refused
    // instead of being narrowed to some other int. The 0 for other types is only a filler, since
    // the type test below refuses them.
    const std::int64_t number = value.is_number_integer() ? value.get<std::int64_t>() : 0;
    if (!value.is_number_integer() || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max()) {
        error = std::string("\"") + key + "\" must be an integer";
        return false;
    }
    out = static_cast<int>(number);
    return true;
}

// A JSON member that configures a text the server sends: objects and arrays become
// their JSON text, strings are taken verbatim.
std::string TextOf(const Json& value) {
    // A null becomes the four letters null here, so a caller that wants null to mean absent has to
    // test for it before calling.
    return value.is_string() ? value.get<std::string>() : value.dump();
}

} // namespace

OrderedJson JsonCodec::ToJson(const ReceivedRequest& request) {
    OrderedJson fields = OrderedJson::array();
    for (const FormField& field : request.fields) {
        // A pair in an array keeps the fields in order and lets one name occur twice, which an
        // object keyed by name could not do.
        fields.push_back(OrderedJson::array({field.name, field.value}));
    }
    OrderedJson json;
    json["id"] = request.id;
    json["endpoint"] = request.endpoint;
    json["fields"] = std::move(fields);
    json["gameId"] = request.gameId;
    json["playerId"] = request.playerId;
    json["authenticated"] = request.authenticated;
    json["httpStatus"] = request.httpStatus;
    // The member is present even without a return code, so a reader can tell null from a code of
    // 0.
    json["returnCode"] = request.returnCode ? OrderedJson(*request.returnCode) : OrderedJson(nullptr);
    json["fault"] = FaultKindName(request.fault);
    json["contentType"] = request.contentType;
    json["chunked"] = request.chunked;
    json["expectContinue"] = request.expectContinue;
    json["receivedAtMs"] = request.receivedAtMs;
    return json;
}

OrderedJson JsonCodec::ToJson(const PlayerRecord& player) {
    OrderedJson json;
    json["playerId"] = player.playerId;
    json["gameId"] = player.gameId;
    json["deviceId"] = player.deviceId;
    json["advertiserId"] = player.advertiserId;
    json["pushToken"] = player.pushToken;
    json["abTestId"] = player.abTestId;
    json["abTestGroup"] = player.abTestGroup;
    json["reportedAbTestId"] = player.reportedAbTestId ? OrderedJson(*player.reportedAbTestId) : OrderedJson(nullptr);
    json["reportedAbTestGroup"] =
        player.reportedAbTestGroup ? OrderedJson(*player.reportedAbTestGroup) : OrderedJson(nullptr);
    json["createdAtMs"] = player.createdAtMs;
    return json;
}

OrderedJson JsonCodec::ToJson(const ProgressRecord& record) {
    OrderedJson json;
    json["requestId"] = record.requestId;
    json["gameId"] = record.gameId;
    json["playerId"] = record.playerId;
    json["stepName"] = record.stepName;
    json["stepCount"] = record.stepCount;
    json["stepDuration"] = record.stepDuration;
    json["status"] = record.status;
    return json;
}

OrderedJson JsonCodec::ToJson(const SessionDataRecord& record) {
    OrderedJson json;
    json["requestId"] = record.requestId;
    json["gameId"] = record.gameId;
    json["playerId"] = record.playerId;
    json["key"] = record.key;
    json["duration"] = record.duration;
    json["impressionData"] = record.impressionData;
    json["confirmed"] = record.confirmed;
    return json;
}

// Writes a flat object with the same member names that FaultFromJson reads.
OrderedJson JsonCodec::ToJson(const std::string& endpoint, const Fault& fault) {
    OrderedJson json;
    json["endpoint"] = endpoint;
    json["kind"] = FaultKindName(fault.kind);
    json["delayMs"] = fault.delayMs;
    json["returnCode"] = fault.returnCode;
    json["count"] = fault.count;
    json["httpStatus"] = fault.httpStatus;
    return json;
}

// Checks the endpoint, then the kind, then the numbers, and reports only the first problem. The
// endpoint may be a known one or the wildcard Endpoints::Any.
Result<std::pair<std::string, Fault>> JsonCodec::FaultFromJson(const Json& json) {
    using R = Result<std::pair<std::string, Fault>>;
    if (!json.is_object()) {
        return R::Fail("a fault is a JSON object");
    }
    const auto endpoint = json.find("endpoint");
    if (endpoint == json.end() || !endpoint->is_string() ||
        (!Endpoints::IsKnown(endpoint->get<std::string>()) && endpoint->get<std::string>() != Endpoints::Any)) {
        return R::Fail("\"endpoint\" must name a tracker endpoint or \"*\"");
    }
    const auto kindName = json.find("kind");
    // A missing kind, one that is not a string and an unknown name all end up as none, so they
    // share one error message.
    const std::optional<FaultKind> kind = kindName != json.end() && kindName->is_string()
                                              ? ParseFaultKind(kindName->get<std::string>())
                                              : std::nullopt;
    if (!kind) {
        return R::Fail("\"kind\" must be one of none, delay, noAnswer, http500, malformedBody, returnCode, cutBody, "
                       "stalledBody, nullCode, textCode, hold");
    }
    Fault fault;
    fault.kind = *kind;
    std::string error;
    // The chain stops at the first member that fails, so `error` describes that one. Members left
    // out keep the defaults of Fault.
    if (!ReadInt(json, "delayMs", fault.delayMs, error) || !ReadInt(json, "returnCode", fault.returnCode, error) ||
        !ReadInt(json, "count", fault.count, error) || !ReadInt(json, "httpStatus", fault.httpStatus, error)) {
        return R::Fail(error);
    }
    if (fault.delayMs < 0 || fault.count < 0) {
        return R::Fail("\"delayMs\" and \"count\" must not be negative");
    }
    // Both ends are allowed: 100 and 599 pass, 99 and 600 are refused.
    if (fault.httpStatus < 100 || fault.httpStatus > 599) {
        return R::Fail("\"httpStatus\" must be between 100 and 599");
    }
    return R::Ok({endpoint->get<std::string>(), fault});
}

// Builds a game from its JSON form, with id and secretKey required. Optional members that are left
// out keep the defaults of GameConfig.
Result<GameConfig> JsonCodec::GameFromJson(const Json& json) {
    if (!json.is_object()) {
        return Result<GameConfig>::Fail("a game is a JSON object");
    }
    GameConfig game;
    const auto id = json.find("id");
    const auto key = json.find("secretKey");
    // The type is tested before the value is read, because get() throws on a type it cannot
    // convert, such as a string.
    if (id == json.end() || !id->is_number_integer() || id->get<std::int64_t>() == 0) {
        return Result<GameConfig>::Fail("\"id\" must be a non-zero integer");
    }
    if (key == json.end() || !key->is_string() || key->get<std::string>().empty()) {
        return Result<GameConfig>::Fail("\"secretKey\" must be a non-empty string");
    }
    game.id = id->get<std::int64_t>();
    game.secretKey = key->get<std::string>();
    if (const auto settings = json.find("gameSettings"); settings != json.end()) {
        game.gameSettingsJson = TextOf(*settings);
    }
    if (const auto settings = json.find("settings"); settings != json.end()) {
        // Three cases: a missing member keeps the default, null clears the setting, and anything
        // else is stored as text.
        game.remoteSettingsJson = settings->is_null() ? std::nullopt : std::optional(TextOf(*settings));
    }
    if (const auto quality = json.find("qualitySetting"); quality != json.end() && !quality->is_null()) {
        game.qualitySettingJson = quality->dump();
    }
    if (const auto test = json.find("abTest"); test != json.end() && !test->is_null()) {
        AbTestConfig abTest;
        std::string error;
        // A missing id is accepted and keeps the default of AbTestConfig. ReadInt's own message is
        // dropped in favour of one that shows the whole expected shape.
        if (!test->is_object() || !ReadInt(*test, "id", abTest.id, error)) {
            return Result<GameConfig>::Fail("\"abTest\" must be {\"id\": int, \"split\": [int, ...]}");
        }
        const auto split = test->find("split");
        if (split == test->end() || !split->is_array() || split->empty()) {
            return Result<GameConfig>::Fail("\"abTest.split\" must be a non-empty array of weights");
        }
        // Single weights may be 0, but not all of them: [0, 3, 1] passes, while [0, 0] is refused
        // after the loop.
        bool anyPositive = false;
        for (const Json& weight : *split) {
            if (!weight.is_number_integer() || weight.get<std::int64_t>() < 0 ||
                weight.get<std::int64_t>() > std::numeric_limits<int>::max()) {
                return Result<GameConfig>::Fail("\"abTest.split\" weights must be non-negative integers");
            }
            const std::int64_t value = weight.get<std::int64_t>();
            anyPositive = anyPositive || value > 0;
            abTest.split.push_back(static_cast<int>(value));
        }
        if (!anyPositive) {
            return Result<GameConfig>::Fail("\"abTest.split\" needs a positive weight");
        }
        game.abTest = std::move(abTest);
    }
    return Result<GameConfig>::Ok(std::move(game));
}

} // namespace gmdev::detail
