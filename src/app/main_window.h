// The main window (placeholder: implemented on its own branch).
#pragma once
#include <QMainWindow>

namespace zv {
class MainFrm : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainFrm(QWidget* parent = nullptr);
};
}  // namespace zv
