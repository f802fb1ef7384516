// The readable text sources of the audio tools (sound recipes, music, list
// manifests): "[header]" lines open sections, every other line belongs to the
// section above it. '#' starts a comment at the start of a line or after a
// blank, so that sharps such as "C#4" stay text.
#pragma once

#include <string>
#include <vector>

#include "support/Exceptions.h"

namespace zendrik {

// A source file that does not say what the tool expects; the message names
// the file and the line.
class ESourceError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "ESourceError"; }
};

struct TSourceLine {
  int Number = 0;
  std::string Text;  // trimmed, comment removed, never empty
};

struct TSourceSection {
  int Number = 0;      // line of the header; 0 for the lines before any header
  std::string Header;  // text between the brackets, trimmed; empty before any header
  std::vector<TSourceLine> Lines;

  // The header's first word ("instrument" of "[instrument lead]") and the rest.
  std::string Kind() const;
  std::string Name() const;
};

class TSourceFile {
 public:
  static TSourceFile Parse(const std::string& Text, const std::string& FileName);
  static TSourceFile Load(const std::string& Path);  // EFOpenError when unreadable

  const std::string& FileName() const { return file_name_; }
  // The first section holds the lines before any header (it may be empty).
  const std::vector<TSourceSection>& Sections() const { return sections_; }

  [[noreturn]] void Fail(int Line, const std::string& Message) const;

 private:
  std::string file_name_;
  std::vector<TSourceSection> sections_;
};

// "key = value" with both sides trimmed; false when the line has no '=' or no key.
bool SplitKeyValue(const std::string& Line, std::string& Key, std::string& Value);

// Blank-separated words.
std::vector<std::string> SplitWords(const std::string& Text);

}  // namespace zendrik
