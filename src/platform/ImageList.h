// Named pictures, each a grid of equal patterns (animation frames) that the
// game draws onto the back buffer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DXDraw.h"
#include "platform/InkRuns.h"
#include "platform/NameIndex.h"
#include "platform/NotifyBinding.h"
#include "platform/Surface.h"
#include "support/Exceptions.h"
#include "support/Object.h"

namespace zendrik {

class EDXImageListError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EDXImageListError"; }
};

class TDXImageList;

class TPictureCollectionItem : public TObject {
 public:
  explicit TPictureCollectionItem(TDXImageList& Owner) : owner_(Owner) {}
  const char* ClassName() const override { return "TPictureCollectionItem"; }

  const std::string& Name() const { return name_; }
  void SetName(const std::string& Value);

  int PatternWidth = 0;  // 0: the picture's width
  int PatternHeight = 0;
  int SkipWidth = 0;  // gap between two patterns
  int SkipHeight = 0;
  bool Transparent = true;
  uint32_t TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(uint32_t Value);
  bool SystemMemory = true;  // every surface here lives in system memory

  // The picture as loaded, or the same pixels prepared where those are
  // all that is kept; none before a picture is set.
  const TDXSurface* Picture() const;
  // Takes the picture; the item must be prepared again to show it. A picture
  // with an alpha channel shows its see-through parts in the transparent colour.
  // Once prepared, only the prepared pixels are kept.
  void SetPicture(std::unique_ptr<TDXSurface> Picture);

  // The pattern size, or the picture's size where no pattern size is set.
  int Width() const;
  int Height() const;
  int PatternCount() const;
  // The rectangle of a pattern in PatternSurface; (0, 0, 0, 0) out of range.
  TRect PatternRect(int Index) const;
  // The prepared surface that holds the pattern; none out of range or
  // before the item is prepared.
  TDXSurface* PatternSurface(int Index) const;

  // Draw nothing for a pattern out of range or an item not prepared.
  void Draw(TDXSurface* Dest, int X, int Y, int PatternIndex);
  void StretchDraw(TDXSurface* Dest, const TRect& DestRect, int PatternIndex);
  // Where pattern PatternIndex is opaque whatever lies beneath, from its
  // top-left corner: all of it for an opaque picture, else the solid band of
  // its visible pixels; empty out of range or not prepared.
  TRect SolidRect(int PatternIndex);
  // Whether a visible pixel of pattern PatternIndex drawn at X, Y lies on
  // one of Other's pattern OtherPattern drawn at OtherX, OtherY; none when
  // either pattern is out of range or not prepared.
  std::optional<bool> InkTouches(int PatternIndex, int X, int Y, TPictureCollectionItem& Other,
                                 int OtherPattern, int OtherX, int OtherY);

  // Makes the surface that drawing uses; Finalize keeps it but shows
  // nothing until the next Restore.
  void Restore();
  void Finalize();
  bool Prepared() const { return prepared_; }

 private:
  int Columns() const;
  int Rows() const;

  TDXImageList& owner_;
  std::string name_;
  uint32_t transparentColor_ = 0;
  // The picture, kept until it is prepared.
  std::unique_ptr<TDXSurface> picture_;
  // The prepared pixels; kept while not prepared once they are all there is.
  std::unique_ptr<TDXSurface> surface_;
  bool prepared_ = false;
  // The visible pixels of a pattern, found the first time it is drawn.
  const TInkRuns& Ink(int PatternIndex);
  std::vector<std::unique_ptr<TInkRuns>> ink_;
};

class TDXImageList : public TObject {
 public:
  explicit TDXImageList(TDXDraw* DXDraw = nullptr);
  ~TDXImageList() override;
  const char* ClassName() const override { return "TDXImageList"; }

  // The display the items are prepared for; they follow its initialisation.
  TDXDraw* DXDraw() const { return dxDraw_.Get(); }
  void SetDXDraw(TDXDraw* Value);

  int Count() const { return static_cast<int>(items_.size()); }
  TPictureCollectionItem* Items(int Index) const;
  // Ignores letter case; a missing name fails with "Image '%s' not found".
  TPictureCollectionItem* Find(const std::string& Name) const;
  TPictureCollectionItem* Add();
  void Clear();

  // Replaces the items by those of a .dxg file and prepares them when the
  // display is initialised. A file that cannot be read or is damaged raises
  // EListFileError naming it and leaves the list as it was; so does an item
  // whose PNG cannot be read or is larger than 8192 pixels on a side or
  // 16,777,216 in all.
  void LoadFromFile(const std::string& Path);

  // Entries 0-7 and 248-255 hold the fixed system colours; the free entries
  // take the distinct colours of the pictures in list order.
  TColorTable MakeColorTable() const;

 private:
  friend class TPictureCollectionItem;
  void Notification(TDXDraw* Sender, TDXDrawNotifyType NotifyType);
  bool CanPrepare() const { return DXDraw() && DXDraw()->Initialized(); }

  TNotifyBinding<TDXDraw, TDXDrawNotifyType> dxDraw_{
      this, [this](TDXDraw* Sender, TDXDrawNotifyType Type) { Notification(Sender, Type); }};
  std::vector<std::unique_ptr<TPictureCollectionItem>> items_;
  TNameIndex<TPictureCollectionItem> names_;
};

}  // namespace zendrik
