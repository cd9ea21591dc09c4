// The resource-information reader (and the key=value table reader, which
// shares its line handling) on arbitrary bytes: no crash, no hang, memory
// in proportion to the input, and look-ups of what was read.
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/datastream.h"
#include "core/resourceinfo.h"
#include "core/textkv.h"
#include "geometry/point.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

// A program folder and the shared string table, emptied for every input.
class FuzzApp : public AppServices {
 public:
  FuzzApp() {
    program_ = dir_.path() + QStringLiteral("/program/");
    SetAppServices(this);
  }
  QString ProgramFolder() const override { return program_; }
  QString GetFolderPath(int kind) const override {
    return dir_.path() + QStringLiteral("/documents/Folder%1/").arg(kind);
  }
  void Log(const QString&) override {}
  int InternString(const QString& text) override {
    if (text.isEmpty()) return 0;
    auto it = index_.constFind(text);
    if (it != index_.constEnd()) return *it;
    strings_.append(text);
    const int at = static_cast<int>(strings_.size() - 1);
    index_.insert(text, at);
    return at;
  }
  QString GetInternedString(int index) const override {
    return index >= 0 && index < strings_.size() ? strings_[index] : QString();
  }
  void Reset() {
    strings_ = QStringList{QString()};
    index_.clear();
  }

 private:
  QTemporaryDir dir_;
  QString program_;
  QStringList strings_{QString()};
  QHash<QString, int> index_;
};

// Letters, digits, '_' and '-' (no dots, separators or wildcards).
bool IsPlainName(const QString& name) {
  if (name.isEmpty()) return false;
  for (QChar c : name) {
    const char16_t u = c.unicode();
    const bool plain = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' ||
                       u == u'-';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzApp app;
  app.Reset();
  const auto bytes = static_cast<uint32_t>(size);

  // Twice through one table, so that the second reading meets the first
  // one's DEFINE and EXCLUDE lines and folder entries.
  ResourceInfo info;
  for (int pass = 0; pass < 2; ++pass) {
    MemStream stream;
    if (!stream.LoadBytes(data, bytes, kOpenRead, kTextUtf16)) return 0;
    (void)info.LoadStream(stream, QStringLiteral("data\\fuzz\\fuzz.inf"));
  }
  size_t values = 0;
  for (const ResourceFolder& folder : info.Folders()) {
    for (const ResourceItem& item : folder.items) {
      values += item.values.size() + item.categories.size();
      // Every item with a plain name is found again.
      const QString name = ResourceInfo::Text(item.name);
      if (IsPlainName(name) &&
          !info.FindFile(QStringLiteral("data\\fuzz\\") + name + QStringLiteral(".x"), folder.kind))
        std::abort();
      (void)item.Value(static_cast<int>(folder.columns.size()));
    }
    QStringList categories;
    info.CollectCategories(QStringLiteral("data\\fuzz\\"), folder.kind, categories);
  }
  // Stored strings cannot outnumber the characters read.
  if (values > 2 * static_cast<size_t>(size) + 16) std::abort();

  MemStream stream;
  if (!stream.LoadBytes(data, bytes, kOpenRead, kTextUtf16)) return 0;
  KeyValueTable table;
  (void)table.LoadStream(stream);
  for (const KeyValueTable::Entry& entry : table.Entries()) {
    float f;
    int n;
    bool b;
    Point2 p2;
    Point3 p3;
    QString text;
    (void)table.GetFloat(entry.key, f, 0);
    (void)table.GetAngle(entry.key, f, 0);
    (void)table.GetInt(entry.key, n, 0);
    (void)table.GetBool(entry.key, b, false);
    (void)table.GetPoint2(entry.key, p2, Point2());
    (void)table.GetPoint3(entry.key, p3, Point3());
    (void)table.Lookup(entry.key, text, QString());
  }
  return 0;
}
