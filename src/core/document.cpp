/*
 * Carries file commands from the message map to the registered hooks, keeps the list of embedded
 * items, and turns an item's change notices and reported size into redraws, owner events and a
 * modified design. An item enters the list in its constructor and leaves it in its destructor
 * through the document pointer it was given, so a document has to outlive its items. The hooks and
 * the current document are plain pointers held here without ownership.
 */
#include "core/document.h"

#include <algorithm>
#include <utility>

#include "core/controltable.h"
#include "core/persist.h"
#include "core/scene.h"
#include "platform/stringtable.h"
#include "util/appservices.h"

namespace {

// Built on first use, so a call made before any registration still gets a valid object.
DocumentHooks& BaseHooks() {
  static DocumentHooks hooks;
  return hooks;
}

DocumentHooks* gHooks = nullptr;
Doc* gDoc = nullptr;

// The text of "embedded documents cannot be opened here".
constexpr int kIdEmbeddingUnavailable = 9990;

void MarkDesignModified() {
  if (Scene* scene = GetScene()) scene->SetModified();
}

}  // namespace

// ---------------------------------------------------------------------------
// Hooks

DocumentHooks::~DocumentHooks() = default;

void DocumentHooks::ShowEmbeddingUnavailable() {
  GetAppServices()->Log(platform::LoadString(kIdEmbeddingUnavailable));
}

DocumentHooks* GetDocumentHooks() { return gHooks ? gHooks : &BaseHooks(); }

// The result is null, not the base object, when nothing was registered, so it can be passed back
// later to restore the earlier state.
DocumentHooks* SetDocumentHooks(DocumentHooks* hooks) {
  return std::exchange(gHooks, hooks);
}

// ---------------------------------------------------------------------------
// Doc

Doc::~Doc() {
  // Destroying a document other than the registered one leaves the registration alone.
  if (gDoc == this) gDoc = nullptr;
}

bool Doc::OnNewDocument() {
  modified_ = false;
  return true;
}

bool Doc::OnCommand(int commandId) {
  DocumentHooks* hooks = GetDocumentHooks();
  switch (commandId) {
    case kCmdNew: hooks->FileNew(); return true;
    case kCmdOpen: hooks->FileOpen(); return true;
    case kCmdSave: hooks->FileSave(); return true;
    case kCmdSaveAs: hooks->FileSaveAs(); return true;
    case kCmdEditLinks: hooks->EditLinks(); return true;
    default: return false;
  }
}

void Doc::AddItem(OleItem* item) {
  if (item && std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
}

void Doc::RemoveItem(OleItem* item) {
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
}

Doc* GetDoc() { return gDoc; }

Doc* SetDoc(Doc* doc) { return std::exchange(gDoc, doc); }

// ---------------------------------------------------------------------------
// OleItem

OleItem::OleItem(Doc* doc) : doc_(doc) {
  if (doc_) doc_->AddItem(this);
}

OleItem::~OleItem() {
  if (doc_) doc_->RemoveItem(this);
}

void OleItem::OnChange(int code, uint32_t parameter) {
  if (code == 0) {
    needsRedraw_ = true;
    UpdateExtent();
    Control* owner = owner_.Get();
    if (owner && owner->IsObject()) {
      if (ControlTable* table = ControlTable::Current()) table->PostEvent({owner_, 1, 0});
    }
  }
  GetDocumentHooks()->InvalidateView();
}

PixelRect OleItem::OnGetItemPosition() const {
  return {kPositionX, kPositionY, kPositionX + width_, kPositionY + height_};
}

bool OleItem::OnChangeItemPosition(const PixelRect& rect) {
  // Just the size is kept: (50, 40, 250, 140) makes the item 200 by 100, still placed at the fixed
  // corner. A side of 0 is accepted; a negative one is refused before anything changes.
  const int width = rect.Width();
  const int height = rect.Height();
  if (width < 0 || height < 0) return false;
  width_ = width;
  height_ = height;
  needsRedraw_ = true;
  MarkDesignModified();
  return true;
}

void OleItem::SetExtent(int width, int height) {
  width_ = width > 0 ? width : 100;
  height_ = height > 0 ? height : 100;
  needsRedraw_ = true;
}

void OleItem::SetReportedExtent(int himetricWidth, int himetricHeight) {
  hasExtent_ = true;
  himetricWidth_ = himetricWidth;
  himetricHeight_ = himetricHeight;
}

void OleItem::UpdateExtent() {
  if (!hasExtent_) return;
  auto toPixels = [this](int himetric) {
    // Rounds to the nearest pixel by adding half an inch's units before dividing, in 64 bits so
    // that the product cannot overflow. At 96 dpi, 1000 units give (96000 + 1270) / 2540 = 38.
    return static_cast<int>((static_cast<int64_t>(himetric) * dpi_ + kHimetricPerInch / 2) /
                            kHimetricPerInch);
  };
  const int width = toPixels(himetricWidth_);
  const int height = toPixels(himetricHeight_);
  // An unchanged size stops here, so a mere content change does not mark the design modified.
  if (width == width_ && height == height_) return;
  if (state_ == kActive || state_ == kActiveUI) return;
  width_ = width;
  height_ = height;
  MarkDesignModified();
  GetDocumentHooks()->InvalidateView();
  needsRedraw_ = true;
}

bool OleItem::DoVerb(int verb) {
  AppLog("Embedded document verb %d refused: no embedding on this system", verb);
  GetDocumentHooks()->ShowEmbeddingUnavailable();
  return false;
}

bool OleItem::Load(PersistStream& stream) {
  std::vector<uint8_t> bytes;
  stream.ReadBlob(bytes);
  // Whatever was read replaces the former bytes; an empty blob therefore clears the item and gives
  // false.
  bytes_ = std::move(bytes);
  return !bytes_.empty();
}

void OleItem::Save(PersistStream& stream) const {
  stream.WriteBlob(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
}
