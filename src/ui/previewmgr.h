#pragma once
// The preview pictures of library items (textures and pictures, models,
// style files, shape files and plan-symbol pictures): made once, stored on
// disk as 112 x 112 BMP files ("preview_<base name>.bmp") and cached in
// memory while some window shows them.
//
// Callers never hold the pictures themselves: every request answers a
// PreviewBitmap, a counted handle on a cache entry. An entry that no handle
// holds goes at the application's once-a-second purge of the resource
// managers and comes back from its file when asked again.
//
// Where the preview file of an item lies (GetPreviewFileName):
// - a "preview" folder beside the item ("data\plant\oak.qvm" ->
//   "data\plant\preview\preview_oak.bmp");
// - for an item under the custom-data folder, the "Preview" tree of that
//   folder, mirroring its sub-folders ("Custom Data\Models\chair.qvm" ->
//   "Custom Data\Preview\Models\preview_chair.bmp");
// - for an item outside the custom-data folder whose folder cannot be
//   written (a read-only folder, a shipped data pack) and that has no
//   preview file there yet, the same "Preview" tree under the custom-data
//   folder, below "ReadOnly" and the item's folder: the preview is still
//   made once and kept, instead of being rendered again at every request;
// - none for a keyed texture name (a variation: "rock.jpg*2*..."): such a
//   preview is made for every new cache entry and never written.
//
// A preview file is made again when its item is newer than it, unless the
// preview file is read-only. A renderer that fails leaves the entry without
// a picture (the windows show their bare frame) and never ends the program.
//
// Everything runs on the user-interface thread.

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "core/resource.h"
#include "geometry/point.h"

class Model;
class PreviewMgr;

// The side of every preview picture, in pixels.
inline constexpr int kPreviewSide = 112;

// The preview file of an item path, or an empty text when the item has
// none (an empty path, a keyed texture name). The answer is in stored form
// when the item's is ("Custom Data\Preview\...", "data\...\preview\...").
QString GetPreviewFileName(const QString& itemPath);

// The light bake that previews take before they are rendered, as the
// walkthrough lights the design: the finest shadows, the sun from
// `sunDirection` in `sunColour`, the ambient light `ambientColour`; the
// model, or the whole design with none. False when the bake was cancelled
// or failed; true, with nothing done, on the software device and in a
// program without the lightmap manager.
bool BakePreviewLight(Model* model, const Point3& sunDirection, const Point3& sunColour,
                      const Point3& ambientColour, const QString& title);

// A counted handle on a preview cache entry: while it lives the entry stays
// in the cache, and it shows the entry's current picture (a refresh may
// replace it in place). Copies hold the entry once more; a moved-from or
// default handle holds nothing.
class PreviewBitmap {
 public:
  PreviewBitmap() = default;
  PreviewBitmap(PreviewMgr* manager, int slot, int serial);
  PreviewBitmap(const PreviewBitmap& other);
  PreviewBitmap(PreviewBitmap&& other) noexcept;
  PreviewBitmap& operator=(const PreviewBitmap& other);
  PreviewBitmap& operator=(PreviewBitmap&& other) noexcept;
  ~PreviewBitmap();

  bool IsNull() const { return manager_ == nullptr; }
  explicit operator bool() const { return manager_ != nullptr; }
  // Lets go of the entry.
  void Reset();

  // The entry's picture (a null image when the entry has none or the handle
  // holds nothing) and its item name (stored form).
  QImage GetBitmap() const;
  QString GetName() const;
  int Slot() const { return slot_; }
  int Serial() const { return serial_; }

 private:
  PreviewMgr* manager_ = nullptr;
  int slot_ = -1;
  int serial_ = 0;
};

class PreviewMgr : public ResMgr {
 public:
  // The kinds of library item, each with its own renderer and refresh.
  enum class Kind { kTexture, kModel, kStyle, kShape, kSymbol };

  // Makes a preview picture: the item name (stored form) and whether the
  // preview file is to be ignored (forced). A null image: no picture.
  using Renderer = std::function<QImage(const QString& name, bool forced)>;

  PreviewMgr();
  ~PreviewMgr() override;

  // The five requests: the preview of the item name, made, read or taken
  // from the cache. The texture name may carry a variation key.
  PreviewBitmap GetTexturePreview(const QString& name);
  PreviewBitmap GetModelPreview(const QString& path);
  PreviewBitmap GetStylePreview(const QString& path);
  PreviewBitmap GetShapePreview(const QString& path);
  PreviewBitmap GetSymbolPreview(const QString& path);
  // The same by kind: the lookup by item name every window goes through.
  PreviewBitmap GetPreview(Kind kind, const QString& name);

  // Makes the preview again (ignoring its file), writes its file and puts
  // the new picture into the item's entry; without an entry only the file
  // is renewed.
  void RefreshPreview(const QString& textureName);
  // The same for a model; a given loaded model is shown instead of the one
  // the model cache would load.
  void RefreshModelPreview(const QString& path, Model* model = nullptr);
  void RefreshShapePreview(const QString& path);
  void RefreshSymbolPreview(const QString& path);
  // Reads the style's preview file again (or the default style picture);
  // nothing is rendered.
  void RefreshStylePreview(const QString& path);

  // The item's preview file scaled to 112 x 112; a null image when the item
  // has no preview file or it cannot be read.
  QImage LoadPreviewFile(const QString& name) const;

  // The cache. AddEntry stores a picture (possibly null) under the name in
  // the first empty slot, else a new one, and answers the slot; the serial
  // is the application's next running number.
  int AddEntry(const QString& name, const QImage& bitmap);
  void AddUse(int slot, int serial);
  void ReleaseUse(int slot, int serial);
  QImage GetEntryBitmap(int slot, int serial) const;
  QString GetEntryName(int slot, int serial) const;
  // The slot of the item (any letter case), or -1.
  int FindEntry(const QString& name) const;
  int GetEntryUseCount(int slot) const;
  int EntryCount() const;

  // Drops every entry that no handle holds; both arguments are ignored.
  void PurgeUnused(uint32_t timeLimit, bool all) override;

  // The renderer of a kind: the built-in one unless replaced (an empty
  // function restores the built-in one). A replacement makes the picture
  // only; the manager writes its preview file. Style previews are never
  // rendered: their renderer is not asked.
  void SetRenderer(Kind kind, Renderer renderer);

  // The built-in renderers. Each answers the preview file when it can be
  // read (unless forced), else makes the picture and writes the preview
  // file (when the item has one).
  QImage RenderTexturePreview(const QString& name, bool forced);
  QImage RenderModelPreview(const QString& name, bool forced, Model* model = nullptr);
  QImage RenderShapePreview(const QString& name, bool forced);
  QImage RenderSymbolPreview(const QString& name, bool forced);

  // ---- Style preview rebuilds (the two maintenance commands).

  // Renders the current design at 1024 x 1024 seen from the eye towards the
  // target, lit from the sun direction, into the file (BMP). False when
  // nothing could be rendered or written.
  bool RenderSceneToFile(const QString& path, const Point3& sunDirection, const Point3& eye,
                         const Point3& target);
  // One fence along a fixed line per style file of the folder, each
  // rendered into the style's preview file.
  void RebuildFenceStylePreviews(const QString& folder, const Point3& sunDirection,
                                 const Point3& eye, const Point3& target);
  // Each style file of the folder opened as a design and rendered into its
  // preview file; a missing sun, eye or target is taken from the settings
  // and the view.
  void RebuildDesignPreviews(const QString& folder, const Point3* sunDirection, const Point3* eye,
                             const Point3* target);

 private:
  struct Entry {
    QString name;
    QImage bitmap;
    int32_t useCount = 0;
    int32_t serial = 0;
  };
  struct NoCaseLess {
    bool operator()(const QString& a, const QString& b) const;
  };

  QImage Render(Kind kind, const QString& name, bool forced);
  // The symbol alone in the plan through the device; null when it cannot
  // be rendered.
  QImage RenderSymbolInPlan(const QString& name);
  // A picture symbol's picture over the plan's colour; null for anything
  // else.
  QImage DrawSymbolPicture(const QString& name);
  void Refresh(Kind kind, const QString& name, Model* model);
  QImage LoadStylePicture(const QString& name) const;
  Entry* EntryAt(int slot) const;

  std::vector<Entry*> entries_;
  std::map<QString, int, NoCaseLess> index_;
  std::map<Kind, Renderer> renderers_;
};

// The application's preview manager (null outside the programs and before
// start-up made one). SetPreviewMgr answers the previous one.
PreviewMgr* GetPreviewMgr();
PreviewMgr* SetPreviewMgr(PreviewMgr* manager);
