/*
 * Queues design events until the SDK is initialized and writes them to the analytics log after
 * that. The custom id is read when an event is recorded, not when it is sent, so SetCustomId has
 * to come before Initialize for held events to carry it.
 */
#include "analytics/Sdk/GameAnalyticsSdk.h"

#include "analytics/Sdk/AnalyticsLog.h"
#include "utils/JsonMap.h"

namespace ZelkorAnalytics::Sdk {
namespace {

struct State {
  std::string customId;
  bool initialized = false;
  std::vector<std::string> held;
  std::vector<std::string> sent;
};

State& TheState() {
  static State state;
  return state;
}

}  // namespace

void GameAnalyticsSdk::SetCustomId(const std::string& customId) {
  TheState().customId = customId;
  AnalyticsLog::Append(ServiceName, "SetCustomId", {{"customId", customId}});
}

void GameAnalyticsSdk::Initialize() {
  State& s = TheState();
  if (s.initialized) return;
  s.initialized = true;
  AnalyticsLog::Append(ServiceName, "Initialize", {{"customId", s.customId}});
  // The queue is moved out before the loop, and the clear is needed because a moved-from vector
  // has no guaranteed content.
  std::vector<std::string> held = std::move(s.held);
  s.held.clear();
  for (const std::string& eventId : held) Record(eventId);
}

void GameAnalyticsSdk::NewDesignEvent(const std::string& eventId) {
  State& s = TheState();
  // Added before the initialized check, so a held event is listed once, at sending, and not again
  // when Initialize records it.
  s.sent.push_back(eventId);
  if (!s.initialized) {
    s.held.push_back(eventId);
    return;
  }
  Record(eventId);
}

void GameAnalyticsSdk::Record(const std::string& eventId) {
  AnalyticsLog::Append(ServiceName, "NewDesignEvent", {{"eventId", eventId}, {"customId", TheState().customId}});
}

bool GameAnalyticsSdk::IsInitialized() { return TheState().initialized; }

const std::string& GameAnalyticsSdk::CustomId() { return TheState().customId; }

const std::vector<std::string>& GameAnalyticsSdk::SentDesignEvents() { return TheState().sent; }

void GameAnalyticsSdk::Reset() { TheState() = State{}; }

}  // namespace ZelkorAnalytics::Sdk
