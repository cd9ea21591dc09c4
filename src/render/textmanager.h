#pragma once
// The application's table of fonts for the text drawn through the device.
//
// TextMgr hands out the font of a (face, size, style) triple, making it on
// its first request and dropping it once it has not been asked for during
// 10 seconds of frame time. It also measures text for layout: labels,
// dimension texts and tool read-outs. The render context draws with it
// (RenderContext::DrawText3D).
//
// The time of a use is the frame time the application sets at the start of
// every frame (ResMgr::SetCurrentFrameTime).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class Font;

// A width and a height in pixels.
struct TextExtent {
  float width = 0.0f;
  float height = 0.0f;
};

class TextMgr {
 public:
  // Fonts unused for longer than this are dropped.
  static constexpr uint32_t kUnusedFontMs = 10000;

  // One font of the table.
  struct Entry {
    std::unique_ptr<Font> font;
    int face = 0;
    int style = 0;
    int size = 1;  // pixels, at least 1
    uint32_t lastUse = 0;
  };

  TextMgr();
  virtual ~TextMgr();
  TextMgr(const TextMgr&) = delete;
  TextMgr& operator=(const TextMgr&) = delete;

  // The font of the triple (sizes below 1 ask for size 1), made when the
  // table has none, stamped with the frame time. Drops the fonts unused for
  // more than 10 seconds first.
  Font* GetFont(int face, int size, int style);
  // Appends an entry stamped with the frame time and makes its font;
  // returns its index.
  int AddFont(int face, int style, int size);
  // Deletes the entries last used before `stamp`; the others keep their
  // order. Returns the number left.
  int PurgeFonts(uint32_t stamp);

  // The layout width of the text (size truncated for the font, the whole
  // size for the widths).
  float TextWidth(const QString& text, int face, float size, int style);
  // The widest line of the text and the height of its lines.
  TextExtent MeasureText(const QString& text, int face, float size, int style);

  int FontCount() const { return static_cast<int>(entries_.size()); }
  const Entry& EntryAt(int index) const { return *entries_[static_cast<size_t>(index)]; }

 private:
  std::vector<std::unique_ptr<Entry>> entries_;
};

// The application's text manager: the one registered, else one of the
// process made on first use (tools and tests). Never null.
TextMgr* GetTextMgr();
// Registers the application's text manager (null returns to the process's
// own); returns the previous registration.
TextMgr* SetTextMgr(TextMgr* manager);
