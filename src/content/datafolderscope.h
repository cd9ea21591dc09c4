#pragma once
// Stored paths while the generator writes files of the data folder.
//
// Objects and materials write their file paths in stored form, relative to
// the folder that holds the data folder ("data\region\Travertine.jpg").
// That folder is the program's; the stand-alone generator runs without the
// program, and a path with nothing to be relative to is written empty
// ("Material=" with no texture). While a DataFolderScope lives, the folder
// that holds the data folder being written stands in as the program's
// folder, so the stored form depends on the data folder alone; everything
// else (log, fatal errors, the string table) still goes to the services
// registered before.

#include <memory>

class AppServices;
class ContentWriter;

class DataFolderScope {
 public:
  explicit DataFolderScope(const ContentWriter& out);
  ~DataFolderScope();
  DataFolderScope(const DataFolderScope&) = delete;
  DataFolderScope& operator=(const DataFolderScope&) = delete;

 private:
  std::unique_ptr<AppServices> services_;
  AppServices* previous_ = nullptr;
};
