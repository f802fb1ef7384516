// The figures the tuning is judged by, from a batch of stage results.
#pragma once

#include <iosfwd>
#include <vector>

#include "StageResult.h"

namespace zendrik::playtest {

// Per mode and policy: by level, the median health lost per stage, the
// stages finished, the bosses destroyed and every boss piece ever damaged;
// the hardest stage; for whole games, how far they got.
void PrintSummary(std::ostream& Out, const std::vector<TStageResult>& Results);

}  // namespace zendrik::playtest
