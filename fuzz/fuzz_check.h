// The fuzz targets' check: a broken property ends the run at once, so the fuzzer keeps the input.
#pragma once

namespace zv::fuzz {

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace zv::fuzz
