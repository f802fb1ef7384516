// The score service on an HTTP server.
#pragma once

#include <httplib.h>

#include "ScoreService.h"

namespace zendrik::scores {

// Routes GET requests for the script to Service and sets the server's
// limits. Service must outlive the server.
void ServeScores(httplib::Server& Server, TScoreService& Service);

}  // namespace zendrik::scores
