#pragma once
// A statement's result columns in the caller's XSQLDA: described as the server describes them, and one
// row written into the buffers the caller laid out, in whatever types the caller asked for, with
// Firebird's conversions and its truncation error.

#include <ibase.h>

#include <vector>

#include "Server.h"
#include "Status.h"

namespace standin {

// Fills the XSQLDA with the columns' descriptions, as many as it has room for; sqld tells all of them.
void DescribeColumns(const std::vector<TColumn>& AColumns, XSQLDA& ADescriptor);
// Writes the row into the columns' buffers and null indicators; a value a column's type cannot take, or
// a descriptor for another number of columns, raises.
void PutRow(const std::vector<TColumn>& AColumns, const TRow& ARow, const XSQLDA& ADescriptor);

}  // namespace standin
