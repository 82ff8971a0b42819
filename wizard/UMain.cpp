#include "wizard/UMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWizardPage>
#include <chrono>
#include <thread>

#include "wizard/UWrapper.h"

namespace {

constexpr int kPageWillkommen = 0;
constexpr int kPageStatus = 1;

QFont WizardFont() {
  // Segoe UI where it exists; the nearest sans serif elsewhere.
  QFont font;
  font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
  font.setPointSize(9);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

template <typename T>
T* Named(T* AObject, const char* AName) {
  AObject->setObjectName(QString::fromLatin1(AName));
  return AObject;
}

}  // namespace

void TMemoLines::Add(const std::string& AEntry) {
  QString text = QString::fromStdString(AEntry);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (!FHasLines) {
    // The empty document already has one line: the first entry fills it, also when it is empty.
    FMemo->setPlainText(text);
    FHasLines = true;
  } else {
    FMemo->appendPlainText(text);
  }
}

TFrmMain::TFrmMain(QWidget* AParent) : QWizard(AParent) {
  setObjectName(QStringLiteral("FrmMain"));
  dxWizard = this;
  setWizardStyle(QWizard::ModernStyle);
  setWindowTitle(QStringLiteral("Brantmoor V4"));
  setSizeGripEnabled(true);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setFont(WizardFont());

  setOptions(QWizard::HaveFinishButtonOnEarlyPages | QWizard::HaveNextButtonOnLastPage |
             QWizard::HaveCustomButton1);
  setButtonText(QWizard::BackButton, QStringLiteral("&Zurück"));
  setButtonText(QWizard::NextButton, QStringLiteral("&Weiter"));
  setButtonText(QWizard::CancelButton, QStringLiteral("&Abbruch"));
  setButtonText(QWizard::FinishButton, QStringLiteral("&Fertig"));
  setButtonText(QWizard::HelpButton, QStringLiteral("&Hilfe"));
  setButtonText(QWizard::CustomButton1, QStringLiteral("Backuppfad wählen"));
  button(QWizard::HelpButton)->setEnabled(false);
  button(QWizard::HelpButton)->setVisible(false);
  button(QWizard::CustomButton1)->setFixedWidth(120);
  setButtonLayout({QWizard::CustomButton1, QWizard::Stretch, QWizard::BackButton, QWizard::NextButton,
                   QWizard::FinishButton, QWizard::CancelButton});

  // Page 1: the welcome page with its four notes.
  dxWillkommen = Named(new QWizardPage, "dxWillkommen");
  dxWillkommen->setTitle(QStringLiteral("Herzlich Willkommen!"));
  dxWillkommen->setSubTitle(QStringLiteral(
      "Das Programm hilft Ihnen bei der Migrierung Ihrer Datenbanken aus der Version 4 in die Version 5."));
  dxWillkommen->setFinalPage(true);  // Finish closes the wizard from the first page too

  // Page 2: the status memo.
  dxStatus = Named(new QWizardPage, "dxStatus");
  dxStatus->setTitle(QStringLiteral("Sicherung"));
  dxStatus->setSubTitle(QStringLiteral("Sicherung der Datenbanken."));

  auto* statusPageLayout = new QVBoxLayout(dxStatus);
  statusPageLayout->setContentsMargins(0, 0, 0, 0);
  dxl1 = Named(new QWidget(dxStatus), "dxl1");
  statusPageLayout->addWidget(dxl1);
  dxlLayoutControl1Group_Root = Named(new QVBoxLayout(dxl1), "dxlLayoutControl1Group_Root");
  dxlLayoutControl1Group_Root->setContentsMargins(0, 0, 0, 0);
  dxlStatus = Named(new QHBoxLayout, "dxlStatus");
  dxlLayoutControl1Group_Root->addLayout(dxlStatus);
  cxmStatus = Named(new QPlainTextEdit(dxl1), "cxmStatus");
  cxmStatus->setReadOnly(true);
  cxmStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  cxmStatus->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  cxmStatus->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  dxlStatus->addWidget(cxmStatus);
  FStatusLines.Attach(cxmStatus);

  auto* welcomePageLayout = new QVBoxLayout(dxWillkommen);
  welcomePageLayout->setContentsMargins(0, 0, 0, 0);
  dxl2 = Named(new QWidget(dxWillkommen), "dxl2");
  welcomePageLayout->addWidget(dxl2);
  dxlLayoutControl1Group_Root1 = Named(new QVBoxLayout(dxl2), "dxlLayoutControl1Group_Root1");
  dxlLayoutControl1Group_Root1->setContentsMargins(12, 12, 12, 12);
  dxlLayoutControl1Group_Root1->setSpacing(10);

  auto makeNote = [this](QHBoxLayout*& AItem, const char* AItemName, TcxZibLabel*& ALabel,
                         const char* ALabelName, const char* ACaption) {
    AItem = Named(new QHBoxLayout, AItemName);
    ALabel = Named(new TcxZibLabel(QString::fromUtf8(ACaption), dxl2), ALabelName);
    ALabel->SetWordWrap(false);
    ALabel->Style().HotTrack = false;
    // Set attribute by attribute, as a stored form does: the look-and-feel stays the default one.
    ALabel->Font().setFamilies(
        {QStringLiteral("Segoe UI"), QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    ALabel->Font().setPointSize(9);
    ALabel->Font().setStyleHint(QFont::SansSerif);
    AItem->addWidget(ALabel);
    dxlLayoutControl1Group_Root1->addLayout(AItem);
  };
  makeNote(dxlSicherungInfo1, "dxlSicherungInfo1", cxZibSicherungInfo1, "cxZibSicherungInfo1",
           "Bitte stellen Sie sicher, dass alle Anwendungen der Zeiterfassung geschlossen sind.");
  makeNote(dxlSicherungInfo2, "dxlSicherungInfo2", cxZibSicherungInfo2, "cxZibSicherungInfo2",
           "Die bestehende Datenbank der Version 4 wird nicht verändert.");
  dxlSicherungInfo2->setAlignment(cxZibSicherungInfo2, Qt::AlignLeft);
  makeNote(dxlSicherungInfo3, "dxlSicherungInfo3", cxZibSicherungInfo3, "cxZibSicherungInfo3",
           "Es wird aus der Datenbank der Version 4 eine Backupdatei zur Wiederherstellung in der Version 5 "
           "erzeugt.");
  makeNote(dxlSicherungInfo4, "dxlSicherungInfo4", cxZibSicherungInfo4, "cxZibSicherungInfo4",
           "Trotzdem sollten Sie eine regelmäßige und aktuelle Sicherung ihrer Daten vorhalten können.");
  cxZibSicherungInfo4->setContentsMargins(3, 3, 3, 3);
  dxlLayoutControl1Group_Root1->addStretch(1);

  setPage(kPageWillkommen, dxWillkommen);
  setPage(kPageStatus, dxStatus);
  setStartId(kPageWillkommen);

  flpndlgPath = Named(new QFileDialog(this), "flpndlgPath");
  flpndlgPath->setFileMode(QFileDialog::Directory);
  flpndlgPath->setOption(QFileDialog::ShowDirsOnly, true);

  FHost.Dialogs = &FDialogs;
  FHost.ProcessMessages = [] { QCoreApplication::processEvents(); };
  FHost.Sleep = [](std::uint32_t AMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(AMilliseconds));
  };

  connect(this, &QWizard::currentIdChanged, this, [this](int AId) {
    if (AId == -1) return;
    Guarded([this] { dxWizardPageChanged(); });
    // A close asked for during the run takes effect now: after its verdict, or after the error box of a
    // run that failed.
    if (FCloseAfterRun) {
      FCloseAfterRun = false;
      close();
    }
  });
  connect(this, &QWizard::customButtonClicked, this, [this](int AWhich) {
    if (AWhich == QWizard::CustomButton1) Guarded([this] { dxWizardCustomButton0Click(); });
  });

  resize(635, 333);
}

TFrmMain::~TFrmMain() { FormDestroy(); }

template <typename F>
void TFrmMain::Guarded(F&& AHandler) {
  try {
    AHandler();
  } catch (...) {
    ShowCurrentException();
  }
}

void TFrmMain::showEvent(QShowEvent* AEvent) {
  QWizard::showEvent(AEvent);
  if (FShown) return;
  FShown = true;
  Guarded([this] { FormShow(); });
}

void TFrmMain::FormShow() { CreateBackupHelper(); }

void TFrmMain::FormDestroy() {
  std::unique_ptr<TBackupHelper> engine = std::move(FBackupHelper);
  engine.reset();
}

void TFrmMain::CreateBackupHelper() {
  FBackupHelper = std::make_unique<TBackupHelper>(&FStatusLines, FHost);
  if (FPendingBackupPath) {
    FBackupHelper->SetBackupPath(*FPendingBackupPath);
    FPendingBackupPath.reset();
  }
}

void TFrmMain::accept() {
  Guarded([this] { dxWizardButtonClick(TdxWizardControlButtonKind::wcbkFinish); });
}

void TFrmMain::reject() {
  Guarded([this] { dxWizardButtonClick(TdxWizardControlButtonKind::wcbkCancel); });
}

void TFrmMain::dxWizardButtonClick(TdxWizardControlButtonKind AKind) {
  // Escape reaches reject() even while the buttons are locked; a run is never interrupted.
  if (FRunning) return;
  switch (AKind) {
    case TdxWizardControlButtonKind::wcbkCancel:
      if (MessageDlg(QStringLiteral("Möchten Sie den Assistenten wirklich beenden?"),
                     TMsgDlgType::mtInformation, mbYes | mbNo, mbYes) == TModalResult::mrYes)
        close();
      break;
    case TdxWizardControlButtonKind::wcbkFinish:
      close();
      break;
    default:
      break;
  }
}

void TFrmMain::closeEvent(QCloseEvent* AEvent) {
  if (FRunning) {
    // The close box during a run: close once the run, its verdict and the unlocking are done.
    FCloseAfterRun = true;
    AEvent->ignore();
    return;
  }
  // QDialog's own handling would go through reject() and ask; the close box closes without a question.
  QWidget::closeEvent(AEvent);
  setResult(QDialog::Rejected);
}

void TFrmMain::dxWizardPageChanged() {
  if (currentPage() != dxStatus) return;
  {
    struct TUnlock {
      TFrmMain* Form;
      ~TUnlock() {
        Form->SetWizardButtonsEnabled(true);
        Form->FRunning = false;
      }
    };
    FRunning = true;
    TUnlock unlock{this};
    SetWizardButtonsEnabled(false);
    QCoreApplication::processEvents();
    RunBackup();
    QCoreApplication::processEvents();
  }
}

void TFrmMain::SetWizardButtonsEnabled(bool AEnabled) {
  button(QWizard::FinishButton)->setEnabled(AEnabled);
  button(QWizard::BackButton)->setEnabled(AEnabled);
  button(QWizard::CancelButton)->setEnabled(AEnabled);
  button(QWizard::CustomButton1)->setEnabled(AEnabled);
}

void TFrmMain::RunBackup() {
  if (!FBackupHelper) {
    // The installation could not be read when the wizard was shown: try again, and say why it fails.
    try {
      CreateBackupHelper();
    } catch (const std::exception& e) {
      FStatusLines.Add("Sichern der Datenbanken nicht erfolgreich:");
      FStatusLines.Add("");
      FStatusLines.Add("Die Installation der Zeiterfassung konnte nicht gelesen werden:");
      FStatusLines.Add(e.what());
      return;
    }
  }
  if (FBackupHelper->SaveDatabases()) {
    for (int i = 0; i < 5; ++i) FStatusLines.Add("");
    FStatusLines.Add("Sichern der Datenbanken erfolgreich.");
    FStatusLines.Add("Backups können unter folgendem Pfad gefunden werden: ");
    FStatusLines.Add("");
    FStatusLines.Add("\"" + FBackupHelper->GetBackupPath() + "\"");
  } else {
    FStatusLines.Add("Sichern der Datenbanken nicht erfolgreich:");
    FStatusLines.Add("");
    for (const std::string& line : FBackupHelper->GetErrorMessages()) FStatusLines.Add(line);
  }
}

void TFrmMain::dxWizardCustomButton0Click() {
  if (flpndlgPath->exec() != QDialog::Accepted) return;
  const QStringList chosen = flpndlgPath->selectedFiles();
  if (chosen.isEmpty()) return;
  const std::string path = chosen.first().toStdString();
  if (FBackupHelper)
    FBackupHelper->SetBackupPath(path);
  else
    FPendingBackupPath = path;
}

#include "moc_UMain.cpp"
