#include "render/device.h"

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

int Device::DepthKind(int kind) {
  if ((kind >= 0 && kind <= 12) || kind == 23 || kind == 24 || kind == 36 || kind == 37) return 22;
  if (kind == 38) return 43;
  return -1;
}

int Device::VertexLitKind(int kind) {
  switch (kind) {
    case 0:
    case 2:
      return 1;
    case 23:
      return 24;
    case 36:
      return 37;
    case 73:
      return 74;
    default:
      return kind;
  }
}

int Device::UnlitKind(int kind) {
  switch (kind) {
    case 1:
    case 2:
      return 0;
    case 8:
      return 7;
    case 10:
      return 9;
    case 12:
      return 11;
    case 19:
      return 18;
    case 21:
      return 20;
    case 24:
      return 23;
    case 31:
      return 27;
    case 32:
      return 28;
    case 33:
      return 29;
    case 34:
      return 30;
    case 37:
      return 36;
    case 39:
      return 38;
    case 74:
      return 73;
    default:
      return kind;
  }
}

int Device::LightmappedKind(int kind) {
  switch (kind) {
    case 0:
    case 1:
    case 3:
    case 24:
    case 36:
      return 2;
    case 5:
      return 6;
    case 7:
      return 8;
    case 9:
      return 10;
    case 11:
      return 12;
    case 18:
      return 19;
    case 20:
      return 21;
    case 27:
      return 31;
    case 28:
      return 32;
    case 29:
      return 33;
    case 30:
      return 34;
    case 38:
      return 39;
    default:
      return -1;
  }
}

Device* GetDevice() { return g_device; }

Device* SetDevice(Device* device) {
  Device* previous = g_device;
  g_device = device;
  return previous;
}
