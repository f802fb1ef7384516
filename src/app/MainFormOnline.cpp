// Sending a finished game's score to the online table: a version request
// whose reply carries a one-time token, then the score request with the
// encoded payload. Both run to their end (or their time limit) before the
// dialog closes.
#include <cstdio>

#include "app/MainForm.h"
#include "core/ScorePayload.h"
#include "core/Unit.h"
#include "support/ErrorReport.h"
#include "support/Settings.h"

namespace zendrik {

void TMainForm::SendScore() {
  const std::optional<std::string> Reply =
      ScoreClient.Get(ScoreServerAddress, "/cgi/version.pl?version&prg=Zendrik");
  if (!Reply) std::fprintf(stderr, "zendrik: score service: %s\n", ScoreClient.LastError().c_str());
  if (!Reply || !Reply->starts_with("OK")) ErrorBox("Can't connect to server!");
  // A reply that is not "OK" still carries on, with whatever token it has.
  if (!Reply) return;
  const TZKSettings& Options = Settings();
  const std::string Payload = BuildScorePayload(
      Options.PlayerName, Player() ? Player()->Scores() : 0, TokenOfReply(*Reply), Options.Country);
  // The service's answer to the score itself is not used.
  ScoreClient.Get(ScoreServerAddress, "/cgi/version.pl?hs&prg=Zendrik&inf=" + EncodePayload(Payload));
}

}  // namespace zendrik
