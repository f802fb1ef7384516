/*
 * Serves the built-in files under a prefix hashed from all their names and contents. The prefix is
 * computed once at construction, so each reply can be cached as immutable.
 */
#include "StaticFiles.h"

#include <cstdint>

namespace zendrik::scores {

namespace {

// Each byte is xored in, then multiplied. Passing an earlier result as Hash continues one hash
// across several strings.
uint64_t Fnv1a(std::string_view Bytes, uint64_t Hash = 14695981039346656037ull) {
  for (const unsigned char C : Bytes) Hash = (Hash ^ C) * 1099511628211ull;
  return Hash;
}

std::string TypeOf(std::string_view Name) {
  if (Name.ends_with(".css")) return "text/css; charset=utf-8";
  if (Name.ends_with(".ttf")) return "font/ttf";
  if (Name.ends_with(".png")) return "image/png";
  return "application/octet-stream";
}

std::string Hex(uint64_t Value) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string Text(16, '0');
  // Fills from the last digit, four bits at a time, so 255 gives 00000000000000ff.
  for (int I = 15; I >= 0; --I, Value >>= 4) Text[static_cast<size_t>(I)] = Digits[Value & 15];
  return Text;
}

}  // namespace

std::string EntityTag(std::string_view Bytes) { return "\"" + Hex(Fnv1a(Bytes)) + "\""; }

TStaticFiles::TStaticFiles(const std::vector<TEmbeddedFile>& Files) : files_(Files) {
  // Chains each file's name, then its bytes, in list order, so renaming, editing or reordering
  // files moves the prefix.
  uint64_t Hash = Fnv1a("");
  for (const TEmbeddedFile& File : files_) Hash = Fnv1a(File.Bytes, Fnv1a(File.Name, Hash));
  prefix_ = std::string(StaticRoot) + Hex(Hash).substr(0, 12) + "/";
}

TReply TStaticFiles::Reply(std::string_view Path) const {
  // A path under an older prefix misses here and gets the 404.
  if (Path.starts_with(prefix_)) {
    const std::string_view Name = Path.substr(prefix_.size());
    for (const TEmbeddedFile& File : files_) {
      if (File.Name != Name) continue;
      return {200,
              TypeOf(File.Name),
              std::string(File.Bytes),
              0,
              "public, max-age=31536000, immutable",
              EntityTag(File.Bytes)};
    }
  }
  return {404, "text/plain; charset=utf-8", "no such file"};
}

}  // namespace zendrik::scores
