// Makes a picture rendered with an alpha channel fit the colour-key
// transparency of the image lists, where a pixel is either drawn or not and
// the pixel-exact collision test counts every pixel that differs from the
// transparent colour, black ($000000).
//
//   artkey --out FILE.png RENDERED.png
//
// A pixel at least KeepAlpha opaque becomes fully opaque, its colour blended
// over black: the soft fringe of a shape turns into a dark rim that reads as
// smooth against the dark scenery, instead of a half-transparent halo the
// lists cannot draw. A fainter pixel becomes fully transparent. An opaque
// pixel that comes out pure black is lifted to the darkest grey, so that it
// stays solid. The result keeps its alpha channel, now only 0 or 255.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr Uint8 KeepAlpha = 80;

void Key(SDL_Surface* Picture) {
  for (int Y = 0; Y < Picture->h; ++Y) {
    Uint8* Pixel = static_cast<Uint8*>(Picture->pixels) + Y * Picture->pitch;
    for (int X = 0; X < Picture->w; ++X, Pixel += 4) {
      // SDL_PIXELFORMAT_RGBA32 is R, G, B, A in memory on every machine.
      const unsigned Alpha = Pixel[3];
      if (Alpha < KeepAlpha) {
        std::memset(Pixel, 0, 4);
        continue;
      }
      for (int C = 0; C < 3; ++C) Pixel[C] = static_cast<Uint8>((Pixel[C] * Alpha + 127) / 255);
      if (Pixel[0] == 0 && Pixel[1] == 0 && Pixel[2] == 0) Pixel[0] = Pixel[1] = Pixel[2] = 1;
      Pixel[3] = 255;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[1], "--out") != 0) {
    std::fprintf(stderr, "usage: artkey --out FILE.png RENDERED.png\n");
    return 2;
  }
  const std::string Out = argv[2], In = argv[3];
  SDL_Surface* Loaded = IMG_Load(In.c_str());
  if (!Loaded) {
    std::fprintf(stderr, "artkey: cannot read %s: %s\n", In.c_str(), IMG_GetError());
    return 1;
  }
  SDL_Surface* Picture = SDL_ConvertSurfaceFormat(Loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(Loaded);
  if (!Picture) {
    std::fprintf(stderr, "artkey: cannot convert %s: %s\n", In.c_str(), SDL_GetError());
    return 1;
  }
  Key(Picture);
  // Written aside and renamed, so that a failed run leaves no half picture
  // for the next build to take as done.
  const std::string Part = Out + ".part";
  const bool Saved = IMG_SavePNG(Picture, Part.c_str()) == 0;
  SDL_FreeSurface(Picture);
  if (!Saved || std::rename(Part.c_str(), Out.c_str()) != 0) {
    std::fprintf(stderr, "artkey: cannot write %s: %s\n", Out.c_str(), IMG_GetError());
    std::remove(Part.c_str());
    return 1;
  }
  return 0;
}
