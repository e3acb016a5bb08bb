// The program's version, set in one place: the project() line of the top CMakeLists.txt.
#pragma once

namespace zv {

const char* programVersion();

}  // namespace zv
