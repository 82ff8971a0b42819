#include "wizard/qt/UMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWizardPage>
#include <utility>

#include "wizard/FormTexts.h"
#include "wizard/qt/FileOpenDialog.h"
#include "wizard/qt/UWrapper.h"

namespace {

constexpr int kPageWillkommen = 0;
constexpr int kPageStatus = 1;

// The wizard's font where it exists; the nearest sans serif elsewhere.
QStringList WizardFontFamilies() {
  return {QString::fromUtf8(kWizardFontFamily), QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")};
}

QFont WizardFont() {
  QFont font;
  font.setFamilies(WizardFontFamilies());
  font.setPointSize(kWizardFontPoints);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QString Text(const char* AText) { return QString::fromUtf8(AText); }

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

TFrmMain::TFrmMain(TBackupHost AHost) : FBehaviour(*this, std::move(AHost)) {
  setObjectName(QStringLiteral("FrmMain"));
  dxWizard = this;
  setWizardStyle(QWizard::ModernStyle);
  setWindowTitle(Text(kFormCaption));
  setSizeGripEnabled(true);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setFont(WizardFont());

  setOptions(QWizard::HaveFinishButtonOnEarlyPages | QWizard::HaveNextButtonOnLastPage |
             QWizard::HaveCustomButton1);
  setButtonText(QWizard::BackButton, Text(kBackCaption));
  setButtonText(QWizard::NextButton, Text(kNextCaption));
  setButtonText(QWizard::CancelButton, Text(kCancelCaption));
  setButtonText(QWizard::FinishButton, Text(kFinishCaption));
  setButtonText(QWizard::HelpButton, Text(kHelpCaption));
  setButtonText(QWizard::CustomButton1, Text(kCustomButtonCaption));
  button(QWizard::HelpButton)->setEnabled(false);
  button(QWizard::HelpButton)->setVisible(false);
  button(QWizard::CustomButton1)->setFixedWidth(kCustomButtonWidth);
  setButtonLayout({QWizard::CustomButton1, QWizard::Stretch, QWizard::BackButton, QWizard::NextButton,
                   QWizard::FinishButton, QWizard::CancelButton});

  // Page 1: the welcome page with its four notes.
  dxWillkommen = Named(new QWizardPage, "dxWillkommen");
  dxWillkommen->setTitle(Text(PageTexts(TWizardPage::dxWillkommen).Title));
  dxWillkommen->setSubTitle(Text(PageTexts(TWizardPage::dxWillkommen).Description));
  dxWillkommen->setFinalPage(true);  // Finish closes the wizard from the first page too

  // Page 2: the status memo.
  dxStatus = Named(new QWizardPage, "dxStatus");
  dxStatus->setTitle(Text(PageTexts(TWizardPage::dxStatus).Title));
  dxStatus->setSubTitle(Text(PageTexts(TWizardPage::dxStatus).Description));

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
    ALabel = Named(new TcxZibLabel(Text(ACaption), dxl2), ALabelName);
    ALabel->SetWordWrap(false);
    ALabel->Style().HotTrack = false;
    // Set attribute by attribute, as a stored form does: the look-and-feel stays the default one.
    ALabel->Font().setFamilies(WizardFontFamilies());
    ALabel->Font().setPointSize(kWizardFontPoints);
    ALabel->Font().setStyleHint(QFont::SansSerif);
    AItem->addWidget(ALabel);
    dxlLayoutControl1Group_Root1->addLayout(AItem);
  };
  makeNote(dxlSicherungInfo1, "dxlSicherungInfo1", cxZibSicherungInfo1, "cxZibSicherungInfo1", kNotes[0]);
  makeNote(dxlSicherungInfo2, "dxlSicherungInfo2", cxZibSicherungInfo2, "cxZibSicherungInfo2", kNotes[1]);
  dxlSicherungInfo2->setAlignment(cxZibSicherungInfo2, Qt::AlignLeft);
  makeNote(dxlSicherungInfo3, "dxlSicherungInfo3", cxZibSicherungInfo3, "cxZibSicherungInfo3", kNotes[2]);
  makeNote(dxlSicherungInfo4, "dxlSicherungInfo4", cxZibSicherungInfo4, "cxZibSicherungInfo4", kNotes[3]);
  cxZibSicherungInfo4->setContentsMargins(3, 3, 3, 3);
  dxlLayoutControl1Group_Root1->addStretch(1);

  setPage(kPageWillkommen, dxWillkommen);
  setPage(kPageStatus, dxStatus);
  setStartId(kPageWillkommen);

  flpndlgPath = Named(new TFileOpenDialog(this), "flpndlgPath");

  connect(this, &QWizard::currentIdChanged, this, [this](int AId) {
    if (AId != -1) FBehaviour.dxWizardPageChanged();
  });
  connect(this, &QWizard::customButtonClicked, this, [this](int AWhich) {
    if (AWhich == QWizard::CustomButton1) FBehaviour.dxWizardCustomButton0Click();
  });

  resize(kFormClientWidth, kFormClientHeight);
}

TFrmMain::~TFrmMain() { FBehaviour.FormDestroy(); }

void TFrmMain::showEvent(QShowEvent* AEvent) {
  QWizard::showEvent(AEvent);
  FBehaviour.FormShow();
}

void TFrmMain::accept() { FBehaviour.dxWizardButtonClick(TdxWizardControlButtonKind::wcbkFinish); }

void TFrmMain::reject() { FBehaviour.dxWizardButtonClick(TdxWizardControlButtonKind::wcbkCancel); }

void TFrmMain::closeEvent(QCloseEvent* AEvent) {
  if (!FBehaviour.FormCloseQuery()) {
    AEvent->ignore();
    return;
  }
  // QDialog's own handling would go through reject() and ask; the close box closes without a question.
  QWidget::closeEvent(AEvent);
  setResult(QDialog::Rejected);
}

TWizardPage TFrmMain::ActivePage() const {
  return currentPage() == dxStatus ? TWizardPage::dxStatus : TWizardPage::dxWillkommen;
}

void TFrmMain::SetButtonEnabled(TWizardButton AButton, bool AEnabled) {
  QWizard::WizardButton which = QWizard::FinishButton;
  switch (AButton) {
    case TWizardButton::Finish:
      which = QWizard::FinishButton;
      break;
    case TWizardButton::Back:
      which = QWizard::BackButton;
      break;
    case TWizardButton::Cancel:
      which = QWizard::CancelButton;
      break;
    case TWizardButton::Custom0:
      which = QWizard::CustomButton1;
      break;
  }
  button(which)->setEnabled(AEnabled);
}

void TFrmMain::ProcessMessages() { QCoreApplication::processEvents(); }

void TFrmMain::Close() { close(); }

std::optional<std::string> TFrmMain::PickFolder() {
  if (!flpndlgPath->Execute()) return std::nullopt;
  return flpndlgPath->FileName().toStdString();
}

void TFrmMain::ShowFailure(const std::string& AMessage) { ::ShowFailure(QString::fromStdString(AMessage)); }

#include "moc_UMain.cpp"
