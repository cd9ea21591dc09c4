/*
 * Carries design data over the clipboard as named blocks of bytes and works out how far pasted
 * copies move. Every transfer goes through the one registered service, and ReadClipboardData is
 * where incoming blocks are checked for size. The material functions add a UTF-16 coding on top of
 * the raw calls. WriteSelectionText only builds its bytes in memory and hands them back, so
 * putting them on the clipboard is left to the caller. ComputePasteOffset needs no clipboard, just
 * the registered placement or its defaults.
 */
#include "core/clipboard.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QFile>

#include "core/datastream.h"
#include "core/designfile.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/sceneobjectlist.h"
#include "platform/cformat.h"
#include "platform/profile.h"

namespace {

// Both registrations are borrowed: nothing here deletes them, so a registered object must stay
// alive until it is replaced or set to null.
ClipboardService* gClipboard = nullptr;
PastePlacement* gPlacement = nullptr;

constexpr float kDefaultGridSize = 24.0f;

// The defaults without a registered placement.
class DefaultPlacement final : public PastePlacement {
 public:
  float GetGridSize() const override { return kDefaultGridSize; }
  Point3 PlaceInView(const Point3& point) const override { return point; }
  Point3 SnapToGrid(const Point3& point, float step) const override {
    // Written as a negation so that NaN is caught along with zero and negative steps, which would
    // spoil the division below. With step 24, x = 30 gives 1.25, rounds to 1 and lands on 24.
    if (!(step > 0.0f)) return point;
    return Point3(std::round(point.x / step) * step, point.y, std::round(point.z / step) * step);
  }
};

// Chosen anew on each call, so a changed registration takes effect at the next paste.
const PastePlacement& Placement() {
  static const DefaultPlacement fallback;
  if (gPlacement) return *gPlacement;
  return fallback;
}

}  // namespace

// ---------------------------------------------------------------------------
// Registrations

ClipboardService::~ClipboardService() = default;
ClipboardService* GetClipboardService() { return gClipboard; }
ClipboardService* SetClipboardService(ClipboardService* service) {
  ClipboardService* previous = gClipboard;
  gClipboard = service;
  return previous;
}

PastePlacement::~PastePlacement() = default;
PastePlacement* GetPastePlacement() { return gPlacement; }
PastePlacement* SetPastePlacement(PastePlacement* placement) {
  PastePlacement* previous = gPlacement;
  gPlacement = placement;
  return previous;
}

QString ClipboardFormatName(ClipFormat format) {
  const char* pattern = "Scene %s %d";
  switch (format) {
    case ClipFormat::kObjects: pattern = "Scene %s %d"; break;
    case ClipFormat::kMaterial: pattern = "Material %s %d"; break;
    case ClipFormat::kLineStyle: pattern = "LineStyle %s %d"; break;
    case ClipFormat::kBrightness: pattern = "Brightness %s %d"; break;
    case ClipFormat::kShape: pattern = "Shape %s %d"; break;
  }
  // Kept in a local because constData points into it and must stay valid during the formatting
  // call.
  const QByteArray product = platform::GetProfile().DisplayName().toUtf8();
  return platform::CFormat(pattern, product.constData(),
                           static_cast<int>(CurrentDesignFileVersion()));
}

bool ClipboardHasFormat(ClipFormat format) {
  return gClipboard && gClipboard->HasFormat(ClipboardFormatName(format));
}

// ---------------------------------------------------------------------------
// Raw transfers

bool CopyFileToClipboard(const QString& path, const QString& format) {
  QFile file(path);
  if (!gClipboard || !file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = file.size();
  if (size < 0 || size > kClipboardByteLimit) return false;
  const QByteArray bytes = file.read(size);
  // A short read is refused, so a partial file never reaches the clipboard.
  if (bytes.size() != size) return false;
  return gClipboard->SetData(format, bytes);
}

bool PasteClipboardToFile(const QString& path, const QString& format) {
  QByteArray bytes;
  if (!gClipboard || !gClipboard->HasFormat(format)) return false;
  // A failed read does not return here. The file is still opened, which empties it, and then
  // removed below, so an earlier file at this path is gone after an empty or oversized block.
  const bool read = ReadClipboardData(format, bytes);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  bool whole = read && file.write(bytes) == bytes.size();
  // Closing writes out what is still buffered, so a full disk may show only now; the error is
  // therefore checked after it.
  file.close();
  whole = whole && file.error() == QFileDevice::NoError;
  if (!whole) file.remove();
  return whole;
}

bool WriteClipboardData(const QByteArray& bytes, const QString& format) {
  return gClipboard && gClipboard->SetData(format, bytes);
}

bool ReadClipboardData(const QString& format, QByteArray& out, qsizetype limit) {
  out.clear();
  if (!gClipboard || !gClipboard->HasFormat(format) || !gClipboard->GetData(format, out) ||
      out.isEmpty() || out.size() > limit) {
    // A refused block may already have filled out, so it is emptied again.
    out.clear();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Copied texts

QString ClipboardTextOfBytes(const QByteArray& bytes) {
  QString text;
  // The casts matter where char is signed: a raw 0xFF byte would compare as -1.
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
      static_cast<uint8_t>(bytes[1]) == 0xFE) {
    // An odd last byte is dropped: 5 bytes give (5 - 2) / 2 = 1 character.
    text.resize((bytes.size() - 2) / 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
      const auto low = static_cast<uint8_t>(bytes[2 + 2 * i]);
      const auto high = static_cast<uint8_t>(bytes[3 + 2 * i]);
      text[i] = QChar(static_cast<char16_t>(low | (high << 8)));
    }
  } else {
    text = QString::fromUtf8(bytes);
  }
  const qsizetype zero = text.indexOf(QChar(u'\0'));
  if (zero >= 0) text.truncate(zero);
  return text;
}

bool WriteClipboardMaterial(const QString& text) {
  QByteArray bytes;
  bytes.reserve(2 + 2 * text.size());
  // The mark and each character go low byte first whatever the machine's own byte order, matching
  // the reader above. An empty text still makes a block of 2 bytes, so it is not refused as empty
  // when read back.
  bytes.append('\xFF').append('\xFE');
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  // The mark counts towards the limit: 32767 characters make exactly 65536 bytes and pass, one
  // more is refused.
  if (bytes.size() > kClipboardTextByteLimit) return false;
  return WriteClipboardData(bytes, ClipboardFormatName(ClipFormat::kMaterial));
}

bool ReadClipboardMaterial(QString& text) {
  text.clear();
  QByteArray bytes;
  if (!ReadClipboardData(ClipboardFormatName(ClipFormat::kMaterial), bytes,
                         kClipboardTextByteLimit)) {
    return false;
  }
  text = ClipboardTextOfBytes(bytes);
  return true;
}

// ---------------------------------------------------------------------------
// The offset of pasted copies

Point3 ComputePasteOffset(const Point3& centre) {
  const PastePlacement& placement = Placement();
  float step = std::min(placement.GetGridSize(), kMaxPasteStep);
  // A zero, negative or NaN grid size becomes 0, which turns off the minimum move below.
  if (!(step > 0.0f)) step = 0.0f;
  const Point3 from = placement.SnapToGrid(centre, step);
  const Point3 to = placement.SnapToGrid(placement.PlaceInView(from), step);
  Point3 offset(to.x - from.x, 0.0f, to.z - from.z);
  // Must come before the minimum test: NaN compares false there and would reach the objects'
  // positions. Zeroed here, it becomes one step instead.
  if (!std::isfinite(offset.x)) offset.x = 0.0f;
  if (!std::isfinite(offset.z)) offset.z = 0.0f;
  // With the default placement both snapped centres agree, so the difference is 0 and a grid of 24
  // gives (24, 0, 24). If x differs by -72 and z by 0, the result is (-72, 0, -24).
  if (std::fabs(offset.x) < step) offset.x = offset.x < 0.0f ? -step : step;
  // The z correction takes its sign from the (corrected) x.
  if (std::fabs(offset.z) < step) offset.z = offset.x < 0.0f ? -step : step;
  return offset;
}

// ---------------------------------------------------------------------------
// The selection text

bool WriteSelectionText(const std::vector<Object*>& objects, QByteArray& out) {
  out.clear();
  std::vector<Object*> collected;
  for (Object* object : objects) {
    // Nulls and repeats are skipped, so each object is inserted and saved once, even when an
    // attached object was also selected itself.
    if (object && std::find(collected.begin(), collected.end(), object) == collected.end()) {
      collected.push_back(object);
    }
  }
  if (collected.empty()) return false;
  // Attached objects (the doors and windows of a building) travel with
  // their host.
  const size_t hosts = collected.size();
  // The bound is fixed beforehand because the loop appends to the same vector; appended objects
  // are not asked for attachments of their own. Indexing stays valid when the vector reallocates.
  for (size_t i = 0; i < hosts; ++i) {
    std::vector<Object*> attached;
    collected[i]->TransferAttached(attached, -1);
    for (Object* object : attached) {
      if (object && std::find(collected.begin(), collected.end(), object) == collected.end()) {
        collected.push_back(object);
      }
    }
  }

  DynMemStream memory;
  const uint8_t mark[2] = {0xFF, 0xFE};
  memory.Write(mark, 2);
  {
    // The inner scope ends the writer and the list before the bytes are taken from memory.
    PersistStream writer(&memory, false, false);
    writer.WriteFileVersion(CurrentDesignFileVersion());
    // A temporary list puts the objects in priority order; it only refers
    // to them.
    SceneObjectList list;
    for (Object* object : collected) list.Insert(object);
    list.Save(writer);
    // Empties the list before it is destroyed, since the objects still belong to the scene.
    for (Object* object : collected) list.Remove(object);
  }
  // Makes a deep copy, because the stream's buffer goes away on return.
  out = QByteArray(reinterpret_cast<const char*>(memory.Data()),
                   static_cast<qsizetype>(memory.GetSize()));
  return true;
}
