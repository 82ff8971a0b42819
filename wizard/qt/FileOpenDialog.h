#pragma once
// TFileOpenDialog: the form's folder picker, Qt's own file dialog made a pure folder picker: folders
// only, no file-type row, no side bar of places, Qt's title, the folder Qt starts in. Its texts come from
// Qt's German catalogue (TApplication), its dates are written in German too.

#include <QFileDialog>
#include <QString>

class TFileOpenDialog : public QFileDialog {
 public:
  explicit TFileOpenDialog(QWidget* AParent);

  // Shows the dialog modally; true when the user confirmed a folder.
  bool Execute();
  // After a confirmation: the chosen folder's full path, as the dialog gives it.
  QString FileName() const;
};
