/*
 * Wraps an OpenSSL digest context in an incremental SHA-256 hasher, and Sha256, FolderDigest and
 * HexDigest build on it. The context is owned through TContext, which frees it on destruction.
 * Final reinitializes the context, so one object can hash several inputs in turn.
 */
#include "support/Sha256.h"

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "support/Exceptions.h"

namespace zendrik {

struct TSha256::TContext {
  EVP_MD_CTX* Md = nullptr;
  ~TContext() { EVP_MD_CTX_free(Md); }
};

TSha256::TSha256() : context_(std::make_unique<TContext>()) {
  context_->Md = EVP_MD_CTX_new();
  if (!context_->Md || EVP_DigestInit_ex(context_->Md, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("cannot start a SHA-256 digest");
  }
}

TSha256::~TSha256() = default;

void TSha256::Update(const void* Data, size_t Size) {
  if (Size > 0) EVP_DigestUpdate(context_->Md, Data, Size);
}

TSha256Digest TSha256::Final() {
  TSha256Digest Digest{};
  unsigned Length = 0;
  EVP_DigestFinal_ex(context_->Md, Digest.data(), &Length);
  EVP_DigestInit_ex(context_->Md, EVP_sha256(), nullptr);
  return Digest;
}

TSha256Digest Sha256(std::string_view Bytes) {
  TSha256 Hash;
  Hash.Update(Bytes);
  return Hash.Final();
}

TSha256Digest FolderDigest(const std::string& Folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> Files;
  for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
    // Hidden files are the run's own bookkeeping, not data.
    if (Entry.is_regular_file() && !Entry.path().filename().string().starts_with(".")) {
      Files.push_back(fs::relative(Entry.path(), Folder).generic_string());
    }
  }
  // Comparing std::string compares bytes, and generic_string uses '/' separators, so the file
  // order does not depend on traversal order.
  std::sort(Files.begin(), Files.end());
  TSha256 Hash;
  std::vector<char> Block(64 * 1024);
  for (const std::string& File : Files) {
    std::ifstream Stream(fs::path(Folder) / File, std::ios::binary);
    if (!Stream) throw Exception("cannot read " + File + " for the game data's digest");
    const uint64_t Size = fs::file_size(fs::path(Folder) / File);
    // The path goes in with its terminating NUL, marking where the name ends. The size follows as
    // eight raw bytes in the host's byte order.
    Hash.Update(File.c_str(), File.size() + 1);
    Hash.Update(&Size, sizeof Size);
    // The last read returns false, but gcount still holds the partial block: a 70,000-byte file
    // gives blocks of 65,536 and 4,464.
    while (Stream.read(Block.data(), static_cast<std::streamsize>(Block.size())) ||
           Stream.gcount() > 0) {
      Hash.Update(Block.data(), static_cast<size_t>(Stream.gcount()));
    }
  }
  return Hash.Final();
}

std::string HexDigest(const TSha256Digest& Digest) {
  static const char Digits[] = "0123456789abcdef";
  std::string Text;
  for (uint8_t Byte : Digest) {
    // High nibble first: byte 0xAB becomes "ab".
    Text += Digits[Byte >> 4];
    Text += Digits[Byte & 15];
  }
  return Text;
}

}  // namespace zendrik
