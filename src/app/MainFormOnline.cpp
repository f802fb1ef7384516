// Sending a finished game's score to the online table: a version request
// whose reply carries a one-time token, then the score request with the
// encoded payload, then the game's replay with the same token, so that the
// service can play the game again and prove the score. The requests run
// beside the loop, which keeps drawing and answering; a caption says what
// is being sent.
#include <cstdio>
#include <fstream>

#include "app/MainForm.h"
#include "core/ScorePayload.h"
#include "core/Unit.h"
#include "support/Clock.h"
#include "support/ErrorReport.h"
#include "support/FileUtils.h"
#include "support/Settings.h"

namespace zendrik {

namespace {

// The service takes a replay of at most this size.
constexpr size_t MaxReplayBytes = 1 << 20;
// How long the caption says that all went out.
constexpr uint64_t SentCaptionMs = 3000;

void LogFailure(const char* What, const TScoreClient::TResult& Result) {
  std::fprintf(stderr, "zendrik: score service: %s: %s%s%s\n", What, Result.Error.c_str(),
               Result.Body.empty() ? "" : ": ", Result.Body.substr(0, 200).c_str());
}

}  // namespace

void TMainForm::SendScore() {
  const TZKSettings& Options = Settings();
  TScoreSending Sending{Options.PlayerName, Player() ? Player()->Scores() : 0, Options.Country,
                        LastReplay()};
  ShowOnlineCaption("Sending the score...");
  ScoreClient.Start(
      ScoreServerAddress, "/cgi/version.pl?version&prg=Zendrik", std::nullopt,
      [this, Sending](const TScoreClient::TResult& Reply) { TokenArrived(Sending, Reply); });
}

std::string TMainForm::LastReplay() const {
  std::ifstream File(Replays.LastPath(), std::ios::binary);
  if (!File) return {};
  std::string Bytes = ReadRest<std::string>(File);
  if (File.bad() || Bytes.size() > MaxReplayBytes) return {};
  return Bytes;
}

void TMainForm::TokenArrived(const TScoreSending& Sending, const TScoreClient::TResult& Reply) {
  if (!Reply.Ok()) LogFailure("the version request failed", Reply);
  if (!Reply.Ok() || !Reply.Body.starts_with("OK")) ErrorBox("Can't connect to server!");
  // A reply that is not "OK" still carries on, with whatever token it has.
  if (!Reply.Ok()) {
    ShowOnlineCaption("");
    return;
  }
  const std::string Token = TokenOfReply(Reply.Body);
  const std::string Payload =
      BuildScorePayload(Sending.Name, Sending.Score, Token, Sending.Country);
  ScoreClient.Start(ScoreServerAddress,
                    "/cgi/version.pl?hs&prg=Zendrik&inf=" + EncodePayload(Payload), std::nullopt,
                    [this, Sending, Token](const TScoreClient::TResult& Sent) {
                      ScoreSent(Sending, Token, Sent);
                    });
}

void TMainForm::ScoreSent(const TScoreSending& Sending, const std::string& Token,
                          const TScoreClient::TResult& Reply) {
  // The answer to the score itself shows nothing; without a stored score
  // its replay would prove nothing.
  if (!Reply.Ok() || Reply.Body != "OK") {
    if (!Reply.Ok()) LogFailure("the score was not taken", Reply);
    ShowOnlineCaption("");
    return;
  }
  if (Sending.Replay.empty()) {
    ShowOnlineCaption("Score sent", SentCaptionMs);
    return;
  }
  ShowOnlineCaption("Sending the replay...");
  ScoreClient.Start(ScoreServerAddress, "/cgi/replay.pl?prg=Zendrik&p=" + Token, Sending.Replay,
                    [this](const TScoreClient::TResult& Uploaded) { ReplaySent(Uploaded); });
}

void TMainForm::ReplaySent(const TScoreClient::TResult& Reply) {
  if (Reply.Ok()) {
    ShowOnlineCaption("Score and replay sent", SentCaptionMs);
    return;
  }
  LogFailure("the replay was not taken", Reply);
  ShowOnlineCaption("");
  // The service says why in one line; a failure on the way has curl's words.
  const bool Said = Reply.Status >= 400 && !Reply.Body.empty() && Reply.Body.size() <= 200 &&
                    Reply.Body.find('\n') == std::string::npos;
  ErrorBox("Can't send the replay: " + (Said ? Reply.Body : Reply.Error));
}

void TMainForm::ShowOnlineCaption(const std::string& Text, uint64_t ForMs) {
  OnlineCaption = Text;
  onlineCaptionUntil_ = ForMs ? MainClock().NowMs() + ForMs : 0;
}

void TMainForm::PumpOnline() {
  ScoreClient.Pump();
  if (onlineCaptionUntil_ && MainClock().NowMs() >= onlineCaptionUntil_) ShowOnlineCaption("");
}

}  // namespace zendrik
