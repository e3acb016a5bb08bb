// Placeholder: implemented on its own branch.
#include "platform/debug_log.h"
namespace zv {
DebugLog::~DebugLog() {}
bool DebugLog::open(const std::filesystem::path&) { return false; }
void DebugLog::logEvent(LogKind, std::string_view) {}
}  // namespace zv
