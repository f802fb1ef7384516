// Feeds the score service's replay upload: the input's first line is the
// query of /cgi/replay.pl, the rest the body. The verifier is a stand-in
// that answers at once, in a way the body's last byte chooses; a "run to
// its end" reads the body's last line as the verifier's result line, so
// the reading of that line is fuzzed too. Then the status query.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "MemoryStore.h"
#include "ScoreService.h"
#include "VerifierPool.h"

using namespace zendrik::scores;

namespace {

class TInstantChecker final : public TReplayChecker {
 public:
  bool HasRoom() override { return true; }
  bool Enqueue(std::string Replay, TDone Done) override {
    const unsigned char Choice = Replay.empty() ? 0 : static_cast<unsigned char>(Replay.back());
    if (Choice % 7 == 6) return false;  // full after all
    TVerification Verification;
    Verification.Outcome = static_cast<TVerification::TOutcome>(Choice % 6);
    const size_t Line = Replay.rfind('\n');
    Verification.Detail = Line == std::string::npos ? Replay : Replay.substr(Line + 1);
    if (Verification.Outcome == TVerification::TOutcome::Verified) {
      Verification.Result = zendrik::ParseResultText(Verification.Detail);
    }
    Done(Verification);
    return true;
  }
};

bool OneLine(const TReply& Reply) { return Reply.Body.find('\n') == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static TMemoryStore Store;
  static TInstantChecker Checker;
  static TScoreService Service(
      Store, [] { return int64_t{1'700'000'000}; }, nullptr, &Checker);
  const std::string_view Input(reinterpret_cast<const char*>(Data), Size);
  const size_t End = Input.find('\n');
  const std::string_view Query = Input.substr(0, End);
  const std::string_view Body =
      End == std::string_view::npos ? std::string_view() : Input.substr(End + 1);
  const TReply Reply = Service.HandleReplay(Query, Body, "fuzz");
  switch (Reply.Status) {
    case 202:
    case 400:
    case 409:
    case 413:
    case 503:
      break;
    default:
      std::abort();
  }
  if (Reply.Status != 202 && !OneLine(Reply)) std::abort();
  const TReply Status = Service.ReplayStatus(Query);
  if (Status.Status != 200 && Status.Status != 400 && Status.Status != 404) std::abort();
  return 0;
}
