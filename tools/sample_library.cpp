// Placeholder: implemented on its own branch.
#include "tools/sample_library.h"
namespace zv {
bool generateSampleLibrary(const std::filesystem::path&, const SampleLibraryOptions&, std::string*) { return false; }
std::string sampleSymbol(int i) { return "S" + std::to_string(i); }
}  // namespace zv
