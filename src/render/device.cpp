#include "render/device.h"

#include "render/renderkinds.h"

namespace {

Device* g_device = nullptr;
uint64_t g_nextBufferNumber = 0;

uint64_t NextBufferNumber() { return ++g_nextBufferNumber; }

// D3DERR_INVALIDCALL.
constexpr long kInvalidCall = static_cast<long>(static_cast<int32_t>(0x8876086C));

}  // namespace

// ---- Buffers.

DeviceBuffer::DeviceBuffer() : id_(NextBufferNumber()), generation_(NextBufferNumber()) {}

DeviceBuffer::~DeviceBuffer() = default;

void DeviceBuffer::Touch() { generation_ = NextBufferNumber(); }

long DeviceBuffer::Lock(size_t offset, size_t size, const void** data, uint32_t /*flags*/) {
  const size_t total = ByteSize();
  if (offset > total || size > total - offset) return kInvalidCall;
  *data = static_cast<const uint8_t*>(Bytes()) + offset;
  return 0;
}

long DeviceBuffer::Unlock() { return 0; }

// ---- Device.

Device::Device() = default;

Device::~Device() {
  if (g_device == this) g_device = nullptr;
}

void Device::SetRenderKind(int kind) { renderKind_ = kind; }

void Device::SetCullMode(uint32_t mode) { cullMode_ = mode; }

int Device::DepthKind(int kind) { return DepthKindOf(kind); }

int Device::VertexLitKind(int kind) { return VertexLitKindOf(kind); }

int Device::UnlitKind(int kind) { return UnlitKindOf(kind); }

int Device::LightmappedKind(int kind) { return LightmappedKindOf(kind); }

Device* GetDevice() { return g_device; }

Device* SetDevice(Device* device) {
  Device* previous = g_device;
  g_device = device;
  return previous;
}
