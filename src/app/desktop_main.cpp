// Placeholder: implemented on its own branch.
#include <QApplication>
#include "app/main_window.h"
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zv::MainFrm w;
  w.show();
  return app.exec();
}
