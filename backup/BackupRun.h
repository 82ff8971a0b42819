#pragma once
// One whole backup of every database of the installation: stop the product's services, make sure that
// no foreign program is attached to any database (asking the user, and forcing the attachments closed
// when the user agrees), restart the product's Firebird instance, run the four maintenance steps over
// every database, start the product's services again, and give the verdict. Every step is logged in
// the memo; the reasons for a false verdict go into the error list.

#include <cstdint>
#include <functional>
#include <string>

#include "backup/ConnectionChecks.h"
#include "backup/EngineHost.h"
#include "backup/Installation.h"
#include "backup/ServiceGroups.h"
#include "backup/ToolRunner.h"
#include "foundation/StringList.h"

class TBackupRun {
 public:
  // AInstallation: the databases and folders; AServiceGroups, AChecks, ARunner: the run's parts;
  // AStatus: the memo and AErrorMessages the error list (neither owned); ADialogs: asks the user (null:
  // no answer); ASleep: the pause after forcing attachments closed.
  TBackupRun(TInstallation& AInstallation, TServiceGroups& AServiceGroups, TConnectionChecks& AChecks,
             TToolRunner& ARunner, IStatusLines& AStatus, TStringList& AErrorMessages,
             IMessageDialogs* ADialogs, std::function<void(std::uint32_t)> ASleep);

  // One run; each call is a complete run. True exactly when the error list is empty at its end; false
  // also when the Firebird instance cannot be stopped. A failed connection check ends the run with its
  // failure, after the product's services were started again.
  bool SaveDatabases();

 private:
  // Every database free of foreign attachments, or the user's leave to force them closed; false when a
  // question was cancelled.
  bool CheckConnections();
  // One database: asks, and forces its foreign attachments closed, until a check finds none; false when
  // the user cancelled (one error line).
  bool ClearForeignAttachments(const TDatabase& ADatabase);
  // The four steps over every database, in list order, whatever each of them did.
  void SaveEachDatabase();
  // A question with Yes and Cancel; any answer but Yes adds the cancellation's error line.
  bool Agreed(const std::string& AText, TMsgDlgType AType);
  TModalResult Ask(const std::string& AText, TMsgDlgType AType, TMsgDlgButtons AButtons, TMsgDlgBtn ADefault);

  TInstallation& FInstallation;
  TServiceGroups& FServiceGroups;
  TConnectionChecks& FChecks;
  TToolRunner& FRunner;
  IStatusLines& FStatus;
  TStringList& FErrorMessages;
  IMessageDialogs* FDialogs;
  std::function<void(std::uint32_t)> FSleep;
};
