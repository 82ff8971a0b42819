#include "wizard/WizardBehaviour.h"

#include <exception>

#include "wizard/FailureMessage.h"

TWizardBehaviour::TWizardBehaviour(IWizardFace& AFace, TBackupHost AHost)
    : FFace(AFace), FHost(std::move(AHost)) {}

TWizardBehaviour::~TWizardBehaviour() { FormDestroy(); }

template <typename F>
void TWizardBehaviour::Guarded(F&& AHandler) {
  try {
    AHandler();
  } catch (...) {
    const std::string message = CurrentFailureMessage();
    try {
      FFace.ShowFailure(message);
    } catch (...) {
      // The error box itself failed: there is nobody left to tell.
    }
  }
}

void TWizardBehaviour::FormShow() {
  if (FShown) return;
  FShown = true;
  Guarded([this] { CreateBackupHelper(); });
}

void TWizardBehaviour::FormDestroy() {
  std::unique_ptr<TBackupHelper> engine = std::move(FBackupHelper);
  engine.reset();
}

void TWizardBehaviour::CreateBackupHelper() {
  TBackupHost host = FHost;
  if (!host.Dialogs) host.Dialogs = &FFace.Dialogs();
  if (!host.ProcessMessages) host.ProcessMessages = [this] { FFace.ProcessMessages(); };
  FBackupHelper = std::make_unique<TBackupHelper>(&FFace.StatusLines(), std::move(host));
  if (FPendingBackupPath) {
    FBackupHelper->SetBackupPath(*FPendingBackupPath);
    FPendingBackupPath.reset();
  }
}

bool TWizardBehaviour::FormCloseQuery() {
  if (!FRunning) return true;
  FCloseAfterRun = true;
  return false;
}

void TWizardBehaviour::dxWizardButtonClick(TdxWizardControlButtonKind AKind) {
  // Escape reaches Cancel even while the buttons are locked; a run is never interrupted.
  if (FRunning) return;
  Guarded([this, AKind] {
    switch (AKind) {
      case TdxWizardControlButtonKind::wcbkCancel:
        if (FFace.Dialogs().MessageDlg("Möchten Sie den Assistenten wirklich beenden?",
                                       TMsgDlgType::mtInformation, mbYes | mbNo,
                                       mbYes) == TModalResult::mrYes)
          FFace.Close();
        break;
      case TdxWizardControlButtonKind::wcbkFinish:
        FFace.Close();
        break;
      default:
        break;
    }
  });
}

void TWizardBehaviour::dxWizardPageChanged() {
  // The lock keeps a second arrival out while a run goes on; should a face report one all the same,
  // it starts nothing.
  if (FRunning) return;
  Guarded([this] {
    if (FFace.ActivePage() != TWizardPage::dxStatus) return;
    struct TUnlock {
      TWizardBehaviour* Behaviour;
      ~TUnlock() {
        Behaviour->SetWizardButtonsEnabled(true);
        Behaviour->FRunning = false;
      }
    };
    FRunning = true;
    TUnlock unlock{this};
    SetWizardButtonsEnabled(false);
    FFace.ProcessMessages();
    RunBackup();
    FFace.ProcessMessages();
  });
  // A close asked for during the run takes effect now: after its verdict, or after the error box of a
  // run that failed.
  if (FCloseAfterRun) {
    FCloseAfterRun = false;
    Guarded([this] { FFace.Close(); });
  }
}

void TWizardBehaviour::SetWizardButtonsEnabled(bool AEnabled) {
  for (TWizardButton button :
       {TWizardButton::Finish, TWizardButton::Back, TWizardButton::Cancel, TWizardButton::Custom0})
    FFace.SetButtonEnabled(button, AEnabled);
}

void TWizardBehaviour::RunBackup() {
  IStatusLines& memo = FFace.StatusLines();
  if (!FBackupHelper) {
    // The installation could not be read when the wizard was shown: try again, and say why it fails.
    try {
      CreateBackupHelper();
    } catch (const std::exception& e) {
      memo.Add("Sichern der Datenbanken nicht erfolgreich:");
      memo.Add("");
      memo.Add("Die Installation der Zeiterfassung konnte nicht gelesen werden:");
      memo.Add(e.what());
      return;
    }
  }
  if (FBackupHelper->SaveDatabases()) {
    for (int i = 0; i < 5; ++i) memo.Add("");
    memo.Add("Sichern der Datenbanken erfolgreich.");
    memo.Add("Backups können unter folgendem Pfad gefunden werden: ");
    memo.Add("");
    memo.Add("\"" + FBackupHelper->GetBackupPath() + "\"");
  } else {
    memo.Add("Sichern der Datenbanken nicht erfolgreich:");
    memo.Add("");
    for (const std::string& line : FBackupHelper->GetErrorMessages()) memo.Add(line);
  }
}

void TWizardBehaviour::dxWizardCustomButton0Click() {
  Guarded([this] {
    const std::optional<std::string> path = FFace.PickFolder();
    if (!path) return;
    if (FBackupHelper)
      FBackupHelper->SetBackupPath(*path);
    else
      FPendingBackupPath = *path;
  });
}
