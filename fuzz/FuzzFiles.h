// Files for the loaders that read from a path: every fuzzing process works in
// a private folder of its own, removed when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zendrik::fuzz {

// The process's folder, created on the first call under $TMPDIR (else /tmp).
const std::string& FuzzFolder();
// Writes Size bytes of Data to Name inside FuzzFolder() and returns its path.
std::string WriteFuzzFile(const std::string& Name, const uint8_t* Data, size_t Size);
// The list loaders open SDL: without a screen or a sound card, its
// offscreen video and dummy audio drivers.
void UseHeadlessSdl();

}  // namespace zendrik::fuzz
