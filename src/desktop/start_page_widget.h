// The start page shown in place of the chart while the stock folder holds no price files.
#pragma once
#include <QFileSystemWatcher>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace zv {

class StartPageWidget : public QWidget {
  Q_OBJECT
 public:
  explicit StartPageWidget(QWidget* parent = nullptr);

  // The empty folder the page names; it is watched so that arriving price files are noticed.
  void setStockFolder(const QString& folder);
  // The folder the sample is copied to, shown on its button; empty: no sample came with the program.
  void setSampleCopyFolder(const QString& folder);

  QPushButton* sampleButton() const { return sample_; }
  QPushButton* importButton() const { return import_; }
  QPushButton* downloadButton() const { return download_; }

 signals:
  void openSampleRequested();
  void importRequested();
  void downloadRequested();
  // The stock folder changed, or the window came back to the front: price files may be there now.
  void libraryMayHaveChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* folder_;
  QLabel* sampleText_;
  QPushButton* sample_;
  QPushButton* import_;
  QPushButton* download_;
  QFileSystemWatcher watcher_;
  QWidget* watchedWindow_ = nullptr;
};

}  // namespace zv
