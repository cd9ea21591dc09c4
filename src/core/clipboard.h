#pragma once
// Copied selections: the text through which Copy, Cut, Paste, Paste in
// Place and the mirror tool's duplicate move scene objects, and the
// clipboard that carries it.
//
// A copied selection is a small design text that holds only the objects
// block: the byte-order mark, "FileVersion" 209 and the "[SceneObjects]"
// block of a temporary object list holding the copied objects (with the
// objects attached to them). On the clipboard it travels as those bytes
// under the scene's own format, whose name carries the product and the
// file version, so that another edition or version never reads it.
// Pasting reads the objects back by class name (only scene-object classes
// are made), moves them clear of their sources and adds them through one
// undoable PasteCmd.
//
// The scene's operations themselves (Copy, Cut, Paste, DuplicateSelection,
// SaveSelection, LoadSelection) are SceneClipboard's (sceneclipboard.h);
// what they need of the window system goes through the two interfaces
// below.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/point.h"

class Object;

// ---- The clipboard.

// The largest copied selection read from the clipboard or a file.
inline constexpr uint32_t kSelectionByteLimit = 256u << 20;


// The interface layer registers one backed by the system clipboard (one
// MIME type per format name); tests register a fake. Without one nothing
// can be copied or pasted.
class ClipboardService {
 public:
  virtual ~ClipboardService();
  // The clipboard offers data under the format.
  virtual bool HasFormat(const QString& format) const = 0;
  // Empties the clipboard and puts the bytes there under the format; false
  // when the clipboard cannot be written.
  virtual bool SetData(const QString& format, const QByteArray& bytes) = 0;
  // The bytes offered under the format; false when there are none or the
  // clipboard cannot be read.
  virtual bool GetData(const QString& format, QByteArray& out) const = 0;
};

ClipboardService* GetClipboardService();
// Returns the previous registration; null: none.
ClipboardService* SetClipboardService(ClipboardService* service);

// The scene's clipboard formats.
enum class ClipFormat : int {
  kObjects = 0,  // "Scene %s %d"
  kMaterial,     // "Material %s %d"
  kLineStyle,    // "LineStyle %s %d"
  kBrightness,   // "Brightness %s %d"
  kShape,        // "Shape %s %d"
};

// The format's name: its text formatted with the product's display name
// and the design file version ("Scene Hortane Pro 209").
QString ClipboardFormatName(ClipFormat format);
// The registered clipboard offers data in the format.
bool ClipboardHasFormat(ClipFormat format);

// ---- Raw transfers.
//
// One block of bytes in one format through the registered clipboard.
// Setting data empties the clipboard first, so each transfer leaves exactly
// one of the program's formats there. Every failure shows only in the
// result.

// The largest block a read takes from the clipboard; a larger one is
// refused as if the format were absent.
inline constexpr qsizetype kClipboardByteLimit = qsizetype(kSelectionByteLimit);

// The whole file (read raw: no byte-order mark is taken off) under the
// format; false when the file cannot be read or the clipboard written.
bool CopyFileToClipboard(const QString& path, const QString& format);
// The clipboard's data of the format written raw into the file, which is
// created or replaced; false when the format is absent (the file is then
// not touched), the block is empty or larger than kClipboardByteLimit, or
// the file cannot be written whole, in which case no file is left behind.
bool PasteClipboardToFile(const QString& path, const QString& format);
// Empties the clipboard and puts the bytes there; false when the clipboard
// cannot be written.
bool WriteClipboardData(const QByteArray& bytes, const QString& format);
// The clipboard's data of the format; false with out emptied when the
// format is absent, the block is empty or larger than the limit.
bool ReadClipboardData(const QString& format, QByteArray& out,
                       qsizetype limit = kClipboardByteLimit);

// ---- Copied texts (materials).
//
// A copied text travels as UTF-16 after its byte-order mark. A reader also
// takes UTF-8 without the mark, and stops at the first zero character, so
// that a text copied with its terminating zero reads as the text.

// The longest copied text a reader takes, in bytes: a material's text is a
// line or two, and anything larger on the clipboard is not one of ours.
inline constexpr qsizetype kClipboardTextByteLimit = 64 * 1024;

// The text of copied bytes (see above).
QString ClipboardTextOfBytes(const QByteArray& bytes);
// The material's text under the scene's material format; false when the
// clipboard cannot be written or the text would exceed the limit.
bool WriteClipboardMaterial(const QString& text);
// The copied material's text; false (text emptied) when there is none or
// its block is empty or larger than kClipboardTextByteLimit.
bool ReadClipboardMaterial(QString& text);

// ---- Placing pasted objects.

// What a paste with offset needs of the settings and the main view; the
// interface layer registers it. Without one the grid is 24 inches, every
// point counts as shown in the view and the grid starts at the origin.
class PastePlacement {
 public:
  virtual ~PastePlacement();
  // The design setting "GridSize" (inches).
  virtual float GetGridSize() const = 0;
  // View::PlaceInView: the point when the view shows it, else the ground
  // point under the middle of the view.
  virtual Point3 PlaceInView(const Point3& point) const = 0;
  // SnapPointToGrid: x and z rounded to the nearest multiple of the step
  // (z counted from the terrain's plan origin); y kept.
  virtual Point3 SnapToGrid(const Point3& point, float step) const = 0;
};

PastePlacement* GetPastePlacement();
// Returns the previous registration; null: the defaults.
PastePlacement* SetPastePlacement(PastePlacement* placement);

// The largest grid step a paste moves its copies by (inches).
inline constexpr float kMaxPasteStep = 48.0f;

// The offset that moves pasted objects whose bounds have the centre clear
// of their sources: both centres snapped to the step (the grid size, at
// most 48 inches), the difference with y = 0, and at least one step along
// x and along z. A copy pasted where its source lies moves by (step, 0,
// step); the z correction takes its sign from x.
Point3 ComputePasteOffset(const Point3& centre);

// ---- The selection text.

// Message and command-name strings.
inline constexpr int kInvalidSelectionFileId = 6167;  // "Invalid landscape file: %s"
inline constexpr int kCutNameId = 57635;              // "Cut"
inline constexpr int kPasteNameId = 57637;            // "Paste"
inline constexpr int kMirrorNameId = 1715;            // "Mirror"

// The copied-selection text of the objects (each object's attached
// objects travel with it; the objects stay where they are): false when
// the list is empty. The bytes begin with the UTF-16 byte-order mark.
bool WriteSelectionText(const std::vector<Object*>& objects, QByteArray& out);
