#include "render/glresources.h"

#include <GL/glcorearb.h>

#include <QImage>
#include <algorithm>
#include <cstring>

#include "render/device.h"
#include "render/devicetexture.h"
#include "render/renderkinds.h"

namespace {

// Texture unit used for uploads; the effects sample from units 0 to 6, so
// binding here never disturbs what a pass has bound.
constexpr GLenum kUploadUnit = 7;

// First size of the streaming buffer of BindTransient.
constexpr size_t kTransientSize = size_t(4) << 20;

// Marks a binding that code outside the class may have changed.
constexpr GLuint kUnknownBinding = 0xFFFFFFFFu;

// The attribute location of a vertex element: position 0, normal 1,
// colours 2 and 3, texture coordinates 4 to 7.
int AttribLocation(const VertexElement& e) {
  switch (e.usage) {
    case VertexElementUsage::kPosition:
    case VertexElementUsage::kPositionTransformed:
      return 0;
    case VertexElementUsage::kNormal:
      return 1;
    case VertexElementUsage::kColor:
      return e.usageIndex < 2 ? 2 + e.usageIndex : -1;
    case VertexElementUsage::kTexCoord:
      return e.usageIndex < 4 ? 4 + e.usageIndex : -1;
  }
  return -1;
}

void SetAttribPointer(GLuint location, VertexElementType type, GLsizei stride, uintptr_t offset) {
  const void* pointer = reinterpret_cast<const void*>(offset);
  switch (type) {
    case VertexElementType::kFloat2:
      glVertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, stride, pointer);
      break;
    case VertexElementType::kFloat3:
      glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, stride, pointer);
      break;
    case VertexElementType::kFloat4:
      glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, stride, pointer);
      break;
    case VertexElementType::kColor:
      // 0xAARRGGBB words: blue, green, red, alpha in memory.
      glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer);
      break;
    case VertexElementType::kUByte4:
      glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, pointer);
      break;
  }
}

GLenum CompressedGlFormat(uint32_t format) {
  switch (format) {
    case kFormatDxt1:
      // Blocks in three-colour mode keep their transparent texels.
      return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case kFormatDxt3:
      return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    case kFormatDxt5:
      return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    default:
      return 0;
  }
}

}  // namespace

GlResources::GlResources() : vaos_(kVertexFormatCount) {}

// The GL objects can only be deleted while their context is current, which
// cannot be known here: the owner calls ReleaseAll before the context goes.
GlResources::~GlResources() = default;

// ---- Buffers.

GLuint GlResources::VertexBuffer(const DeviceBuffer* buffer) { return Buffer(buffer); }

GLuint GlResources::IndexBuffer(const DeviceBuffer* buffer) {
  GLuint name = Buffer(buffer);
  if (name != 0 && boundFormat_ >= 0 && boundVao_ != kUnknownBinding) {
    VaoEntry& vao = vaos_[boundFormat_];
    if (vao.elementBuffer != name) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
      vao.elementBuffer = name;
    }
  }
  return name;
}

GLuint GlResources::Buffer(const DeviceBuffer* buffer) {
  if (buffer == nullptr) return 0;
  auto [it, added] = buffers_.try_emplace(buffer->Id());
  BufferEntry& entry = it->second;
  entry.lastFrame = frame_;
  if (!added && entry.generation == buffer->Generation()) return entry.name;

  if (entry.name == 0) glGenBuffers(1, &entry.name);
  // Uploads go through the copy target so that neither the array buffer
  // binding nor the element buffer of the bound vertex array changes.
  const size_t size = buffer->ByteSize();
  glBindBuffer(GL_COPY_WRITE_BUFFER, entry.name);
  if (!added && size == entry.size) {
    // Same size: orphan and refill (a buffer that changes once tends to
    // change again).
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), buffer->Bytes(),
                 GL_DYNAMIC_DRAW);
  } else {
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), buffer->Bytes(),
                 added ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
  }
  entry.size = size;
  entry.generation = buffer->Generation();
  ++stats_.bufferUploads;
  stats_.uploadedBytes += size;
  return entry.name;
}

void GlResources::BindArrayBuffer(GLuint name) {
  if (boundArrayBuffer_ != name) {
    glBindBuffer(GL_ARRAY_BUFFER, name);
    boundArrayBuffer_ = name;
  }
}

void GlResources::ForgetBufferName(GLuint name) {
  // Vertex arrays other than the bound one keep a deleted buffer attached;
  // a recycled name must not look as if it were already in place.
  for (VaoEntry& vao : vaos_) {
    for (AttribState& a : vao.attribs) {
      if (a.buffer == name) a = AttribState();
    }
    if (vao.elementBuffer == name) vao.elementBuffer = 0;
  }
  if (boundArrayBuffer_ == name) boundArrayBuffer_ = 0;
}

// ---- Textures.

GLuint GlResources::Texture(DeviceTexture* texture) {
  if (texture == nullptr) return 0;
  auto [it, added] = textures_.try_emplace(texture->Id());
  TextureEntry& entry = it->second;
  entry.lastFrame = frame_;
  if (!added && entry.generation == texture->Generation()) return entry.name;
  UploadTexture(*texture, entry);
  entry.generation = texture->Generation();
  return entry.name;
}

bool GlResources::HasS3tc() {
  if (s3tc_ < 0) {
    s3tc_ = 0;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
      const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
      if (name != nullptr && std::strcmp(name, "GL_EXT_texture_compression_s3tc") == 0) {
        s3tc_ = 1;
        break;
      }
    }
  }
  return s3tc_ == 1;
}

void GlResources::UploadTexture(const DeviceTexture& texture, TextureEntry& entry) {
  const uint32_t format = texture.Format();
  GLenum compressed = CompressedGlFormat(format);
  if (compressed != 0 && (decodeCompressed_ || !HasS3tc())) compressed = 0;
  const GLenum internalFormat = compressed != 0 ? compressed : GL_RGBA8;
  const bool cube = texture.IsCube();
  const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  const int levels = texture.LevelCount();
  const int faces = cube ? 6 : 1;

  GLint activeUnit = GL_TEXTURE0;
  GLint alignment = 4;
  GLint rowLength = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  glActiveTexture(GL_TEXTURE0 + kUploadUnit);

  // A texture made before keeps its storage when nothing about its layout
  // changed; then the levels are only replaced.
  const bool makeStorage = entry.name == 0 || entry.internalFormat != internalFormat;
  if (entry.name == 0) glGenTextures(1, &entry.name);
  glBindTexture(target, entry.name);
  if (makeStorage) {
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // Only the levels the texture has: a short chain still samples.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, std::max(levels - 1, 0));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                    levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // X8R8G8B8 texels carry an undefined alpha byte: read it as opaque.
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, format == kFormatX8R8G8B8 ? GL_ONE : GL_ALPHA);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

  uint64_t bytes = 0;
  for (int face = 0; face < faces; ++face) {
    const GLenum faceTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    for (int level = 0; level < levels; ++level) {
      const GLsizei w = texture.Width(level);
      const GLsizei h = texture.Height(level);
      if (compressed != 0) {
        const GLsizei size = static_cast<GLsizei>(texture.LevelByteSize(level));
        const uint8_t* bits = texture.Bits(level, face);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        if (makeStorage) {
          glCompressedTexImage2D(faceTarget, level, compressed, w, h, 0, size, bits);
        } else {
          glCompressedTexSubImage2D(faceTarget, level, 0, 0, w, h, compressed, size, bits);
        }
        bytes += static_cast<uint64_t>(size);
        continue;
      }
      const uint8_t* bits = nullptr;
      int pitch = 0;
      QImage decoded;
      if (IsBlockCompressed(format)) {
        decoded = texture.LevelImage(level, face);
        if (decoded.format() != QImage::Format_ARGB32) {
          decoded = decoded.convertToFormat(QImage::Format_ARGB32);
        }
        bits = decoded.constBits();
        pitch = static_cast<int>(decoded.bytesPerLine());
      } else {
        bits = texture.Bits(level, face);
        pitch = texture.Pitch(level);
      }
      if (bits == nullptr) continue;
      // Rows top-down as they are kept: texel row 0 is the top of the picture.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / 4 == w ? 0 : pitch / 4);
      if (makeStorage) {
        glTexImage2D(faceTarget, level, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     bits);
      } else {
        glTexSubImage2D(faceTarget, level, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bits);
      }
      bytes += static_cast<uint64_t>(w) * h * 4;
    }
  }

  glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glActiveTexture(static_cast<GLenum>(activeUnit));
  entry.internalFormat = internalFormat;
  entry.cube = cube;
  ++stats_.textureUploads;
  stats_.uploadedBytes += bytes;
}

// ---- Vertex formats.

void GlResources::BindVao(int format) {
  VaoEntry& vao = vaos_[format];
  if (vao.name == 0) glGenVertexArrays(1, &vao.name);
  if (boundVao_ != vao.name) {
    glBindVertexArray(vao.name);
    boundVao_ = vao.name;
  }
  boundFormat_ = format;
  if (!constantsSet_) {
    // Generic values of the attributes a draw does not feed (context state,
    // not vertex-array state): white colours, zero texture coordinates.
    glVertexAttrib4f(0, 0.0f, 0.0f, 0.0f, 1.0f);
    glVertexAttrib4f(1, 0.0f, 0.0f, 1.0f, 0.0f);
    glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    for (GLuint t = 4; t < kAttribCount; ++t) glVertexAttrib4f(t, 0.0f, 0.0f, 0.0f, 1.0f);
    constantsSet_ = true;
  }
}

void GlResources::SetAttribs(const VertexFormat& format, const GLuint names[3],
                             const uintptr_t offsets[3], const int strides[3]) {
  VaoEntry& vao = vaos_[format.id];
  for (const VertexElement& e : format.elements) {
    const int location = AttribLocation(e);
    if (location < 0 || e.stream >= kMaxVertexStreams) continue;
    const GLuint name = names[e.stream];
    if (name == 0) {
      // No buffer for the stream: the attribute reads its constant value.
      if (vao.enabled[location]) {
        glDisableVertexAttribArray(location);
        vao.enabled[location] = false;
      }
      continue;
    }
    const uintptr_t offset = offsets[e.stream] + e.offset;
    const int stride = strides[e.stream];
    AttribState& a = vao.attribs[location];
    if (a.buffer != name || a.offset != offset || a.stride != stride) {
      BindArrayBuffer(name);
      SetAttribPointer(location, e.type, stride, offset);
      a.buffer = name;
      a.offset = offset;
      a.stride = stride;
    }
    if (!vao.enabled[location]) {
      glEnableVertexAttribArray(location);
      vao.enabled[location] = true;
    }
  }
}

void GlResources::BindVertexFormat(int format, const DeviceBuffer* const streams[3],
                                   const uint32_t offsets[3]) {
  const VertexFormat* f = FindVertexFormat(format);
  if (f == nullptr) return;
  GLuint names[kMaxVertexStreams] = {0, 0, 0};
  uintptr_t byteOffsets[kMaxVertexStreams] = {0, 0, 0};
  for (int s = 0; s < kMaxVertexStreams; ++s) {
    if (f->strides[s] == 0) continue;
    if (streams != nullptr) names[s] = Buffer(streams[s]);
    if (offsets != nullptr) byteOffsets[s] = offsets[s];
  }
  BindVao(format);
  SetAttribs(*f, names, byteOffsets, f->strides);
}

int GlResources::BindTransient(int format, const void* vertices, int stride, int count) {
  const VertexFormat* f = FindVertexFormat(format);
  if (f == nullptr || vertices == nullptr || stride <= 0 || count <= 0) return -1;
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(count);

  if (transient_ == 0) {
    glGenBuffers(1, &transient_);
    transientSize_ = 0;
  }
  BindArrayBuffer(transient_);
  // Whole vertices from the start of the buffer, so that the attribute
  // pointers stay put and the first vertex number says where the copy is.
  size_t start = (transientFill_ + stride - 1) / static_cast<size_t>(stride) * stride;
  if (transientSize_ == 0 || start + bytes > transientSize_) {
    // Full: a fresh store (the driver keeps the old one for draws in flight).
    if (bytes > transientSize_) transientSize_ = std::max({kTransientSize, bytes, transientSize_ * 2});
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(transientSize_), nullptr, GL_STREAM_DRAW);
    start = 0;
  }
  // Written once between orphanings: no wait for the draws reading earlier
  // parts of the store.
  void* mapped = glMapBufferRange(
      GL_ARRAY_BUFFER, static_cast<GLintptr>(start), static_cast<GLsizeiptr>(bytes),
      GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (mapped != nullptr) {
    std::memcpy(mapped, vertices, bytes);
    glUnmapBuffer(GL_ARRAY_BUFFER);
  } else {
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(start), static_cast<GLsizeiptr>(bytes),
                    vertices);
  }
  transientFill_ = start + bytes;
  stats_.transientBytes += bytes;

  const GLuint names[kMaxVertexStreams] = {transient_, 0, 0};
  const uintptr_t offsets[kMaxVertexStreams] = {0, 0, 0};
  const int strides[kMaxVertexStreams] = {stride, f->strides[1], f->strides[2]};
  BindVao(format);
  SetAttribs(*f, names, offsets, strides);
  return static_cast<int>(start / static_cast<size_t>(stride));
}

// ---- Frames and release.

void GlResources::EndFrame() {
  ++frame_;
  deleteNames_.clear();
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (frame_ - it->second.lastFrame > kEvictionFrames) {
      if (it->second.name != 0) {
        deleteNames_.push_back(it->second.name);
        ForgetBufferName(it->second.name);
      }
      ++stats_.evictions;
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
  if (!deleteNames_.empty()) {
    glDeleteBuffers(static_cast<GLsizei>(deleteNames_.size()), deleteNames_.data());
    deleteNames_.clear();
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastFrame > kEvictionFrames) {
      if (it->second.name != 0) deleteNames_.push_back(it->second.name);
      ++stats_.evictions;
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  if (!deleteNames_.empty()) {
    glDeleteTextures(static_cast<GLsizei>(deleteNames_.size()), deleteNames_.data());
    deleteNames_.clear();
  }
}

void GlResources::ReleaseAll() {
  deleteNames_.clear();
  for (auto& [id, entry] : buffers_) {
    if (entry.name != 0) deleteNames_.push_back(entry.name);
  }
  if (transient_ != 0) deleteNames_.push_back(transient_);
  if (!deleteNames_.empty()) {
    glDeleteBuffers(static_cast<GLsizei>(deleteNames_.size()), deleteNames_.data());
  }
  deleteNames_.clear();
  for (auto& [id, entry] : textures_) {
    if (entry.name != 0) deleteNames_.push_back(entry.name);
  }
  if (!deleteNames_.empty()) {
    glDeleteTextures(static_cast<GLsizei>(deleteNames_.size()), deleteNames_.data());
  }
  deleteNames_.clear();
  for (VaoEntry& vao : vaos_) {
    if (vao.name != 0) deleteNames_.push_back(vao.name);
    vao = VaoEntry();
  }
  if (!deleteNames_.empty()) {
    glDeleteVertexArrays(static_cast<GLsizei>(deleteNames_.size()), deleteNames_.data());
  }
  deleteNames_.clear();
  buffers_.clear();
  textures_.clear();
  transient_ = 0;
  transientSize_ = 0;
  transientFill_ = 0;
  boundVao_ = 0;
  boundFormat_ = -1;
  boundArrayBuffer_ = kUnknownBinding;
  s3tc_ = -1;
  constantsSet_ = false;
}

void GlResources::InvalidateBindings() {
  boundVao_ = kUnknownBinding;
  boundFormat_ = -1;
  boundArrayBuffer_ = kUnknownBinding;
  constantsSet_ = false;
}
