// What the score service's tests share: building submission queries the
// way the game does (and the ways a forger might), reading the score page
// back, and a stand-in for the replays' verifier.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <regex>
#include <string>
#include <vector>

#include "VerifierPool.h"
#include "core/ScorePayload.h"

namespace zendrik::scores::test {

// The query of a submission whose payload is P, padded as the format asks.
inline std::string SubmitQuery(std::string P) {
  P.append((5 - P.size() % 5) % 5, '0');
  return "hs&prg=Zendrik&inf=" + EncodePayload(P);
}

// A submission payload with every field as given, including ones the game
// never sends.
inline std::string RawPayload(const std::string& Type, const std::string& Name,
                              const std::string& Score, const std::string& Key,
                              const std::string& Token, const std::string& Country) {
  return "type=" + Type + "|name=" + Name + "|score=" + Score + "|key=" + Key + "|p=" + Token +
         "|add=" + Country + "|z=";
}

struct TRow {
  int Rank;
  std::string Name;  // as written in the page, entities and all
  long long Score;
  std::string Country;
  bool Verified = false;
  bool operator==(const TRow&) const = default;
};

// The rows of the score table in a page, in order.
inline std::vector<TRow> RowsOfPage(const std::string& Page) {
  // Rank, name, country, score, date, the verified mark.
  static const std::regex Row(
      "<tr><td[^>]*>([0-9]+)</td><td[^>]*><bdi>([^<]*)</bdi></td><td[^>]*><bdi>([^<]*)</bdi></td>"
      "<td[^>]*>([0-9]+)</td><td[^>]*><time[^>]*>[0-9-]+</time></td>"
      "<td[^>]*>(<span[^>]*>&#10003;<span[^>]*> verified</span></span>)?</td></tr>");
  std::vector<TRow> Rows;
  for (auto It = std::sregex_iterator(Page.begin(), Page.end(), Row); It != std::sregex_iterator();
       ++It)
    Rows.push_back(
        {std::stoi((*It)[1]), (*It)[2], std::stoll((*It)[4]), (*It)[3], (*It)[5].matched});
  return Rows;
}

// Keeps what it is given; the test says how each check came out.
class TFakeChecker final : public TReplayChecker {
 public:
  bool HasRoom() override { return Room; }
  bool Enqueue(std::string Replay, TDone Done) override {
    if (!Room || !Takes) return false;
    Jobs.push_back({std::move(Replay), std::move(Done)});
    return true;
  }
  // Ends the oldest check as Outcome, with Result when it ran to the end.
  void Finish(TVerification::TOutcome Outcome, std::string Detail,
              std::optional<TReplayResult> Result = std::nullopt) {
    ASSERT_FALSE(Jobs.empty());
    TVerification Verification;
    Verification.Outcome = Outcome;
    Verification.Detail = std::move(Detail);
    Verification.Result = Result;
    auto Job = std::move(Jobs.front());
    Jobs.pop_front();
    Job.second(Verification);
  }

  bool Room = true;
  bool Takes = true;  // false: full by the time the replay comes
  std::deque<std::pair<std::string, TDone>> Jobs;
};

}  // namespace zendrik::scores::test
