// The sweep report's store and view: lines found across pieces, the text given back as written,
// tabs expanded to the report's stops, the view following the end.
#include "desktop/report_view.h"

#include <gtest/gtest.h>
#include <QScrollBar>
#include <string>

namespace zv {
namespace {

TEST(ReportStore, LinesSpanPiecesAndTheTextComesBackAsWritten) {
  ReportStore store;
  EXPECT_EQ(store.lineCount(), 0);
  const std::string pieces[] = {"Batch Testing all\r\n", "AAA\t2\t(1.50)$\r\nBB", "B\t0", "\r\n\r\nlast"};
  std::string all;
  for (const std::string& piece : pieces) {
    store.append(piece);
    all += piece;
  }
  store.append({});
  EXPECT_EQ(store.text(), all);
  EXPECT_EQ(store.size(), all.size());
  ASSERT_EQ(store.lineCount(), 5);
  const char* lines[] = {"Batch Testing all", "AAA\t2\t(1.50)$", "BBB\t0", "", "last"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(store.line(i), lines[i]) << i;
  EXPECT_EQ(store.line(5), "");
  EXPECT_EQ(store.line(-1), "");
}

TEST(ReportView, ShowsTheLinesAtTheTabStopsAndFollowsTheEnd) {
  ReportView view(8, nullptr);
  view.resize(400, 120);
  view.show();
  const std::shared_ptr<ReportStore> store = view.lines()->store();
  store->append("A\tB\r\nsymbol\tx\r\n");
  EXPECT_EQ(view.lines()->rowCount(), 0);  // until the view takes them in
  view.follow();
  ASSERT_EQ(view.lines()->rowCount(), 2);
  EXPECT_EQ(view.lines()->shownLine(0), "A       B");
  EXPECT_EQ(view.lines()->shownLine(1), "symbol  x");
  EXPECT_EQ(view.shownText(), "A       B\nsymbol  x\n");
  for (int i = 0; i < 200; ++i) store->append("row " + std::to_string(i) + "\r\n");
  view.follow();
  EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
  // A reset starts an empty store; the old one stays with whoever holds it.
  const auto fresh = view.lines()->reset();
  EXPECT_NE(fresh, store);
  EXPECT_EQ(view.lines()->rowCount(), 0);
  EXPECT_EQ(store->lineCount(), 202);
}

}  // namespace
}  // namespace zv
