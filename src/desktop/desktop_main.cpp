// zorvanes: the desktop program.
#include <QApplication>
#include <QCommandLineParser>

#include "common/text_forms.h"
#include "common/version.h"
#include "desktop/main_window.h"
#include "platform/locale_detect.h"

int main(int argc, char** argv) {
  // The application object comes first because Qt needs it before any widget is made; it is also
  // destroyed after the window.
  QApplication app(argc, argv);
  QApplication::setApplicationName("Zorvanes");
  QApplication::setApplicationVersion(zv::programVersion());
  QGuiApplication::setDesktopFileName("com.quillmark.Zorvanes");  // the desktop entry, for the icon
  zv::setTextLocale(zv::detectTextLocale());

  QCommandLineParser parser;
  parser.setApplicationDescription("Box charts, scans and back-tests of a local price library");
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption settings("settings", "Settings file to use instead of the user's.", "FILE");
  parser.addOption(settings);
  // process() ends the program itself for --help, --version or an unknown option, so the main
  // window is not built in those cases.
  parser.process(app);

  zv::MainFrmOptions options;
  if (parser.isSet(settings)) options.settingsFile = parser.value(settings).toStdString();
  zv::MainFrm window(options);
  window.show();
  return app.exec();
}
