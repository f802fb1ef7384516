// The files the score page uses, built into the service: its style sheet,
// the game's font and the game's icon. They are served under
// /scores/VERSION/, VERSION standing for their contents: a page names them
// for good, and a browser may keep them for a year.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ScoreService.h"

namespace zendrik::scores {

struct TEmbeddedFile {
  std::string_view Name;  // its type follows from its ending: .css, .ttf, .png
  std::string_view Bytes;
};

// The files built in (written by EmbedFiles.cmake).
extern const std::vector<TEmbeddedFile> EmbeddedFiles;

inline constexpr std::string_view StaticRoot = "/scores/";

// A strong entity tag of Bytes, quotes included.
std::string EntityTag(std::string_view Bytes);

class TStaticFiles {
 public:
  explicit TStaticFiles(const std::vector<TEmbeddedFile>& Files = EmbeddedFiles);

  // Where the page finds the files: "/scores/VERSION/".
  const std::string& Prefix() const { return prefix_; }
  // The file at Path (under StaticRoot) with its type, tag and a year's
  // caching; 404 for anything else, an earlier version included.
  TReply Reply(std::string_view Path) const;

 private:
  const std::vector<TEmbeddedFile>& files_;
  std::string prefix_;
};

}  // namespace zendrik::scores
