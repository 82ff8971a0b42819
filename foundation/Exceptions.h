#pragma once
// Error kinds that the helpers and the engine raise; each message names what failed (a path, an alias).

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& AMessage) : std::runtime_error(AMessage) {}
};

class EArgumentException : public Exception { using Exception::Exception; };
class EFileNotFoundException : public Exception { using Exception::Exception; };
class EDirectoryNotFoundException : public Exception { using Exception::Exception; };
class EPathTooLongException : public Exception { using Exception::Exception; };
class ENotSupportedException : public Exception { using Exception::Exception; };
class EInOutError : public Exception { using Exception::Exception; };
class EConvertError : public Exception { using Exception::Exception; };
class EDatabaseError : public Exception { using Exception::Exception; };
