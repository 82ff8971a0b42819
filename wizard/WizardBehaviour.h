#pragma once
// TWizardBehaviour: what the wizard form does, whatever draws it. The form (a face, IWizardFace) owns
// one, hands it itself, and forwards its events to the handlers below:
//   first show of the form            -> FormShow
//   destruction of the form           -> FormDestroy (the destructor calls it too)
//   close box (window close request)  -> FormCloseQuery; close only when it answers true
//   Back, Next, Cancel, Help, Finish  -> dxWizardButtonClick, before the wizard's own action
//   Escape                            -> dxWizardButtonClick with wcbkCancel
//   another page became active        -> dxWizardPageChanged
//   custom button "Backuppfad wählen" -> dxWizardCustomButton0Click
// No handler lets a failure out: one that leaves a handler is shown in the face's error box, and the
// form goes on.

#include <memory>
#include <optional>
#include <string>

#include "backup/EngineHost.h"
#include "backup/UBackupHelper.h"
#include "wizard/WizardFace.h"

class TWizardBehaviour {
 public:
  // AHost: the engine's seams; its dialogs and pump default to the face's. Nothing of the face is
  // used before the first handler runs, so a face may make its behaviour in its own constructor.
  explicit TWizardBehaviour(IWizardFace& AFace, TBackupHost AHost = {});
  ~TWizardBehaviour();
  TWizardBehaviour(const TWizardBehaviour&) = delete;
  TWizardBehaviour& operator=(const TWizardBehaviour&) = delete;

  // Makes the engine on the status memo, on the first show only.
  void FormShow();
  // Frees the engine.
  void FormDestroy();
  // A close through the close box: refused during a run, and then done once the run, its verdict and
  // the unlocking are over, also when the run fails.
  bool FormCloseQuery();
  // Cancel asks, Finish closes; the others do nothing. During a run nothing, so Escape cannot end it.
  void dxWizardButtonClick(TdxWizardControlButtonKind AKind);
  // On the status page: one backup run with Finish, Back, Cancel and the custom button locked.
  void dxWizardPageChanged();
  // The folder picker; a chosen folder becomes the engine's backup folder, unchanged.
  void dxWizardCustomButton0Click();

  // Whether a run goes on: from the lock of the buttons to their unlocking after the verdict.
  bool RunGoesOn() const { return FRunning; }
  // The engine, while there is one: from the first show (unless the installation could not be read) to
  // the destruction.
  TBackupHelper* BackupHelper() const { return FBackupHelper.get(); }

 private:
  void RunBackup();
  void SetWizardButtonsEnabled(bool AEnabled);
  // Raises what the engine's constructor raises.
  void CreateBackupHelper();
  // The default handling of a failure that leaves a handler: the error box, then go on.
  template <typename F>
  void Guarded(F&& AHandler);

  IWizardFace& FFace;
  TBackupHost FHost;
  std::unique_ptr<TBackupHelper> FBackupHelper;
  // A folder picked while there was no engine; handed to the engine once it exists.
  std::optional<std::string> FPendingBackupPath;
  bool FShown = false;
  bool FRunning = false;
  bool FCloseAfterRun = false;
};
