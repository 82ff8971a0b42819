#include "wizard/win32/FileOpenDialog.h"

#include <objbase.h>
#include <shobjidl.h>

#include <stdexcept>

#include "platform/win32/Utf16Text.h"

namespace {

// Releases a COM interface with its holder.
template <typename T>
class TComPtr {
 public:
  ~TComPtr() {
    if (FObject) FObject->Release();
  }
  T* operator->() const { return FObject; }
  T** Out() { return &FObject; }
  explicit operator bool() const { return FObject != nullptr; }

 private:
  T* FObject = nullptr;
};

void Check(HRESULT AResult, const char* AWhat) {
  if (FAILED(AResult))
    throw std::runtime_error(std::string("Der Ordnerdialog konnte nicht ") + AWhat + " werden.");
}

}  // namespace

bool TFileOpenDialog::Execute(HWND AOwner) {
  // COM for this thread, for the dialog's lifetime; a thread that already has it keeps it.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  struct TComScope {
    bool Owned;
    ~TComScope() {
      if (Owned) CoUninitialize();
    }
  } scope{SUCCEEDED(com)};

  TComPtr<IFileOpenDialog> dialog;
  Check(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                         reinterpret_cast<void**>(dialog.Out())),
        "angelegt");
  FILEOPENDIALOGOPTIONS options = 0;
  Check(dialog->GetOptions(&options), "eingerichtet");
  Check(dialog->SetOptions(options | FOS_PICKFOLDERS), "eingerichtet");

  const HRESULT shown = dialog->Show(AOwner);
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return false;
  Check(shown, "angezeigt");

  TComPtr<IShellItem> item;
  Check(dialog->GetResult(item.Out()), "gelesen");
  wchar_t* path = nullptr;
  Check(item->GetDisplayName(SIGDN_FILESYSPATH, &path), "gelesen");
  FFileName = Utf8FromWide(path, wcslen(path));
  CoTaskMemFree(path);
  return true;
}
