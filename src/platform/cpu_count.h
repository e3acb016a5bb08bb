// The number of CPUs this process may run on.
#pragma once

namespace zv {

// The CPUs of the process's affinity mask (so that taskset is honoured); at least 1.
int usableCpuCount();

}  // namespace zv
