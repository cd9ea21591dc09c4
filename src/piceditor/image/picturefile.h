#pragma once
// Recognising picture files. Reading and writing them are Image::LoadFile
// and Image::SaveFile (image.h): TGA through Dantrel's own reader and
// writer, every other format through Qt's decoders and encoders.

#include <QString>

namespace dantrel {

// The picture extensions the editor recognises, in the order its dialogs
// list them (".jpeg" is read and written but not listed).
inline constexpr int kPictureExtensionCount = 4;
extern const char* const PictureExtensions[kPictureExtensionCount];

// True when the path's extension is one of PictureExtensions, ignoring
// case; false for an empty path.
bool IsPictureFile(const QString& path);

// The format a save to the path writes, by its extension: "tga", "png",
// "jpeg", or "bmp" for any other name.
const char* PictureSaveFormat(const QString& path);

}  // namespace dantrel
