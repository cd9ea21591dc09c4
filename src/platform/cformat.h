#pragma once
// Numbers in files, keys and the clipboard are written and read in the C
// locale, whatever the user's locale. Everything here is locale-proof.

#include <QString>
#include <QStringView>
#include <cstdarg>

namespace platform {

// printf-style formatting in the C locale; "%s" takes UTF-8 (const char*).
QString CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
QString CFormatV(const char* format, va_list args);

// Replaces the first "%s" of a message format by the argument (message
// texts from the string table take one "%s").
QString FormatWithArg(const QString& format, const QString& argument);

// Reads a number the way strtod/strtol do in the C locale: leading white
// space, an optional sign, then as much as forms a number. *consumed (when
// given) receives the number of characters read; 0 means no number.
double ParseCDouble(QStringView text, int* consumed = nullptr);
long long ParseCInteger(QStringView text, int base = 10, int* consumed = nullptr);

// The GUI toolkit switches the C library to the user's locale at start;
// this puts LC_NUMERIC back to "C" so that printf and strtod keep the point.
void ForceCNumericLocale();

}  // namespace platform
