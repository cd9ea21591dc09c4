#pragma once
// The OpenGL copies of the buffers and textures the device draws from.
//
// Meshes and textures keep their data in memory (DeviceBuffer,
// DeviceTexture); GlResources keeps one GL object per buffer or texture,
// keyed by the object's id, uploads it when it is first asked for and again
// whenever its generation has changed, and deletes the GL object once the
// memory object has not been asked for during 300 frames. Memory objects die
// without telling anyone, so cached pointers are never kept: only ids.
//
// Vertex formats (renderkinds.h) become one vertex array object each, with
// attribute locations fixed by element usage: position 0, normal 1, colour
// 0 and 1 at 2 and 3, texture coordinates n at 4 + n.
//
// Every call but the constructor needs the GL context current that the
// objects were made in.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

typedef unsigned int GLuint;

class DeviceBuffer;
class DeviceTexture;
struct VertexFormat;

class GlResources {
 public:
  // Frames a buffer or texture may go unused before its GL copy is deleted.
  static constexpr uint64_t kEvictionFrames = 300;

  GlResources();
  ~GlResources();
  GlResources(const GlResources&) = delete;
  GlResources& operator=(const GlResources&) = delete;

  // The GL_ARRAY_BUFFER name holding the buffer, uploaded when new or when
  // its generation changed; 0 for a null buffer.
  GLuint VertexBuffer(const DeviceBuffer* buffer);
  // The GL_ELEMENT_ARRAY_BUFFER name holding the buffer, bound as the
  // element buffer of the vertex array now bound (call it after
  // BindVertexFormat or BindTransient); 0 for a null buffer.
  GLuint IndexBuffer(const DeviceBuffer* buffer);
  // The GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP name holding the texture's
  // levels, uploaded when new or changed; 0 for a null texture. Uploads
  // bind on texture unit 7 and restore the active unit: the bindings of
  // units 0 to 6 (the effects' samplers) are left alone.
  GLuint Texture(DeviceTexture* texture);

  // Binds a vertex array for the vertex format reading the given streams
  // (buffer + byte offset for streams 0..2; a stream the format does not
  // read may be null). Attributes of a stream given as null read constant
  // values (white colour, zero coordinates) so that a draw still works.
  void BindVertexFormat(int format, const DeviceBuffer* const streams[3],
                        const uint32_t offsets[3]);
  // Copies vertices from memory into a streaming buffer and binds them as
  // stream 0 of the format; returns the first vertex to draw from, or -1
  // for an unknown format or nothing to copy.
  int BindTransient(int format, const void* vertices, int stride, int count);

  // Counts a frame; deletes the GL objects of buffers and textures not used
  // for kEvictionFrames frames.
  void EndFrame();
  // Deletes every GL object (the context is going away; it must still be
  // current).
  void ReleaseAll();

  struct Stats {
    uint64_t bufferUploads = 0;
    uint64_t textureUploads = 0;
    uint64_t uploadedBytes = 0;   // buffer and texture uploads
    uint64_t transientBytes = 0;  // copied by BindTransient
    // GL objects deleted by EndFrame; a caller caching texture or buffer
    // names sees here that a name may since have been given out again.
    uint64_t evictions = 0;
  };
  Stats GetStats() const { return stats_; }

  // Cache sizes (for tests and statistics).
  size_t BufferCount() const { return buffers_.size(); }
  size_t TextureCount() const { return textures_.size(); }
  // The vertex array this class bound last (0 none or unknown).
  GLuint BoundVertexArray() const { return boundVao_ == 0xFFFFFFFFu ? 0 : boundVao_; }
  // Forgets which buffers and vertex array are bound, after code outside
  // this class changed the bindings.
  void InvalidateBindings();
  // Decodes block-compressed textures on the processor even when the
  // context takes them compressed (tests; drivers with broken
  // decompression).
  void SetDecodeCompressed(bool on) { decodeCompressed_ = on; }

 private:
  static constexpr unsigned kAttribCount = 8;

  struct BufferEntry {
    GLuint name = 0;
    uint64_t generation = 0;
    uint64_t lastFrame = 0;
    size_t size = 0;  // bytes stored in GL
  };
  struct TextureEntry {
    GLuint name = 0;
    uint64_t generation = 0;
    uint64_t lastFrame = 0;
    unsigned internalFormat = 0;  // GL internal format the levels were made in
    bool cube = false;
  };
  // The pointer set for one attribute location of a vertex array.
  struct AttribState {
    GLuint buffer = 0;  // 0: never set (or its buffer was deleted)
    uintptr_t offset = 0;
    int stride = 0;
  };
  struct VaoEntry {
    GLuint name = 0;
    GLuint elementBuffer = 0;
    AttribState attribs[kAttribCount];
    bool enabled[kAttribCount] = {};
  };

  GLuint Buffer(const DeviceBuffer* buffer);
  void BindArrayBuffer(GLuint name);
  void ForgetBufferName(GLuint name);
  void BindVao(int format);
  void SetAttribs(const VertexFormat& format, const GLuint names[3],
                  const uintptr_t offsets[3], const int strides[3]);
  void UploadTexture(const DeviceTexture& texture, TextureEntry& entry);
  bool HasS3tc();

  std::unordered_map<uint64_t, BufferEntry> buffers_;
  std::unordered_map<uint64_t, TextureEntry> textures_;
  std::vector<VaoEntry> vaos_;  // one per vertex format, made on first use
  std::vector<GLuint> deleteNames_;
  uint64_t frame_ = 0;
  Stats stats_;

  // What this class last bound; 0xFFFFFFFF when unknown.
  GLuint boundVao_ = 0xFFFFFFFFu;
  int boundFormat_ = -1;
  GLuint boundArrayBuffer_ = 0xFFFFFFFFu;
  int s3tc_ = -1;  // -1 not asked yet
  bool decodeCompressed_ = false;
  bool constantsSet_ = false;  // generic attribute values of disabled attributes

  // The streaming buffer of BindTransient: filled front to back with
  // unsynchronised writes, given a fresh store when full.
  GLuint transient_ = 0;
  size_t transientSize_ = 0;
  size_t transientFill_ = 0;
};
