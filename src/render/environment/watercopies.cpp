/*
 * Takes copies of the scene's water surfaces, falling sheets and flowing meshes, writes them to a
 * stream shifted by an offset, and reads them back. Each record is a fixed part followed by data
 * whose size follows from the counts in it, so Write and Read must agree field by field. The Read
 * methods return false for an ended or unusable stream, but true for a record that is not valid
 * for them, which they skip without changing the object. Ripple links travel as indices into the
 * list of surfaces, so that list must hold its objects before the first one is read. The flowing
 * mesh also draws: Draw animates it and queues a deferred item, which later calls DrawMesh.
 */
#include "render/environment/watercopies.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/creator.h"
#include "core/datastream.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "objects/water/pool.h"
#include "render/device.h"
#include "render/environment/lwscene.h"
#include "render/environment/lwscenerecord.h"
#include "render/environment/waterlist.h"
#include "render/maskimage.h"
#include "render/mesh.h"
#include "render/renderservices.h"
#include "render/renderstates.h"
#include "render/texture.h"
#include "util/framevalues.h"

namespace {

// The largest mask a record may carry on a side (the water's own masks
// stay far below it).
constexpr uint32_t kMaxMaskSide = 4096;

constexpr const char* kFlowNoiseTexture = "data\\effect\\waterfallbump.jpg";
constexpr const char* kFlowMaskTexture = "data\\fountain\\texture\\waterbreakup_mask.tga";
constexpr const char* kFlowScrollTexture = "data\\fountain\\texture\\waterbreakup_scroll.tga";

// The water's mask picture from its coverage bytes, as the live water makes
// it: the sharp outline in alpha, the blurred shore band in red.
std::unique_ptr<Texture> MaskTexture(const std::vector<uint8_t>& pixels, int width, int height) {
  MaskImage image(ScreenRect{0, 0, width, height});
  // The copy below fills the whole image, so a picture of another size, or a byte count that does
  // not match it, yields no texture.
  if (image.Width() != width || image.Height() != height ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return nullptr;
  std::copy(pixels.begin(), pixels.end(), image.Pixels());
  return image.ToSoftMaskTexture();
}

// Writes eight floats, the 32 bytes per vertex that the Read methods count on. The offset is a
// pure shift, so normals and texture coordinates stay as they are.
void PutVertex(lwrecord::Writer& w, const Vertex& v, const Point3& offset) {
  w.F32(v.x + offset.x);
  w.F32(v.y + offset.y);
  w.F32(v.z + offset.z);
  w.F32(v.nx);
  w.F32(v.ny);
  w.F32(v.nz);
  w.F32(v.u);
  w.F32(v.v);
}

// Takes the fields in the order of PutVertex.
Vertex GetVertex(lwrecord::Reader& r) {
  Vertex v;
  v.x = r.F32();
  v.y = r.F32();
  v.z = r.F32();
  v.nx = r.F32();
  v.ny = r.F32();
  v.nz = r.F32();
  v.u = r.F32();
  v.v = r.F32();
  return v;
}

// Reads exactly `count` bytes of variable data; false when the stream
// holds fewer.
bool ReadBytes(DataStream& stream, uint64_t count, std::vector<uint8_t>& bytes) {
  // Checked before the buffer is sized, so a damaged count cannot ask for more memory than the
  // stream has bytes.
  if (count > lwrecord::BytesLeft(stream)) return false;
  bytes.assign(static_cast<size_t>(count), 0);
  // An empty part succeeds without touching the stream.
  return count == 0 ||
         stream.Read(bytes.data(), static_cast<uint32_t>(count)) == static_cast<uint32_t>(count);
}

}  // namespace

// ---- Water surface.

LWWater::LWWater() = default;
LWWater::~LWWater() = default;

void LWWater::CopyFrom(const Water& live) {
  // The copied ripple links still point at live surfaces; this address lets Write find the copy
  // that stands for each of them.
  source_ = &live;
  columns_ = live.columns_;
  rows_ = live.rows_;
  flowSpeed_ = live.flowSpeed_;
  deferredKey_ = live.deferredKey_;
  material_ = live.material_;
  rippleSources_ = live.rippleSources_;
  level_ = live.level_;
  improved_ = live.improved_;
  bounds_ = live.bounds_;
  worldToMask_ = live.worldToMask_;
  rippleStrength_ = live.rippleStrength_;
  outline_ = live.outline_;
  nightGlow_ = live.nightGlow_;
  colour_ = live.colour_;
  stencilId_ = live.stencilId_;
  masked_ = live.masked_;
  maskPixels_ = live.maskPixels_;
  maskWidth_ = live.maskWidth_;
  maskHeight_ = live.maskHeight_;
  // Dropped first, so that copying over an earlier copy does not keep its mask when the live water
  // has none or its bytes do not fit the size.
  mask_.reset();
  if (live.mask_ && maskWidth_ > 0 && maskHeight_ > 0 &&
      maskPixels_.size() == static_cast<size_t>(maskWidth_) * maskHeight_)
    mask_ = ::MaskTexture(maskPixels_, maskWidth_, maskHeight_);
  waves_ = live.waves_;
  // Builds separate vertex, colour and index buffers with the live contents; a buffer the live
  // water lacks stays null here.
  vertices_ = live.vertices_ ? std::make_unique<VertexBuffer>(live.vertices_->Data(),
                                                              live.vertices_->Count())
                             : nullptr;
  colours_ = live.colours_ ? std::make_unique<StreamBuffer>(live.colours_->Data(),
                                                            live.colours_->Count())
                           : nullptr;
  indices_ = live.indices_ ? std::make_unique<IndexBuffer>(live.indices_->Data(),
                                                           live.indices_->Count())
                           : nullptr;
}

bool LWWater::Write(DataStream& stream, const std::vector<LWWater*>& list, const Point3& offset) {
  // A surface without an outline gets the rectangle of its bounds, its corners in order round the
  // edge at the water level. This changes the object itself, so a second Write finds the outline
  // already there.
  if (outline_.empty() && bounds_.IsValid()) {
    outline_ = {Point3(bounds_.min.x, level_, bounds_.min.z),
                Point3(bounds_.min.x, level_, bounds_.max.z),
                Point3(bounds_.max.x, level_, bounds_.max.z),
                Point3(bounds_.max.x, level_, bounds_.min.z)};
    improved_ = true;
    rippleStrength_ = std::clamp(Pool::RippleFactor(), 0.01f, 1.0f);
  }
  const uint32_t vertexCount = vertices_ ? static_cast<uint32_t>(vertices_->Count()) : 0;
  // Read expects one colour per vertex when the flag is set, so a stream of another length is left
  // out altogether.
  const bool hasAlpha = colours_ && colours_->Count() == vertexCount;
  const bool hasMask = mask_ && maskWidth_ > 0 && maskHeight_ > 0 &&
                       maskPixels_.size() == static_cast<size_t>(maskWidth_) * maskHeight_;

  lwrecord::Writer w(kMagic, kFixedSize);
  w.I32(columns_);
  w.I32(rows_);
  w.F32(flowSpeed_);
  w.F32(deferredKey_);
  // The only part of the offset that concerns the level is its height.
  w.F32(level_ + offset.y);
  w.U8(improved_ ? 1 : 0);
  w.U8(hasAlpha ? 1 : 0);
  // Fill the two flag bytes up to four; Read skips them.
  w.Zeros(2);
  w.F32(rippleStrength_);
  w.F32(nightGlow_);
  w.U32(hasMask ? static_cast<uint32_t>(maskWidth_) : 0);
  w.U32(hasMask ? static_cast<uint32_t>(maskHeight_) : 0);
  w.U32(static_cast<uint32_t>(outline_.size()));
  w.U32(vertexCount);
  w.U32(static_cast<uint32_t>(rippleSources_.size()));
  // The shift back comes first, then the old mapping. With an offset of 100 in x, a point at 30 is
  // written at 130, and the new matrix takes it to 30 again before finding its place in the mask.
  const Matrix4 toMask =
      Matrix4::Translation(-offset.x, -offset.y, -offset.z) * worldToMask_;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) w.F32(toMask(row, column));

  for (const Point3& p : outline_) w.P3(p + offset);
  if (vertices_)
    for (const Vertex& v : vertices_->Items()) PutVertex(w, v, offset);
  if (hasAlpha)
    for (uint32_t c : colours_->Items()) w.U32(c);
  for (const RippleSource& link : rippleSources_) {
    // The list's length stands for "not found": in a list of three it is 3, which Read's range
    // check drops.
    int32_t index = static_cast<int32_t>(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      // A link names a live surface after CopyFrom but a list entry itself after Read, so both are
      // compared.
      if (list[i]->Source() == link.source || list[i] == link.source) {
        index = static_cast<int32_t>(i);
        break;
      }
    }
    w.I32(index);
    w.I32(link.key);
    w.F32(link.value);
  }
  if (hasMask) {
    for (uint8_t v : maskPixels_) {
      // Keeps the top four bits of the coverage and fills the other twelve with ones. 200 becomes
      // 0xCFFF, stored low byte first as FF CF.
      const uint32_t texel = (uint32_t(v >> 4) << 12) | 0x0FFFu;
      w.U8(static_cast<uint8_t>(texel));
      w.U8(static_cast<uint8_t>(texel >> 8));
    }
  }
  return w.WriteTo(stream);
}

bool LWWater::Read(DataStream& stream, const std::vector<LWWater*>& list) {
  const lwrecord::FixedRecord record(stream, kMagic, kFixedSize);
  if (record.Ended()) return false;
  if (!record.Valid()) return true;
  lwrecord::Reader r = record.Body();
  // The fixed part goes into locals, so that each rejection below leaves the surface as it was.
  const int32_t columns = r.I32();
  const int32_t rows = r.I32();
  const float flowSpeed = r.F32();
  const float depthKey = r.F32();
  const float level = r.F32();
  const bool reflective = r.U8() != 0;
  const bool hasAlpha = r.U8() != 0;
  r.Skip(2);
  const float rippleStrength = r.F32();
  const float glow = r.F32();
  const uint32_t maskWidth = r.U32();
  const uint32_t maskHeight = r.U32();
  const uint32_t outlineCount = r.U32();
  const uint32_t vertexCount = r.U32();
  const uint32_t linkCount = r.U32();
  Matrix4 toMask;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) toMask(row, column) = r.F32();

  // A grid is at least 2 x 2, its vertices are its cells and its indices
  // are 16-bit; a mask has both sides or none.
  if (columns < 2 || rows < 2 || int64_t(columns) * rows > 65536 ||
      uint64_t(vertexCount) != uint64_t(columns) * uint64_t(rows))
    return false;
  if ((maskWidth == 0) != (maskHeight == 0) || maskWidth > kMaxMaskSide ||
      maskHeight > kMaxMaskSide)
    return false;
  // Bytes per item as Write lays them out: outline point 12, vertex 32, colour 4, link 12, mask
  // texel 2. A 2 x 2 grid with colours and four outline points takes 128 + 16 + 48 = 192. The sum
  // is in 64 bits because the outline and link counts have no limit of their own.
  const uint64_t variable = uint64_t(outlineCount) * 12 + uint64_t(vertexCount) * 32 +
                            (hasAlpha ? uint64_t(vertexCount) * 4 : 0) +
                            uint64_t(linkCount) * 12 + uint64_t(maskWidth) * maskHeight * 2;
  std::vector<uint8_t> bytes;
  if (!ReadBytes(stream, variable, bytes)) return false;
  lwrecord::Reader data(bytes.data(), bytes.size());

  std::vector<Point3> outline(outlineCount);
  for (Point3& p : outline) p = data.P3();
  // Has to come before the rest: the buffers filled below must exist by then, and the recorded
  // level, key, strength, matrix and glow must be stored over whatever Setup leaves.
  Setup(columns, rows, flowSpeed, reflective, nullptr, outlineCount > 0 ? &outline : nullptr);
  level_ = level;
  deferredKey_ = depthKey;
  rippleStrength_ = rippleStrength;
  worldToMask_ = toMask;
  nightGlow_ = glow;
  std::vector<Vertex>& vertices = vertices_->Edit();
  // Runs over the buffer's length rather than the recorded count, which is why the count had to
  // equal columns x rows.
  for (Vertex& v : vertices) v = GetVertex(data);
  if (hasAlpha && colours_) {
    for (uint32_t& c : colours_->Edit()) c = data.U32();
  }
  for (uint32_t i = 0; i < linkCount; ++i) {
    // All three values are read even for a link that is then dropped, so the next link starts at
    // the right byte.
    const int32_t index = data.I32();
    const int32_t key = data.I32();
    const float value = data.F32();
    if (index >= 0 && static_cast<size_t>(index) < list.size())
      AddRippleSource(list[static_cast<size_t>(index)], key, value);
  }
  if (maskWidth > 0) {
    maskWidth_ = static_cast<int>(maskWidth);
    maskHeight_ = static_cast<int>(maskHeight);
    maskPixels_.resize(static_cast<size_t>(maskWidth) * maskHeight);
    for (uint8_t& v : maskPixels_) {
      const uint32_t low = data.U8();
      const uint32_t texel = low | uint32_t(data.U8()) << 8;
      // Spreads four bits over the full byte range: 15 x 17 = 255, and the 200 written as 12 comes
      // back as 204.
      v = static_cast<uint8_t>(((texel >> 12) & 0xF) * 17);
    }
    mask_ = ::MaskTexture(maskPixels_, maskWidth_, maskHeight_);
    // The mask takes the place of the vertex colours, which are let go even if the record carried
    // some.
    masked_ = true;
    colours_.reset();
    material_.SetShaderKind(kWaterMaskKind, false);
  }
  // Comes last because the recorded vertices have replaced those Setup made.
  UpdateBounds();
  return true;
}

// ---- Falling sheet.

LWWaterSheet::LWWaterSheet() : WaterSheet(nullptr) {}
LWWaterSheet::~LWWaterSheet() = default;

uint32_t LWWaterSheet::RecordColour() const { return ColorToArgb(GetMaterial().Colour()); }

void LWWaterSheet::CopyFrom(const WaterSheet& live) {
  owner_ = live.owner_;
  flowRate_ = live.flowRate_;
  texture_ = live.texture_;
  // The copy gets its own material, while owner and texture are taken over from the live sheet.
  material_ = std::make_unique<RenderMaterial>(live.GetMaterial());
  mesh_ = live.mesh_ ? live.mesh_->Clone() : nullptr;
  bounds_ = live.bounds_;
  columns_ = live.columns_;
  rows_ = live.rows_;
}

bool LWWaterSheet::Write(DataStream& stream, const Point3& offset) const {
  const VertexBuffer* vertices = mesh_ ? mesh_->Vertices() : nullptr;
  const IndexBuffer* indices = mesh_ ? mesh_->Indices() : nullptr;
  const StreamBuffer* colours = mesh_ ? mesh_->ColourStream() : nullptr;
  // Without a mesh the counts are zero and the record is still complete; Read then leaves the
  // sheet without a mesh.
  const uint32_t vertexCount = vertices ? static_cast<uint32_t>(vertices->Count()) : 0;
  const uint32_t indexCount = indices ? static_cast<uint32_t>(indices->Count()) : 0;
  lwrecord::Writer w(kMagic, kFixedSize);
  w.U32(vertexCount);
  w.U32(indexCount);
  w.F32(flowRate_);
  w.U32(RecordColour());
  if (vertices)
    for (const Vertex& v : vertices->Items()) PutVertex(w, v, offset);
  // Each vertex gets a colour, opaque white where the stream is missing or short, so the reader
  // can count on 32 + 4 bytes per vertex without a flag.
  for (uint32_t i = 0; i < vertexCount; ++i)
    w.U32(colours && i < colours->Count() ? colours->Items()[i] : 0xFFFFFFFFu);
  if (indices) {
    for (uint16_t index : indices->Items()) {
      w.U8(static_cast<uint8_t>(index));
      w.U8(static_cast<uint8_t>(index >> 8));
    }
  }
  return w.WriteTo(stream);
}

bool LWWaterSheet::Read(DataStream& stream) {
  const lwrecord::FixedRecord record(stream, kMagic, kFixedSize);
  if (record.Ended()) return false;
  if (!record.Valid()) return true;
  lwrecord::Reader r = record.Body();
  const uint32_t vertexCount = r.U32();
  const uint32_t indexCount = r.U32();
  const float flow = r.F32();
  const uint32_t colour = r.U32();
  // The indices are triangles, so their count must divide by three. Four vertices and six indices
  // need 4 x 36 + 6 x 2 = 156 bytes.
  if (vertexCount > static_cast<uint32_t>(kMaxVertices) || indexCount % 3 != 0) return false;
  std::vector<uint8_t> bytes;
  if (!ReadBytes(stream, uint64_t(vertexCount) * 36 + uint64_t(indexCount) * 2, bytes))
    return false;
  lwrecord::Reader data(bytes.data(), bytes.size());
  std::vector<Vertex> vertices(vertexCount);
  BoundingBox bounds;
  for (Vertex& v : vertices) {
    v = GetVertex(data);
    bounds.Extend(Point3(v.x, v.y, v.z));
  }
  std::vector<uint32_t> colours(vertexCount);
  for (uint32_t& c : colours) c = data.U32();
  std::vector<uint16_t> indices(indexCount);
  for (uint16_t& index : indices) {
    const uint16_t low = data.U8();
    index = static_cast<uint16_t>(low | data.U8() << 8);
    // An index past the vertices would make drawing read outside the buffer. The members are set
    // only after this loop, so a refusal changes nothing.
    if (index >= vertexCount) return false;
  }
  flowRate_ = flow;
  // Made before the mesh, whose constructor is given this material.
  MakeMaterial(ArgbToColor(colour));
  mesh_.reset();
  if (vertexCount > 0 && indexCount > 0)
    mesh_ = std::make_unique<Mesh>(vertices.data(), indices.data(), 0,
                                   static_cast<int>(vertexCount), static_cast<int>(indexCount),
                                   *material_, colours.data());
  bounds_ = bounds;
  return true;
}

// ---- Flowing water mesh.

LWWaterFlow::LWWaterFlow(int id, uint32_t serial) : Control(id, serial) {}

LWWaterFlow::~LWWaterFlow() {
  // The flow was set up on the mesh, so it goes first.
  flow_.reset();
  mesh_.reset();
}

void LWWaterFlow::CopyFrom(int kind, const WaterFlowMesh& live, const FlowWave& wave1,
                           const FlowWave& wave2, float speed, float transparency) {
  kind_ = kind;
  mesh_ = live.GetMesh() ? live.GetMesh()->Clone() : nullptr;
  flow_ = std::make_unique<WaterFlowMesh>();
  // Ties the copied animation to the cloned mesh, so the clone has to be made before it.
  flow_->CopyFrom(mesh_.get(), live);
  wave1_ = wave1;
  wave2_ = wave2;
  speed_ = speed;
  transparency_ = transparency;
  bounds_ = mesh_ ? mesh_->Bounds() : BoundingBox();
}

bool LWWaterFlow::Write(DataStream& stream, const Point3& offset) const {
  lwrecord::Writer w(kMagic, kFixedSize);
  w.U32(kMeshFormat);
  w.I32(kind_);
  w.F32(speed_);
  w.F32(transparency_);
  // Two waves of four floats are the 32 bytes Read fetches after the fixed part.
  for (const FlowWave* wave : {&wave1_, &wave2_}) {
    w.F32(wave->uScale);
    w.F32(wave->vScale);
    w.F32(wave->timeScale);
    w.F32(wave->weight);
  }
  bool ok = w.WriteTo(stream);
  // The shift is applied to a clone so that the copy itself stays in place. An empty mesh stands
  // in for none, since Read expects one in every valid record.
  std::unique_ptr<Mesh> moved = mesh_ ? mesh_->Clone() : std::make_unique<Mesh>();
  moved->TransformVertices(Matrix4::Translation(offset.x, offset.y, offset.z));
  // The call stands before "&& ok" so that it still runs after an earlier failure; the parts that
  // follow are written the same way.
  ok = moved->Write(stream, nullptr, false) && ok;
  const StreamBuffer* light = mesh_ ? mesh_->ColourStream() : nullptr;
  const int vertexCount = mesh_ ? mesh_->VertexCount() : 0;
  std::vector<uint8_t> lightBytes;
  lightBytes.reserve(static_cast<size_t>(vertexCount) * 4);
  for (int i = 0; i < vertexCount; ++i) {
    const uint32_t c =
        light && static_cast<size_t>(i) < light->Count() ? light->Items()[i] : 0xFFFFFFFFu;
    // Low byte first, which is the layout Read copies straight into its words on a little-endian
    // machine.
    for (int b = 0; b < 4; ++b) lightBytes.push_back(static_cast<uint8_t>(c >> (8 * b)));
  }
  if (!lightBytes.empty())
    ok = stream.Write(lightBytes.data(), static_cast<uint32_t>(lightBytes.size())) ==
             lightBytes.size() &&
         ok;
  if (flow_) {
    ok = flow_->Save(stream, offset) && ok;
  } else {
    // An empty animation keeps the record's layout the same when there is none to save.
    WaterFlowMesh empty;
    ok = empty.Save(stream, offset) && ok;
  }
  return ok;
}

bool LWWaterFlow::Read(DataStream& stream) {
  constexpr uint32_t kWithWaves = kFixedSize + 32;
  std::vector<uint8_t> fixed;
  bool valid = false;
  // The fixed part first: a record of another kind is left after it.
  if (!lwrecord::ReadFixed(stream, kMagic, kFixedSize, fixed, valid)) return false;
  if (!valid) return true;
  // Growing the buffer keeps the fixed part already read and makes room for the waves behind it.
  fixed.resize(kWithWaves);
  if (stream.Read(fixed.data() + kFixedSize, 32) != 32) return false;
  lwrecord::Reader r(fixed.data(), fixed.size());
  // Steps over the 12 bytes in front of the first value that Write stores.
  r.Skip(12);
  const uint32_t format = r.U32();
  if (format != kMeshFormat) return false;
  kind_ = r.I32();
  speed_ = r.F32();
  transparency_ = r.F32();
  for (FlowWave* wave : {&wave1_, &wave2_}) {
    wave->uScale = r.F32();
    wave->vScale = r.F32();
    wave->timeScale = r.F32();
    wave->weight = r.F32();
  }
  auto mesh = std::make_unique<Mesh>();
  if (!mesh->Read(stream, nullptr, false)) return false;
  const int vertexCount = mesh->VertexCount();
  std::vector<uint8_t> light;
  // The light colours carry no count of their own; the mesh just read supplies it, with a negative
  // one taken as zero.
  if (!ReadBytes(stream, uint64_t(std::max(vertexCount, 0)) * 4, light)) return false;
  if (vertexCount > 0) {
    mesh->CreateVertexLightBuffer(false);
    if (StreamBuffer* colours = mesh->EditColourStream()) {
      std::vector<uint32_t>& items = colours->Edit();
      // Stops at whichever ends first, the colour buffer or the bytes read.
      for (size_t i = 0; i < items.size() && i * 4 + 3 < light.size(); ++i) {
        std::memcpy(&items[i], light.data() + i * 4, 4);
      }
    }
  }
  auto flow = std::make_unique<WaterFlowMesh>();
  // The animation loads against the new mesh, and both become members only when this has
  // succeeded.
  if (!flow->Load(stream, mesh.get())) return false;
  mesh_ = std::move(mesh);
  flow_ = std::move(flow);
  mesh_->ComputeBounds();
  bounds_ = mesh_->Bounds();
  // Needs the kind and the mesh in place, so it closes the reading.
  ApplyMaterial();
  return true;
}

void LWWaterFlow::ApplyMaterial() {
  if (!mesh_) return;
  RenderMaterial& material = mesh_->Material();
  // Kinds 0 and 1 have a shader each; for another kind the material keeps the one it has.
  const int kind = kind_ == 0 ? kKind0Shader : kind_ == 1 ? kKind1Shader : material.RenderKind();
  material.SetShaderKind(kind, false);
  // The colour's alpha comes from the transparency as the mesh draws
  // (BindPartMaterial): a material colour would replace its picture.
  material.SetOwner(GetRef());
}

// The transparency is a percentage: 30 gives an alpha of 0.7.
float LWWaterFlow::Alpha() const { return 1.0f - transparency_ * 0.01f; }

void LWWaterFlow::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (!state || !material) return;
  // Fetched at the first bind and kept. If either is still missing, both are asked for again at
  // the next one.
  if (!maskTexture_.Get() || !scrollTexture_.Get()) {
    if (RenderServices* services = GetRenderServices()) {
      maskTexture_ = services->GetTexture(QString::fromLatin1(kFlowMaskTexture), true);
      scrollTexture_ = services->GetTexture(QString::fromLatin1(kFlowScrollTexture), true);
    }
  }
  state->SetTexture(1, material->GetTexture());
  state->SetTexture(2, material->SecondTexture());
  state->SetTexture(3, maskTexture_.Get());
  state->SetTexture(4, scrollTexture_.Get());
  state->SetSpecular(material->Specular());
  state->SetRenderKind(material->RenderKind());
  // A copy, so putting in the alpha does not alter the material.
  Color4 colour = material->Colour();
  colour.a = Alpha();
  state->SetColour(colour);
}

void LWWaterFlow::Draw(RenderContext* context) {
  // Other passes are left out, so the animation advances and an item is queued only for the view.
  if (!context || !mesh_ || !flow_ || context->PassKind() != RenderContext::kPassView) return;
  Device* device = GetDevice();
  if (device && device->GetGreyFlag()) return;
  if (!noise_.Get()) {
    if (RenderServices* services = GetRenderServices())
      noise_ = services->GetTexture(QString::fromLatin1(kFlowNoiseTexture));
  }
  // Time runs negative, and only kind 0 scales it by the speed: after 2 seconds at speed 1.5 it is
  // -3, for other kinds -2.
  float time = -GetElapsedTime();
  if (kind_ == 0) time *= speed_;
  flow_->Animate(noise_.Get(), wave1_, wave2_, time, true);
  const Point3 centre = Point3::Transform(bounds_.Center(), context->WorldMatrix());
  // The distance from the eye to the centre of the bounds in world space becomes the item's depth
  // key.
  const float depth = (context->EyePosition() - centre).Length();
  // The item works on this object rather than on a copy, so the flow must still exist when the
  // deferred items are drawn.
  context->AddDeferred(new DeferredRenderWaterFlow(*this, context->WorldMatrix(), depth, false));
}

void LWWaterFlow::DrawMesh(RenderContext& context, const Matrix4& world) {
  if (!mesh_) return;
  Device* device = GetDevice();
  if (device) device->SetFlowRate(speed_);
  // Kind 0 is drawn from both sides. The mode found here is put back afterwards, so that later
  // drawing is not affected.
  const uint32_t cull = device ? device->GetCullMode() : kCullNone;
  if (device && kind_ == 0) device->SetCullMode(kCullNone);
  mesh_->Draw(context, world);
  if (device && kind_ == 0) device->SetCullMode(cull);
}

ControlCreator* GetCreatorLWWaterFlow() {
  static ClassCreator<LWWaterFlow> creator;
  return &creator;
}

DeferredRenderWaterFlow::DeferredRenderWaterFlow(LWWaterFlow& flow, const Matrix4& world,
                                                 float depth, bool grey)
    : flow_(flow), world_(world) {
  depthKey = depth;
  greyFlag = grey;
}

void DeferredRenderWaterFlow::Draw(RenderContext& context) {
  // The world matrix was taken when the item was queued, since the context may hold another by the
  // time it is drawn.
  context.PushMatrix(world_, true);
  flow_.DrawMesh(context, world_);
  context.PopMatrix();
  context.SetWorldMatrix(Matrix4());
}

// ---- The accessory's surfaces in the snapshot.

void WaterList::AddToExport(LWScene& record) {
  // Hands the live surfaces over in list order and passes over empty entries.
  for (const std::unique_ptr<Water>& water : waters_) {
    if (water) record.AddWaterOf(*water);
  }
}
