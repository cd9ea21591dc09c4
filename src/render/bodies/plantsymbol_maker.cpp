// The plan symbols of plants in the rendering layer: drawing with stencil
// levels, blend pictures and symbol pictures rendered from above.

#include "render/bodies/plantsymbol_maker.h"
#include "render/planrenderer.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/resource.h"
#include "geometry/matrix4.h"
#include "objects/general/accessory.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plants/plantsymbolmaker.h"
#include "platform/fileio.h"
#include "render/bodies/abovepicture.h"
#include "render/bodies/bodymakers.h"
#include "render/device.h"
#include "render/devicetexture.h"
#include "render/materialoverrides.h"
#include "render/model.h"
#include "render/part.h"
#include "render/picturefile.h"
#include "render/pixelops.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/renderstates.h"
#include "render/surfaceops.h"
#include "render/texture.h"
#include "util/appservices.h"

namespace {

// The blend pictures.
constexpr int kBlendSide = 256;

// Opaque white with the alpha (0 to 1) as the vertex colour.
uint32_t WhiteAt(float alpha) {
  const float a = std::clamp(std::trunc(alpha * 255.0f), 0.0f, 255.0f);
  return (static_cast<uint32_t>(a) << 24) | 0x00FFFFFFu;
}

// The symbol's picture texture, shared with the symbol by name. The
// picture the symbol holds already has it: looking it up by name resolves
// the path on disk, too slow for hundreds of symbols a frame.
Texture* SymbolTexture(const CadSymbol& symbol) {
  if (!symbol.HasPicture()) return nullptr;
  if (Texture* held = PlanPictureTexture(*symbol.GetPicture())) return held;
  RenderServices* services = GetRenderServices();
  if (!services) return nullptr;
  // The symbol loads its picture with alpha, padded (CadSymbol::kPictureOptions).
  return services->GetTexture(symbol.GetPath(), true, true, true);
}

// ---- Symbol pictures rendered from above.

// The rectangle (left, top, right, bottom exclusive) of the pixels whose
// alpha is not 0: a side shorter than 16 grows by 8 at each end, then the
// margin is added on every side, and it is kept within the picture. Empty
// (right <= left) when no pixel is opaque.
void OpaqueRect(const QImage& picture, int margin, int& left, int& top, int& right,
                int& bottom) {
  left = picture.width();
  top = picture.height();
  right = -1;
  bottom = -1;
  for (int y = 0; y < picture.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      if ((row[x] >> 24) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < left) {
    left = top = right = bottom = 0;
    return;
  }
  ++right;
  ++bottom;
  if (right - left < 16) {
    left -= 8;
    right += 8;
  }
  if (bottom - top < 16) {
    top -= 8;
    bottom += 8;
  }
  left = std::max(left - margin, 0);
  top = std::max(top - margin, 0);
  right = std::min(right + margin, picture.width());
  bottom = std::min(bottom + margin, picture.height());
}

// ---- Blend pictures.

// The blend textures handed out, by name (case folded): a texture stays
// listed while some plant holds a handle of it.
struct BlendEntry {
  Texture* texture = nullptr;
  int handles = 0;
};

class BlendHandle final : public PlantBlendPicture {
 public:
  BlendHandle(QHash<QString, BlendEntry>& table, const QString& key, Texture* texture,
              int32_t serial)
      : table_(&table), key_(key), texture_(texture), serial_(serial) {
    ++(*table_)[key_].handles;
  }
  ~BlendHandle() override {
    auto it = table_->find(key_);
    if (it != table_->end() && --it->handles <= 0) table_->erase(it);
  }
  int32_t SourceSerial() const override { return serial_; }
  Texture* GetTexture() const { return texture_.Get(); }

 private:
  QHash<QString, BlendEntry>* table_;
  QString key_;
  ResRef<Texture> texture_;
  int32_t serial_;
};

// Copies the symbol picture into the blend texture's first level and
// multiplies each texel's alpha by the mask's (truncating), colours kept.
bool FillBlend(Texture& blend, Texture& symbol, Texture& mask) {
  DeviceTexture* target = blend.GetD3DTexture();
  DeviceTexture* source = symbol.GetD3DTexture();
  DeviceTexture* maskSource = mask.GetD3DTexture();
  if (!target || !source) return false;
  if (LoadSurfaceFromSurface(*target, 0, nullptr, *source, 0, nullptr, kImageFilterLinear) < 0) {
    return false;
  }
  // The mask at the blend's size, read as A8R8G8B8 (the shared mask texture
  // itself is left as it is).
  DeviceTexturePtr scaledMask;
  if (maskSource) {
    scaledMask =
        DeviceTexture::Create(kBlendSide, kBlendSide, 1, kFormatA8R8G8B8, kPoolSystemMem);
    if (scaledMask && LoadSurfaceFromSurface(*scaledMask, 0, nullptr, *maskSource, 0, nullptr,
                                             kImageFilterLinear) < 0) {
      scaledMask.reset();
    }
  }
  uint8_t* bits = target->MutableBits(0);
  const int pitch = target->Pitch(0);
  const uint8_t* maskBits = scaledMask ? scaledMask->Bits(0) : nullptr;
  const int maskPitch = scaledMask ? scaledMask->Pitch(0) : 0;
  for (int y = 0; y < kBlendSide; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y) * pitch);
    const auto* maskRow =
        maskBits ? reinterpret_cast<const uint32_t*>(maskBits + static_cast<size_t>(y) * maskPitch)
                 : nullptr;
    for (int x = 0; x < kBlendSide; ++x) {
      // Without a mask picture the blend keeps the symbol's own alpha.
      const uint32_t maskAlpha = maskRow ? maskRow[x] >> 24 : 256;
      const uint32_t alpha = ((row[x] >> 24) * maskAlpha) / 256;
      row[x] = (std::min(alpha, 255u) << 24) | (row[x] & 0x00FFFFFFu);
    }
  }
  blend.RebuildMipmaps();
  return true;
}

// ---- The maker.

class RenderPlantSymbolMaker final : public PlantSymbolMaker {
 public:
  // ---- Symbol pictures.

  uint64_t GetMaterialKey(const Accessory& accessory) override {
    const AccessoryMaterials* materials = accessory.GetMaterials();
    if (!materials || materials->IsEmpty()) return 0;
    MaterialOverrides list;
    materials->CopyTo(list);
    return list.Signature();
  }

  bool RenderModelFromAbove(Model& model, const QString& targetFile) override {
    Device* device = GetDevice();
    if (!device) return false;
    Part* root = model.RootPart();
    const Matrix4 kept = root ? root->GetMatrix() : Matrix4();
    model.SetRootMatrix(Matrix4());
    const BoundingBox box = model.GetBounds(false);
    const float r = std::max({box.max.x, -box.min.x, box.max.z, -box.min.z, 0.0f});
    const int side = SymbolPictureSide(box.max.x - box.min.x, box.max.z - box.min.z);
    const QImage rendered = abovepicture::RenderFromAbove(*device, model, Point3(), r);
    model.SetRootMatrix(kept);
    if (rendered.isNull()) {
      AppLog("Error rendering the plan symbol %s", targetFile.toUtf8().constData());
      return false;
    }
    const QImage picture = FinishSymbolPicture(rendered, side);
    const QByteArray bytes = WriteTga(picture, true);
    if (bytes.isEmpty() || !platform::WriteFileAtomically(targetFile, bytes)) {
      AppLog("Error writing %s", targetFile.toUtf8().constData());
      return false;
    }
    return true;
  }

  int32_t GetPictureSerial(const CadSymbol& symbol) override {
    Texture* texture = SymbolTexture(symbol);
    return texture ? texture->LoadNumber() : 0;
  }

  PlantBlendPicture* TakeBlendPicture(const QString& name, const CadSymbol& symbol,
                                      bool force) override {
    Texture* picture = SymbolTexture(symbol);
    RenderServices* services = GetRenderServices();
    if (!picture || !services) return nullptr;
    const QString key = name.toCaseFolded();
    const int32_t serial = picture->LoadNumber();
    if (!force) {
      auto it = blends_.find(key);
      if (it != blends_.end() && it->texture && it->texture->IsLoaded()) {
        return new BlendHandle(blends_, key, it->texture, serial);
      }
    }
    Texture* blend = services->GetBlankTexture(name, kBlendSide, kBlendSide, 0, kFormatA8R8G8B8);
    if (!blend) return nullptr;
    ResRef<Texture> hold(blend);
    Texture* mask = services->GetTexture(QString::fromLatin1(kPlantMassMask), true, true, false);
    if (mask) {
      if (!FillBlend(*blend, *picture, *mask)) return nullptr;
    } else {
      return nullptr;
    }
    blends_[key].texture = blend;
    return new BlendHandle(blends_, key, blend, serial);
  }

  // ---- Drawing.

  int GetViewKind(RenderContext& context) override { return context.ViewMode(); }
  float GetEyeHeight(RenderContext& context) override { return context.EyePosition().y; }
  bool IsFullDetailOutput(RenderContext&) override {
    const Device* device = GetDevice();
    return device && (device->GetPictureOutput() || device->Settings().recordingMovie);
  }
  bool IsLowEnd() override {
    const Device* device = GetDevice();
    return !device || device->IsLowEnd();
  }

  void BeginSymbols(RenderContext& context) override {
    context.FlushDeferred();
    Device* device = GetDevice();
    if (!device) return;
    device->ClearStencil();
    device->SetModelUV(Matrix4(), Matrix4());
    device->SetStencil(1, kCmpGreaterEqual, kStencilKeep, -1);
    savedGrey_ = device->GetGreyFlag();
  }

  void SetWorldMatrix(RenderContext& context, const Matrix4& world) override {
    context.SetWorldMatrix(world);
  }

  // The projected rectangle is not clipped to the view: a plant wholly
  // beside the view (as most are in a print's section) would otherwise
  // count as shown and be drawn for nothing.
  bool IsOnScreen(RenderContext& context, const BoundingBox& box) override {
    const ScreenRect rect = context.ProjectBoxRect(box);
    const ScreenRect& view = context.ViewportRect();
    return rect.right > rect.left && rect.bottom > rect.top && rect.right > view.left &&
           rect.left < view.right && rect.bottom > view.top && rect.top < view.bottom;
  }

  void SetInactiveLayer(bool on) override {
    if (Device* device = GetDevice()) device->SetGreyFlag(on);
  }

  void DrawSymbolQuad(RenderContext&, const CadSymbol& symbol, PlantBlendPicture* blend,
                      int kind, int stencilPass, int reference, float alpha) override {
    Device* device = GetDevice();
    if (!device) return;
    Texture* texture = nullptr;
    if (blend) {
      if (auto* own = dynamic_cast<BlendHandle*>(blend)) texture = own->GetTexture();
    } else {
      texture = SymbolTexture(symbol);
    }
    if (!texture) return;
    const PlanQuad& quad = symbol.GetQuad();
    const uint32_t colour = WhiteAt(alpha);
    RenderContext::ColouredVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
      const Point3& p = quad.position[i];
      vertices[i] = {p.x, p.y, p.z, colour, quad.uv[i].x, quad.uv[i].y};
    }
    device->SetStencil(-1, -1, stencilPass, reference);
    device->SetTexture0(texture);
    device->SetDiffuseColor(1.0f, 1.0f, 1.0f, std::clamp(alpha, 0.0f, 1.0f));
    device->SetRenderKind(kind);
    // A fan of the four corners is the triangles 0-1-2 and 0-2-3.
    device->DrawFan24(vertices, 4);
  }

  void EndSymbols(RenderContext& context) override {
    Device* device = GetDevice();
    if (device) device->SetStencil(0, -1, kStencilKeep, -1);
    context.SetWorldMatrix(Matrix4());
    if (!device) return;
    device->SetTexture0(nullptr);
    device->SetDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f);
    device->SetGreyFlag(savedGrey_);
  }

 private:
  QHash<QString, BlendEntry> blends_;
  bool savedGrey_ = false;
};

RenderPlantSymbolMaker& ThePlantSymbolMaker() {
  static RenderPlantSymbolMaker maker;
  return maker;
}

}  // namespace

int SymbolPictureSide(float widthX, float widthZ) {
  return abovepicture::PictureSide(widthX, widthZ);
}

QImage FinishSymbolPicture(const QImage& rendered, int side) {
  if (rendered.isNull() || side < 1) return QImage();
  QImage picture = rendered.convertToFormat(QImage::Format_ARGB32);
  const int width = picture.width();
  const int height = picture.height();
  // Black is the background.
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) {
      row[x] = (row[x] & 0x00FFFFFFu) ? (row[x] | 0xFF000000u) : 0u;
    }
  }
  abovepicture::LiftColours(picture);

  // The square about the centre that holds the opaque part.
  int left = 0, top = 0, right = 0, bottom = 0;
  OpaqueRect(picture, abovepicture::kOpaqueMargin, left, top, right, bottom);
  if (right <= left || bottom <= top) {
    left = 0;
    top = 0;
    right = width;
    bottom = height;
  }
  const int cx = width / 2;
  const int cy = height / 2;
  const int limit = std::min(cx, cy);
  const int half = std::max({std::min(right - cx, limit), std::min(cx - left, limit),
                             std::min(cy - top, limit), std::min(bottom - cy, limit), 1});
  const QImage square = picture.copy(cx - half, cy - half, 2 * half, 2 * half);
  return abovepicture::ScaleAndSharpen(square, side, side);
}

template <>
PlantSymbolMaker& RenderBodyMaker<PlantSymbolMaker>() {
  return ThePlantSymbolMaker();
}
