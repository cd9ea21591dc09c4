#pragma once
// Windows-1252, the 8-bit code page of the names stored in model files.
// Model files travel between machines, so their names are read and written
// in this one code page whatever the user's locale.

#include <QString>
#include <QStringView>

// The text of at most maxBytes bytes, ending at the first 0 byte. The five
// bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand
// for the control characters of the same value.
QString DecodeCp1252(const char* bytes, int maxBytes);

// Writes the text into the buffer of `capacity` bytes: at most
// capacity - 1 characters, then a 0 byte; characters the code page cannot
// hold become '?'. Returns the bytes stored before the 0 byte (nothing is
// stored for a capacity of 0 or less). The rest of the buffer is left as it
// was.
int EncodeCp1252(QStringView text, char* buffer, int capacity);

// The code-page byte of one UTF-16 code unit, or -1 when there is none.
int Cp1252ByteOf(char16_t c);
