#pragma once
// Stop, start and query one service of the service control manager, and the German texts of its
// states. Each function takes the manager facade to use; the overload without it uses the platform's.
// None of them raises: a failure shows only in the result.

#include <cstdint>
#include <string>

class IServiceControl;

// The memo text of a state number (0: no state could be read).
std::string ServiceStatusText(std::int32_t AState);

// Sends the stop request and waits for the state stopped; True when the service reports it.
bool StopServiceAndWait(IServiceControl& AControl, const std::string& AMachineName,
                        const std::string& AServiceName);
bool StopServiceAndWait(const std::string& AMachineName, const std::string& AServiceName);

// Starts the service and waits for the state running; True when the service reports it.
bool StartServiceAndWait(IServiceControl& AControl, const std::string& AMachineName,
                         const std::string& AServiceName);
bool StartServiceAndWait(const std::string& AMachineName, const std::string& AServiceName);

// The service's current state number, 0 when it cannot be read.
std::int32_t QueryServiceState(IServiceControl& AControl, const std::string& AMachineName,
                               const std::string& AServiceName);
std::int32_t QueryServiceState(const std::string& AMachineName, const std::string& AServiceName);
