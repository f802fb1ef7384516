/*
 * Turns queries into replies for the score service. Handle checks prg, allows exactly one of the
 * version, hs and show actions, and rate-limits the writing ones through TakeShare. Version puts a
 * token into the store, Submit decodes and checks a payload and spends that token to store the
 * score, and Show fills one page of the table for RenderScorePage. A replay enters through
 * HandleReplay, which claims an upload in the store before handing the bytes to the checker; the
 * checker's callback later calls Settle to record the outcome, and ReplayStatus reads it back by
 * token. Store failures are logged to stderr and answered with a status of 500 or 503.
 */
#include "ScoreService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>

#include "RateLimiter.h"
#include "ScorePage.h"
#include "StaticFiles.h"
#include "SubmissionRules.h"
#include "Token.h"
#include "VerifierPool.h"
#include "core/Replay.h"
#include "core/ScorePayload.h"
#include "support/Sha256.h"

namespace zendrik::scores {
namespace {

// The page's files, one set for every service in the process.
const TStaticFiles& PageFiles() {
  // A function-local static is built once, on first use, and shared by every service in the
  // process; C++ makes that first construction thread-safe.
  static const TStaticFiles Files;
  return Files;
}

constexpr std::string_view Program = "Zendrik";
constexpr std::string_view PlainText = "text/plain; charset=utf-8";

// Every refusal is a 400 whose plain-text body is the one-line reason.
TReply Refuse(std::string Reason) { return {400, std::string(PlainText), std::move(Reason)}; }

// Gives null only when the parameter is absent. A parameter with an empty value still gives a
// pointer, so its mere presence selects an action below.
const std::string* Find(const TQueryParams& Params, std::string_view Name) {
  const auto It = Params.find(Name);
  return It == Params.end() ? nullptr : &It->second;
}

}  // namespace

// The default TClock: wall-clock seconds since the Unix epoch, truncated toward zero by
// duration_cast.
int64_t SystemTime() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Store is held by reference and Limits and Checker as raw pointers, so all three must outlive the
// service. A null Limits turns rate limiting off, and a null Checker makes every replay upload
// answer 503.
TScoreService::TScoreService(TScoreStore& Store, TClock Clock, TRateLimiter* Limits,
                             TReplayChecker* Checker, bool VerifiedOnly)
    : store_(Store),
      clock_(std::move(Clock)),
      limits_(Limits),
      checker_(Checker),
      verifiedOnly_(VerifiedOnly) {}

// True when there is no limiter; otherwise whatever the limiter's Take answers for Client.
bool TScoreService::TakeShare(const std::string& Client) {
  return !limits_ || limits_->Take(Client);
}

// Reached only after TakeShare refused, so limits_ is set here. The wait is rounded up to whole
// seconds with a floor of 1, so Retry-After never says 0: a wait of 0.2 s gives 1, and 2.5 s gives
// 3.
TReply TScoreService::TooMany(const std::string& Client) {
  const int Wait = std::max(1, static_cast<int>(std::ceil(limits_->Wait(Client))));
  return {429, std::string(PlainText), "too many requests; try again later", Wait};
}

// The length is bounded before any parsing work. A parse error's text becomes the 400 reason
// unchanged.
TReply TScoreService::HandleQuery(std::string_view RawQuery, const std::string& Client) {
  if (RawQuery.size() > MaxQueryLength) return Refuse("query is too long");
  TQuery Query = ParseQueryString(RawQuery);
  if (!Query.Error.empty()) return Refuse(std::move(Query.Error));
  return Handle(Query.Params, Client);
}

// Check throws when the file was removed or replaced; the cause goes only to the log, and the
// monitor sees 503.
TReply TScoreService::Health() {
  try {
    store_.Check();
    return {200, std::string(PlainText), "ok"};
  } catch (const std::runtime_error& E) {
    std::cerr << "zendrik-scores: " << E.what() << std::endl;
    return {503, std::string(PlainText), "the score store cannot serve"};
  }
}

// prg must be exactly Zendrik before any other parameter is looked at.
TReply TScoreService::Handle(const TQueryParams& Params, const std::string& Client) {
  const std::string* Prg = Find(Params, "prg");
  if (!Prg) return Refuse("missing prg");
  if (*Prg != Program) return Refuse("unknown program");
  // Each pointer turns into a bool, so their sum counts the actions asked for; version together
  // with hs is refused rather than letting one of them silently win.
  const bool WantsVersion = Find(Params, "version"), WantsSubmit = Find(Params, "hs"),
             WantsShow = Find(Params, "show");
  if (WantsVersion + WantsSubmit + WantsShow > 1) return Refuse("more than one action");
  // Tokens and submissions cost a write each: a client gets its share.
  if ((WantsVersion || WantsSubmit) && !TakeShare(Client)) return TooMany(Client);
  // TStoreError derives from std::runtime_error, so a store failure in any of the three actions
  // lands in this handler.
  try {
    if (WantsVersion) return Version();
    if (WantsSubmit) return Submit(Params);
    if (WantsShow) return Show(Params);
  } catch (const std::runtime_error& E) {
    // The client can only try again later; the operator needs the cause.
    std::cerr << "zendrik-scores: " << E.what() << std::endl;
    return {500, std::string(PlainText), "the score service cannot serve this now"};
  }
  // Reached when prg is right but none of version, hs or show is present.
  return Refuse("missing or unknown action");
}

// The token lives TokenLifetime seconds from the clock's now. With the default of 600, a token
// issued at 1000 is good through 1599 and expired at 1600, since ExpiresAt is exclusive.
TReply TScoreService::Version() {
  const int64_t Now = clock_();
  const std::string Token = NewToken();
  store_.IssueToken(Token, Now, Now + TokenLifetime);
  // The client reads the fifth "|"-separated field, hence the final "|".
  return {200, std::string(PlainText),
          "OK|" + std::string(ServiceVersion) + "|" + std::string(Program) + "|" +
              std::to_string(Now) + "|" + Token + "|"};
}

// Checks run from cheapest to dearest: presence, length bound, decoding, parsing, then
// SubmissionFault's content rules. The store is touched only by a submission that passed all of
// them.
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
  // The stored time comes from the server's clock, never from the client.
  const int64_t Now = clock_();
  const TScoreEntry Entry{Submission->Name, *ParseScoreValue(Submission->Score),
                          Submission->Country, Now};
  // Spending the token and storing the entry are one step in the store, so two submissions with
  // the same token can store at most one score.
  switch (store_.ConsumeTokenAndAdd(Submission->Token, Now, Entry)) {
    case TConsumeResult::Stored:
      return {200, std::string(PlainText), "OK"};
    case TConsumeResult::ExpiredToken:
      return Refuse("token expired");
    case TConsumeResult::UnknownToken:
      // UnknownToken falls out of the switch to the refusal below.
      break;
  }
  return Refuse("unknown or already used token");
}

// Only table type 0 exists, and verified, when present, must be exactly 0 or 1.
TReply TScoreService::Show(const TQueryParams& Params) {
  const std::string* Type = Find(Params, "type");
  if (!Type) return Refuse("missing type");
  if (*Type != "0") return Refuse("unknown score table type");
  const std::string* Verified = Find(Params, "verified");
  if (Verified && *Verified != "0" && *Verified != "1") return Refuse("verified is not 0 or 1");
  TScorePageView View;
  if (const std::string* Page = Find(Params, "page")) {
    // At most six digits keeps stoul far from overflow. Anything else becomes 0, which the range
    // check refuses just as it refuses page=0 itself: page=250 passes, while page=1000000 has
    // seven digits and is refused.
    const bool Digits = !Page->empty() && Page->size() <= 6 &&
                        Page->find_first_not_of("0123456789") == std::string::npos;
    View.Page = Digits ? std::stoul(*Page) : 0;
    if (View.Page < 1 || View.Page > MaxPage) {
      return Refuse("page is not a number from 1 to " + std::to_string(MaxPage));
    }
  }
  // An empty country is the form's "all countries".
  if (const std::string* Country = Find(Params, "country"); Country && !Country->empty()) {
    // The same byte bound and IsCleanText rule as submitted text apply, so the filter can only
    // name a country that a score could carry.
    if (Country->size() > MaxTextBytes || !IsCleanText(*Country)) {
      return Refuse("country is not one a score can name");
    }
    View.Country = *Country;
  }
  // VerifiedAsked follows only the query, so that links keep verified=1. The service-wide
  // verifiedOnly_ also filters the table but is not written into links.
  View.VerifiedAsked = Verified && *Verified == "1";
  const bool OnlyVerified = verifiedOnly_ || View.VerifiedAsked;
  // The offset is the number of scores on earlier pages: page 3 skips 200 and asks for the next
  // 100.
  TBestPage Best =
      store_.BestPage({ShownScores, (View.Page - 1) * ShownScores, OnlyVerified, View.Country});
  View.Entries = std::move(Best.Entries);
  View.Total = Best.Total;
  // Page 3 starts at rank 201.
  View.FirstRank = (View.Page - 1) * ShownScores + 1;
  // Ceiling division with a floor of 1: 0 scores give 1 page, 100 give 1, and 101 give 2.
  View.Pages = std::max<size_t>(1, (Best.Total + ShownScores - 1) / ShownScores);
  View.Countries = store_.Countries(OnlyVerified);
  View.Assets = PageFiles().Prefix();
  std::string Body = RenderScorePage(View);
  std::string Tag = EntityTag(Body);
  // A page past the last one still renders, with no rows, but is answered 404. Page 1 of an empty
  // table is answered 200, because Pages is at least 1.
  return {View.Page > View.Pages ? 404 : 200,
          "text/html; charset=utf-8",
          std::move(Body),
          0,
          "no-cache",
          std::move(Tag)};
}

// Every service serves its files from the one shared TStaticFiles set.
TReply TScoreService::StaticFile(std::string_view Path) { return PageFiles().Reply(Path); }

// Holds the checks shared by replay POST and GET. The variant carries either a token that
// IsTokenShaped accepted or the 400 to send back.
std::variant<std::string, TReply> TScoreService::ReplayToken(std::string_view RawQuery) {
  if (RawQuery.size() > MaxQueryLength) return Refuse("query is too long");
  TQuery Query = ParseQueryString(RawQuery);
  if (!Query.Error.empty()) return Refuse(std::move(Query.Error));
  const std::string* Prg = Find(Query.Params, "prg");
  if (!Prg) return Refuse("missing prg");
  if (*Prg != Program) return Refuse("unknown program");
  const std::string* Token = Find(Query.Params, "p");
  if (!Token) return Refuse("missing p");
  if (!IsTokenShaped(*Token)) return Refuse("bad token");
  return *Token;
}

// Cheap refusals come first (a bad query, an empty or oversized body, no checker), so they cost no
// rate share. A full queue is checked only after the share is taken, so it still costs one.
TReply TScoreService::HandleReplay(std::string_view RawQuery, std::string_view Body,
                                   const std::string& Client) {
  auto Token = ReplayToken(RawQuery);
  if (auto* Refusal = std::get_if<TReply>(&Token)) return std::move(*Refusal);
  if (Body.empty()) return Refuse("missing replay");
  // MaxReplayBytes is 1 << 20, the 1 MiB that the reply names.
  if (Body.size() > MaxReplayBytes) {
    return {413, std::string(PlainText), "the replay is larger than 1 MiB"};
  }
  if (!checker_) return {503, std::string(PlainText), "replays are not checked here"};
  // Each costs a run of the game: a client gets its share.
  if (!TakeShare(Client)) return TooMany(Client);
  // Nothing waits for a place in the queue, and nothing is recorded.
  if (!checker_->HasRoom()) {
    // A full queue asks the client to wait 30 seconds before trying again.
    return {503, std::string(PlainText), "replays wait to be checked; try again later", 30};
  }
  try {
    // The variant holds the string here, because the refusal case returned above.
    return TakeReplay(std::get<std::string>(Token), Body, Client);
  } catch (const std::runtime_error& E) {
    std::cerr << "zendrik-scores: " << E.what() << std::endl;
    return {500, std::string(PlainText), "the score service cannot serve this now"};
  }
}

TReply TScoreService::TakeReplay(const std::string& Token, std::string_view Body,
                                 const std::string& Client) {
  // The upload is claimed and recorded before the header is read, so even an unreadable replay
  // leaves a record. The digest of the bytes lets the store refuse the same replay being offered
  // for another score.
  const TReplayClaim Claim = store_.ClaimReplay(Token, HexDigest(Sha256(Body)), clock_(), Client);
  switch (Claim.Result) {
    case TReplayClaim::TResult::NoSubmission:
      return Refuse("no score was sent with this token");
    case TReplayClaim::TResult::Duplicate:
      return {409, std::string(PlainText),
              "this score has its replay, or this replay was sent before"};
    case TReplayClaim::TResult::Claimed:
      break;
  }
  std::string Name;
  try {
    // Whose game it is, from the header; all else from the service's own run.
    Name = ReadReplayHeader(Body).PlayerName;
  } catch (const EReplayError& E) {
    // Settling here keeps the claimed upload from staying queued forever; the header's error
    // becomes both its detail and the reply.
    store_.SettleReplay(Claim.Upload, TReplayState::Refused, E.what());
    return Refuse(E.what());
  }
  // The callback captures this, so the service must outlive every queued check. It copies the
  // upload id, the stored submission and the header name, because the request is gone by the time
  // the check runs.
  const bool Queued = checker_->Enqueue(
      std::string(Body),
      [this, Upload = Claim.Upload, Submission = Claim.Submission, Name](
          const TVerification& Verification) { Settle(Upload, Submission, Name, Verification); });
  if (!Queued) {
    // Dropped, so the same replay may come again.
    store_.SettleReplay(Claim.Upload, TReplayState::Dropped, "not checked: the queue was full");
    return {503, std::string(PlainText), "replays wait to be checked; try again later", 30};
  }
  // 202 means accepted but not yet checked; ReplayStatus reports the result later.
  return {202, std::string(PlainText), "OK|queued"};
}

// Any outcome other than Dropped, or Verified with a result, ends as Refused with the checker's
// detail. A verified run is still refused if the game used cheats or if its score or header name
// differs from the stored submission; only a full match becomes Verified, which the store also
// marks on the score.
void TScoreService::Settle(int64_t Upload, const TScoreEntry& Submission, const std::string& Name,
                           const TVerification& Verification) {
  using enum TVerification::TOutcome;
  TReplayState State = TReplayState::Refused;
  std::string Detail = Verification.Detail;
  if (Verification.Outcome == Dropped) {
    State = TReplayState::Dropped;
  } else if (Verification.Outcome == Verified && Verification.Result) {
    const TReplayResult& Result = *Verification.Result;
    if (Result.Cheated) {
      Detail = "made with cheats: " + Detail;
    } else if (Result.Score != Submission.Score || Name != Submission.Name) {
      // The replay's name is the client's: no control byte goes into a line.
      std::string Shown = Name;
      // Only bytes 0 to 31 are replaced. Where char is signed, bytes from 0x80 up are negative and
      // stay, so UTF-8 names keep their letters.
      std::replace_if(
          Shown.begin(), Shown.end(), [](char C) { return C >= 0 && C < 0x20; }, '?');
      Detail = "the game came out as score " + std::to_string(Result.Score) + " by \"" + Shown +
               "\", not as the score sent, " + std::to_string(Submission.Score) + " by \"" +
               Submission.Name + "\"";
    } else {
      State = TReplayState::Verified;
    }
  }
  // The outcome is logged before it is stored, so it survives in the log even if the store fails
  // next.
  std::cerr << "zendrik-scores: replay " << Upload << ": " << StateName(State) << ": " << Detail
            << std::endl;
  // Settle runs from the checker's callback, where no reply can carry an error, so a store failure
  // is only logged.
  try {
    store_.SettleReplay(Upload, State, Detail);
  } catch (const std::runtime_error& E) {
    std::cerr << "zendrik-scores: " << E.what() << std::endl;
  }
}

// The reply is OK, the state's stored word and the detail, joined by "|". The detail is whatever
// text was settled and may itself contain "|".
TReply TScoreService::ReplayStatus(std::string_view RawQuery) {
  auto Token = ReplayToken(RawQuery);
  if (auto* Refusal = std::get_if<TReply>(&Token)) return std::move(*Refusal);
  try {
    // Only the latest upload made with the token is reported.
    const auto Record = store_.ReplayOf(std::get<std::string>(Token));
    if (!Record) return {404, std::string(PlainText), "no replay was sent with this token"};
    return {200, std::string(PlainText),
            "OK|" + std::string(StateName(Record->State)) + "|" + Record->Detail};
  } catch (const std::runtime_error& E) {
    std::cerr << "zendrik-scores: " << E.what() << std::endl;
    return {500, std::string(PlainText), "the score service cannot serve this now"};
  }
}

}  // namespace zendrik::scores
