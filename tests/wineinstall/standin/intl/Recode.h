#pragma once
// The stand-in of the ICU library a Firebird 2.5 client imports from its own folder: the stand-in client
// converts its texts between UTF-8 and the ANSI code page through it, so that fbclient.dll, like the
// real one, loads only where the library beside it is found.

#ifdef BRANTMOOR_RECODE_EXPORTS
#define BRANTMOOR_RECODE_API __declspec(dllexport)
#else
#define BRANTMOOR_RECODE_API __declspec(dllimport)
#endif

extern "C" {
// The text converted from one code page to the other (CP_UTF8 for UTF-8); the number of bytes the
// converted text has, of which at most ASize are written to ABuffer.
BRANTMOOR_RECODE_API int StandInRecode(unsigned AFromCodePage, unsigned AToCodePage, const char* AText,
                                       int ALength, char* ABuffer, int ASize);
}
