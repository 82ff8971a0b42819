#pragma once
// What the engine needs of its host: a log sink, modal questions, a message pump and a clock, and the
// platform's registry, services, processes and Firebird client. The wizard hands in its memo, its
// message boxes and its message pump; tests hand in their own of any of these.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Registry.h"

class IServiceControl;
class IProcessFacade;
class IDatabaseClient;

// The status memo as the engine sees it: append one entry; an empty entry is an empty line.
class IStatusLines {
 public:
  virtual ~IStatusLines() = default;
  virtual void Add(const std::string& AEntry) = 0;
};

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

enum TMsgDlgBtn : unsigned { mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3 };
using TMsgDlgButtons = unsigned;  // an or-ed set of TMsgDlgBtn

enum class TModalResult { mrNone, mrOk, mrCancel, mrYes, mrNo };

// Modal message dialog, centred on the screen; answers the button that closed it (mrNone when the
// dialog was closed otherwise).
class IMessageDialogs {
 public:
  virtual ~IMessageDialogs() = default;
  virtual TModalResult MessageDlg(const std::string& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                                  TMsgDlgBtn ADefault) = 0;
};

// Everything the engine reaches outside itself. Empty members fall back to the platform's own
// implementation (registry, services, processes, Firebird client), to no answer (dialogs), to doing
// nothing (pump) or to a real sleep (clock).
struct TBackupHost {
  IMessageDialogs* Dialogs = nullptr;
  std::function<void()> ProcessMessages;
  std::function<void(std::uint32_t)> Sleep;
  TRegistryFactory Registry;
  std::shared_ptr<IServiceControl> ServiceControl;
  std::shared_ptr<IProcessFacade> Processes;
  std::shared_ptr<IDatabaseClient> Databases;
  // The client process path the server records for our attachments; empty: this program's own path.
  std::string ClientProcessName;
};
