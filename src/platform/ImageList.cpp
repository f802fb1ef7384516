#include "platform/ImageList.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

#include "platform/ListFile.h"
#include "platform/PixelCopy.h"

namespace zendrik {

namespace {

// The decoder sets aside what the header declares: a PNG of a few hundred
// bytes may declare gigapixels. Larger pictures are refused before decoding.
constexpr uint32_t MaxPictureSide = 8192;
constexpr uint64_t MaxPicturePixels = uint64_t{1} << 24;

uint32_t BigEndian32(const std::vector<uint8_t>& Data, size_t At) {
  return static_cast<uint32_t>(Data[At]) << 24 | static_cast<uint32_t>(Data[At + 1]) << 16 |
         static_cast<uint32_t>(Data[At + 2]) << 8 | static_cast<uint32_t>(Data[At + 3]);
}

// The picture of a list item; raises the list's error naming the item when
// there is none to be had.
std::unique_ptr<TDXSurface> ItemPicture(const TImageItemData& Item, const std::string& Path) {
  // The signature, then the IHDR chunk: length, type, width and height.
  static constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const std::vector<uint8_t>& Png = Item.Png;
  if (Png.size() >= 24 && std::memcmp(Png.data(), Signature, 8) == 0 &&
      std::memcmp(Png.data() + 12, "IHDR", 4) == 0) {
    const uint32_t Width = BigEndian32(Png, 16), Height = BigEndian32(Png, 20);
    if (Width > MaxPictureSide || Height > MaxPictureSide ||
        uint64_t{Width} * Height > MaxPicturePixels) {
      ListItemDamaged(
          Path, Item.Name,
          Format("picture of %ux%u pixels, beyond %u on a side or %llu in all", Width, Height,
                 MaxPictureSide, static_cast<unsigned long long>(MaxPicturePixels)));
    }
  }
  SDL_RWops* Ops = SDL_RWFromConstMem(Png.data(), static_cast<int>(Png.size()));
  SDL_Surface* Picture = Ops && IMG_isPNG(Ops) ? IMG_LoadPNG_RW(Ops) : nullptr;
  if (Ops) SDL_RWclose(Ops);
  if (!Picture) ListItemDamaged(Path, Item.Name, "no readable PNG picture");
  return std::make_unique<TDXSurface>(Picture);
}

}  // namespace

// ---- TPictureCollectionItem ----

void TPictureCollectionItem::SetName(const std::string& Value) {
  if (Value == name_) return;
  name_ = Value;
  owner_.names_.Invalidate();
}

void TPictureCollectionItem::SetTransparentColor(uint32_t Value) {
  Value &= 0xFFFFFF;
  if (Value == transparentColor_) return;
  transparentColor_ = Value;
  // The see-through parts of an alpha picture take the new colour.
  if (Prepared()) Restore();
}

void TPictureCollectionItem::SetPicture(std::unique_ptr<TDXSurface> Picture) {
  picture_ = std::move(Picture);
  surface_.reset();
  prepared_ = false;
  ink_.clear();
  if (owner_.CanPrepare()) Restore();
}

const TDXSurface* TPictureCollectionItem::Picture() const {
  return picture_ ? picture_.get() : surface_.get();
}

int TPictureCollectionItem::Width() const {
  if (PatternWidth > 0) return PatternWidth;
  return Picture() ? Picture()->Width() : 0;
}

int TPictureCollectionItem::Height() const {
  if (PatternHeight > 0) return PatternHeight;
  return Picture() ? Picture()->Height() : 0;
}

int TPictureCollectionItem::Columns() const {
  if (!Picture()) return 0;
  const int Pattern = Width(), Step = Pattern + SkipWidth;
  if (Step <= 0) return 0;
  // The last pattern needs no gap after it.
  return Picture()->Width() / Step + (Picture()->Width() % Step == Pattern ? 1 : 0);
}

int TPictureCollectionItem::Rows() const {
  if (!Picture()) return 0;
  const int Pattern = Height(), Step = Pattern + SkipHeight;
  if (Step <= 0) return 0;
  return Picture()->Height() / Step + (Picture()->Height() % Step == Pattern ? 1 : 0);
}

int TPictureCollectionItem::PatternCount() const { return Columns() * Rows(); }

TRect TPictureCollectionItem::PatternRect(int Index) const {
  if (Index < 0 || Index >= PatternCount()) return {};
  const int Column = Index % Columns(), Row = Index / Columns();
  const int X = Column * (Width() + SkipWidth), Y = Row * (Height() + SkipHeight);
  return {X, Y, X + Width(), Y + Height()};
}

TDXSurface* TPictureCollectionItem::PatternSurface(int Index) const {
  if (!prepared_ || Index < 0 || Index >= PatternCount()) return nullptr;
  return surface_.get();
}

void TPictureCollectionItem::Draw(TDXSurface* Dest, int X, int Y, int PatternIndex) {
  TDXSurface* Source = PatternSurface(PatternIndex);
  if (!Dest || !Source) return;
  const TRect Pattern = PatternRect(PatternIndex);
  if (!Transparent) {
    Dest->Draw(X, Y, *Source, Pattern, false);
    return;
  }
  // Only the visible pixels are copied: a frame around a see-through
  // window costs its frame, not the window.
  const TInkRuns& Runs = Ink(PatternIndex);
  if (CopiesPlainly(Source->Handle(), Dest->Handle())) {
    Runs.Draw(Source->Handle(), Dest->Handle(), X, Y);
    return;
  }
  const TRect Bounds = Runs.Bounds();
  Dest->Draw(X + Bounds.Left - Pattern.Left, Y + Bounds.Top - Pattern.Top, *Source, Bounds, true);
}

TRect TPictureCollectionItem::SolidRect(int PatternIndex) {
  if (!PatternSurface(PatternIndex)) return {};
  if (!Transparent) return {0, 0, Width(), Height()};
  return Ink(PatternIndex).SolidBand();
}

std::optional<bool> TPictureCollectionItem::InkTouches(int PatternIndex, int X, int Y,
                                                       TPictureCollectionItem& Other,
                                                       int OtherPattern, int OtherX, int OtherY) {
  if (!PatternSurface(PatternIndex) || !Other.PatternSurface(OtherPattern)) return std::nullopt;
  // A picture locked by someone else cannot be read: no contact, as when
  // its pixels are read one by one.
  if (surface_->LockCount() > 0 || Other.surface_->LockCount() > 0) return false;
  return Ink(PatternIndex).Touches(X, Y, Other.Ink(OtherPattern), OtherX, OtherY);
}

const TInkRuns& TPictureCollectionItem::Ink(int PatternIndex) {
  if (ink_.empty()) ink_.resize(static_cast<size_t>(PatternCount()));
  std::unique_ptr<TInkRuns>& Cached = ink_[static_cast<size_t>(PatternIndex)];
  if (!Cached) {
    Cached = std::make_unique<TInkRuns>(surface_->Handle(), PatternRect(PatternIndex),
                                        surface_->ColorKey());
  }
  return *Cached;
}

void TPictureCollectionItem::StretchDraw(TDXSurface* Dest, const TRect& DestRect,
                                         int PatternIndex) {
  TDXSurface* Source = PatternSurface(PatternIndex);
  if (!Dest || !Source) return;
  Dest->StretchDraw(DestRect, *Source, PatternRect(PatternIndex), Transparent);
}

void TPictureCollectionItem::Restore() {
  ink_.clear();
  if (!picture_) {
    // The prepared pixels are all there is, and hold for any display; its
    // see-through pixels take a new transparent colour.
    if (surface_ && surface_->TransparentColor() != transparentColor_) {
      const uint32_t Old = surface_->ColorKey();
      surface_->SetTransparentColor(transparentColor_);
      const uint32_t New = surface_->ColorKey();
      SDL_Surface* Pixels = surface_->Handle();
      for (int Y = 0; Y < Pixels->h; ++Y) {
        uint32_t* Row = RowOf(Pixels, Y);
        for (int X = 0; X < Pixels->w; ++X) {
          if (Row[X] == Old) Row[X] = New;
        }
      }
    }
    prepared_ = surface_ != nullptr;
    return;
  }
  surface_.reset();
  auto Prepared = std::make_unique<TDXSurface>(picture_->Width(), picture_->Height(), 32);
  Prepared->SetTransparentColor(transparentColor_);
  SDL_Surface* From = picture_->Handle();
  Uint32 Key = 0;
  const bool SeeThrough =
      SDL_ISPIXELFORMAT_ALPHA(From->format->format) || SDL_GetColorKey(From, &Key) == 0;
  if (SeeThrough) {
    // Alpha blended over the transparent colour: fully see-through pixels
    // become exactly that colour and are skipped when drawn.
    Prepared->Fill(transparentColor_);
    SDL_SetSurfaceBlendMode(From, SDL_BLENDMODE_BLEND);
  }
  SDL_BlitSurface(From, nullptr, Prepared->Handle(), nullptr);
  SDL_SetSurfaceBlendMode(From, SDL_BLENDMODE_NONE);
  // The unused byte is 0, as SDL's keyed blit would write it: drawing the
  // visible pixels is then a plain copy of them.
  SDL_Surface* Pixels = Prepared->Handle();
  for (int Y = 0; Y < Pixels->h; ++Y) {
    uint32_t* Row = RowOf(Pixels, Y);
    for (int X = 0; X < Pixels->w; ++X) Row[X] &= 0xFFFFFF;
  }
  surface_ = std::move(Prepared);
  prepared_ = true;
  // Drawing needs only the prepared pixels: the picture goes, which halves
  // what pictures hold. (The program sets the transparent colour before the
  // picture; a colour set later reaches the fully see-through pixels only.)
  picture_.reset();
}

void TPictureCollectionItem::Finalize() {
  // The prepared pixels stay: they are the picture now.
  prepared_ = false;
  ink_.clear();
}

// ---- TDXImageList ----

TDXImageList::TDXImageList(TDXDraw* DXDraw) { SetDXDraw(DXDraw); }

TDXImageList::~TDXImageList() { SetDXDraw(nullptr); }

void TDXImageList::SetDXDraw(TDXDraw* Value) { dxDraw_.Bind(Value); }

void TDXImageList::Notification(TDXDraw*, TDXDrawNotifyType NotifyType) {
  switch (NotifyType) {
    case TDXDrawNotifyType::dxntDestroying:
      dxDraw_.Bind(nullptr);
      for (auto& Item : items_) Item->Finalize();
      break;
    case TDXDrawNotifyType::dxntInitialize:
      for (auto& Item : items_) Item->Restore();
      break;
    case TDXDrawNotifyType::dxntFinalize:
      for (auto& Item : items_) Item->Finalize();
      break;
    default:
      break;
  }
}

TPictureCollectionItem* TDXImageList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) {
    throw EListError(Format("List index out of bounds (%d)", Index));
  }
  return items_[static_cast<size_t>(Index)].get();
}

TPictureCollectionItem* TDXImageList::Find(const std::string& Name) const {
  TPictureCollectionItem* Item = names_.Find(items_, Name);
  if (!Item) throw EDXImageListError(Format("Image '%s' not found", Name.c_str()));
  return Item;
}

TPictureCollectionItem* TDXImageList::Add() {
  items_.push_back(std::make_unique<TPictureCollectionItem>(*this));
  names_.Invalidate();
  return items_.back().get();
}

void TDXImageList::Clear() {
  items_.clear();
  names_.Invalidate();
}

void TDXImageList::LoadFromFile(const std::string& Path) {
  std::vector<TImageItemData> Data = ReadImageListFile(Path);
  std::vector<std::unique_ptr<TDXSurface>> Pictures;
  for (const TImageItemData& Item : Data) Pictures.push_back(ItemPicture(Item, Path));
  Clear();
  for (size_t I = 0; I < Data.size(); ++I) {
    TPictureCollectionItem* Item = Add();
    Item->SetName(Data[I].Name);
    Item->PatternWidth = Data[I].PatternWidth;
    Item->PatternHeight = Data[I].PatternHeight;
    Item->SkipWidth = Data[I].SkipWidth;
    Item->SkipHeight = Data[I].SkipHeight;
    Item->Transparent = Data[I].Transparent;
    Item->SetTransparentColor(Data[I].TransparentColor);
    Item->SystemMemory = Data[I].SystemMemory;
    Item->SetPicture(std::move(Pictures[I]));
  }
}

TColorTable TDXImageList::MakeColorTable() const {
  static const TPaletteEntry System[16] = {
      {0, 0, 0, 0},       {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0},
      {0, 0, 128, 0},     {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0},
      {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},   {255, 255, 0, 0},
      {0, 0, 255, 0},     {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0}};
  TColorTable Table{};
  std::set<uint32_t> Used;
  for (int I = 0; I < 8; ++I) {
    Table[I] = System[I];
    Table[248 + I] = System[8 + I];
  }
  for (const TPaletteEntry& Entry : System)
    Used.insert(RGBColor(Entry.Red, Entry.Green, Entry.Blue));
  int Next = 8;
  for (const auto& Item : items_) {
    const TDXSurface* Picture = Item->Picture();
    if (!Picture) continue;
    for (int Y = 0; Y < Picture->Height() && Next < 248; ++Y) {
      for (int X = 0; X < Picture->Width() && Next < 248; ++X) {
        const uint32_t Color = Picture->Pixel(X, Y);
        if (Used.insert(Color).second) {
          Table[static_cast<size_t>(Next++)] = {RedOf(Color), GreenOf(Color), BlueOf(Color), 0};
        }
      }
    }
  }
  return Table;
}

}  // namespace zendrik
