// Graphic and sound schemes: images ask for item Index of the list with a
// small identifier, and the scheme the game installs at start-up maps the
// identifiers to the lists the main window loaded.
#pragma once

#include <memory>

#include "support/ClassListEx.h"
#include "support/Exceptions.h"
#include "support/Object.h"

namespace zendrik {

class TDXImageList;
class TDXWaveList;
class TPictureCollectionItem;
class TWaveCollectionItem;

// A call of an operation that a base class leaves to its descendants.
class EAbstractError : public Exception {
 public:
  EAbstractError() : Exception("Abstract Error") {}
  const char* ClassName() const override { return "EAbstractError"; }
};

class TGraphicScheme : public TObject {
 public:
  const char* ClassName() const override { return "TGraphicScheme"; }
  // Abstract here: raises EAbstractError.
  virtual TPictureCollectionItem* GetImage(int Index, int GraphicId);
};

// 0 damage flashes, 1 explosions, 2 shots, 3 ships, 4 bonus carriers; any
// other identifier raises "Invalid Graphic ID %d".
class TZKGraphicScheme : public TGraphicScheme {
 public:
  const char* ClassName() const override { return "TZKGraphicScheme"; }
  TPictureCollectionItem* GetImage(int Index, int GraphicId) override;
};

class TSoundScheme : public TObject {
 public:
  const char* ClassName() const override { return "TSoundScheme"; }
  // Abstract here: raises EAbstractError.
  virtual TWaveCollectionItem* GetSound(int Index, int SoundId);
};

// 0 damage sounds, 1 explosion sounds; any other identifier raises
// "Invalid Sound ID %d".
class TZKSoundScheme : public TSoundScheme {
 public:
  const char* ClassName() const override { return "TZKSoundScheme"; }
  TWaveCollectionItem* GetSound(int Index, int SoundId) override;
};

using TGraphicSchemeClass = TClassListEx<TGraphicScheme>::TClassRef;
using TSoundSchemeClass = TClassListEx<TSoundScheme>::TClassRef;

// The class reference of TScheme, a descendant of TBase.
template <class TBase, class TScheme>
typename TClassListEx<TBase>::TClassRef SchemeClassOf(const char* Name) {
  return {Name, [] { return std::unique_ptr<TBase>(std::make_unique<TScheme>()); }};
}

// The scheme classes of the program: TGraphicScheme and TSoundScheme until
// the game's start-up installs its own.
extern TGraphicSchemeClass GraphicSchemeClass;
extern TSoundSchemeClass SoundSchemeClass;

// The lists the schemes map to, set by the main window before any lookup.
inline TDXImageList* DamageImageList = nullptr;
inline TDXImageList* ExplosionImageList = nullptr;
inline TDXImageList* ShootsImageList = nullptr;
inline TDXImageList* UnitsImageList = nullptr;
inline TDXImageList* BonusImageList = nullptr;
inline TDXWaveList* DamagesDXWaveList = nullptr;
inline TDXWaveList* ExplosionsDXWaveList = nullptr;

// Creates its scheme from the class reference on the first lookup, even one
// that fails, and keeps it.
class TGraphicSchemeLookup {
 public:
  explicit TGraphicSchemeLookup(const TGraphicSchemeClass& SchemeClass)
      : schemeClass_(SchemeClass) {}
  TGraphicScheme& Scheme();
  TPictureCollectionItem* GetImage(int Index, int GraphicId) {
    return Scheme().GetImage(Index, GraphicId);
  }

 private:
  const TGraphicSchemeClass& schemeClass_;
  std::unique_ptr<TGraphicScheme> scheme_;
};

// The lookup of the images: the program's one scheme, made from
// GraphicSchemeClass.
TPictureCollectionItem* GetImage(int Index, int GraphicId);

}  // namespace zendrik
