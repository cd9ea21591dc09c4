#pragma once
// The program folder's INI files (default.ini, options.ini, custom.ini),
// read the way the Windows profile functions read them:
//
// - Each line is taken without its surrounding white space. Empty lines and
//   lines starting with ';' are comments.
// - "[name]" starts a section; the name is what stands between '[' and the
//   last ']', without surrounding blanks.
// - Inside a section, "key=value": the key is what stands before the first
//   '=', the value what follows, both without surrounding blanks. Lines
//   without '=' and lines before the first section are not read.
// - Section and key names match without regard to case. When a section name
//   occurs twice, the first section is the one read; within it, the first
//   line of a key wins.
// - A value enclosed in matching single or double quotes loses them.
// - Results are cut to fit a buffer of bufferChars characters, as the
//   Windows calls do: at most bufferChars - 1 characters.
//
// The file may be UTF-16 with a byte-order mark, UTF-8, or 8-bit text.
// Writing keeps every other line as it was, comments included, and saves
// through a temporary file and a rename.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

#include "platform/textfile.h"

namespace platform {

class IniFile {
 public:
  // The largest buffer the Windows calls work with; the default size.
  static constexpr int kMaxChars = 32767;

  IniFile() = default;

  // Reads the file at path and remembers the path for Save. A missing file
  // reads as an empty one (every lookup gives its default) and returns false
  // with the message in *error, as does a file that cannot be read.
  bool Load(const QString& path, QString* error = nullptr);
  // Reads the text of an INI file; Save then needs SaveAs.
  void LoadFromText(const QString& text);

  // GetPrivateProfileString: the value of the key, or the default (without
  // its trailing blanks) when the section or key is missing.
  QString GetString(QStringView section, QStringView key, QStringView defaultValue,
                    int bufferChars = kMaxChars) const;
  // GetPrivateProfileInt: the value read as an integer (blanks, an optional
  // sign, "0x" for hexadecimal, then digits up to the first non-digit; 32-bit
  // wrap-around). A missing key or an empty value gives the default; a value
  // that does not start with a number gives 0.
  int GetInt(QStringView section, QStringView key, int defaultValue) const;

  // The names of all sections, and the keys of a section, each once in file
  // order; the list is cut where a buffer of bufferChars characters holding
  // the names with their terminating nulls would end.
  QStringList GetSectionNames(int bufferChars = kMaxChars) const;
  QStringList GetKeys(QStringView section, int bufferChars = kMaxChars) const;

  // WritePrivateProfileString: sets the key's line to "key=value" where the
  // key stands, else adds the line at the end of its section, else adds the
  // section at the end. Refuses (returns false) names or values that would
  // change the file's structure: line breaks anywhere, an empty key, a key
  // with '=' or starting with ';' or '[', an empty section name or one with ']'.
  bool WriteString(const QString& section, const QString& key, const QString& value);

  // Saves to the loaded file / to path, in the encoding the file was read
  // in (new files: UTF-8; 8-bit files that gained characters beyond Latin-1
  // become UTF-8), with CR LF line ends. Save refuses when the
  // loaded file existed but could not be read, so as not to overwrite it.
  bool Save(QString* error = nullptr) const;
  bool SaveAs(const QString& path, QString* error = nullptr) const;

  QString Text() const;  // the lines joined with CR LF
  const QString& Path() const { return path_; }
  TextEncoding Encoding() const { return encoding_; }
  void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }

 private:
  struct Key {
    QString name;
    QString value;
    int line = 0;
  };
  struct Section {
    QString name;
    int lastLine = 0;  // the header or the section's last key line
    std::vector<Key> keys;
  };

  void SetLines(QStringList lines);
  void Parse();
  const Section* FindSection(QStringView name) const;
  static const Key* FindKey(const Section& section, QStringView name);

  QString path_;
  TextEncoding encoding_ = TextEncoding::kUtf8;
  bool unreadable_ = false;
  QStringList lines_;
  std::vector<Section> sections_;
};

}  // namespace platform
