#pragma once
// The Firebird administrator account the engine works as: the connection checks log in with it, and
// every gfix and gbak command line carries it, so the memo shows the password with each command line.

inline constexpr const char* kAdministratorUser = "SYSDBA";
inline constexpr const char* kAdministratorPassword = "plumbcart";
