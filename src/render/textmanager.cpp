/*
 * Keeps a linear table of fonts keyed by face, size and style, and measures text with them. Each
 * request first purges stale entries, then finds or adds its own and stamps it with the frame
 * time, so measuring also keeps a font alive. A font pointer should not be held across frames,
 * since a later request may purge it.
 */
#include "render/textmanager.h"

#include <QStringList>
#include <algorithm>

#include "core/resource.h"
#include "render/font.h"
#include "util/strings.h"

namespace {

TextMgr* gRegistered = nullptr;

}  // namespace

TextMgr::TextMgr() = default;

// Every font goes, whatever its stamp.
TextMgr::~TextMgr() { entries_.clear(); }

Font* TextMgr::GetFont(int face, int size, int style) {
  if (size < 1) size = 1;
  const uint32_t now = ResMgr::CurrentFrameTime();
  // The test keeps the unsigned subtraction from wrapping, which would purge fonts still in use.
  // At 25000 the stamp is 15000, and a font last used at exactly 15000 stays.
  if (now > kUnusedFontMs) PurgeFonts(now - kUnusedFontMs);
  for (const std::unique_ptr<Entry>& entry : entries_) {
    if (entry->face == face && entry->size == size && entry->style == style) {
      entry->lastUse = now;
      return entry->font.get();
    }
  }
  // AddFont takes style before size, the reverse of this method.
  Entry& entry = *entries_[static_cast<size_t>(AddFont(face, style, size))];
  entry.lastUse = now;
  return entry.font.get();
}

int TextMgr::AddFont(int face, int style, int size) {
  auto entry = std::make_unique<Entry>();
  entry->face = face;
  entry->style = style;
  entry->size = size;
  entry->lastUse = ResMgr::CurrentFrameTime();
  entry->font = std::make_unique<Font>(face, size, style);
  entries_.push_back(std::move(entry));
  return static_cast<int>(entries_.size()) - 1;
}

int TextMgr::PurgeFonts(uint32_t stamp) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [stamp](const std::unique_ptr<Entry>& entry) {
                                  return entry->lastUse < stamp;
                                }),
                 entries_.end());
  return static_cast<int>(entries_.size());
}

float TextMgr::TextWidth(const QString& text, int face, float size, int style) {
  // A size of 12.7 takes the font of size 12 but measures at 12.7.
  return Font::MeasureString(text, GetFont(face, static_cast<int>(size), style), size);
}

TextExtent TextMgr::MeasureText(const QString& text, int face, float size, int style) {
  Font* font = GetFont(face, static_cast<int>(size), style);
  QStringList lines;
  SplitLines(text, lines);
  TextExtent extent;
  for (const QString& line : lines) {
    extent.width = std::max(extent.width, Font::MeasureString(line, font, size));
  }
  extent.height = size * font->LineHeight() * static_cast<float>(lines.size());
  return extent;
}

TextMgr* GetTextMgr() {
  if (gRegistered != nullptr) return gRegistered;
  static TextMgr* own = new TextMgr;  // lives as long as the process
  return own;
}

TextMgr* SetTextMgr(TextMgr* manager) {
  TextMgr* previous = gRegistered;
  // Neither manager is deleted here; both stay with their owners.
  gRegistered = manager;
  return previous;
}
