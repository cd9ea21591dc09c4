#pragma once
// A whole 3-D design placed into the photograph ("3D Design").
//
// PhotoDesign is a photo accessory whose model is the merged model of a
// walkthrough scene snapshot (LWScene) that the full edition exported. The
// snapshot's bytes live inside the object and are saved with the design
// (a byte block before the object's other keys), so a reloaded design needs
// no file on disk. Besides the model the object animates and draws the
// snapshot's water surfaces, flows, falling sheets, fires, particles and
// (at night) glows, and can show the photograph in its water's reflections.
//
// Editing sends the design copy the snapshot carries back to the full
// edition ("-editdesign", through the host registered below) and reads the
// new snapshot through PhotoDesignEditCmd, which undo and redo replay.
//
// A design whose snapshot cannot be read at all has no model: it keeps its
// keys and bytes, and draws, animates and picks nothing.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"
#include "core/datastream.h"
#include "objects/photo/photoaccessory.h"

class LWScene;
class Part;

// What the design object needs of the application: the photo lighting's
// time of day ("PhotoTimeOfDay", 1 = night) and the run of the full edition
// on a design copy (true, with outCopy naming the file that now holds the
// new snapshot, only when the full edition reported success). Without a
// registration it is always day and no edit can run.
struct PhotoDesignHost {
  std::function<int()> timeOfDay;
  std::function<bool(const QString& designPath, QString& outCopy)> editDesign;
  // The extension of the design copies handed to the full edition.
  QString designExtension = QStringLiteral(".hzp");
};
void SetPhotoDesignHost(const PhotoDesignHost& host);
const PhotoDesignHost& GetPhotoDesignHost();

class PhotoDesign : public PhotoAccessory {
 public:
  static constexpr int kClassId = kClassPhotoDesign;

  static constexpr int kPropTitle = 19;
  static constexpr int kPropEnableEffects = 20;
  static constexpr int kPropReflectBack = 21;
  static constexpr int kPropEdit = 22;

  static constexpr float kMaxSize = 1200.0f;
  // The string of the object's name ("3D Design").
  static constexpr int kNameId = 8590;
  // The prefix of the snapshot's clipping meshes.
  static constexpr const char* kClipPrefix = "fx_clipmesh";

  PhotoDesign(int id, uint32_t serial);
  ~PhotoDesign() override;

  int GetClassId() const override { return kClassId; }

  // ---- Object operations.

  // Another object's water passes never show the design: outside the main
  // view it draws only inside its own drawing.
  void Draw(RenderContext* context) override;
  void Update() override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  void AddToMaterialsList() override;
  // The snapshot's model is no library model: nothing replaces it.
  void ReplaceModel(Model*, const QString&) override {}

  // ---- Accessory operations.

  // A zero size becomes the design's default (its largest side three
  // quarters of the photograph's width), then the accessory's matrix.
  void UpdateMatrix() override;
  // The snapshot from memory, or, while none is held, from the file at the
  // path; its merged model becomes the drawn one.
  void SetModelPath(const QString& path, bool adjust) override;
  // In the main view the clipping meshes show while the model draws; the
  // water passes never see them.
  void DrawModelWithShadow(RenderContext& context, Model& model, bool castShadow) override;
  // The snapshot's water and effects over the model.
  void DrawExtras(RenderContext& context) override;

  // ---- Its own.

  // The snapshot goes (model, water, effects) and the bytes are freed.
  void ClearSnapshot();
  // The model's parts named "fx_clipmesh..." (any case), in tree order.
  void CollectClipParts();
  // Replaces the held bytes with a copy of the stream's whole content (the
  // stream is rewound); the snapshot is read again on the next
  // SetModelPath.
  void SetSnapshotBytes(DataStream& bytes);

  LWScene* GetSnapshot() const { return scene_.get(); }
  MemStream& SnapshotBytes() { return snapshotBytes_; }
  const std::vector<Part*>& ClipParts() const { return clipParts_; }
  bool ReflectsBack() const { return reflectBack_; }
  bool EffectsEnabled() const { return enableEffects_; }
  int DrawDepth() const { return drawDepth_; }

  static PropRecordList& ClassPropList();

 private:
  // Lets the accessory give up the snapshot's model before the snapshot
  // goes, without recomputing the matrix or touching the scene's index.
  void DetachModel();
  void DrawPhotoReflection(RenderContext& context);

  std::unique_ptr<LWScene> scene_;
  MemStream snapshotBytes_;
  std::vector<Part*> clipParts_;
  int drawDepth_ = 0;
  bool reflectBack_ = true;
  bool enableEffects_ = true;
  bool detaching_ = false;
};

using CreatorPhotoDesign = ListedClassCreator<PhotoDesign>;
ControlCreator* GetCreatorPhotoDesign();

// Replaces a design's snapshot with the one the full edition wrote: Do
// reads the new bytes (with "Scale evenly" the new proportions at the same
// width), Undo the old bytes at the old size.
class PhotoDesignEditCmd final : public Cmd {
 public:
  // The design's current bytes and size, and the whole file as the new
  // bytes (none when it cannot be read).
  PhotoDesignEditCmd(PhotoDesign& design, const QString& snapshotPath);
  ~PhotoDesignEditCmd() override;

  void Do() override;
  void Undo() override;

  // The new bytes hold a snapshot whose model reads: only then is the
  // command worth executing.
  bool HasUsableResult();
  MemStream& BeforeBytes() { return beforeBytes_; }
  MemStream& AfterBytes() { return afterBytes_; }

 private:
  void Apply(MemStream& bytes, const Point3* size, bool adjust);

  ControlRef design_;
  MemStream beforeBytes_;
  MemStream afterBytes_;
  Point3 beforeSize_;
};

// The "Edit..." button: for exactly one design with a snapshot, the design
// copy goes to a temporary file, the full edition runs on it through the
// host and, when it reported success with a readable snapshot, a
// PhotoDesignEditCmd is executed. Both temporary files are deleted either
// way. True when the command was executed.
bool EditPhotoDesign(const std::vector<Object*>& selection);
