#pragma once
// TFrmMain: the program's only window, a two-page wizard drawn with Qt. Page 1 greets and explains;
// every arrival on page 2 runs one backup. What the form does is TWizardBehaviour's; this is its Qt face.

#include <QWizard>
#include <optional>
#include <string>

#include "backup/EngineHost.h"
#include "wizard/WizardBehaviour.h"
#include "wizard/WizardFace.h"
#include "wizard/qt/Dialogs.h"

class QHBoxLayout;
class QPlainTextEdit;
class QVBoxLayout;
class QWizardPage;
class TcxZibLabel;
class TFileOpenDialog;

// The status memo as the engine's sink: one entry per call, an empty entry an empty line.
class TMemoLines : public IStatusLines {
 public:
  void Attach(QPlainTextEdit* AMemo) { FMemo = AMemo; }
  void Add(const std::string& AEntry) override;

 private:
  QPlainTextEdit* FMemo = nullptr;
  bool FHasLines = false;
};

class TFrmMain : public QWizard, private IWizardFace {
  Q_OBJECT

 public:
  // AHost: the engine's seams (tests hand in their own); empty members are the platform's.
  explicit TFrmMain(TBackupHost AHost = {});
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
  TFileOpenDialog* flpndlgPath;

  // Finish and Cancel (also Escape) come here from QWizard's own buttons.
  void accept() override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;

 private:
  friend class TFrmMainTestAccess;

  // IWizardFace
  TWizardPage ActivePage() const override;
  void SetButtonEnabled(TWizardButton AButton, bool AEnabled) override;
  IStatusLines& StatusLines() override { return FStatusLines; }
  IMessageDialogs& Dialogs() override { return FDialogs; }
  void ProcessMessages() override;
  void Close() override;
  std::optional<std::string> PickFolder() override;
  void ShowFailure(const std::string& AMessage) override;

  TMemoLines FStatusLines;
  TQtMessageDialogs FDialogs;
  TWizardBehaviour FBehaviour;
};
