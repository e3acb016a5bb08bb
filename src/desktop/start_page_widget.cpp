/*
 * Offers three ways to fill an empty price library and reports the user's choice as a signal,
 * leaving the work to whoever is connected. It also emits libraryMayHaveChanged when the stock
 * folder changes or its window is activated, in both cases only while the page is visible.
 * setStockFolder sets the text and the watched folder together, and setSampleCopyFolder decides
 * whether the sample button can be used.
 */
#include "desktop/start_page_widget.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zv {

namespace {

// The texts beside the buttons get what is left of this width: 560 - 210 - 14 of spacing = 336
// pixels, less the layout's margins.
constexpr int kColumnWidth = 560;
constexpr int kButtonWidth = 210;

QPushButton* wayOnButton(QWidget* parent, const char* name, const QString& title) {
  auto* button = new QPushButton(title, parent);
  button->setObjectName(name);
  button->setFixedWidth(kButtonWidth);
  button->setMinimumHeight(34);
  return button;
}

QLabel* wayOnText(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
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
  sample_ = wayOnButton(this, "openSampleButton", "Open the Sample Library");
  import_ = wayOnButton(this, "importButton", "Import Price Files...");
  download_ = wayOnButton(this, "downloadButton", "Download a Watch List...");
  sampleText_ = wayOnText(this, {});
  // Needs sample_ and sampleText_ to exist. The button starts disabled and stays so until a folder
  // is given.
  setSampleCopyFolder({});

  auto* ways = new QGridLayout;
  ways->setHorizontalSpacing(14);
  ways->setVerticalSpacing(14);
  ways->setColumnStretch(1, 1);
  ways->addWidget(sample_, 0, 0, Qt::AlignTop);
  ways->addWidget(sampleText_, 0, 1);
  ways->addWidget(import_, 1, 0, Qt::AlignTop);
  ways->addWidget(wayOnText(this, "Price files you already have: one file of daily prices for each stock."), 1, 1);
  ways->addWidget(download_, 2, 0, Qt::AlignTop);
  ways->addWidget(wayOnText(this, "Fetch the price history of every symbol of a watch list from the price service."), 2,
                  1);

  auto* column = new QVBoxLayout;
  column->setSpacing(10);
  column->addWidget(title);
  column->addWidget(folder_);
  column->addSpacing(12);
  column->addLayout(ways);
  auto* centred = new QWidget(this);
  centred->setLayout(column);
  centred->setFixedWidth(kColumnWidth);
  auto* across = new QHBoxLayout;
  across->addStretch(1);
  across->addWidget(centred);
  across->addStretch(1);
  auto* outer = new QVBoxLayout(this);
  // With 1 part of the spare height above and 2 below, the block sits higher than the middle: 300
  // spare pixels split into 100 and 200.
  outer->addStretch(1);
  outer->addLayout(across);
  outer->addStretch(2);

  connect(sample_, &QAbstractButton::clicked, this, &StartPageWidget::openSampleRequested);
  connect(import_, &QAbstractButton::clicked, this, &StartPageWidget::importRequested);
  connect(download_, &QAbstractButton::clicked, this, &StartPageWidget::downloadRequested);
  // Once the chart is back, a download filling the folder must not look at it for every file.
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    if (isVisible()) emit libraryMayHaveChanged();
  });
}

void StartPageWidget::setStockFolder(const QString& folder) {
  // The label shows rich text, so the path is escaped; a folder named R&D would otherwise be read
  // as markup.
  const QString where =
      folder.isEmpty() ? QString("No stock folder is set yet.") : "Stock folder: " + folder.toHtmlEscaped();
  folder_->setText("Your library holds no price files yet. Choose a way to begin.<br><small>" + where + "</small>");
  // The old folder is dropped first, so at most one is watched. removePaths warns about an empty
  // list, hence the test. An empty or missing folder is not watched, and window activation is then
  // the remaining trigger.
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) watcher_.addPath(folder);
}

void StartPageWidget::setSampleCopyFolder(const QString& folder) {
  sample_->setEnabled(!folder.isEmpty());
  sampleText_->setText(folder.isEmpty() ? "No sample library was installed with this copy of the program."
                                        : "Made-up stocks and watch lists to try every command on, copied to your "
                                          "data folder.");
  sample_->setToolTip(folder.isEmpty() ? QString() : "The copy goes to " + folder);
}

void StartPageWidget::showEvent(QShowEvent* event) {
  // The page's window is looked up here and not in the constructor, since the page may be placed
  // in another window later. The filter moves along, so the former window no longer triggers the
  // signal.
  QWidget::showEvent(event);
  // Returning from the downloader or a file manager brings the window to the front.
  if (window() != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window();
    watchedWindow_->installEventFilter(this);
  }
}

bool StartPageWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::WindowActivate && isVisible()) emit libraryMayHaveChanged();
  // The event is observed and not consumed: the base class returns false, so the window still
  // handles its own activation.
  return QWidget::eventFilter(watched, event);
}

}  // namespace zv
