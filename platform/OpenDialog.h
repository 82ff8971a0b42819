#pragma once
// The platform's modal file-open dialog, with a show event raised once the dialog has set itself up, and
// the two window calls that act on it while it is shown (GetParent, SendMessageW).
//
// Windows: the Explorer-style GetOpenFileNameW with a hook procedure; the show event is CDN_INITDONE and
// Handle() is the hook's child window, whose parent is the file dialog.
// Linux: a non-native QFileDialog in folder mode; Handle() is an invisible child widget of the dialog, so
// its parent is the dialog, and CDM_HIDECONTROL with a control identifier of the Windows dialog hides
// the Qt dialog's counterpart (file name, file type, their labels). Needs a QApplication.
// Built into the brantmoor_filedialog library, not into brantmoor_platform.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using TWindowHandle = void*;

// OPENFILENAMEW flags of the options the program uses.
inline constexpr std::uint32_t kOfnHideReadOnly = 0x00000004;
inline constexpr std::uint32_t kOfnNoValidate = 0x00000100;
inline constexpr std::uint32_t kOfnEnableSizing = 0x00800000;

class TOpenDialog {
 public:
  TOpenDialog();
  ~TOpenDialog();
  TOpenDialog(const TOpenDialog&) = delete;
  TOpenDialog& operator=(const TOpenDialog&) = delete;

  std::string FileName;  // the initial name; after a confirmation the chosen file's full name
  std::string Filter;    // pairs of description and pattern separated by "|"
  std::string Title;
  std::string InitialDir;
  std::uint32_t Options = kOfnHideReadOnly | kOfnEnableSizing;
  std::function<void()> OnShow;

  // Shows the dialog modally; true when the user confirmed.
  bool Execute();
  // While the dialog is shown: the window the show event belongs to; otherwise nullptr.
  TWindowHandle Handle() const { return FHandle; }

 private:
  friend struct TOpenDialogAccess;
  TWindowHandle FHandle = nullptr;
};

// GetParent.
TWindowHandle GetParentWindow(TWindowHandle AWindow);
// SendMessageW.
std::intptr_t SendWindowMessage(TWindowHandle AWindow, std::uint32_t AMessage, std::uintptr_t AWParam,
                                std::intptr_t ALParam);
