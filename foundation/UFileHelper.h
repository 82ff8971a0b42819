#pragma once
// File operations of the program: its own file and folder, existence tests, version information and
// last change date from a file's version resource, folder listings, whole-file text reading and
// writing, and a folder picker built on the platform's file-open dialog.

#include <array>
#include <cstdint>
#include <string>

#include "foundation/StringList.h"
#include "foundation/UServiceTypes.h"

class TOpenDialog;  // platform/OpenDialog.h

// The program's folder, up to and including the separator before its file name.
std::string ApplicationPath();

// Class-level operations only; never instantiated.
class TFileHelper : public TObject {
 public:
  TFileHelper() = delete;

  // File name of the running program, extension included, without folder.
  static std::string ApplicationFileName();
  // An existing file (no folder) at aFilePath joined with aFileName; an empty aFilePath means the
  // program's folder, a rooted name replaces the folder. Characters no path may hold raise
  // EArgumentException.
  static bool FileExists(const std::string& aFileName, const std::string& aFilePath);
  // Full names of the files in ADir that match AMask, hidden and system files included, folders never.
  static TStringList GetFilesInDir(std::string ADir, const std::string& AMask);
  // File version of the running program.
  static std::string GetApplicationVersion(bool AIncreaseNumber);
  // File version from the file's version resource as four decimal numbers; with AIncreaseNumber the
  // build number plus one. "0.0.0.0" for a missing file or a resource that cannot be read.
  static std::string GetFileVersion(const std::string& AFilePath, bool AIncreaseNumber);
  // Last change date of the running program.
  static std::string GetApplicationLastChangeDate(bool AIncreaseNumber);
  // The "Comments" value of the file's first translation read as a date ("01.01.1900" when it is none),
  // written in the short date format; with AIncreaseDate one day later. EConvertError when the date
  // settings cannot read "01.01.1900".
  static std::string GetFileLastChangeDate(const std::string& AFilePath, bool AIncreaseDate);
  // Appends AContent and CR LF to an existing file in the ANSI code page; EInOutError on failure, also
  // for a missing file, which is not created.
  static void AppendFile(const std::string& AFilePath, const std::string& AContent);
  // Writes AContent and CR LF to a new or emptied file in the ANSI code page; EInOutError on failure.
  static void WriteToFile(const std::string& AFilePath, const std::string& AContent);
  // The whole file as text, its encoding taken from a byte-order mark (UTF-8, UTF-16 LE, UTF-16 BE),
  // else the ANSI code page. An empty APath means the program's folder.
  static std::string ReadFromFile(const std::string& AFileName, const std::string& APath);
  // Reads the file into aContent when it exists; aContent keeps its value otherwise. Always True.
  static bool TryReadFile(const std::string& APath, const std::string& AFileName, std::string& aContent);
  // Lets the user pick a folder, starting in ADir; on confirmation ADir becomes the chosen folder with
  // its final separator. Linked from the brantmoor_filedialog library.
  static bool SelectDirectory(const std::string& sMeldung, std::string& ADir);
};

// Identifiers of the common file dialog's controls that the folder picker hides: the list of file
// types and its label, the file-name combo box and edit box, and the file name's label.
inline constexpr std::array<std::int32_t, 5> kHiddenControls = {0x470, 0x441, 0x47C, 0x480, 0x442};
// CDM_HIDECONTROL.
inline constexpr std::uint32_t kCdmHideControl = 0x469;

// Hides the file-name and file-type controls of Dialog while it is shown. Linked from the
// brantmoor_filedialog library.
class TFileDlgWrapper : public TObject {
 public:
  TOpenDialog* Dialog = nullptr;  // not owned
  // The dialog's show handler; Sender plays no part.
  void HideControls(TObject* Sender);
};

// Folder part (up to and including the last separator) and name part of a path by the platform's rules.
std::string ExtractFilePath(const std::string& APath);
std::string ExtractFileName(const std::string& APath);
