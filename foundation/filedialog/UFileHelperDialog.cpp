// The folder picker of the file helper. Kept apart from UFileHelper.cpp, in the brantmoor_filedialog
// library, because the dialog needs the platform's GUI library.
#include <memory>

#include "foundation/UFileHelper.h"
#include "platform/OpenDialog.h"

bool TFileHelper::SelectDirectory(const std::string& sMeldung, std::string& ADir) {
  // Declared in this order, freed in the reverse: the dialog first, then the wrapper.
  auto wrapper = std::make_unique<TFileDlgWrapper>();
  auto dialog = std::make_unique<TOpenDialog>();
  wrapper->Dialog = dialog.get();
  TFileDlgWrapper* hider = wrapper.get();
  dialog->OnShow = [hider] { hider->HideControls(nullptr); };
  dialog->FileName = "*.";
  dialog->Filter = "*.";
  dialog->Title = sMeldung;
  dialog->Options |= kOfnNoValidate;
  dialog->InitialDir = ADir;
  if (!dialog->Execute()) return false;
  ADir = ExtractFilePath(dialog->FileName);
  return true;
}

void TFileDlgWrapper::HideControls(TObject* /*Sender*/) {
  const TWindowHandle fileDialog = GetParentWindow(Dialog->Handle());
  for (const std::int32_t control : kHiddenControls)
    SendWindowMessage(fileDialog, kCdmHideControl, static_cast<std::uintptr_t>(control), 0);
}
