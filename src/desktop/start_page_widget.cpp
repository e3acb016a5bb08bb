#include "desktop/start_page_widget.h"

#include <QEvent>
#include <QFileInfo>
#include <QVBoxLayout>

namespace zv {

namespace {

QCommandLinkButton* wayOn(QWidget* parent, const char* name, const QString& title, const QString& description) {
  auto* button = new QCommandLinkButton(title, description, parent);
  button->setObjectName(name);
  button->setMinimumWidth(420);
  return button;
}

}  // namespace

StartPageWidget::StartPageWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("StartPage");
  auto* title = new QLabel("<h2>Welcome to Zorvanes</h2>", this);
  title->setObjectName("startTitle");
  folder_ = new QLabel(this);
  folder_->setObjectName("startFolder");
  folder_->setWordWrap(true);
  folder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  sample_ = wayOn(this, "openSampleButton", "Open the Sample Library", {});
  import_ = wayOn(this, "importButton", "Import Price Files...",
                  "Price files you already have: one file of daily prices for each stock.");
  download_ = wayOn(this, "downloadButton", "Download a Watch List...",
                    "Fetch the price history of every symbol of a watch list from the price service.");
  setSampleCopyFolder({});

  auto* column = new QVBoxLayout;
  column->setSpacing(10);
  column->addWidget(title);
  column->addWidget(folder_);
  column->addSpacing(8);
  column->addWidget(sample_);
  column->addWidget(import_);
  column->addWidget(download_);
  auto* centred = new QWidget(this);
  centred->setLayout(column);
  centred->setMaximumWidth(640);
  auto* outer = new QVBoxLayout(this);
  outer->addStretch(1);
  outer->addWidget(centred, 0, Qt::AlignHCenter);
  outer->addStretch(2);

  connect(sample_, &QAbstractButton::clicked, this, &StartPageWidget::openSampleRequested);
  connect(import_, &QAbstractButton::clicked, this, &StartPageWidget::importRequested);
  connect(download_, &QAbstractButton::clicked, this, &StartPageWidget::downloadRequested);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &StartPageWidget::libraryMayHaveChanged);
}

void StartPageWidget::setStockFolder(const QString& folder) {
  folder_->setText(folder.isEmpty() ? "No folder for price files is set yet. Choose a way to begin:"
                                    : "There are no price files in " + folder + " yet. Choose a way to begin:");
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) watcher_.addPath(folder);
}

void StartPageWidget::setSampleCopyFolder(const QString& folder) {
  sample_->setEnabled(!folder.isEmpty());
  sample_->setDescription(folder.isEmpty()
                              ? "No sample library was installed with this copy of the program."
                              : "Made-up stocks and watch lists to try every command on, copied to " + folder +
                                    ", which the settings then use.");
}

void StartPageWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Returning from the downloader or a file manager brings the window to the front.
  if (window() != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window();
    watchedWindow_->installEventFilter(this);
  }
}

bool StartPageWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::WindowActivate && isVisible())
    emit libraryMayHaveChanged();
  return QWidget::eventFilter(watched, event);
}

}  // namespace zv
