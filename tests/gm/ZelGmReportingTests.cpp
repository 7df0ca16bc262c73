// Account reporting against the dev server: advertising id, attribution and push token
// (each retried until delivered), the A/B report and the purchase report with their callbacks.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GmReportingFixture.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmConfig.h"
#include "gm/ZelGmReporting.h"

namespace quendra::gmtest {
namespace {

using ZelkorGM::ZelGm;
using ZelkorGM::ZelGmConfig;
using ZelkorUtils::JsonMap;

// A non-zero id, so the refusal that MissingOrZeroAdvertisingIdSendsNothing covers cannot be what
// stops the other tests' sends.
constexpr const char* kAdvertisingId = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";

using GmAccountTest = GmReportingTest;

// Dereferenced without a check, so call it after the controller's start has built the
// configuration. It asks ZelGm each time, so calls made after Restart() do not work on a reference
// kept from before.
ZelGmConfig& Config() { return *ZelGm::Config(); }

// With no player registered this yields a default record, so a test fails on a plain value
// mismatch instead of calling front() on an empty vector.
gmdev::PlayerRecord Player(gmdev::DevServer& server) {
  const auto players = server.Players();
  return players.empty() ? gmdev::PlayerRecord{} : players.front();
}

// ---- advertising id ----

TEST_F(GmAccountTest, AdvertisingIdArrivingAfterTheHandshakeIsSentAndRetriedUntilDelivered) {
  StartOnline();
  // Given without a count, the fault is used up by the first request, so the retry meets a server
  // that answers normally.
  Fault("updatePlayerAdvertiserId", gmdev::FaultKind::Http500);
  Config().OnAdvertisingIdReceived(kAdvertisingId, true, "");
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_TRUE(Logged("[ZelGm] : Player Advertising Id could NOT be updated! Retrying..."));
  EXPECT_FALSE(Config().IsAdvertisingIdUpdated());
  // 9.9 s stops just short of the ten-second retry delay and the next 0.2 s brings the total to
  // 10.1 s, so the two request counts pin the delay from both sides.
  Seconds(9.9F);
  EXPECT_EQ(Requests("updatePlayerAdvertiserId").size(), 1U);
  Seconds(0.2F);
  ASSERT_TRUE(PumpUntilQuiet());

  const auto requests = Requests("updatePlayerAdvertiserId");
  ASSERT_EQ(requests.size(), 2U);
  // The whole list is compared, so an added, missing or reordered field fails the test as well.
  EXPECT_EQ(requests[1].FieldNames(),
            (std::vector<std::string>{"clientApiVersion", "secretKey", "gameId", "playerId", "advertiserId"}));
  // With the HTTP header "Expect: 100-continue" a client may hold its body back until an interim
  // answer arrives; the request must go out without it.
  EXPECT_FALSE(requests[1].expectContinue);
  EXPECT_TRUE(Logged("Player Advertising Id is updated successfully"));
  EXPECT_TRUE(Config().IsAdvertisingIdUpdated());
  EXPECT_EQ(Player(Server()).advertiserId, kAdvertisingId);
}

TEST_F(GmAccountTest, AdvertisingIdKnownBeforeTheHandshakeTravelsWithItAndIsNotSentAgain) {
  // StartOnline() would complete the handshake first, leaving no moment to supply the id
  // beforehand, so the start is done step by step here.
  StartServer();
  CreateControllerWith({});
  Frames(1);  // the controller's start has built the configuration; the handshake posts next frame
  Config().OnAdvertisingIdReceived(kAdvertisingId, true, "");
  ASSERT_TRUE(PumpUntil([] { return ZelGm::IsInitialized(); }));
  // No further request is expected, so waiting for quiet alone could end before the step that
  // follows the handshake has had its turn.
  Frames(3);
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_EQ(Requests("initialize").front().Field("advertiserId"), kAdvertisingId);
  EXPECT_TRUE(Logged("[ZelGm] : Advertising Id is ALREADY Sent!"));
  EXPECT_TRUE(Requests("updatePlayerAdvertiserId").empty());

  // After the user authorizes tracking it is sent regardless.
  Reporting().UpdatePlayerAdvertisingId(true);
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_EQ(Requests("updatePlayerAdvertiserId").size(), 1U);
}

TEST_F(GmAccountTest, MissingOrZeroAdvertisingIdSendsNothing) {
  StartOnline();
  // Passing true skips the already-sent check, as the test above shows, so what stops these two
  // calls is the id itself: first none at all, then the all-zero one.
  Reporting().UpdatePlayerAdvertisingId(true);
  Config().SetAdvertisingId(std::string(ZelGmConfig::ZeroAdvertisingId));
  Reporting().UpdatePlayerAdvertisingId(true);
  ASSERT_TRUE(PumpUntilQuiet());
  Frames(2);
  EXPECT_TRUE(Requests("updatePlayerAdvertiserId").empty());
  // The refusal has to come before the send is even announced, not merely before it reaches the
  // server.
  EXPECT_FALSE(Logged("Sending updatePlayerAdvertiserId request"));
}

TEST_F(GmAccountTest, LaterSessionsSkipTheAdvertisingIdReport) {
  StartServer();
  // An offline start is enough to use up the first session: after Restart() the next start counts
  // as a later one, although no handshake took place before.
  StartOffline();
  Restart();
  StartOnline();
  ASSERT_FALSE(Config().IsFirstSession);
  Config().OnAdvertisingIdReceived(kAdvertisingId, true, "");
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_TRUE(Logged("Not First Session, Skip Advertiser Id Update"));
  EXPECT_TRUE(Requests("updatePlayerAdvertiserId").empty());
}

// ---- attribution ----

TEST_F(GmAccountTest, AttributionIsRetriedUntilDeliveredAndItsAnswerStored) {
  StartOnline();
  // Each value differs, so a mix-up between fields would show below: media_source ends up in
  // RefSource, campaign in RefCampaign, af_adset in RefAdGroup and af_ad in RefCreative.
  Config().SetConversionData(R"({"media_source":"meta","campaign":"spring","af_adset":"set-1","af_ad":"ad-9"})");
  Fault("updatePlayerAppsFlyerAttributes", gmdev::FaultKind::Http500);
  Reporting().UpdatePlayerAttribution();
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_TRUE(Logged("[ZelGm] : UpdatePlayerAppsFlyerAttribution FAILED!\nresponseCode: 500\nerror: "));
  // The flag is what a later call consults, so a failed send must leave it unset.
  EXPECT_FALSE(Config().IsAttributionUpdated());
  Seconds(10.1F);
  ASSERT_TRUE(PumpUntilQuiet());

  const auto requests = Requests("updatePlayerAppsFlyerAttributes");
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[1].FieldNames(),
            (std::vector<std::string>{"clientApiVersion", "secretKey", "gameId", "playerId", "conversionData"}));
  EXPECT_TRUE(Config().IsAttributionUpdated());
  EXPECT_EQ(Config().RefSource(), "meta");
  EXPECT_EQ(Config().RefCampaign(), "spring");
  EXPECT_EQ(Config().RefAdGroup(), "set-1");
  EXPECT_EQ(Config().RefCreative(), "ad-9");
  EXPECT_TRUE(Logged(
      "Player Attribution data is updated successfully:\nRefSource:meta\nRefCampaign:spring\nRefAdGroup:set-1\n"
      "RefCreative:ad-9"));
  EXPECT_TRUE(ZelkorGM::ZelGmReporting::AppsFlyerAttributionParameters().Contains("refSource"));

  // Once delivered, the same call ends at the already-updated check and the request count stays at
  // two: the failure and its retry.
  Reporting().UpdatePlayerAttribution();
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_TRUE(Logged("Player Attribution data is ALREADY updated!"));
  EXPECT_EQ(Requests("updatePlayerAppsFlyerAttributes").size(), 2U);
}

TEST_F(GmAccountTest, AttributionWithoutRefSourceStaysOrganicAndEmptyDataIsRefused) {
  StartOnline();
  Reporting().UpdatePlayerAttribution();
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_TRUE(Logged("Conversion Data is EMPTY!"));
  EXPECT_TRUE(Requests("updatePlayerAppsFlyerAttributes").empty());

  // The status says non-organic but there is no media_source. The missing source decides, so
  // GetNonEmptyRefSource() falls back to "Organic" while the campaign is still stored.
  Config().SetConversionData(R"({"af_status":"Non-organic","campaign":"c"})");
  Reporting().UpdatePlayerAttribution();
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_TRUE(Config().IsAttributionUpdated());
  EXPECT_EQ(Config().GetNonEmptyRefSource(), "Organic");
  EXPECT_EQ(Config().RefCampaign(), "c");
}

TEST_F(GmAccountTest, AttributionBeforeTheHandshakeIsRefused) {
  StartServer();
  StartOffline();
  // The data is set first so that the refusal comes from the missing handshake and not from the
  // empty-data check tested above.
  Config().SetConversionData(R"({"media_source":"meta"})");
  Reporting().UpdatePlayerAttribution();
  Frames(2);
  EXPECT_TRUE(Logged("[ZelGm] [UpdatePlayerAdjustAttributionRoutine]: Zelkor GM is NOT initialized yet!"));
}

// ---- push token ----

TEST_F(GmAccountTest, PushTokenIsRetriedUntilTheServiceAcceptsItThenSentOnlyOnce) {
  StartOnline();
  // The HTTP exchange itself succeeds with status 200, as the log line below shows; the return
  // code 5 in the answer makes it a failure. Success therefore cannot be judged by the status
  // alone.
  Fault("updatePlayerPushAttributes", gmdev::FaultKind::ReturnCode, 5);
  Reporting().UpdatePushToken("push-token-1", "signal-1");
  // Checked before any pumping: the line is written during the call itself, not later by the
  // routine that sends.
  EXPECT_TRUE(Logged("[ZelGm] [UpdatePushToken]: Token: push-token-1, OneSignalId: signal-1"));
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_TRUE(Logged("Push Attributes Update FAILED!\nresponseCode: 200"));
  EXPECT_FALSE(Config().IsPushTokenSent());
  Seconds(10.1F);
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_TRUE(Logged("Push Token is updated successfully"));
  EXPECT_TRUE(Config().IsPushTokenSent());
  EXPECT_EQ(Player(Server()).pushToken, "push-token-1");
  const auto requests = Requests("updatePlayerPushAttributes");
  ASSERT_EQ(requests.size(), 2U);
  // The second argument of UpdatePushToken() appears in the log line but not among the fields
  // sent.
  EXPECT_EQ(requests[1].FieldNames(),
            (std::vector<std::string>{"clientApiVersion", "secretKey", "gameId", "playerId", "pushToken"}));

  // The sent flag decides, not the token's value: a different token is turned away too and does
  // not reach the server.
  Reporting().UpdatePushToken("push-token-2", "signal-1");
  ASSERT_TRUE(PumpUntilQuiet());
  // The empty token gets its own message although the sent flag is already set, so this check does
  // not depend on the flag.
  Reporting().UpdatePushToken("", "signal-1");
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_TRUE(Logged("[ZelGm] [UpdatePushTokenRoutine]: PushToken is ALREADY updated!"));
  EXPECT_TRUE(Logged("Push token can NOT be empty"));
  EXPECT_EQ(Requests("updatePlayerPushAttributes").size(), 2U);
}

TEST_F(GmAccountTest, PushTokenGivenBeforeTheHandshakeWaitsForIt) {
  StartServer();
  StartOffline();
  Reporting().UpdatePushToken("push-token-1", "signal-1");
  Frames(2);
  EXPECT_TRUE(Requests("updatePlayerPushAttributes").empty());
  // There is no second UpdatePushToken() call: the one made offline is kept and goes out after the
  // handshake, whereas attribution and A/B reports made too early are refused.
  GoOnline();
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_TRUE(Config().IsPushTokenSent());
}

// ---- A/B assignment ----

struct AbCase {
  // GoogleTest finds this friend through the argument's type and shows the case name in its
  // messages; without it a struct that cannot be streamed is printed as raw bytes.
  friend void PrintTo(const AbCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  // When true, the server answers the report with a 500.
  bool fault;
  // The value the callback is expected to receive.
  bool ok;
  const char* logged;
};

class GmAbTestReportTest : public GmReportingTest, public ::testing::WithParamInterface<AbCase> {};

TEST_P(GmAbTestReportTest, OutcomeGoesToTheCallbackWithoutRetry) {
  const AbCase& c = GetParam();
  StartOnline();
  if (c.fault) Fault("updatePlayerAbTestAttributes", gmdev::FaultKind::Http500);
  std::vector<bool> outcomes;
  // The lambda holds a reference to outcomes, so the vector has to outlive the pumping below.
  Reporting().UpdateAbTestAttributes(9, 2, [&](bool ok) { outcomes.push_back(ok); });
  ASSERT_TRUE(PumpUntilQuiet());
  // Waits past the ten seconds after which the other reports retry. A retry here would show up as
  // a second request or a second outcome.
  Seconds(10.5F);
  ASSERT_TRUE(PumpUntilQuiet());
  // Comparing the whole vector also proves that the callback ran exactly once.
  EXPECT_EQ(outcomes, std::vector<bool>{c.ok});
  EXPECT_TRUE(Logged(c.logged));
  const auto requests = Requests("updatePlayerAbTestAttributes");
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].FieldNames(),
            (std::vector<std::string>{"clientApiVersion", "secretKey", "gameId", "playerId", "abTestId", "abTestGroup"}));
  // Test 9 is reported while the handshake assigned 7, so the two values cannot be confused. A
  // refused report leaves nothing on the player's record.
  EXPECT_EQ(Player(Server()).reportedAbTestId, c.ok ? std::optional<int>(9) : std::nullopt);
  // The configuration keeps the handshake's assignment.
  EXPECT_EQ(Config().AbTestId, 7);
}

// The case names become part of the test names, so they have to be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Outcomes, GmAbTestReportTest,
                         ::testing::Values(AbCase{"Taken", false, true, "AB Test Attributes is updated successfully"},
                                           AbCase{"Refused", true, false, "[ZelGm] : AB Test update FAILED!"}),
                         [](const ::testing::TestParamInfo<AbCase>& p) { return std::string(p.param.name); });

TEST_F(GmAccountTest, AbReportBeforeTheHandshakeIsDroppedWithoutCallback) {
  StartServer();
  StartOffline();
  int called = 0;
  Reporting().UpdateAbTestAttributes(9, 2, [&](bool) { ++called; });
  Frames(2);
  EXPECT_TRUE(Logged("[ZelGm] [UpdateAbTestAttributesCoroutine]: Zelkor GM is NOT initialized yet!"));
  // A caller cannot count on the callback as a signal that the report is over: before the
  // handshake it does not run at all, not even with false.
  EXPECT_EQ(called, 0);
}

// ---- purchase ----

struct PaymentCase {
  friend void PrintTo(const PaymentCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  const char* receipt;
  // What goes wrong at the server; none leaves the payment to be answered normally.
  std::optional<gmdev::FaultKind> fault;
  // Handed to Fault(), so it matters only when a fault is set.
  int returnCode;
  bool accepted;
  std::optional<int> answeredCode;  // "ServerReturnCode" of the response handed over; none: no response
  // Zero when the payment is turned down before anything is sent, as with an empty receipt.
  std::size_t requests;
};

class GmPaymentTest : public GmReportingTest, public ::testing::WithParamInterface<PaymentCase> {};

TEST_P(GmPaymentTest, AnswerGoesToTheCallback) {
  const PaymentCase& c = GetParam();
  StartOnline();
  if (c.fault) Fault("payment", *c.fault, c.returnCode);
  std::vector<std::pair<bool, std::optional<JsonMap>>> outcomes;
  // The argument order differs from the field order: false becomes isSubscription 0, then come the
  // receipt, true as userInitiated 1, 4.99 as the price and EUR as the currency.
  Reporting().Payment(false, c.receipt, true, 4.99, std::string("EUR"),
                      [&](bool accepted, const std::optional<JsonMap>& response) {
                        // Stores a copy, so the response can be examined after the callback has
                        // returned.
                        outcomes.emplace_back(accepted, response);
                      });
  ASSERT_TRUE(PumpUntilQuiet());
  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_EQ(outcomes[0].first, c.accepted);
  // A refusal by return code still hands over the response, here with code 5, while a 500 or an
  // empty receipt gives the callback none. Callers must check for a response before reading it.
  if (c.answeredCode) {
    ASSERT_TRUE(outcomes[0].second.has_value());
    const ZelkorUtils::JsonValue* code = outcomes[0].second->Find("ServerReturnCode");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->AsInteger(), *c.answeredCode);
  } else {
    EXPECT_FALSE(outcomes[0].second.has_value());
  }
  const auto requests = Requests("payment");
  ASSERT_EQ(requests.size(), c.requests);
  if (c.requests > 0) {
    EXPECT_EQ(requests[0].FieldNames(), (std::vector<std::string>{"clientApiVersion", "secretKey", "gameId", "playerId",
                                                                  "isSubscription", "receipt", "price", "currency",
                                                                  "userInitiated"}));
    EXPECT_EQ(requests[0].Field("isSubscription"), "0");
    EXPECT_EQ(requests[0].Field("price"), "4.99");
    EXPECT_EQ(requests[0].Field("currency"), "EUR");
    EXPECT_EQ(requests[0].Field("userInitiated"), "1");
  }
  EXPECT_EQ(Logged("[ZelGm] : Payment APPROVED!"), c.accepted);
  for (const engine::LogCapture::Line& line : Log().Lines()) {
    // Searching for an empty string matches at position 0, so the empty receipt would fail this
    // check on any line.
    if (*c.receipt != '\0') {
      EXPECT_EQ(line.text.find(c.receipt), std::string::npos) << "the receipt was logged";
    }
  }
  // The flag has to drop after each outcome, including the refusal that sends no request.
  EXPECT_FALSE(Reporting().IsPaymentInProgress());
}

// The cases cover both ways to fail after sending (a return code with a response, a status without
// one) and the one that fails before sending.
INSTANTIATE_TEST_SUITE_P(
    Answers, GmPaymentTest,
    ::testing::Values(PaymentCase{"Accepted", "receipt-a1b2", std::nullopt, 0, true, 0, 1},
                      PaymentCase{"EmptyReceipt", "", std::nullopt, 0, false, std::nullopt, 0},
                      PaymentCase{"ReturnCodeFive", "receipt-a1b2", gmdev::FaultKind::ReturnCode, 5, false, 5, 1},
                      PaymentCase{"Http500", "receipt-a1b2", gmdev::FaultKind::Http500, -1, false, std::nullopt, 1}),
    [](const ::testing::TestParamInfo<PaymentCase>& p) { return std::string(p.param.name); });

TEST_F(GmAccountTest, PaymentsWaitForTheHandshakeAndTwoInFlightAreBothAnswered) {
  StartServer();
  Fault("payment", gmdev::FaultKind::Hold, -1, /*count=*/2);
  StartOffline();
  std::vector<bool> outcomes;
  const auto record = [&](bool accepted, const std::optional<JsonMap>&) { outcomes.push_back(accepted); };
  // The two payments differ in isSubscription and userInitiated, so the receipt alone tells which
  // request belongs to which call.
  Reporting().Payment(true, "receipt-1", false, std::nullopt, std::nullopt, record);
  Reporting().Payment(false, "receipt-2", true, std::nullopt, std::nullopt, record);
  Frames(2);
  EXPECT_TRUE(outcomes.empty());
  GoOnline();
  // The server holds both answers, so both payments are in flight at once.
  ASSERT_TRUE(PumpUntilHeld("payment", 2));
  // With two payments open the flag has to be up, and it is checked before either answer has been
  // released.
  EXPECT_TRUE(Reporting().IsPaymentInProgress());
  EXPECT_TRUE(outcomes.empty());
  Server().ReleaseHeld("payment");
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_EQ(outcomes, (std::vector<bool>{true, true}));
  const auto requests = Requests("payment");
  ASSERT_EQ(requests.size(), 2U);
  // Both are in flight at once, so they may reach the server in either order.
  const auto& first = requests[0].Field("receipt") == "receipt-1" ? requests[0] : requests[1];
  // The choice above falls back to the second request when the first does not match; this confirms
  // that receipt-1 really was among the two.
  EXPECT_EQ(first.Field("receipt"), "receipt-1");
  // Price and currency are sent only when given.
  EXPECT_EQ(first.FieldNames(), (std::vector<std::string>{"clientApiVersion", "secretKey", "gameId", "playerId",
                                                          "isSubscription", "receipt", "userInitiated"}));
  EXPECT_EQ(first.Field("isSubscription"), "1");
}

}  // namespace
}  // namespace quendra::gmtest
