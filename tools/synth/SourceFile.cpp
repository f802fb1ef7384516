/*
 * Splits source text into numbered lines that are trimmed, stripped of comments and grouped under
 * "[header]" sections. Load reads a file and passes its text to Parse, which does the splitting.
 * Fail throws ESourceError, prefixing the message with the file name and line.
 */
#include "synth/SourceFile.h"

#include <fstream>
#include <sstream>

namespace zendrik {

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }

std::string Trim(const std::string& S) {
  size_t B = 0, E = S.size();
  while (B < E && IsBlank(S[B])) ++B;
  while (E > B && IsBlank(S[E - 1])) --E;
  return S.substr(B, E - B);
}

std::string StripComment(const std::string& Line) {
  for (size_t I = 0; I < Line.size(); ++I) {
    // A '#' right after other text, as in "C#4", is kept, while "x = 1 # note" loses " # note".
    if (Line[I] == '#' && (I == 0 || IsBlank(Line[I - 1]))) return Line.substr(0, I);
  }
  return Line;
}

}  // namespace

std::string TSourceSection::Kind() const {
  // Example: "instrument lead" gives Kind "instrument" and Name "lead"; a one-word header is its
  // own Kind and has an empty Name.
  const size_t Blank = Header.find_first_of(" \t");
  return Header.substr(0, Blank);
}

std::string TSourceSection::Name() const {
  const size_t Blank = Header.find_first_of(" \t");
  return Blank == std::string::npos ? std::string() : Trim(Header.substr(Blank));
}

TSourceFile TSourceFile::Parse(const std::string& Text, const std::string& FileName) {
  TSourceFile File;
  File.file_name_ = FileName;
  File.sections_.emplace_back();
  std::istringstream Stream(Text);
  std::string Raw;
  // Every line is counted, blank and comment-only ones included, so messages match the file's own
  // line numbers.
  int Number = 0;
  while (std::getline(Stream, Raw)) {
    ++Number;
    // Trimming also drops the '\r' that getline leaves on CRLF lines.
    const std::string Line = Trim(StripComment(Raw));
    if (Line.empty()) continue;
    if (Line.front() == '[') {
      // A lone "[" fails here too, since its last character is not ']'.
      if (Line.back() != ']') File.Fail(Number, "a section header must end with ']'");
      TSourceSection Section;
      Section.Number = Number;
      Section.Header = Trim(Line.substr(1, Line.size() - 2));
      // "[]" and "[  ]" fail here.
      if (Section.Header.empty()) File.Fail(Number, "empty section header");
      File.sections_.push_back(std::move(Section));
    } else {
      File.sections_.back().Lines.push_back({Number, Line});
    }
  }
  return File;
}

TSourceFile TSourceFile::Load(const std::string& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  if (!Stream) throw EFOpenError(Format("Cannot open file \"%s\"", Path.c_str()));
  std::ostringstream Text;
  Text << Stream.rdbuf();
  if (Stream.bad()) throw EReadError(Format("Cannot read file \"%s\"", Path.c_str()));
  return Parse(Text.str(), Path);
}

void TSourceFile::Fail(int Line, const std::string& Message) const {
  throw ESourceError(Format("%s:%d: %s", file_name_.c_str(), Line, Message.c_str()));
}

bool SplitKeyValue(const std::string& Line, std::string& Key, std::string& Value) {
  // The first '=' splits the line, so a value may itself contain '='.
  const size_t Equal = Line.find('=');
  if (Equal == std::string::npos) return false;
  Key = Trim(Line.substr(0, Equal));
  Value = Trim(Line.substr(Equal + 1));
  return !Key.empty();
}

std::vector<std::string> SplitWords(const std::string& Text) {
  std::vector<std::string> Words;
  std::istringstream Stream(Text);
  std::string Word;
  while (Stream >> Word) Words.push_back(Word);
  return Words;
}

}  // namespace zendrik
