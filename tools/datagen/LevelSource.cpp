/*
 * Expands the commented level source into plain script text. The source is split into lines, each
 * cut at '#', and then into words that keep their line and columns. Path definitions are
 * collected, and every one of their words is queued as an edit that erases it. Each "movements
 * NAME" queues an edit that puts the named body in place of NAME. The edits are applied line by
 * line, and the blank lines left behind are folded.
 */
#include "LevelSource.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

#include "support/Exceptions.h"

namespace zendrik::gamedata {

namespace {

struct Word {
  std::string Text;
  size_t Line = 0;  // index into the source's lines
  size_t Begin = 0;
  size_t End = 0;
};

bool IsNameChar(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_';
}

// Blank-separated words, with '{', '}' and ';' standing alone.
std::vector<Word> Words(const std::vector<std::string>& Lines) {
  std::vector<Word> Result;
  for (size_t L = 0; L < Lines.size(); ++L) {
    const std::string& S = Lines[L];
    for (size_t I = 0; I < S.size();) {
      // Any byte up to space, tabs and control characters included, separates words.
      if (static_cast<unsigned char>(S[I]) <= ' ') {
        ++I;
        continue;
      }
      const size_t Begin = I;
      if (S[I] == '{' || S[I] == '}' || S[I] == ';') {
        ++I;
      } else {
        while (I < S.size() && static_cast<unsigned char>(S[I]) > ' ' && S[I] != '{' &&
               S[I] != '}' && S[I] != ';') {
          ++I;
        }
      }
      Result.push_back({S.substr(Begin, I - Begin), L, Begin, I});
    }
  }
  return Result;
}

bool IsName(const std::string& S) {
  if (S.empty() || (S[0] >= '0' && S[0] <= '9')) return false;
  for (char C : S) {
    if (!IsNameChar(C)) return false;
  }
  return true;
}

}  // namespace

std::string ExpandLevelSource(const std::string& Source, const std::string& FileName) {
  std::vector<std::string> Lines;
  {
    std::istringstream Stream(Source);
    for (std::string Line; std::getline(Stream, Line);) {
      if (!Line.empty() && Line.back() == '\r') Line.pop_back();
      Line = Line.substr(0, Line.find('#'));
      // Only a quote left after the comment is cut counts, so quotes inside comments pass.
      if (Line.find('\'') != std::string::npos) {
        throw ExException(Format("%s:%zu: quoted strings are not used in the level script",
                                 FileName.c_str(), Lines.size() + 1));
      }
      Lines.push_back(Line);
    }
  }
  const auto Fail = [&](const Word& At, const std::string& Message) {
    throw ExException(Format("%s:%zu: %s", FileName.c_str(), At.Line + 1, Message.c_str()));
  };

  // Each line's replacements: the text from Begin to End becomes Text.
  struct Edit {
    size_t Begin, End;
    std::string Text;
  };
  std::vector<std::vector<Edit>> Edits(Lines.size());

  // Take out the path definitions, keeping their bodies.
  std::map<std::string, std::string> Paths;
  std::vector<Word> All = Words(Lines);
  std::vector<Word> Kept;
  for (size_t I = 0; I < All.size(); ++I) {
    if (All[I].Text != "path") {
      Kept.push_back(All[I]);
      continue;
    }
    // Needs a name and an opening brace after "path", as in "path Zig {", where the name must not
    // start with a digit.
    if (I + 2 >= All.size() || !IsName(All[I + 1].Text) || All[I + 2].Text != "{") {
      Fail(All[I], "a path is written: path NAME { commands }");
    }
    const std::string& Name = All[I + 1].Text;
    if (Paths.contains(Name)) Fail(All[I], Format("path \"%s\" is defined twice", Name.c_str()));
    // The body is rejoined with single spaces, so a definition spread over several lines is pasted
    // back onto the one line of its reference.
    std::string Body = "{";
    size_t J = I + 3;
    for (; J < All.size() && All[J].Text != "}"; ++J) {
      if (All[J].Text == "{" || All[J].Text == "path") Fail(All[J], "path without its \"}\"");
      Body += " " + All[J].Text;
    }
    if (J == All.size()) Fail(All[I], "path without its \"}\"");
    Paths[Name] = Body + " }";
    // Every word from "path" to "}" is erased on its own line, so a multi-line definition leaves
    // only blanks behind.
    for (size_t K = I; K <= J; ++K) Edits[All[K].Line].push_back({All[K].Begin, All[K].End, ""});
    I = J;
  }

  // Replace each path reference by its body.
  for (size_t I = 0; I + 1 < Kept.size(); ++I) {
    // Words of path definitions are not in Kept, so only references outside definitions are seen;
    // "movements {" is an inline block and stays as written.
    if (Kept[I].Text != "movements" || Kept[I + 1].Text == "{") continue;
    const Word& Ref = Kept[I + 1];
    const auto Found = Paths.find(Ref.Text);
    if (Found == Paths.end()) Fail(Ref, Format("no path \"%s\"", Ref.Text.c_str()));
    Edits[Ref.Line].push_back({Ref.Begin, Ref.End, Found->second});
  }

  // Out gets each kept line with its trailing blanks removed; before returning, the final newlines
  // are trimmed to one.
  std::string Out;
  // Starts true so that blank lines at the top are dropped; every other run of blank lines becomes
  // a single one.
  bool LastBlank = true;
  for (size_t L = 0; L < Lines.size(); ++L) {
    std::string Line = Lines[L];
    // Edits from the right, so the positions on their left stay valid.
    std::sort(Edits[L].begin(), Edits[L].end(),
              [](const Edit& A, const Edit& B) { return A.Begin > B.Begin; });
    for (const Edit& E : Edits[L]) Line.replace(E.Begin, E.End - E.Begin, E.Text);
    while (!Line.empty() && static_cast<unsigned char>(Line.back()) <= ' ') Line.pop_back();
    const bool Blank = Line.find_first_not_of(" \t") == std::string::npos;
    if (Blank && LastBlank) continue;
    Out += Line + "\n";
    LastBlank = Blank;
  }
  while (Out.size() >= 2 && Out.ends_with("\n\n")) Out.pop_back();
  return Out;
}

}  // namespace zendrik::gamedata
