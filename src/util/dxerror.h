#pragma once
// The report of a failed call of the rendering device. The device keeps the
// Direct3D result codes, so a failure is reported with the same numbers on
// every device.

#include <QString>
#include <cstdint>

// Logs "DirectX error %XH: %s" (the code and its description) and ends the
// program through the fatal path with string 6173. Called only for failure
// codes (negative values).
[[noreturn]] void ReportDirectXError(long hr);

// A short description of a Direct3D, D3DX or system result code, naming the
// code ("D3DERR_INVALIDCALL: ..."); "Unknown error" for codes not in the table.
const char* DirectXErrorDescription(long hr);

// A display name for a pixel-format number ("X R8 G8 B8" for 22), used in the
// device report; any other number as "%XH".
QString PixelFormatName(uint32_t format);
