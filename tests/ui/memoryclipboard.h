#pragma once
// A clipboard in memory for the dialogs' Copy and Paste: it holds one block
// under one format, as the desktop's clipboard does after a transfer, and
// is registered for its lifetime.

#include <QByteArray>
#include <QString>
#include <map>

#include "core/clipboard.h"

class MemoryClipboard : public ClipboardService {
 public:
  MemoryClipboard() { previous_ = SetClipboardService(this); }
  ~MemoryClipboard() override { SetClipboardService(previous_); }
  MemoryClipboard(const MemoryClipboard&) = delete;
  MemoryClipboard& operator=(const MemoryClipboard&) = delete;

  bool HasFormat(const QString& format) const override { return data.count(format) > 0; }
  bool SetData(const QString& format, const QByteArray& bytes) override {
    data.clear();
    data[format] = bytes;
    return true;
  }
  bool GetData(const QString& format, QByteArray& out) const override {
    const auto it = data.find(format);
    if (it == data.end()) return false;
    out = it->second;
    return true;
  }
  void Put(ClipFormat format, const QByteArray& bytes) { SetData(ClipboardFormatName(format), bytes); }

  std::map<QString, QByteArray> data;

 private:
  ClipboardService* previous_ = nullptr;
};
