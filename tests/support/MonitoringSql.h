#pragma once
// The statements the connection checks send, character for character: the tests expect exactly these,
// and the Windows test installation's server answers exactly these.

namespace monitoringsql {

inline constexpr const char* kCount =
    "SELECT * from MON$ATTACHMENTS WHERE mon$USER = 'SYSDBA' AND MON$REMOTE_PROCESS NOT LIKE '%V4Brantmoor%'";
inline constexpr const char* kDelete =
    "DELETE FROM MON$ATTACHMENTS WHERE MON$REMOTE_PROCESS NOT LIKE '%V4Brantmoor%'";
inline constexpr const char* kList =
    "SELECT DISTINCT MON$REMOTE_ADDRESS, MON$REMOTE_PROCESS from MON$ATTACHMENTS WHERE MON$REMOTE_PROCESS "
    "NOT LIKE "
    "'%V4Brantmoor%'";
// The database's state after the tools ran: 0 online, else the shutdown mode.
inline constexpr const char* kShutdownMode = "SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE";

}  // namespace monitoringsql
