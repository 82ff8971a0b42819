#pragma once
// TFrmMain: the program's only window, a two-page wizard. Page 1 greets and explains; every arrival on
// page 2 runs one backup with the buttons locked and writes the verdict into the status memo.

#include <QWizard>
#include <memory>
#include <optional>
#include <string>

#include "backup/EngineHost.h"
#include "backup/UBackupHelper.h"
#include "wizard/UDialogs.h"

class QFileDialog;
class QHBoxLayout;
class QPlainTextEdit;
class QVBoxLayout;
class QWizardPage;
class TcxZibLabel;

enum class TdxWizardControlButtonKind { wcbkBack, wcbkNext, wcbkCancel, wcbkHelp, wcbkFinish };

// The status memo as the engine's sink: one entry per call, an empty entry an empty line.
class TMemoLines : public IStatusLines {
 public:
  void Attach(QPlainTextEdit* AMemo) { FMemo = AMemo; }
  void Add(const std::string& AEntry) override;

 private:
  QPlainTextEdit* FMemo = nullptr;
  bool FHasLines = false;
};

class TFrmMain : public QWizard {
  Q_OBJECT

 public:
  explicit TFrmMain(QWidget* AParent = nullptr);
  ~TFrmMain() override;

  // Components; each carries its name as objectName as well.
  QWizard* dxWizard;
  QWizardPage* dxWillkommen;
  QWizardPage* dxStatus;
  QVBoxLayout* dxlLayoutControl1Group_Root;
  QWidget* dxl1;
  QHBoxLayout* dxlStatus;
  QPlainTextEdit* cxmStatus;
  QVBoxLayout* dxlLayoutControl1Group_Root1;
  QWidget* dxl2;
  QHBoxLayout* dxlSicherungInfo2;
  TcxZibLabel* cxZibSicherungInfo2;
  QHBoxLayout* dxlSicherungInfo3;
  TcxZibLabel* cxZibSicherungInfo3;
  QHBoxLayout* dxlSicherungInfo4;
  TcxZibLabel* cxZibSicherungInfo4;
  QHBoxLayout* dxlSicherungInfo1;
  TcxZibLabel* cxZibSicherungInfo1;
  QFileDialog* flpndlgPath;

  // Finish and Cancel (also Escape) come here from QWizard's own buttons.
  void accept() override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;

 private:
  friend class TFrmMainTestAccess;

  void FormShow();
  void FormDestroy();
  void dxWizardButtonClick(TdxWizardControlButtonKind AKind);
  void dxWizardPageChanged();
  void dxWizardCustomButton0Click();
  void RunBackup();
  void SetWizardButtonsEnabled(bool AEnabled);

  // Creates the engine on the memo; raises what the engine's constructor raises.
  void CreateBackupHelper();
  // The default handling of a failure that leaves an event handler: the error box, then go on.
  template <typename F>
  void Guarded(F&& AHandler);

  TMemoLines FStatusLines;
  TQtMessageDialogs FDialogs;
  TBackupHost FHost;
  std::unique_ptr<TBackupHelper> FBackupHelper;
  // A folder picked while there was no engine; handed to the engine once it exists.
  std::optional<std::string> FPendingBackupPath;
  bool FShown = false;
  bool FRunning = false;
  bool FCloseAfterRun = false;
};
