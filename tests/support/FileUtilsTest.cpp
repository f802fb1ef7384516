/*
 * Checks that ReadRest returns every byte from the stream's current position to its end, into a
 * string or a byte vector. It also checks that a read failure inside the stream buffer ends as a
 * bad stream rather than an escaping exception.
 */
#include "support/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zendrik;

namespace {

std::string Pattern(size_t Size) {
  std::string Text(Size, '\0');
  // Each byte depends on its position, so a block copied twice or out of place shows up as a
  // mismatch.
  for (size_t I = 0; I < Size; ++I) Text[I] = static_cast<char>(I * 7 + I / 251);
  return Text;
}

// Gives Good bytes, then fails the way a disk error does inside a read.
class TFailingBuffer : public std::streambuf {
 public:
  explicit TFailingBuffer(std::string Good) : good_(std::move(Good)) {
    // The get area covers Good whole, so underflow runs only after every good byte has been read,
    // and then throws.
    setg(good_.data(), good_.data(), good_.data() + good_.size());
  }

 protected:
  int_type underflow() override { throw std::runtime_error("I/O error"); }

 private:
  std::string good_;
};

}  // namespace

TEST(ReadRestTest, ReadsEveryByteLeftAcrossBlockBoundaries) {
  for (size_t Size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537},
                      size_t{200000}}) {
    SCOPED_TRACE(Size);
    const std::string Text = Pattern(Size);
    std::istringstream Whole(Text);
    EXPECT_EQ(ReadRest<std::string>(Whole), Text);
    EXPECT_FALSE(Whole.bad());

    std::istringstream Started(Text);
    Started.seekg(static_cast<std::streamoff>(Size / 2));
    const auto Rest = ReadRest<std::vector<uint8_t>>(Started);
    EXPECT_EQ(std::string(Rest.begin(), Rest.end()), Text.substr(Size / 2));
  }
}

TEST(ReadRestTest, AReadErrorLeavesTheStreamBad) {
  TFailingBuffer Buffer(Pattern(100000));
  std::istream Stream(&Buffer);
  ReadRest<std::vector<char>>(Stream);
  EXPECT_TRUE(Stream.bad());
}
