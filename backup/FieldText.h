#pragma once
// One column of a fetched row, as Firebird's classic client API delivers it in an XSQLVAR, read as text
// in the words of Firebird's own conversion to text (what a CAST to VARCHAR gives), so that a value
// reads the same whichever client library fetched it.

#include <ibase.h>

#include <cstddef>

#include "backup/DatabaseClient.h"

// Makes a described column one that FieldText reads: text, whole and scaled numbers, floating-point
// numbers, dates, times, timestamps and booleans keep their type; any other type is asked of the
// server as variable text of a fixed length, and the server converts it. Call it after the describe,
// before the column's buffer is laid out.
void PrepareFieldForText(XSQLVAR& AColumn);

// Bytes the column's buffer at sqldata needs: the length, plus the length prefix of variable text; at
// least the type's own size for the other types.
std::size_t FieldDataLength(const XSQLVAR& AColumn);

// The value of a fetched column: nullopt when the column is nullable and its indicator says null, else
// the text. Fixed-length text comes without its padding blanks; a length prefix beyond the column's
// length reads as the whole column. Reads no more than FieldDataLength bytes at sqldata; EDatabaseError
// for a type that PrepareFieldForText turns into text.
TFieldValue FieldText(const XSQLVAR& AColumn);
