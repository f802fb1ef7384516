// The readable source of a list file: a manifest of item blocks
//
//   [sky]
//   file = sky.png
//   pattern_width = 32
//
// and the packing of a manifest with its PNG or WAV files into a .dxg or
// .dxw file.
#pragma once

#include <string>
#include <vector>

#include "platform/ListFile.h"
#include "support/Exceptions.h"

namespace zendrik {

// A manifest that cannot be read or used; the message names the file and line.
class EListManifestError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EListManifestError"; }
};

enum class TListKind { lkImages, lkWaves };

// By the extension: ".dxg" images, ".dxw" waves, any letter case.
TListKind ListKindOfPath(const std::string& Path);

struct TListManifest {
  TListKind Kind = TListKind::lkImages;
  // One entry per item in list order, for the manifest's kind; the picture or
  // sound bytes stay empty until packing.
  std::vector<TImageItemData> Images;
  std::vector<TWaveItemData> Waves;
  // Each item's "file =" name and the manifest line of its block.
  std::vector<std::string> Files;
  std::vector<int> Lines;
};

TListManifest ReadListManifest(const std::string& Path, TListKind Kind);

// Reads ManifestPath, finds each item's file in the manifest's own folder and
// then in each of SearchDirs in order, checks that it is a readable PNG or
// WAV, and writes the list to OutPath (kind by its extension). Pictures in
// another format SDL_image reads, such as XPM, are stored as PNG.
void PackList(const std::string& ManifestPath, const std::string& OutPath,
              const std::vector<std::string>& SearchDirs);

}  // namespace zendrik
