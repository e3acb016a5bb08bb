/*
 * Shows one stock's company record in read-only fields. companyInfoFor looks a symbol up in the
 * store and returns a CompanyInfo, and setInfo copies that value into the fields the constructor
 * built. The widget does not call the store itself, so a caller does the lookup first and then
 * hands over the result.
 */
#include "desktop/info_panel_widget.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/text_forms.h"
#include "company/stock_data_store.h"

namespace zv {

namespace {
QLineEdit* readOnlyField(const char* name, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setReadOnly(true);
  return field;
}
}  // namespace

CompanyInfo companyInfoFor(StockDataStore& store, const std::string& symbol) {
  CompanyInfo info;
  info.symbol = symbol;
  if (symbol.empty()) return info;
  // Both ranks are double and RS comes before EPS, so swapping the two arguments would still
  // compile and show each rank under the other's label.
  store.GetStockData(symbol, info.summary, info.rsRank, info.epsRank, info.industry, info.exchange, info.name);
  return info;
}

InfoPanelWidget::InfoPanelWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("InfoBox");
  symbol_ = new QLabel(this);
  symbol_->setObjectName("infoSymbol");
  companyName_ = new QLabel("Company", this);
  companyName_->setObjectName("companyName");
  QFont font = companyName_->font();
  // A 10 point widget font gives a 14 point title, shared by the symbol and the name.
  font.setPointSizeF(font.pointSizeF() * 1.4);
  font.setBold(true);
  companyName_->setFont(font);
  symbol_->setFont(font);

  exchange_ = readOnlyField("Exchange", this);
  industry_ = readOnlyField("industry", this);
  epsRank_ = readOnlyField("EPSRank", this);
  rsRank_ = readOnlyField("RSRank", this);
  epsRank_->setMaximumWidth(120);
  rsRank_->setMaximumWidth(120);
  summary_ = new QPlainTextEdit(this);
  summary_->setObjectName("stockSummary");
  summary_->setReadOnly(true);

  auto* form = new QFormLayout;
  form->addRow("Exchange :", exchange_);
  form->addRow("Industry :", industry_);
  form->addRow("EPS Rank :", epsRank_);
  form->addRow("RS Rank :", rsRank_);
  form->addRow("Business Summary :", summary_);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

  auto* layout = new QVBoxLayout(this);
  auto* title = new QHBoxLayout;
  title->addWidget(symbol_);
  title->addWidget(companyName_, 1);
  layout->addLayout(title);
  layout->addLayout(form, 1);
}

void InfoPanelWidget::setInfo(const CompanyInfo& info) {
  // Each call overwrites all seven fields, so nothing of the stock shown before stays, and an
  // empty name clears the "Company" the label starts with.
  epsRank_->setText(QString::fromStdString(formatGeneral(info.epsRank)));
  rsRank_->setText(QString::fromStdString(formatGeneral(info.rsRank)));
  summary_->setPlainText(QString::fromStdString(info.summary));
  industry_->setText(QString::fromStdString(info.industry));
  exchange_->setText(QString::fromStdString(info.exchange));
  symbol_->setText(QString::fromStdString(info.symbol));
  companyName_->setText(QString::fromStdString(info.name));
}

}  // namespace zv
