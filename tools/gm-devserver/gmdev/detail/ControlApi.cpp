/*
 * Serves an HTTP API over the server's live objects: it lists stored records as JSON and changes
 * faults, held requests, games and the clock. Register() wraps each handler in one token check; a
 * handler then reads its query or body, calls the shared object it concerns and answers through
 * Reply() or ReplyError(). Bodies are parsed without exceptions and checked before an object is
 * changed, so an answer of 400 leaves the state as it was. The routes capture `this`, so the
 * ControlApi itself must also outlive them.
 */
#include "gmdev/detail/ControlApi.h"

#include "gmdev/Endpoints.h"
#include "gmdev/detail/ControlToken.h"
#include "gmdev/detail/FaultTable.h"
#include "gmdev/detail/GameRegistry.h"
#include "gmdev/detail/HoldGate.h"
#include "gmdev/detail/JsonCodec.h"
#include "gmdev/detail/Secrets.h"
#include "gmdev/detail/ServerClock.h"
#include "gmdev/detail/Store.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <utility>

namespace gmdev::detail {
namespace {

using OrderedJson = nlohmann::ordered_json;
using Json = nlohmann::json;
using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

constexpr const char* JsonType = "application/json";

// Writes compact JSON. The replace handler turns invalid UTF-8 in stored text into the replacement
// character; with the default handler dump() would throw on such a record and the whole list would
// be lost.
void Reply(httplib::Response& response, int status, const OrderedJson& body) {
    response.status = status;
    response.set_content(body.dump(-1, ' ', false, OrderedJson::error_handler_t::replace), JsonType);
}

void ReplyError(httplib::Response& response, int status, const std::string& message) {
    Reply(response, status, OrderedJson{{"error", message}});
}

// Works for each record type that has a JsonCodec::ToJson overload, chosen at compile time.
template <typename Records>
OrderedJson ListOf(const Records& records) {
    // Starting from an explicit array makes an empty container come out as [] and not as null.
    OrderedJson list = OrderedJson::array();
    for (const auto& record : records) {
        list.push_back(JsonCodec::ToJson(record));
    }
    return list;
}

} // namespace

ControlApi::ControlApi(Store& store, GameRegistry& games, FaultTable& faults, HoldGate& holds, ServerClock& clock,
                       std::string token)
    : _store(store), _games(games), _faults(faults), _holds(holds), _clock(clock), _token(std::move(token)) {}

void ControlApi::Register(httplib::Server& server) {
    // Every route goes through this gate; an empty configured token never matches.
    const auto guarded = [this](Handler handler) {
        // The returned closure owns the handler, because the parameter of `guarded` is gone by the
        // time a request arrives.
        return [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
            const std::string presented = PresentedControlToken(request);
            // The emptiness tests are needed besides the comparison: with no token configured and
            // none presented, two empty strings would count as equal.
            if (_token.empty() || presented.empty() || !Secrets::ConstantTimeEquals(presented, _token)) {
                ReplyError(response, 401, "control token required");
                return;
            }
            handler(request, response);
        };
    };

    server.Get("/control/requests", guarded([this](const httplib::Request& request, httplib::Response& response) {
        // httplib returns an empty string for a missing parameter, so a request without "endpoint"
        // passes "" to Requests() and is not refused.
        const std::string endpoint = request.get_param_value("endpoint");
        Reply(response, 200, OrderedJson{{"requests", ListOf(_store.Requests(endpoint))}});
    }));
    server.Get("/control/players", guarded([this](const httplib::Request&, httplib::Response& response) {
        Reply(response, 200, OrderedJson{{"players", ListOf(_store.Players())}});
    }));
    server.Get("/control/progress", guarded([this](const httplib::Request&, httplib::Response& response) {
        Reply(response, 200, OrderedJson{{"progress", ListOf(_store.Progress())}});
    }));
    server.Get("/control/session-data", guarded([this](const httplib::Request&, httplib::Response& response) {
        Reply(response, 200, OrderedJson{{"sessionData", ListOf(_store.SessionData())}});
    }));
    server.Get("/control/session-keys", guarded([this](const httplib::Request&, httplib::Response& response) {
        Reply(response, 200, OrderedJson{{"keys", _store.ConfirmedKeys()}});
    }));
    server.Post("/control/clear", guarded([this](const httplib::Request&, httplib::Response& response) {
        if (!_store.ClearRecords()) {
            ReplyError(response, 500, "cannot clear the records");
            return;
        }
        Reply(response, 200, OrderedJson{{"cleared", true}});
    }));

    server.Get("/control/faults", guarded([this](const httplib::Request&, httplib::Response& response) {
        OrderedJson list = OrderedJson::array();
        for (const auto& [endpoint, fault] : _faults.Snapshot()) {
            list.push_back(JsonCodec::ToJson(endpoint, fault));
        }
        Reply(response, 200, OrderedJson{{"faults", std::move(list)}});
    }));
    server.Post("/control/faults", guarded([this](const httplib::Request& request, httplib::Response& response) {
        // With exceptions off, malformed text becomes a discarded JSON value. It goes to
        // FaultFromJson() like any other body, and the error from there becomes the text of the
        // 400 answer.
        const Json body = Json::parse(request.body, nullptr, false);
        auto fault = JsonCodec::FaultFromJson(body);
        if (!fault) {
            ReplyError(response, 400, fault.Error());
            return;
        }
        _faults.Set(fault.Value().first, fault.Value().second);
        // The reply is built from the parsed fault, not from the request body, so the caller sees
        // what was put into the table.
        Reply(response, 200, JsonCodec::ToJson(fault.Value().first, fault.Value().second));
    }));
    server.Delete("/control/faults", guarded([this](const httplib::Request& request, httplib::Response& response) {
        // Presence decides here, not content: "?endpoint=" asks to clear the entry named "", while
        // leaving the parameter out clears the whole table.
        if (request.has_param("endpoint")) {
            _faults.Clear(request.get_param_value("endpoint"));
        } else {
            _faults.ClearAll();
        }
        Reply(response, 200, OrderedJson{{"cleared", true}});
    }));

    server.Post("/control/release", guarded([this](const httplib::Request& request, httplib::Response& response) {
        // Unlike deleting faults, a release without a name is refused and does not mean all
        // endpoints.
        if (!request.has_param("endpoint")) {
            ReplyError(response, 400, "expected ?endpoint=NAME");
            return;
        }
        Reply(response, 200, OrderedJson{{"released", _holds.Release(request.get_param_value("endpoint"))}});
    }));

    server.Post("/control/games", guarded([this](const httplib::Request& request, httplib::Response& response) {
        const Json body = Json::parse(request.body, nullptr, false);
        auto game = JsonCodec::GameFromJson(body);
        if (!game) {
            ReplyError(response, 400, game.Error());
            return;
        }
        // The id is taken before the game is moved into the registry, since the moved-from value
        // must not be read for the reply.
        const std::int64_t id = game.Value().id;
        _games.Upsert(std::move(game).Value());
        Reply(response, 200, OrderedJson{{"id", id}});
    }));
    server.Post("/control/server-time", guarded([this](const httplib::Request& request, httplib::Response& response) {
        const Json body = Json::parse(request.body, nullptr, false);
        const auto value = body.is_object() ? body.find("unixMs") : body.end();
        // The missing key is ruled out before `value` is dereferenced. An integer or an explicit
        // null passes; {}, {"unixMs": 1.5} and {"unixMs": "5"} get 400.
        if (!body.is_object() || value == body.end() || !(value->is_null() || value->is_number_integer())) {
            ReplyError(response, 400, "expected {\"unixMs\": integer or null}");
            return;
        }
        // Null is handed on as an empty optional, an integer as the time itself. The reply reads
        // the clock after the change, so it shows the time now in effect.
        _clock.Pin(value->is_null() ? std::nullopt : std::optional(value->get<std::int64_t>()));
        Reply(response, 200, OrderedJson{{"serverTime", _clock.NowMs()}});
    }));
}

} // namespace gmdev::detail
