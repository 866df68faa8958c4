/*
 * Keeps the data file's descriptor, -1 when closed, so repeating the quiet close does nothing.
 */
#include "console/datafile.h"

#include <unistd.h>

namespace console {

namespace {
int dataDescriptor = -1;
}

bool dataFileOpen() { return dataDescriptor >= 0; }

void closeDataQuietly() {
  if (dataDescriptor >= 0) ::close(dataDescriptor);
  dataDescriptor = -1;
}

}  // namespace console
