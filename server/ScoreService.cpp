#include "ScoreService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>

#include "RateLimiter.h"
#include "ScorePage.h"
#include "SubmissionRules.h"
#include "Token.h"
#include "core/ScorePayload.h"

namespace zendrik::scores {
namespace {

constexpr std::string_view Program = "Zendrik";
constexpr std::string_view PlainText = "text/plain; charset=utf-8";

TReply Refuse(std::string Reason) { return {400, std::string(PlainText), std::move(Reason)}; }

const std::string* Find(const TQueryParams& Params, std::string_view Name) {
  const auto It = Params.find(Name);
  return It == Params.end() ? nullptr : &It->second;
}

}  // namespace

int64_t SystemTime() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TScoreService::TScoreService(TScoreStore& Store, TClock Clock, TRateLimiter* Limits)
    : store_(Store), clock_(std::move(Clock)), limits_(Limits) {}

TReply TScoreService::HandleQuery(std::string_view RawQuery, const std::string& Client) {
  if (RawQuery.size() > MaxQueryLength) return Refuse("query is too long");
  TQuery Query = ParseQueryString(RawQuery);
  if (!Query.Error.empty()) return Refuse(std::move(Query.Error));
  return Handle(Query.Params, Client);
}

TReply TScoreService::Health() {
  try {
    store_.Check();
    return {200, std::string(PlainText), "ok"};
  } catch (const std::runtime_error& E) {
    std::cerr << "zendrik-scores: " << E.what() << std::endl;
    return {503, std::string(PlainText), "the score store cannot serve"};
  }
}

TReply TScoreService::Handle(const TQueryParams& Params, const std::string& Client) {
  const std::string* Prg = Find(Params, "prg");
  if (!Prg) return Refuse("missing prg");
  if (*Prg != Program) return Refuse("unknown program");
  const bool WantsVersion = Find(Params, "version"), WantsSubmit = Find(Params, "hs"),
             WantsShow = Find(Params, "show");
  if (WantsVersion + WantsSubmit + WantsShow > 1) return Refuse("more than one action");
  // Tokens and submissions cost a write each: a client gets its share.
  if ((WantsVersion || WantsSubmit) && limits_ && !limits_->Take(Client)) {
    const int Wait = std::max(1, static_cast<int>(std::ceil(limits_->Wait(Client))));
    return {429, std::string(PlainText), "too many requests; try again later", Wait};
  }
  try {
    if (WantsVersion) return Version();
    if (WantsSubmit) return Submit(Params);
    if (WantsShow) return Show(Params);
  } catch (const std::runtime_error& E) {
    // The client can only try again later; the operator needs the cause.
    std::cerr << "zendrik-scores: " << E.what() << std::endl;
    return {500, std::string(PlainText), "the score service cannot serve this now"};
  }
  return Refuse("missing or unknown action");
}

TReply TScoreService::Version() {
  const int64_t Now = clock_();
  const std::string Token = NewToken();
  store_.IssueToken(Token, Now, Now + TokenLifetime);
  // The client reads the fifth "|"-separated field, hence the final "|".
  return {200, std::string(PlainText),
          "OK|" + std::string(ServiceVersion) + "|" + std::string(Program) + "|" +
              std::to_string(Now) + "|" + Token + "|"};
}

TReply TScoreService::Submit(const TQueryParams& Params) {
  const std::string* Encoded = Find(Params, "inf");
  if (!Encoded) return Refuse("missing inf");
  if (Encoded->size() > MaxEncodedLength) return Refuse("inf is too long");
  const auto Decoded = DecodePayload(*Encoded);
  if (!Decoded) return Refuse("inf is not encoded with the score alphabet");
  const auto Submission = ParseScorePayload(*Decoded);
  if (!Submission) return Refuse("inf does not hold a score submission");
  if (std::string Fault = SubmissionFault(*Submission); !Fault.empty())
    return Refuse(std::move(Fault));
  const int64_t Now = clock_();
  const TScoreEntry Entry{Submission->Name, *ParseScoreValue(Submission->Score),
                          Submission->Country, Now};
  switch (store_.ConsumeTokenAndAdd(Submission->Token, Now, Entry)) {
    case TConsumeResult::Stored:
      return {200, std::string(PlainText), "OK"};
    case TConsumeResult::ExpiredToken:
      return Refuse("token expired");
    case TConsumeResult::UnknownToken:
      break;
  }
  return Refuse("unknown or already used token");
}

TReply TScoreService::Show(const TQueryParams& Params) {
  const std::string* Type = Find(Params, "type");
  if (!Type) return Refuse("missing type");
  if (*Type != "0") return Refuse("unknown score table type");
  return {200, "text/html; charset=utf-8", RenderScorePage(store_.Best(ShownScores))};
}

}  // namespace zendrik::scores
