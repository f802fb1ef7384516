// Reading sound recipes from their readable text (the format is described in
// content/sounds/README.md), and the note names that recipes and music share.
#pragma once

#include <string>

#include "synth/SourceFile.h"
#include "synth/Synth.h"

namespace zendrik {

// "C4", "F#3", "Bb2": letter, optional sharp or flat, octave 0..9. Semitone
// counts from C0; false for anything else.
bool ParseNoteName(const std::string& Text, int& Semitone);
// Equal temperament with A4 (semitone 57) at 440 Hz.
double NoteFrequency(int Semitone);

// Applies one "key = value" line to the sound as a whole (length, rate, peak,
// seed, echo). False when the key is not one of these; a bad value fails with
// the file's line.
bool ReadSoundKey(const TSourceFile& File, const TSourceLine& Line, const std::string& Key,
                  const std::string& Value, TSoundRecipe& Recipe);
// The same for the keys of one layer (wave, freq, envelope, filter, ...).
bool ReadLayerKey(const TSourceFile& File, const TSourceLine& Line, const std::string& Key,
                  const std::string& Value, TLayer& Layer);
// Adds the layer that a "[layer]" section describes.
void ReadLayerSection(const TSourceFile& File, const TSourceSection& Section, TSoundRecipe& Recipe);

// A whole sound effect file: the sound's keys first, where layer keys make
// its first layer, then any number of "[layer]" sections.
TSoundRecipe ReadSoundRecipe(const TSourceFile& File);

}  // namespace zendrik
