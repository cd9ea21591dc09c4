/*
 * Keeps the shader parameters as the bytes of one std140 uniform block and sends them to GL. A
 * table gives each parameter number its name and slot kind, and from it one layout of byte offsets
 * is computed and used by every pool. Setters write at those offsets and mark the block dirty only
 * when its bytes change; getters read the same bytes back. Upload sends the whole block, not
 * single members, and needs a current GL context, which setters and getters do not.
 */
#include "render/effectpool.h"

#include <GL/glcorearb.h>

#include <algorithm>
#include <cstring>

#include "geometry/matrix4.h"

namespace {

// How a parameter is laid out in the std140 block.
enum class Slot : uint8_t {
  kSampler,  // not in the block
  kFloat,    // float
  kInt,      // int
  kVec2,     // vec2
  kVec4,     // vec4 (three-float values take a vec4 with w = 0)
  kMat4,     // mat4
  kVec4x2,   // vec4[2]
};

struct ParamInfo {
  const char* name;
  Slot slot;
};

// Row i describes parameter number i, so the rows must follow the EffectParam order and the slots
// must match the GLSL member types. Leaving a row out still compiles, but the last entry then has
// a null name, which the strcmp in FindEffectParam cannot take.
constexpr ParamInfo kParams[kEffectParamCount] = {
    {"tex0", Slot::kSampler},
    {"tex1", Slot::kSampler},
    {"tex2", Slot::kSampler},
    {"tex3", Slot::kSampler},
    {"tex4", Slot::kSampler},
    {"emap", Slot::kSampler},
    {"WindStrength", Slot::kFloat},
    {"LightDirNeg", Slot::kVec4},
    {"TLightDirNeg", Slot::kVec4},
    {"LightAmbient", Slot::kVec4},
    {"LightDiffuse", Slot::kVec4},
    {"EyePos", Slot::kVec4},
    {"World", Slot::kMat4},
    {"View", Slot::kMat4},
    {"WorldView", Slot::kMat4},
    {"WorldViewProj", Slot::kMat4},
    {"Projection", Slot::kMat4},
    {"WorldToUV", Slot::kMat4},
    {"WorldToMaskUV", Slot::kMat4},
    {"WorldToDetailUV", Slot::kMat4},
    {"WorldToLMapUV", Slot::kMat4},
    {"ModelUV", Slot::kMat4},
    {"BumpUV", Slot::kMat4},
    {"DiffuseColor", Slot::kVec4},
    {"SimTime", Slot::kFloat},
    {"FarDetailScale", Slot::kVec2},
    {"TerrainFarDetailScale", Slot::kVec2},
    {"ObjectID", Slot::kVec4},
    {"UVOffset", Slot::kVec2},
    {"PhongSpecular", Slot::kFloat},
    {"FlowRate", Slot::kFloat},
    {"Water2Alpha", Slot::kFloat},
    {"WaterGlow", Slot::kFloat},
    {"TNormalQuadrants", Slot::kVec4x2},
    {"RegionAlphaRef", Slot::kInt},
    {"ViewportSize", Slot::kVec2},
    {"TargetFlip", Slot::kFloat},
    {"AlphaFunc", Slot::kInt},
    {"AlphaRef", Slot::kFloat},
};

int SlotFloats(Slot slot) {
  switch (slot) {
    case Slot::kSampler: return 0;
    case Slot::kFloat:
    case Slot::kInt: return 1;
    case Slot::kVec2: return 2;
    case Slot::kVec4: return 4;
    case Slot::kMat4: return 16;
    case Slot::kVec4x2: return 8;
  }
  return 0;
}

int SlotAlignment(Slot slot) {
  switch (slot) {
    case Slot::kSampler: return 1;
    case Slot::kFloat:
    case Slot::kInt: return 4;
    case Slot::kVec2: return 8;
    case Slot::kVec4:
    case Slot::kMat4:
    case Slot::kVec4x2: return 16;
  }
  return 4;
}

// The std140 offsets of the parameters, and the block size (a multiple of 16).
struct Layout {
  int offsets[kEffectParamCount];
  int size;
  Layout() {
    int at = 0;
    for (int i = 0; i < kEffectParamCount; ++i) {
      if (kParams[i].slot == Slot::kSampler) {
        offsets[i] = -1;
        continue;
      }
      const int align = SlotAlignment(kParams[i].slot);
      // Rounds up to the next multiple of align. After SimTime the running offset is 820, so the
      // vec2 FarDetailScale starts at (820 + 7) / 8 * 8 = 824. The last member ends at 956, which
      // makes the block 960 bytes.
      at = (at + align - 1) / align * align;
      offsets[i] = at;
      at += SlotFloats(kParams[i].slot) * 4;
    }
    size = (at + 15) / 16 * 16;
  }
};

const Layout& GetLayout() {
  static const Layout layout;
  return layout;
}

// Samplers have the offset -1, so this must hold before an offset is added to the block pointer.
// The range test comes first because it protects the kParams lookup.
bool InBlock(int param) {
  return param >= 0 && param < kEffectParamCount && kParams[param].slot != Slot::kSampler;
}

}  // namespace

const char* EffectParamName(int param) {
  if (param < 0 || param >= kEffectParamCount) return nullptr;
  return kParams[param].name;
}

int FindEffectParam(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < kEffectParamCount; ++i) {
    if (std::strcmp(kParams[i].name, name) == 0) return i;
  }
  return -1;
}

EffectPool::EffectPool() : block_(static_cast<size_t>(GetLayout().size), 0) {
  // The values a draw may read before the device sets them: neutral
  // colours and matrices, a viewport of one pixel, the flip of the targets.
  static const Matrix4 identity;
  // Relies on the matrices from World to BumpUV being consecutive in the enum; a parameter of
  // another kind put between them would be filled from the identity matrix too.
  for (int p = kParamWorld; p <= kParamBumpUV; ++p) SetMatrix(p, identity);
  SetVector(kParamDiffuseColor, 1, 1, 1, 1);
  SetVector(kParamLightDiffuse, 1, 1, 1, 0);
  SetVector(kParamLightDirNeg, 0, 0, 1, 0);
  SetVector(kParamTLightDirNeg, 0, 0, 1, 0);
  const float one[2] = {1, 1};
  SetFloats(kParamViewportSize, one, 2);
  SetFloat(kParamTargetFlip, -1);
  SetInt(kParamAlphaFunc, 8);  // always: no alpha test
  dirty_ = true;
}

EffectPool::~EffectPool() = default;

int EffectPool::Offset(int param) const {
  if (!InBlock(param)) return -1;
  return GetLayout().offsets[param];
}

int EffectPool::Size(int param) const {
  if (!InBlock(param)) return 0;
  return SlotFloats(kParams[param].slot);
}

// Stores at most Size(param) floats, and a shorter count leaves the remaining components as they
// were: four floats given to the vec2 UVOffset store two, one float given to a vec4 changes only
// x.
void EffectPool::SetFloats(int param, const float* v, int count) {
  if (!InBlock(param) || !v || count <= 0) return;
  uint8_t* at = block_.data() + GetLayout().offsets[param];
  const int n = std::min(count, Size(param));
  if (kParams[param].slot == Slot::kInt) {
    // GLSL reads this slot as an int, so the value is converted, truncating toward zero: 2.9 is
    // stored as 2.
    const int32_t i = static_cast<int32_t>(v[0]);
    if (std::memcmp(at, &i, 4) != 0) {
      std::memcpy(at, &i, 4);
      dirty_ = true;
    }
    return;
  }
  const size_t bytes = static_cast<size_t>(n) * 4;
  if (std::memcmp(at, v, bytes) != 0) {
    std::memcpy(at, v, bytes);
    dirty_ = true;
  }
}

void EffectPool::SetFloat(int param, float v) { SetFloats(param, &v, 1); }

void EffectPool::SetInt(int param, int v) {
  if (!InBlock(param)) return;
  if (kParams[param].slot != Slot::kInt) {
    SetFloat(param, static_cast<float>(v));
    return;
  }
  uint8_t* at = block_.data() + GetLayout().offsets[param];
  // Written directly instead of through SetFloats, since a float would lose large values: 16777217
  // would become 16777216.
  const int32_t i = v;
  if (std::memcmp(at, &i, 4) != 0) {
    std::memcpy(at, &i, 4);
    dirty_ = true;
  }
}

void EffectPool::SetVector(int param, float x, float y, float z, float w) {
  const float v[4] = {x, y, z, w};
  SetFloats(param, v, 4);
}

void EffectPool::SetMatrix(int param, const Matrix4& m) { SetFloats(param, m.m, 16); }

void EffectPool::GetFloats(int param, float* out, int count) const {
  if (!out || count <= 0) return;
  // Zeroing first covers both the early return and a count beyond the parameter's size: four
  // floats read from ViewportSize give its two values, then 0, 0.
  std::fill(out, out + count, 0.0f);
  if (!InBlock(param)) return;
  const uint8_t* at = block_.data() + GetLayout().offsets[param];
  if (kParams[param].slot == Slot::kInt) {
    int32_t i;
    std::memcpy(&i, at, 4);
    out[0] = static_cast<float>(i);
    return;
  }
  std::memcpy(out, at, static_cast<size_t>(std::min(count, Size(param))) * 4);
}

int EffectPool::GetInt(int param) const {
  if (!InBlock(param)) return 0;
  const uint8_t* at = block_.data() + GetLayout().offsets[param];
  if (kParams[param].slot == Slot::kInt) {
    int32_t i;
    std::memcpy(&i, at, 4);
    return i;
  }
  float f;
  std::memcpy(&f, at, 4);
  return static_cast<int>(f);
}

void EffectPool::Upload() {
  if (buffer_ == 0) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    if (name == 0) return;  // no context
    buffer_ = name;
    glBindBuffer(GL_UNIFORM_BUFFER, buffer_);
    // Allocates the store and fills it in one call, dirty or not. Later uploads reuse this store,
    // so the size of block_ must stay fixed.
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(block_.size()), block_.data(),
                 GL_DYNAMIC_DRAW);
    dirty_ = false;
    ++uploads_;
  } else if (dirty_) {
    glBindBuffer(GL_UNIFORM_BUFFER, buffer_);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(block_.size()), block_.data());
    dirty_ = false;
    ++uploads_;
  }
  // Binding the point again is cheap and keeps it right even when other code
  // bound a buffer there.
  glBindBufferBase(GL_UNIFORM_BUFFER, kSharedBlockBinding, buffer_);
}

void EffectPool::ReleaseGl(bool deleteBuffer) {
  if (buffer_ != 0 && deleteBuffer) {
    GLuint name = buffer_;
    glDeleteBuffers(1, &name);
  }
  // The name is dropped even when it was not deleted, as it means nothing in a new context. The
  // next Upload makes a new buffer from block_, which still holds the values.
  buffer_ = 0;
  dirty_ = true;
}
