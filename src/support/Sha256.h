// SHA-256 digests (OpenSSL's), for the game data a replay ran on and for
// the integrity of a replay file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zendrik {

using TSha256Digest = std::array<uint8_t, 32>;

class TSha256 {
 public:
  TSha256();
  ~TSha256();
  TSha256(const TSha256&) = delete;
  TSha256& operator=(const TSha256&) = delete;

  void Update(const void* Data, size_t Size);
  void Update(std::string_view Text) { Update(Text.data(), Text.size()); }
  // The digest of everything given; the object starts again afterwards.
  TSha256Digest Final();

 private:
  struct TContext;
  std::unique_ptr<TContext> context_;
};

TSha256Digest Sha256(std::string_view Bytes);
// The digest of every file under Folder but hidden ones, in the byte order
// of their paths relative to it: each path, its size and its bytes. Raises Exception when
// a file cannot be read.
TSha256Digest FolderDigest(const std::string& Folder);
// 64 lower-case hexadecimal digits.
std::string HexDigest(const TSha256Digest& Digest);

}  // namespace zendrik
