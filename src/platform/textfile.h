#pragma once
// Text files: encoding, decoding and lines.
//
// Files are written byte for byte in the encoding their format names: UTF-16
// little-endian with a byte-order mark (designs, the log, ...) or UTF-8, with
// CR LF line ends. Reading recognises the byte-order mark and copes with
// damaged input without crashing: an odd trailing byte becomes U+FFFD, and so
// do unpaired surrogates and invalid UTF-8 sequences. The decoded text never
// holds more characters than the input has bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace platform {

enum class TextEncoding {
  kUtf16LeBom,  // FF FE, then little-endian code units
  kUtf16Le,     // little-endian code units without a mark
  kUtf16BeBom,  // FE FF, then big-endian code units
  kUtf8Bom,     // EF BB BF, then UTF-8
  kUtf8,        // UTF-8 without a mark
  kLatin1,      // 8-bit text, one byte one character (older INI files)
};

// Whole text files are refused above this size unless the caller says otherwise.
constexpr qint64 kMaxTextFileBytes = qint64(256) << 20;

// The bytes of the text in the encoding, with the mark where the encoding
// has one. Characters that kLatin1 cannot hold are written as '?'.
QByteArray EncodeText(QStringView text, TextEncoding encoding);

// Decodes code units without looking for a mark (a mark in the bytes stays
// as U+FEFF). See the damage rules above.
QString DecodeUtf16(QByteArrayView bytes, bool bigEndian);
QString DecodeUtf8(QByteArrayView bytes);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or values beyond U+10FFFF, no sequence cut off at the end).
bool IsValidUtf8(QByteArrayView bytes);

// True when marked-less bytes look like little-endian UTF-16: within the first
// 512 code units, at least half are plain ASCII or Latin-1 characters (a
// non-zero low byte and a zero high byte). UTF-8 text holds no zero bytes,
// so it never passes; UTF-16 text in other scripts does not either, which is
// why such files are written with a mark.
bool LooksLikeUtf16Le(QByteArrayView bytes);

// Decodes a file's bytes by its mark: FF FE little-endian UTF-16, FE FF
// big-endian UTF-16, EF BB BF UTF-8. Without a mark: little-endian UTF-16 when
// LooksLikeUtf16Le, otherwise UTF-8 — or, with latin1WhenNotUtf8, one byte
// one character when the bytes are not valid UTF-8 (older 8-bit files).
// The mark is not part of the text. *detected receives the encoding found.
QString DecodeText(QByteArrayView bytes, TextEncoding* detected = nullptr,
                   bool latin1WhenNotUtf8 = false);

// Reads and decodes a whole text file (DecodeText). Returns false, with the
// message in *error, when the file is missing, unreadable or over maxBytes.
bool ReadTextFile(const QString& path, QString* out, QString* error = nullptr,
                  TextEncoding* detected = nullptr, qint64 maxBytes = kMaxTextFileBytes);

// Encodes and saves the text through a temporary file and a rename
// (WriteFileAtomically). Returns false, with the message in *error, on failure.
bool WriteTextFile(const QString& path, QStringView text, TextEncoding encoding,
                   QString* error = nullptr);

// Splits text into lines at CR LF, LF or a lone CR. A line end at the very
// end does not start another line: "a\r\nb\r\n" and "a\r\nb" both give
// {"a", "b"}; empty text gives no lines.
QStringList SplitLines(QStringView text);

// Joins lines, each followed by CR LF.
QString JoinLines(const QStringList& lines);

}  // namespace platform
