/*
 * Reads and writes the binary model file: a header, then the root part's record, each part
 * followed by its bones, meshes and children, depth first. Load opens the file and calls ReadFile,
 * which builds a fresh tree through Part::Read and completes it in FinishRead, because bones and
 * instances refer to parts by name and need the whole tree to be there. A read that fails inside
 * the tree leaves an empty root, and Load then turns to the default model. Save writes the same
 * layout through WriteTo to a temporary file that it then renames.
 */
#include "render/modelfile.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "render/cp1252.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace qvm {

QString ReadNameField(const uint8_t* field) {
  return DecodeCp1252(reinterpret_cast<const char*>(field), kNameFieldSize);
}

void WriteNameField(uint8_t* field, const QString& name) {
  std::memset(field, 0, kNameFieldSize);
  EncodeCp1252(name, reinterpret_cast<char*>(field), kNameFieldSize);
}

}  // namespace qvm

namespace {

// Assembled byte by byte, so the file is little-endian whatever the host's byte order: bytes 2C 01
// 00 00 give 44 + 1 * 256 = 300.
uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }

void PutU32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

Matrix4 ReadMatrixAt(const uint8_t* p) {
  Matrix4 m;
  for (int i = 0; i < 16; ++i) {
    const uint32_t bits = GetU32(p + 4 * i);
    std::memcpy(&m.m[i], &bits, 4);
  }
  return m;
}

void PutMatrix(uint8_t* p, const Matrix4& m) {
  for (int i = 0; i < 16; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &m.m[i], 4);
    PutU32(p + 4 * i, bits);
  }
}

// What the stream still holds after its position.
uint64_t Remaining(DataStream& stream) {
  const uint32_t size = stream.GetSize();
  const uint32_t position = stream.Tell();
  // A position past the end counts as nothing left; the plain unsigned subtraction would wrap to a
  // huge number.
  return position < size ? uint64_t(size - position) : 0;
}

// Shadows and lightmapping are stored inverted, so a part that has just those two flags writes 0.
uint32_t ToFileFlags(uint32_t flags) {
  uint32_t file = 0;
  if (flags & Part::kUnpickable) file |= qvm::kFileUnpickable;
  if (!(flags & Part::kCastsShadows)) file |= qvm::kFileNoShadows;
  if (!(flags & Part::kLightmapped)) file |= qvm::kFileNotLightmapped;
  if (flags & Part::kGlowTransparent) file |= qvm::kFileGlowTransparent;
  if (flags & Part::kUnpickableInPlan) file |= qvm::kFileUnpickableInPlan;
  if (flags & Part::kInstance) file |= qvm::kFileInstance;
  return file;
}

uint32_t FromFileFlags(uint32_t flags, uint32_t file) {
  auto set = [&flags](uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); };
  set(Part::kUnpickable, file & qvm::kFileUnpickable);
  set(Part::kCastsShadows, !(file & qvm::kFileNoShadows));
  set(Part::kLightmapped, !(file & qvm::kFileNotLightmapped));
  set(Part::kUnpickableInPlan, file & qvm::kFileUnpickableInPlan);
  if (file & qvm::kFileInstance) flags |= Part::kInstance;
  return flags;
}

// Parts and meshes of a subtree.
int64_t NodeCount(const Part& part) {
  int64_t count = 1 + static_cast<int64_t>(part.Meshes().size());
  for (const Part* child : part.Children()) count += NodeCount(*child);
  return count;
}

void CollectDepths(const Part* part, int depth, std::unordered_map<const Part*, int>& depths) {
  depths[part] = depth;
  for (const Part* child : part->Children()) CollectDepths(child, depth + 1, depths);
}

}  // namespace

// ---- Part records

bool Part::Read(const Matrix4& parentWorld, DataStream& stream, uint32_t version,
                RebindList& rebind, PersistStream* persist, int depth) {
  // Reading recurses once per level, so this limit bounds the stack that a deeply nested file can
  // take.
  if (depth >= qvm::kMaxPartDepth) return false;
  const bool hasFlags = version >= qvm::kPartFlagsVersion;
  const uint32_t size = hasFlags ? qvm::kPartRecordSize : qvm::kOldPartRecordSize;
  uint8_t record[qvm::kPartRecordSize];
  if (stream.Read(record, size) != size) return false;
  if (GetU32(record) != qvm::kPartMarker) return false;
  // The matrix fills bytes 260 to 323 (16 floats of 4 bytes), and the three counts follow it. They
  // are read as signed so that a value with the top bit set turns negative and is refused below.
  const int32_t boneCount = GetI32(record + 324);
  const int32_t meshCount = GetI32(record + 328);
  const int32_t childCount = GetI32(record + 332);
  // Must come before the instance test: whether the mesh and child counts matter depends on the
  // flag read here. The old record has no flags, so such a part keeps those it was made with.
  if (hasFlags) flags_ = FromFileFlags(flags_, GetU32(record + 336));

  // An instance reads no meshes or children, whatever its counts say.
  const bool instance = IsInstance();
  if (boneCount < 0 || (!instance && (meshCount < 0 || childCount < 0))) return false;
  // Every record that the counts announce must still be in the stream.
  uint64_t needed = uint64_t(boneCount) * qvm::kBoneRecordSize;
  if (!instance)
    needed += uint64_t(meshCount) * qvm::kMinMeshRecordSize +
              uint64_t(childCount) * qvm::kOldPartRecordSize;
  // The sum is a lower bound, made in 64 bits because a 31-bit count times a record size can
  // exceed 32. It refuses an absurd count before the bone buffer is allocated for it.
  if (needed > Remaining(stream)) return false;

  QString name = qvm::ReadNameField(record + 4);
  // The whole name is replaced, not just the matching piece, and FinishRead matches instances by
  // the new name.
  if (name.contains(QLatin1String("fx_glass"), Qt::CaseInsensitive)) name = QStringLiteral("glass");
  SetName(name);
  matrix_ = ReadMatrixAt(record + 260);

  if (boneCount > 0) {
    std::vector<uint8_t> bones(size_t(boneCount) * qvm::kBoneRecordSize);
    if (stream.Read(bones.data(), uint32_t(bones.size())) != bones.size()) return false;
    RebindEntry entry{this, {}};
    bindings_.clear();
    bindings_.reserve(size_t(boneCount));
    for (int32_t k = 0; k < boneCount; ++k) {
      const uint8_t* bone = bones.data() + size_t(k) * qvm::kBoneRecordSize;
      BoneBinding binding;
      binding.matrix = ReadMatrixAt(bone + qvm::kNameFieldSize);
      // Index 0 is left for the identity, so the first record gets 1; with three bindings the
      // weights may name 0 to 3, and 4 is out of range.
      binding.paletteIndex = k + 1;
      binding.boneName = qvm::ReadNameField(bone);
      entry.names.append(binding.boneName);
      bindings_.push_back(binding);
    }
    // A bone is given by name and can be a part that is read later, so the binding waits until
    // FinishRead has the whole tree.
    rebind.push_back(std::move(entry));
  }
  if (instance) return true;

  const Matrix4 world = matrix_ * parentWorld;
  const bool mirror = world.IsMirrored();
  for (int32_t i = 0; i < meshCount; ++i) {
    Mesh* mesh = new Mesh;
    if (!mesh->Read(stream, persist, mirror)) {
      // The mesh is not in meshes_ yet, so nothing else would free it.
      delete mesh;
      return false;
    }
    // A palette index past this part's bindings (a damaged file) would
    // point past the bone palette: it takes the identity.
    if (const std::vector<SkinWeight>* weights = mesh->SkinWeights()) {
      bool damaged = false;
      for (const SkinWeight& weight : *weights)
        for (uint8_t bone : weight.bone)
          if (bone > bindings_.size()) damaged = true;
      if (damaged) {
        std::vector<SkinWeight> mended = *weights;
        for (SkinWeight& weight : mended)
          for (uint8_t& bone : weight.bone)
            if (bone > bindings_.size()) bone = 0;
        mesh->SetSkinWeights(mended);
      }
    }
    meshes_.push_back(mesh);
  }
  for (int32_t i = 0; i < childCount; ++i) {
    Part* child = new Part(QString(), model_);
    // Linked in before it is read, so that a child that fails halfway belongs to the tree and goes
    // with it when ReadFile replaces the root.
    children_.push_back(child);
    if (!child->Read(world, stream, version, rebind, persist, depth + 1)) return false;
  }
  return true;
}

bool Part::Write(const Matrix4& parentWorld, DataStream& stream, PersistStream* persist) const {
  const Matrix4 world = matrix_ * parentWorld;
  const bool mirror = world.IsMirrored();
  const bool instance = IsInstance();

  uint8_t record[qvm::kPartRecordSize] = {};
  PutU32(record, qvm::kPartMarker);
  qvm::WriteNameField(record + 4, name_);
  PutMatrix(record + 260, matrix_);
  PutU32(record + 324, static_cast<uint32_t>(bindings_.size()));
  // An instance is written without content of its own, matching what Read expects; on loading,
  // FinishRead fills it again from the part of the same name.
  PutU32(record + 328, instance ? 0u : static_cast<uint32_t>(meshes_.size()));
  PutU32(record + 332, instance ? 0u : static_cast<uint32_t>(children_.size()));
  PutU32(record + 336, ToFileFlags(flags_));
  if (stream.Write(record, sizeof record) != sizeof record) return false;

  // Bone records go in palette order: on reading, record k becomes palette
  // index k, which the skin weights name. (The bindings themselves are kept
  // in tree order.)
  std::vector<const BoneBinding*> byPalette;
  byPalette.reserve(bindings_.size());
  for (const BoneBinding& binding : bindings_) byPalette.push_back(&binding);
  std::stable_sort(byPalette.begin(), byPalette.end(),
                   [](const BoneBinding* a, const BoneBinding* b) {
                     return a->paletteIndex < b->paletteIndex;
                   });
  for (const BoneBinding* binding : byPalette) {
    uint8_t bone[qvm::kBoneRecordSize] = {};
    // A binding whose bone was never found keeps the name it was read with.
    const Part* bonePart = LiveBone(*binding);
    qvm::WriteNameField(bone, bonePart ? bonePart->Name() : binding->boneName);
    PutMatrix(bone + qvm::kNameFieldSize, binding->matrix);
    if (stream.Write(bone, sizeof bone) != sizeof bone) return false;
  }
  if (instance) return true;

  for (const Mesh* mesh : meshes_)
    if (!mesh->Write(stream, persist, mirror)) return false;
  for (const Part* child : children_)
    if (!child->Write(world, stream, persist)) return false;
  return true;
}

// ---- Model files

const QString& Model::DefaultModelPath() {
  static const QString path = QStringLiteral("data\\default\\default.qvm");
  return path;
}

bool Model::ReadFile(DataStream& stream, PersistStream* persist) {
  uint8_t header[12];
  bool valid = stream.Read(header, 8) == 8 && GetU32(header) == qvm::kFileMarker;
  const uint32_t version = valid ? GetU32(header + 4) : 0;
  // Newer files carry a third header word with the model flags. Below that version just the oldest
  // one is accepted, whose part data begins right after eight bytes.
  if (valid && version >= qvm::kFlagsVersion) {
    valid = stream.Read(header + 8, 4) == 4;
    if (valid && (GetU32(header + 8) & kFileKeepParts)) flags_ &= ~kCollapseRequest;
  } else if (valid && version != qvm::kOldestVersion) {
    valid = false;
  }
  // The tree the model held is still untouched at this point; it is replaced once the header has
  // passed.
  if (!valid) {
    AppLog("%s is not a valid model", GetName().toUtf8().constData());
    return false;
  }

  // The file gives the root its name, matrix and flags: reading starts
  // from a fresh root, whatever the model held before.
  ReplaceRoot();
  Part::RebindList rebind;
  if (!root_->Read(Matrix4(), stream, version, rebind, persist, 0) ||
      !FinishRead(rebind)) {
    // Nothing of a damaged file stays in the model, and it is not loaded.
    ReplaceRoot();
    MarkUsed(false);
    return false;
  }
  // Comes after FinishRead, which withdraws the request for a tree that had instances.
  if (flags_ & kCollapseRequest) root_->Collapse();
  return true;
}

bool Model::FinishRead(Part::RebindList& rebind) {
  // Must come first: CollectParts below goes through Use, which would start another load of a
  // model not yet marked loaded.
  MarkUsed(true);
  for (Part::RebindEntry& entry : rebind) {
    entry.part->BindBones(entry.names);
    entry.part->SortBoneBindings();
  }

  // Listed before any cloning, so the loop below does not visit the parts that cloning adds.
  std::vector<Part*> parts;
  CollectParts(parts);
  bool hadInstances = false;
  for (const Part* part : parts)
    if (part->IsInstance()) hadInstances = true;
  if (!hadInstances) return true;

  std::unordered_map<const Part*, int> depths;
  CollectDepths(root_.get(), 0, depths);
  int64_t nodes = NodeCount(*root_);
  for (Part* part : parts) {
    if (!part->IsInstance()) continue;
    Part* source = nullptr;
    // The first match in tree order wins, without regard to case; a part still marked as an
    // instance is not taken as the source.
    for (Part* candidate : parts) {
      if (!candidate->IsInstance() &&
          candidate->Name().compare(part->Name(), Qt::CaseInsensitive) == 0) {
        source = candidate;
        break;
      }
    }
    if (!source) {
      // With no namesake to copy, it stays in the tree as an ordinary part without meshes or
      // children.
      part->SetFlag(Part::kInstance, false);
      continue;
    }
    // The copy must keep the tree within the limits.
    nodes += NodeCount(*source) - 1;
    // The sum above takes one off because the instance, already counted, stands in for the
    // source's top part: 10 nodes and a source of 4 make 13.
    if (nodes > qvm::kMaxNodes || depths[part] + source->SubtreeHeight() > qvm::kMaxPartDepth)
      return false;
    part->CloneShared(*source, nullptr, true);
  }

  // Measured after the instances are filled in, so their meshes count too. A tree of exactly
  // 100000 vertices keeps both flags.
  if (root_->VertexCount() > 100000) {
    root_->SetFlag(Part::kLightmapped, false);
    root_->SetFlag(Part::kCastsShadows, false);
  }
  flags_ &= ~kCollapseRequest;
  return true;
}

void Model::Load() {
  flags_ |= kOwnFile;
  // A model with a source reads the source's file, and the cut removes an instance suffix:
  // "a.qvm|2" opens "a.qvm".
  const QString path = GetFileName();
  auto open = [](const QString& file) -> std::unique_ptr<MemStream> {
    // With a file manager registered, its answer is final, even a null one. Otherwise the path
    // goes through NormalizeConfinedPath, and an empty result means that nothing is opened.
    if (SuperFileMgr* files = GetSuperFileMgr()) return files->Open(file, kTextBinary);
    const QString real = NormalizeConfinedPath(file);
    if (real.isEmpty()) return nullptr;
    return StdFileMgr().Open(real, kTextBinary);
  };

  std::unique_ptr<MemStream> stream = open(path);
  bool read = stream && ReadFile(*stream, nullptr);
  if (stream) stream->Close();
  if (read) return;

  const QString& fallback = DefaultModelPath();
  AppLog("Model %s not found, loading %s", path.toUtf8().constData(),
         fallback.toUtf8().constData());
  flags_ &= ~kOwnFile;
  ReplaceRoot();
  stream = open(fallback);
  read = stream && ReadFile(*stream, nullptr);
  if (stream) stream->Close();
  if (!read) {
    ReplaceRoot();
    GetAppServices()->FatalError(QStringLiteral("Error opening %1").arg(fallback));
  }
}

bool Model::WriteTo(DataStream& stream, PersistStream* persist, uint32_t modelFlags) {
  uint8_t header[12];
  PutU32(header, qvm::kFileMarker);
  PutU32(header + 4, qvm::kWriteVersion);
  PutU32(header + 8, modelFlags);
  if (stream.Write(header, sizeof header) != sizeof header) return false;
  // A model without a root (between DetachRootPart and SetRootPart) writes
  // an empty one.
  if (!root_) return Part(QString(), nullptr).Write(Matrix4(), stream, persist);
  return root_->Write(Matrix4(), stream, persist);
}

bool Model::Save(const QString& path, PersistStream* persist, uint32_t modelFlags) {
  if (path.isEmpty()) return false;
  CreateFolderPath(path);
  const QString target = NormalizeDataPath(path);
  if (target.isEmpty() || target.endsWith(u'/')) return false;
  // Written beside the file and renamed over it, so that a failed save
  // leaves the old file as it was.
  const QString temporary = target + QStringLiteral(".tmp");
  FileStream file;
  if (!file.Open(temporary, kOpenWrite, kTextBinary)) return false;
  const bool written = WriteTo(file, persist, modelFlags);
  // Taken before closing and compared with the size on disk afterwards, which catches data that
  // Write accepted but that did not reach the file.
  const qint64 size = file.Tell();
  file.Close();
  if (!written || QFileInfo(temporary).size() != size ||
      std::rename(QFile::encodeName(temporary).constData(),
                  QFile::encodeName(target).constData()) != 0) {
    QFile::remove(temporary);
    return false;
  }
  return true;
}
