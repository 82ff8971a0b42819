#pragma once
// Files and path texts as the file helper needs them: the platform's path rules, existence tests, a
// folder search shaped after FindFirstFileW/FindNextFileW/FindClose, whole-file reading, writing and
// the system's ANSI code page. Paths and names are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

// --- Path texts -------------------------------------------------------------------------------------

// False for a character that no path may hold (Windows: control characters and " < > |; Linux: NUL).
bool IsPathCharAllowed(char AChar);
// A path that a join does not put below a folder (Windows: a drive letter and colon, a leading
// backslash or slash, the extended-length prefix; Linux: a leading slash).
bool IsPathRooted(std::string_view APath);
// The characters that end the folder part of a path (Windows: backslash and colon; Linux: slash).
bool IsFolderPartEnd(char AChar);
// The characters after which a join adds no separator (Windows: backslash, slash, colon; Linux: slash).
bool IsJoinSeparator(char AChar);
// A path longer than the whole-file reader accepts (Windows: 248 UTF-16 units or more without the
// extended-length prefix; Linux: PATH_MAX bytes or more).
bool IsPathTooLong(std::string_view APath);
// False for a path the platform cannot express (Windows: a colon anywhere but after a drive letter).
bool IsPathFormatSupported(std::string_view APath);

// --- Existence ---------------------------------------------------------------------------------------

// An existing file that is no folder, symbolic links followed.
bool FileExistsAt(const std::string& APath);
// An existing folder, symbolic links followed.
bool DirectoryExistsAt(const std::string& APath);
// CreateDirectoryW: one folder, its parent must exist; false when it could not be made.
bool CreateDirectoryAt(const std::string& APath);
// Size in bytes of an existing file, -1 when there is none.
long long FileSizeAt(const std::string& APath);
// Whether the two paths name one existing file (symbolic links followed), however they are written.
bool SameFileAt(const std::string& APath, const std::string& AOtherPath);

// --- Moving and deleting -----------------------------------------------------------------------------

// MoveFileExW within one volume: renames AFrom to ATo; with AReplace an existing file at ATo is replaced,
// without it the move fails when something is there. Returns 0 or the system's error code.
int MoveFileAt(const std::string& AFrom, const std::string& ATo, bool AReplace);
// DeleteFileW: removes a file. Returns 0 or the system's error code.
int DeleteFileAt(const std::string& APath);

// --- Folder search -----------------------------------------------------------------------------------

// FILE_ATTRIBUTE_* bits as the search reports them. On Linux a name that starts with a dot is hidden.
inline constexpr std::uint32_t kFaReadOnly = 0x01;
inline constexpr std::uint32_t kFaHidden = 0x02;
inline constexpr std::uint32_t kFaSysFile = 0x04;
inline constexpr std::uint32_t kFaVolumeId = 0x08;
inline constexpr std::uint32_t kFaDirectory = 0x10;
inline constexpr std::uint32_t kFaArchive = 0x20;
inline constexpr std::uint32_t kFaNormal = 0x80;

struct TFindEntry {
  std::string Name;  // without folder
  std::uint32_t Attributes = 0;
};

using TFindHandle = void*;

// FindFirstFileW: starts a search for APattern (a folder, its separator and a name mask with * and ?)
// and fills AEntry with the first entry; nullptr when nothing matches or the folder cannot be read.
TFindHandle FindFirstEntry(const std::string& APattern, TFindEntry& AEntry);
// FindNextFileW: the next entry, false when the entries are exhausted.
bool FindNextEntry(TFindHandle AHandle, TFindEntry& AEntry);
// FindClose.
void FindCloseSearch(TFindHandle AHandle);

// --- Reading and writing -----------------------------------------------------------------------------

// All bytes of the file; false when it cannot be opened or read (AError gets the system's error code).
bool ReadAllBytes(const std::string& APath, std::string& ABytes, int& AError);
// All bytes of a regular file (symbolic links followed). Anything else (a pipe, a socket, a device) is
// refused without waiting on it: a pipe would keep the reader waiting for a writer, a device never end.
// The refusal's error code is kNotARegularFile.
bool ReadRegularFile(const std::string& APath, std::string& ABytes, int& AError);
extern const int kNotARegularFile;
// Writes ABytes to a new or emptied file, or with AAppend at the end of an existing file (never creating
// one). Returns 0 or the system's error code of the step that failed; the file is closed on every path.
int WriteAllBytes(const std::string& APath, std::string_view ABytes, bool AAppend);
// The system's text for an error code.
std::string SystemErrorText(int AError);

// Text in the system's ANSI code page (Windows: CP_ACP; Linux: UTF-8, invalid bytes replaced) and back.
std::string AnsiToUtf8(std::string_view ABytes);
std::string Utf8ToAnsi(std::string_view AText);
