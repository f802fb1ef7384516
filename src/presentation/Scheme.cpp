/*
 * Defines the program's scheme class references and the concrete schemes. Each scheme maps a small
 * identifier to one of the global image or wave lists and raises an exception for an unknown
 * identifier or a list still null. Image lookups go through one static lookup that creates its
 * scheme on first use.
 */
#include "presentation/Scheme.h"

#include "platform/ImageList.h"
#include "platform/WaveList.h"

namespace zendrik {

TGraphicSchemeClass GraphicSchemeClass =
    SchemeClassOf<TGraphicScheme, TGraphicScheme>("TGraphicScheme");
TSoundSchemeClass SoundSchemeClass = SchemeClassOf<TSoundScheme, TSoundScheme>("TSoundScheme");

TPictureCollectionItem* TGraphicScheme::GetImage(int, int) { throw EAbstractError(); }

TPictureCollectionItem* TZKGraphicScheme::GetImage(int Index, int GraphicId) {
  TDXImageList* const Lists[] = {DamageImageList, ExplosionImageList, ShootsImageList,
                                 UnitsImageList, BonusImageList};
  // The bound is taken from the array, so the valid identifiers follow its length.
  if (GraphicId < 0 || GraphicId >= static_cast<int>(std::size(Lists))) {
    throw ExException("Invalid Graphic ID %d", GraphicId);
  }
  TDXImageList* List = Lists[GraphicId];
  if (!List) throw ExException("No image list for graphic ID %d", GraphicId);
  return List->Items(Index);
}

TWaveCollectionItem* TSoundScheme::GetSound(int, int) { throw EAbstractError(); }

TWaveCollectionItem* TZKSoundScheme::GetSound(int Index, int SoundId) {
  TDXWaveList* const Lists[] = {DamagesDXWaveList, ExplosionsDXWaveList};
  if (SoundId < 0 || SoundId >= static_cast<int>(std::size(Lists))) {
    throw ExException("Invalid Sound ID %d", SoundId);
  }
  TDXWaveList* List = Lists[SoundId];
  if (!List) throw ExException("No wave list for sound ID %d", SoundId);
  return List->Items(Index);
}

TGraphicScheme& TGraphicSchemeLookup::Scheme() {
  if (!scheme_) scheme_ = schemeClass_.Create();
  return *scheme_;
}

TPictureCollectionItem* GetImage(int Index, int GraphicId) {
  // The lookup holds a reference to GraphicSchemeClass. An installation made before the first call
  // is used, but one made after the scheme exists is not.
  static TGraphicSchemeLookup Lookup(GraphicSchemeClass);
  return Lookup.GetImage(Index, GraphicId);
}

}  // namespace zendrik
