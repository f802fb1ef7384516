// Music in a readable notation (described in content/music/README.md):
// instruments synthesised from sound recipes, riffs, patterns of notes per
// channel and an order list, compiled into an XM module.
#pragma once

#include "synth/SourceFile.h"
#include "xmcompose/XMModule.h"

namespace zendrik {

// Fails with ESourceError naming the line of anything it cannot read.
TXMModule CompileTune(const TSourceFile& File);

}  // namespace zendrik
