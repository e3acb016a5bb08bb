// Placeholder: implemented on its own branch.
#include "app/main_window.h"
namespace zv {
MainFrm::MainFrm(QWidget* parent) : QMainWindow(parent) {}
}  // namespace zv
