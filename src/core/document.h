#pragma once
// The application's document and its embedded-document items.
//
// The design lives in the Scene; the document only carries the file
// commands to the main window and keeps the list of embedded documents
// (OLE items) that plan objects show. This system has no OLE: an item
// keeps the bytes it was stored with and writes them back unchanged, so a
// design that carries embedded documents loses none of them, and it shows
// as a placeholder; it cannot be opened or edited here.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/control.h"

class OleItem;
class PersistStream;

// What the document and its items need above the model: the main window's
// file commands, the view's repaint and the messages. The interface
// registers an implementation; without one nothing is shown.
class DocumentHooks {
 public:
  virtual ~DocumentHooks();
  // The main window's handlers of New, Open, Save and Save As.
  virtual void FileNew() {}
  virtual void FileOpen() {}
  virtual void FileSave() {}
  virtual void FileSaveAs() {}
  // The links dialog of embedded documents (cancel-link button disabled).
  virtual void EditLinks() {}
  // The view's window repaints.
  virtual void InvalidateView() {}
  // The embedded document cannot be opened on this system (string 9990).
  virtual void ShowEmbeddingUnavailable();
};

DocumentHooks* GetDocumentHooks();
// Null restores the base class; returns the previous registration.
DocumentHooks* SetDocumentHooks(DocumentHooks* hooks);

// A rectangle in device pixels.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const PixelRect&) const = default;
};

class Doc {
 public:
  // Command ids of the file menu and of Edit Links.
  static constexpr int kCmdNew = 57600;
  static constexpr int kCmdOpen = 57601;
  static constexpr int kCmdSave = 57603;
  static constexpr int kCmdSaveAs = 57604;
  static constexpr int kCmdEditLinks = 57857;

  Doc() = default;
  ~Doc();
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;

  // A new design: clears the document's modified flag; true.
  bool OnNewDocument();
  // Sends a command of the message map to its handler; false for any other
  // command.
  bool OnCommand(int commandId);

  bool IsModified() const { return modified_; }
  void SetModified(bool on) { modified_ = on; }
  // Items live in compound-file storage.
  bool IsCompoundFile() const { return true; }

  // The document's items (not owned: each lives as long as the plan object
  // that keeps it). An item registers itself when made.
  const std::vector<OleItem*>& Items() const { return items_; }
  void AddItem(OleItem* item);
  void RemoveItem(OleItem* item);
  // The item active in place: never one on this system.
  OleItem* GetInPlaceActiveItem() const { return nullptr; }

 private:
  bool modified_ = false;
  std::vector<OleItem*> items_;
};

// The application's document (null before the main window made one).
Doc* GetDoc();
Doc* SetDoc(Doc* doc);

class OleItem {
 public:
  // Item states; 3 and 4 are open or active in place.
  enum State : int { kEmpty = 0, kLoaded = 1, kOpen = 2, kActive = 3, kActiveUI = 4 };
  // Verbs.
  static constexpr int kVerbShow = -1;
  static constexpr int kVerbOpen = -2;
  static constexpr int kVerbHide = -3;
  // The item's place in the view.
  static constexpr int kPositionX = 30;
  static constexpr int kPositionY = 30;
  // HIMETRIC units (0.01 mm) per inch.
  static constexpr int kHimetricPerInch = 2540;

  // Registers the item with the document (when there is one).
  explicit OleItem(Doc* doc = GetDoc());
  ~OleItem();
  OleItem(const OleItem&) = delete;
  OleItem& operator=(const OleItem&) = delete;

  // The plan object that shows the item.
  const ControlRef& GetOwner() const { return owner_; }
  void SetOwner(const ControlRef& owner) { owner_ = owner; }
  bool NeedsRedraw() const { return needsRedraw_; }
  void ClearNeedsRedraw() { needsRedraw_ = false; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The extent kept with the design (pixels); a side of 0 or less, or a
  // damaged one, reads as 100.
  void SetExtent(int width, int height);
  State GetState() const { return state_; }
  void SetState(State state) { state_ = state; }

  // The embedded document changed (code 0): redraw, take the extent, post
  // the owner (when it still is a scene object) an event of kind 1; the
  // view repaints for every code.
  void OnChange(int code, uint32_t parameter);
  // (30, 30, 30 + width, 30 + height).
  PixelRect OnGetItemPosition() const;
  // The item was moved or resized in place: the rectangle is re-based to
  // (30, 30); its size becomes the item's, the item redraws and the design
  // is marked modified. True when taken.
  bool OnChangeItemPosition(const PixelRect& rect);
  // Takes the extent the embedded document reports (HIMETRIC), converted to
  // pixels at the screen's resolution, unless the item is open or active in
  // place; a change marks the design modified and repaints.
  void UpdateExtent();
  // The extent the embedded document reports; none until one is known.
  void SetReportedExtent(int himetricWidth, int himetricHeight);
  // Pixels per inch of the screen used for the conversion.
  void SetScreenDpi(int dpi) { dpi_ = dpi > 0 ? dpi : 96; }

  // Runs a verb (show, open, hide): embedded documents cannot be opened on
  // this system, so every verb is refused with a message; false.
  bool DoVerb(int verb);

  // The stored item: its bytes as read ("NumBytes", "Data%d"), written back
  // unchanged.
  bool Load(PersistStream& stream);
  void Save(PersistStream& stream) const;
  const std::vector<uint8_t>& StoredBytes() const { return bytes_; }
  void SetStoredBytes(std::vector<uint8_t> bytes) { bytes_ = std::move(bytes); }

 private:
  Doc* doc_;
  ControlRef owner_;
  bool needsRedraw_ = true;
  int width_ = 100;
  int height_ = 100;
  State state_ = kLoaded;
  bool hasExtent_ = false;
  int himetricWidth_ = 0;
  int himetricHeight_ = 0;
  int dpi_ = 96;
  std::vector<uint8_t> bytes_;
};
