/*
 * Hands out the ZORVANES_VERSION text, which is fixed when the program is built.
 */
#include "common/version.h"

namespace zv {

const char* programVersion() { return ZORVANES_VERSION; }

}  // namespace zv
