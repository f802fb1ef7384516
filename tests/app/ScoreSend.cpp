// Talks to the score service as a client, for the end-to-end tests: sends
// a score the way the game does (any score at all), or a replay with a
// token of its choosing.
//   score_send submit BASE NAME SCORE   prints the token the score went with
//   score_send upload BASE TOKEN FILE   prints the status and the reply
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "app/ScoreClient.h"
#include "core/ScorePayload.h"
#include "support/FileUtils.h"

using namespace zendrik;

namespace {

TScoreClient::TResult Request(TScoreClient& Client, const std::string& Base,
                              const std::string& Target, std::optional<std::string> Body) {
  TScoreClient::TResult Outcome;
  Client.Start(Base, Target, std::move(Body),
               [&](const TScoreClient::TResult& Result) { Outcome = Result; });
  Client.Finish();
  return Outcome;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string Mode = argc == 5 ? argv[1] : "";
  TScoreClient Client;
  if (Mode == "submit") {
    const auto Version = Request(Client, argv[2], "/cgi/version.pl?version&prg=Zendrik", {});
    const std::string Token = TokenOfReply(Version.Body);
    const std::string Payload = BuildScorePayload(argv[3], std::stoi(argv[4]), Token, "UK");
    const auto Sent = Request(Client, argv[2],
                              "/cgi/version.pl?hs&prg=Zendrik&inf=" + EncodePayload(Payload), {});
    if (!Version.Ok() || !Sent.Ok() || Sent.Body != "OK") {
      std::cerr << "score_send: " << Version.Error << Sent.Error << " " << Sent.Body << "\n";
      return 1;
    }
    std::cout << Token << "\n";
    return 0;
  }
  if (Mode == "upload") {
    std::ifstream File(argv[4], std::ios::binary);
    const auto Sent =
        Request(Client, argv[2], std::string("/cgi/replay.pl?prg=Zendrik&p=") + argv[3],
                ReadRest<std::string>(File));
    std::cout << Sent.Status << " " << Sent.Body << "\n";
    return Sent.Ok() ? 0 : 1;
  }
  std::cerr << "usage: score_send submit BASE NAME SCORE | upload BASE TOKEN FILE\n";
  return 2;
}
