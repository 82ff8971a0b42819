#pragma once
// Splits a command line into arguments as Windows does (CommandLineToArgvW), so that a line shown in the
// log runs as the same program with the same arguments on every target; and quotes one argument so that
// it comes back unchanged.

#include <string>
#include <vector>

// The first argument (the program) ends at the next quotation mark when it begins with one, else at the
// first blank or tab; backslashes mean nothing in it. In the others: blanks and tabs outside quotation
// marks separate; 2n backslashes before a quotation mark give n backslashes and the mark opens or closes
// a quoted part, 2n+1 give n backslashes and a literal mark; other backslashes are literal; two marks
// inside a quoted part give one literal mark and close the part.
std::vector<std::string> SplitCommandLine(const std::string& ACommandLine);

// AArgument in quotation marks, written so that SplitCommandLine and the C runtime of a Windows program
// give it back exactly: a run of backslashes before the closing mark is doubled (else "C:\Daten\" would
// escape that mark and swallow the arguments after it); backslashes elsewhere stay single. A quotation
// mark inside is written as \" with the backslashes before it doubled, so it comes back as a literal
// mark; callers that must not hand a tool such an argument refuse it before they get here. Not for the
// first argument (the program), in which backslashes mean nothing.
std::string QuoteArgument(const std::string& AArgument);
