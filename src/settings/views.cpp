/*
 * Turns a view number into a pointer to a constant table row, which stays valid for the whole run.
 */
#include "settings/views.h"

namespace zv {

namespace {

constexpr ViewInfo kViews[5] = {
    {"Five Day View - ", 5, 6, 2, 1, 5},     {"Thirty Day View - ", 23, 6, 2, 6, 5},
    {"Ninety Day View - ", 69, 4, 2, 18, 5}, {"Six Month View - ", 138, 4, 1, 35, 5},
    {"One Year View - ", 276, 6, 1, 46, 7},
};

}  // namespace

const ViewInfo* viewInfo(int view) {
  if (view < 1 || view > 5) return nullptr;
  // Views count from 1: view 5 reads kViews[4].
  return &kViews[view - 1];
}

}  // namespace zv
