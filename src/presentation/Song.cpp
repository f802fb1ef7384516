/*
 * Wraps one library song handle. Loading releases any held module first, play and stop need a
 * valid handle, and release frees the module before zeroing the handle. TDXSong polls the play
 * order to restart a finished song.
 */
#include "presentation/Song.h"

#include "support/Exceptions.h"

namespace zendrik {

TSong::~TSong() {
  if (Playing) Stop();
  ReleaseSong();
}

void TSong::RequireHandle() const {
  if (!HandleValid()) throw Exception("Sound handle not valid.");
}

void TSong::LoadSong(const std::string& FileName) {
  if (HandleValid()) {
    if (Playing) Stop();
    ReleaseSong();
  }
  SongHandle = library_.SongLoadFromFile(FileName);
  RequireHandle();
  SongFile = FileName;
  Playing = false;
}

void TSong::Play() {
  RequireHandle();
  library_.SongPlay(SongHandle);
  Playing = true;
}

void TSong::Stop() {
  RequireHandle();
  library_.SongStop(SongHandle);
  Playing = false;
}

void TSong::ReleaseSong() {
  if (HandleValid()) library_.SongFree(SongHandle);
  SongHandle = 0;
  Playing = false;
}

void TDXSong::UpdateSong() {
  if (SongHandle == 0) return;
  const int Order = library_.SongGetOrder(SongHandle);
  // For example, orders 5 then 0 while Playing restart the song. LastOrder becomes 0, so a further
  // 0 does not restart it again.
  if (Order == 0 && LastOrder != 0 && Playing) {
    LastOrder = 0;
    Play();
  } else {
    LastOrder = Order;
  }
}

}  // namespace zendrik
