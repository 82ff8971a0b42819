#pragma once
// Answers the modal boxes of a test from a timer, so that no test can hang on one: scripted answers
// are given in order; a box nobody expected is recorded and closed.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWizard>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct TSeenBox {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QStringList Buttons;
  QString DefaultButton;
  QRect Geometry;
  bool Scripted = false;
  // Enabled state of the wizard buttons at the moment the box was open (when a wizard is watched).
  std::map<int, bool> WizardButtons;
};

class TModalAnswerer {
 public:
  TModalAnswerer() {
    if (!QCoreApplication::instance()) {
      std::fputs("TModalAnswerer needs the application object first\n", stderr);
      std::abort();
    }
    FTimer.setInterval(15);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
  }

  // The next message box is answered with the button of this caption.
  void Answer(const QString& AButtonCaption) { FAnswers.push_back(AButtonCaption); }
  // The next folder picker confirms this folder (empty: the picker is cancelled).
  void PickFolder(const QString& AFolder) {
    OnPicker([this, AFolder](QFileDialog& APicker) {
      if (AFolder.isEmpty()) {
        APicker.reject();
        return;
      }
      // As a person does it: open the folder and confirm it with an empty name field.
      APicker.setDirectory(AFolder);
      static_cast<QDialog&>(APicker).accept();  // virtual: QFileDialog checks and takes the choice
      PickedFolders << APicker.selectedFiles();
    });
  }
  // The next message box is handed to AHandle, which has to close it.
  void OnBox(std::function<void(QMessageBox&)> AHandle) { FBoxHandlers.push_back(std::move(AHandle)); }
  // The next folder picker is handed to AHandle, which has to close it.
  void OnPicker(std::function<void(QFileDialog&)> AHandle) { FPickers.push_back(std::move(AHandle)); }
  void Watch(QWizard* AWizard) { FWizard = AWizard; }

  const std::vector<TSeenBox>& Boxes() const { return FBoxes; }
  int Unexpected() const { return FUnexpected; }
  bool AllAnswered() const { return FAnswers.empty() && FPickers.empty() && FBoxHandlers.empty(); }
  // What the folder picker handed back when it was confirmed.
  QStringList PickedFolders;

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      TSeenBox seen;
      seen.Title = box->windowTitle();
      seen.Text = box->text();
      seen.Icon = box->icon();
      for (QAbstractButton* b : box->buttons()) seen.Buttons << b->text();
      if (box->defaultButton()) seen.DefaultButton = box->defaultButton()->text();
      seen.Geometry = box->frameGeometry();
      if (FWizard) {
        for (int which : {QWizard::BackButton, QWizard::NextButton, QWizard::CancelButton,
                          QWizard::FinishButton, QWizard::HelpButton, QWizard::CustomButton1})
          seen.WizardButtons[which] = FWizard->button(static_cast<QWizard::WizardButton>(which))->isEnabled();
      }
      if (!FBoxHandlers.empty()) {
        const std::function<void(QMessageBox&)> handle = std::move(FBoxHandlers.front());
        FBoxHandlers.pop_front();
        seen.Scripted = true;
        FBoxes.push_back(seen);
        handle(*box);
        return;
      }
      QAbstractButton* target = nullptr;
      if (!FAnswers.empty()) {
        for (QAbstractButton* b : box->buttons()) {
          if (b->text() == FAnswers.front()) target = b;
        }
        FAnswers.pop_front();
      }
      seen.Scripted = target != nullptr;
      FBoxes.push_back(seen);
      if (target) {
        target->click();
      } else {
        ++FUnexpected;
        box->reject();
      }
      return;
    }
    if (auto* picker = qobject_cast<QFileDialog*>(modal)) {
      if (FPickers.empty()) {
        ++FUnexpected;
        picker->reject();
        return;
      }
      const std::function<void(QFileDialog&)> handle = std::move(FPickers.front());
      FPickers.pop_front();
      handle(*picker);
      return;
    }
    ++FUnexpected;  // some other modal window: close it
    modal->close();
  }

  QTimer FTimer;
  std::deque<QString> FAnswers;
  std::deque<std::function<void(QFileDialog&)>> FPickers;
  std::deque<std::function<void(QMessageBox&)>> FBoxHandlers;
  std::vector<TSeenBox> FBoxes;
  int FUnexpected = 0;
  QWizard* FWizard = nullptr;
};

// Lets events run until APredicate holds or the time is up; answers whether it holds.
inline bool WaitUntil(const std::function<bool()>& APredicate, int AMilliseconds = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!APredicate()) {
    if (clock.elapsed() > AMilliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}
