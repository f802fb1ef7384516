// Text is UTF-8 everywhere; typing and erasing work on whole characters
// (code points), never on single bytes of a multi-byte one.
#pragma once

#include <cstddef>
#include <string>

namespace zendrik {

// The UTF-8 bytes of one character; a value that is no character (a
// surrogate or beyond U+10FFFF) gives U+FFFD.
std::string EncodeUtf8(char32_t Ch);

// The characters of a UTF-8 text, as SDL's text-input events deliver it; a
// byte that starts no well-formed sequence reads as U+FFFD.
std::u32string DecodeUtf8(const std::string& Text);

// Where the last character of Text begins: the start of a well-formed
// sequence that ends the text, or the last byte when the text ends in a
// malformed one (so erasing always makes progress). 0 for the empty text.
size_t LastCharStart(const std::string& Text);

// Text cut to at most MaxBytes bytes at a character boundary: a character
// that would not fit whole is left out, never stored in part.
std::string CutUtf8(const std::string& Text, size_t MaxBytes);

// Text without a character cut short at its end (the lead byte of a
// sequence and fewer continuation bytes than it announces), as text cut at
// a byte count leaves it; anything else stays as it is.
std::string WithoutCutCharacter(const std::string& Text);

}  // namespace zendrik
