#pragma once
// Parameter blocks as the client library receives them: a database's (version 1: tag, one length byte,
// the data) and a transaction's.

#include <string>
#include <vector>

#include "Status.h"

namespace standin {

struct TClumplet {
  unsigned char Tag = 0;
  std::string Data;
};

// The clumplets of a version-1 database parameter block; raises Firebird's error for any other form.
std::vector<TClumplet> ReadDatabaseBlock(const unsigned char* ABlock, unsigned ALength);
// Whether a transaction parameter block asks for a read-only transaction.
bool ReadOnlyTransaction(const unsigned char* ABlock, unsigned ALength);

}  // namespace standin
