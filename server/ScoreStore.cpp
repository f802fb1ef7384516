/*
 * Maps each replay state to the word the stores keep, and back; both directions scan one four-row
 * table, so a new state needs only a new row.
 */
#include "ScoreStore.h"

#include <array>
#include <utility>

namespace zendrik::scores {
namespace {

// As the stores keep them: these words are in every database.
constexpr std::array<std::pair<TReplayState, std::string_view>, 4> StateNames = {{
    {TReplayState::Queued, "queued"},
    {TReplayState::Verified, "verified"},
    {TReplayState::Refused, "refused"},
    {TReplayState::Dropped, "dropped"},
}};

}  // namespace

std::string_view StateName(TReplayState State) {
  for (const auto& [Known, Name] : StateNames) {
    if (Known == State) return Name;
  }
  // A value outside the table is named refused.
  return "refused";
}

std::optional<TReplayState> StateNamed(std::string_view Name) {
  for (const auto& [State, Known] : StateNames) {
    if (Known == Name) return State;
  }
  return std::nullopt;
}

}  // namespace zendrik::scores
