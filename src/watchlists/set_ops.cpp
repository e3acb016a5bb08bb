// Placeholder: implemented on its own branch.
#include "watchlists/set_ops.h"
namespace zv {
bool SymbolCollection::add(const std::string&) { return false; }
bool SymbolCollection::remove(std::string_view) { return false; }
bool SymbolCollection::contains(std::string_view) const { return false; }
void SymbolCollection::reindex() {}
bool SetOps::SaveAs(const std::filesystem::path&, std::string*) const { return false; }
void SetOps::Difference(const SetOps&) {}
void SetOps::Intersect(const SetOps&) {}
void SetOps::Union(const SetOps&) {}
bool SetOps::Initialize(const std::filesystem::path&, std::string*) { return false; }
bool SetOps::CheckExists(const SymbolCollection&, std::string_view) { return false; }
}  // namespace zv
