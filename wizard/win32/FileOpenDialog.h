#pragma once
// TFileOpenDialog: the folder picker flpndlgPath, Windows' file dialog (IFileOpenDialog) in folder mode:
// its default options plus folder picking, and nothing else set (no file types, places, title, start
// folder or preset name).

#include <windows.h>

#include <string>

class TFileOpenDialog {
 public:
  // Shows the dialog modally, owned by AOwner; true when the user confirmed a folder.
  bool Execute(HWND AOwner);
  // After a confirmation: the chosen folder's full path, UTF-8.
  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
};
