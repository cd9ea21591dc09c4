/*
 * Turns the rendering device's numeric results into text and ends the program after a failed call.
 * ReportDirectXError takes the description from a fixed table, writes it to the log and only then
 * enters the application's fatal path, so the code is on record before the program stops.
 * PixelFormatName is independent of this and only builds a display string.
 */
#include "util/dxerror.h"

#include <cstdlib>

#include "platform/cformat.h"
#include "util/appservices.h"

namespace {

// One row of the table. The text is a string literal, so a pointer handed out from it stays valid
// until the program ends and must not be freed.
struct ResultCode {
  // Held unsigned so that the rows can be written as plain hexadecimal. The top bit marks a
  // failure, which makes those codes negative when seen as signed 32-bit values; the rows without
  // it are success codes.
  uint32_t code;
  const char* text;
};

// Failure codes of the device and the helper library (facility 0x876), the
// device's success codes, and the system codes the device passes on.
constexpr ResultCode kResultCodes[] = {
    {0x00000000u, "D3D_OK: No error occurred."},
    {0x00000001u, "S_FALSE: The call succeeded with a false result."},
    {0x0876086Fu, "D3DOK_NOAUTOGEN: Mipmaps cannot be generated automatically for this format."},
    {0x8000FFFFu, "E_UNEXPECTED: Catastrophic failure."},
    {0x80004001u, "E_NOTIMPL: Not implemented."},
    {0x80004002u, "E_NOINTERFACE: The interface is not supported."},
    {0x80004003u, "E_POINTER: Invalid pointer."},
    {0x80004005u, "E_FAIL: Unspecified error."},
    {0x8007000Eu, "E_OUTOFMEMORY: Not enough memory to complete the call."},
    {0x80070057u, "E_INVALIDARG: An invalid parameter was passed."},
    {0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY: Not enough display memory to complete the operation."},
    {0x8876021Cu,
     "D3DERR_WASSTILLDRAWING: The previous operation on this surface is still in progress."},
    {0x88760818u,
     "D3DERR_WRONGTEXTUREFORMAT: The pixel format of the texture surface is not valid."},
    {0x88760819u,
     "D3DERR_UNSUPPORTEDCOLOROPERATION: The device does not support a texture-blending "
     "operation for color values."},
    {0x8876081Au,
     "D3DERR_UNSUPPORTEDCOLORARG: The device does not support a texture-blending "
     "argument for color values."},
    {0x8876081Bu,
     "D3DERR_UNSUPPORTEDALPHAOPERATION: The device does not support a "
     "texture-blending operation for the alpha channel."},
    {0x8876081Cu,
     "D3DERR_UNSUPPORTEDALPHAARG: The device does not support a texture-blending "
     "argument for the alpha channel."},
    {0x8876081Du,
     "D3DERR_TOOMANYOPERATIONS: The device cannot perform this many "
     "texture-filtering operations in one pass."},
    {0x8876081Eu,
     "D3DERR_CONFLICTINGTEXTUREFILTER: The current texture filters cannot be used "
     "together."},
    {0x8876081Fu,
     "D3DERR_UNSUPPORTEDFACTORVALUE: The device does not support the specified "
     "texture factor value."},
    {0x88760821u,
     "D3DERR_CONFLICTINGRENDERSTATE: The current render states cannot be used "
     "together."},
    {0x88760822u,
     "D3DERR_UNSUPPORTEDTEXTUREFILTER: The device does not support the specified "
     "texture filter."},
    {0x88760826u,
     "D3DERR_CONFLICTINGTEXTUREPALETTE: The current textures cannot be used "
     "together."},
    {0x88760827u, "D3DERR_DRIVERINTERNALERROR: Internal driver error."},
    {0x88760866u, "D3DERR_NOTFOUND: The requested item was not found."},
    {0x88760867u, "D3DERR_MOREDATA: There is more data available than the buffer can hold."},
    {0x88760868u, "D3DERR_DEVICELOST: The device has been lost and cannot be reset yet."},
    {0x88760869u, "D3DERR_DEVICENOTRESET: The device has been lost but can be reset now."},
    {0x8876086Au, "D3DERR_NOTAVAILABLE: The queried technique or format is not supported."},
    {0x8876086Bu, "D3DERR_INVALIDDEVICE: The requested device type is not valid."},
    {0x8876086Cu, "D3DERR_INVALIDCALL: The method call is invalid; a parameter may be wrong."},
    {0x8876086Du, "D3DERR_DRIVERINVALIDCALL: The driver rejected the call."},
    {0x88760870u, "D3DERR_DEVICEREMOVED: The hardware adapter has been removed."},
    {0x88760874u, "D3DERR_DEVICEHUNG: The device stopped responding."},
    {0x88760B54u, "D3DXERR_CANNOTMODIFYINDEXBUFFER: The index buffer cannot be modified."},
    {0x88760B55u, "D3DXERR_INVALIDMESH: The mesh is invalid."},
    {0x88760B56u,
     "D3DXERR_CANNOTATTRSORT: Attribute sort is not supported as an optimization "
     "technique."},
    {0x88760B57u, "D3DXERR_SKINNINGNOTSUPPORTED: Skinning is not supported."},
    {0x88760B58u, "D3DXERR_TOOMANYINFLUENCES: Too many influences specified."},
    {0x88760B59u, "D3DXERR_INVALIDDATA: The data is invalid."},
    {0x88760B5Au, "D3DXERR_LOADEDMESHASNODATA: The mesh has no data."},
    {0x88760B5Bu, "D3DXERR_DUPLICATENAMEDFRAGMENT: A fragment with that name already exists."},
    {0x88760B5Cu, "D3DXERR_CANNOTREMOVELASTITEM: The last item cannot be deleted."},
};

}  // namespace

// Scans the table from the top and returns the first match. The rows therefore need no particular
// order, but a code entered twice would only ever show its first text.
const char* DirectXErrorDescription(long hr) {
  // A long has 32 or 64 bits depending on the platform, and this conversion keeps the low 32 bits
  // either way. For example, -2005530516 becomes 0x8876086C and finds the D3DERR_INVALIDCALL row,
  // whether or not the value was sign-extended.
  const uint32_t code = static_cast<uint32_t>(hr);
  for (const ResultCode& entry : kResultCodes)
    if (entry.code == code) return entry.text;
  return "Unknown error";
}

// The code and its description go into the log line only; the fatal call below is given just a
// string id. The logging therefore has to stay ahead of it, since nothing after a fatal call can
// be relied on to run.
void ReportDirectXError(long hr) {
  // Result codes are 32-bit values; a negative code passed in a wider long
  // is printed as its 32 bits.
  AppLog("DirectX error %XH: %s", static_cast<unsigned>(static_cast<uint32_t>(hr)),
         DirectXErrorDescription(hr));
  // FatalError returns at once while another report is being shown, and a derived class may
  // override it with a version that returns. Returning from a [[noreturn]] function is undefined
  // behaviour, so the exit that follows must stay.
  GetAppServices()->FatalErrorId(6173, QString());
  std::_Exit(1);  // the fatal path does not come back; make sure of it
}

QString PixelFormatName(uint32_t format) {
  switch (format) {
    case 20: return QStringLiteral("R8G8B8");
    case 21: return QStringLiteral("A R8 G8 B8");
    case 22: return QStringLiteral("X R8 G8 B8");
    case 23: return QStringLiteral("R5 G5 B5");
    case 32: return QStringLiteral("A B8 R8 G8");
    case 33: return QStringLiteral("X B8 R8 G8");
    // Formats without a case of their own appear as upper-case hexadecimal without padding,
    // followed by the letter H: 75 gives "4BH".
    default: return platform::CFormat("%XH", static_cast<unsigned>(format));
  }
}
