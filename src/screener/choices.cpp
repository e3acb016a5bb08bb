/*
 * Holds the fixed choices of a stock screener as compile-time tables and looks things up in them.
 * Each choice pairs the text shown with the value it stands for, and kCriteria ties every table to
 * a short key, a control name and a label, so one table can serve both a Min and a Max criterion.
 * A caller finds a criterion by key or by control name, then passes it to the other functions to
 * get its title, the position of a shown text, or a list of the texts it accepts. Nothing here
 * changes after compilation, so there is no order of calls and no state to lock.
 */
#include "screener/choices.h"

namespace zv {

namespace {

// Row 0 is "Any" with an empty value, as in the other choice tables here. The label ends with the
// sector in brackets, while the value is a short code that can't be worked out from the label. Two
// codes, ACROPS and AGRLIV, are in upper case unlike the rest; keep the case of each code as it
// is.
constexpr Choice kIndustry[] = {
    {"Any", ""},
    {"Advertising (Services)", "advert"},
    {"Aerospace & Defense (Capital Goods)", "airdef"},
    {"Air Courier (Transportation)", "aircou"},
    {"Airline (Transportation)", "airlin"},
    {"Apparel/Accessories (Consumer Cycl.)", "apparl"},
    {"Appliance & Tool (Consumer Cycl.)", "aplnce"},
    {"Audio & Video Equipment (Consumer Cycl.)", "audvid"},
    {"Auto & Truck Manufacturers (Consumer Cycl.)", "carmfg"},
    {"Auto & Truck Parts (Consumer Cycl.)", "carprt"},
    {"Beverages (Alcoholic) (Consumer/Non-Cyclical)", "bevalc"},
    {"Beverages (Non-Alcoholic) (Consumer/Non-Cyclical)", "bevnon"},
    {"Biotechnology & Drugs (Healthcare)", "biotrx"},
    {"Broadcasting & Cable TV (Services)", "brdcst"},
    {"Business Services (Services)", "svsbus"},
    {"Casinos & Gaming (Services)", "casino"},
    {"Chemical Manufacturing (Basic Materials)", "chmmfg"},
    {"Chemicals - Plastics & Rubber (Basic Materials)", "chmrub"},
    {"Coal (Energy)", "ccoall"},
    {"Communications Equipment (Technology)", "comeqp"},
    {"Communications Services (Services)", "comsrv"},
    {"Computer Hardware (Technology)", "cmptrs"},
    {"Computer Networks (Technology)", "cmpnet"},
    {"Computer Peripherals (Technology)", "cmpeqp"},
    {"Computer Services (Technology)", "cmpsrv"},
    {"Computer Storage Devices (Technology)", "cmpstr"},
    {"Conglomerates (Conglomerates)", "conglm"},
    {"Construction & Agricultural Machinery (Capital Goods)", "bldmch"},
    {"Construction - Supplies & Fixtures (Capital Goods)", "bldfix"},
    {"Construction - Raw Materials (Capital Goods)", "bldraw"},
    {"Construction Services (Capital Goods)", "bldsrv"},
    {"Consumer Financial Services (Financial)", "fscons"},
    {"Containers & Packaging (Basic Materials)", "contnr"},
    {"Crops (Consumer/Non-Cyclical)", "ACROPS"},
    {"Electric Utilities (Utilities)", "electu"},
    {"Electronic Instruments & Controls (Technology)", "electr"},
    {"Fabricated Plastic & Rubber (Basic Materials)", "fabrub"},
    {"Fish/Livestock (Consumer/Non-Cyclical)", "AGRLIV"},
    {"Food Processing (Consumer/Non-Cyclical)", "fodmfg"},
    {"Footwear (Consumer Cycl.)", "footwr"},
    {"Forestry & Wood Products (Basic Materials)", "lumber"},
    {"Furniture & Fixtures (Consumer Cycl.)", "furnit"},
    {"Gold & Silver (Basic Materials)", "gldslv"},
    {"Healthcare Facilities (Healthcare)", "hthfac"},
    {"Hotels & Motels (Services)", "hotels"},
    {"Insurance (Accident & Health) (Financial)", "insacc"},
    {"Insurance (Life) (Financial)", "inslif"},
    {"Insurance (Miscellaneous) (Financial)", "insmsc"},
    {"Insurance (Prop. & Casualty) (Financial)", "insppy"},
    {"Investment Services (Financial)", "broker"},
    {"Iron & Steel (Basic Materials)", "isteel"},
    {"Jewelry & Silverware (Consumer Cycl.)", "jewlry"},
    {"Major Drugs (Healthcare)", "majrrx"},
    {"Medical Equipment & Supplies (Healthcare)", "htheqp"},
    {"Metal Mining (Basic Materials)", "metals"},
    {"Misc. Capital Goods (Capital Goods)", "mscgds"},
    {"Misc. Fabricated Products (Basic Materials)", "fabprd"},
    {"Misc. Financial Services (Financial)", "fsmisc"},
    {"Misc. Transportation (Transportation)", "trnmsc"},
    {"Mobile Homes & RVs (Capital Goods)", "camper"},
    {"Money Center Banks (Financial)", "bankmc"},
    {"Motion Pictures (Services)", "movies"},
    {"Natural Gas Utilities (Utilities)", "natgas"},
    {"Non-Metallic Mining (Basic Materials)", "nonmet"},
    {"Office Equipment (Technology)", "offeqp"},
    {"Office Supplies (Consumer/Non-Cyclical)", "offsup"},
    {"Oil & Gas - Integrated (Energy)", "oilint"},
    {"Oil & Gas Operations (Energy)", "oilprd"},
    {"Oil Well Services & Equipment (Energy)", "oilsrv"},
    {"Paper & Paper Products (Basic Materials)", "paperp"},
    {"Personal & Household Products (Consumer/Non-Cyclical)", "perprd"},
    {"Personal Services (Services)", "svsper"},
    {"Photography (Consumer Cycl.)", "photog"},
    {"Printing & Publishing (Services)", "pblshg"},
    {"Printing Services (Services)", "printg"},
    {"Railroads (Transportation)", "railrd"},
    {"Real Estate Operations (Services)", "reoper"},
    {"Recreational Activities (Services)", "lrplay"},
    {"Recreational Products (Consumer Cycl.)", "lrtoys"},
    {"Regional Banks (Financial)", "bankrg"},
    {"Rental & Leasing (Services)", "rental"},
    {"Restaurants (Services)", "eating"},
    {"Retail (Apparel) (Services)", "rtaprl"},
    {"Retail (Catalog & Mail Order) (Services)", "rtmail"},
    {"Retail (Department & Discount) (Services)", "rtdept"},
    {"Retail (Drugs) (Services)", "rtdrug"},
    {"Retail (Grocery) (Services)", "rtfood"},
    {"Retail (Home Improvement) (Services)", "rthome"},
    {"Retail (Specialty Non-Apparel) (Services)", "rtnona"},
    {"Retail (Technology) (Services)", "rttech"},
    {"S&Ls/Savings Banks (Financial)", "banksl"},
    {"Schools (Services)", "school"},
    {"Scientific & Technical Instr. (Technology)", "sciins"},
    {"Security Systems & Services (Services)", "alarms"},
    {"Semiconductors (Technology)", "semico"},
    {"Software & Programming (Technology)", "softwr"},
    {"Textiles - Non Apparel (Consumer Cycl.)", "textle"},
    {"Tires (Consumer Cycl.)", "tiress"},
    {"Tobacco (Consumer/Non-Cyclical)", "tobaco"},
    {"Trucking (Transportation)", "trucks"},
    {"Waste Management Services (Services)", "wastem"},
    {"Water Transportation (Transportation)", "watert"},
    {"Water Utilities (Utilities)", "wateru"},
};
// "Any" plus 102 industries. A row lost or doubled while editing the long table stops the build
// here; a deliberate change of the list has to change this number too.
static_assert(std::size(kIndustry) == 1 + 102);

// The values are already percent-encoded: %5E is the character ^, so "%5EDJI" stands for ^DJI.
// Encoding them once more would turn the % into %25 and change the symbol.
constexpr Choice kIndexMem[] = {
    {"Any", ""},
    {"Dow Jones Industrials", "%5EDJI"},
    {"Dow Jones Transportation", "%5EDJT"},
    {"Dow Jones Utilities", "%5EDJU"},
    {"S&P 500", "%5ESPC"},
    {"S&P 400 MidCap", "%5EMID"},
    {"S&P 600 SmallCap", "%5ESML"},
};

// Shared by the Min and Max criteria, so a row added here appears in both. "$0" is a real bound
// with the value "0", unlike "Any", whose value is empty.
constexpr Choice kSharePrice[] = {
    {"Any", ""},   {"$0", "0"},   {"$1", "1"},   {"$5", "5"},   {"$10", "10"}, {"$15", "15"},   {"$20", "20"},
    {"$25", "25"}, {"$30", "30"}, {"$40", "40"}, {"$50", "50"}, {"$75", "75"}, {"$100", "100"},
};

// The shown text is shortened but the value is the full number of shares: "50k/day" gives 50000
// and "5m/day" gives 5000000.
constexpr Choice kAvgShareVol[] = {
    {"Any", ""},
    {"10k/day", "10000"},
    {"50k/day", "50000"},
    {"100k/day", "100000"},
    {"500k/day", "500000"},
    {"1m/day", "1000000"},
    {"5m/day", "5000000"},
    {"10m/day", "10000000"},
    {"20m/day", "20000000"},
};

// Values are written out in full, so "10 bil" is 1 followed by ten zeros. From that row on they no
// longer fit a 32-bit integer, which matters to code that wants them as numbers and not as text.
constexpr Choice kMarketCap[] = {
    {"Any", ""},
    {"100 mil", "100000000"},
    {"250 mil", "250000000"},
    {"500 mil", "500000000"},
    {"1 bil", "1000000000"},
    {"10 bil", "10000000000"},
    {"25 bil", "25000000000"},
    {"50 bil", "50000000000"},
    {"100 bil", "100000000000"},
};

// The lower bound has a table of its own because its rows differ from those of the upper bound: it
// offers 0 and ends at 10%, while the other starts at 1% and goes on to 15%.
constexpr Choice kDividendYieldMin[] = {
    {"Any", ""}, {"0", "0"},  {"1%", "1"}, {"2%", "2"}, {"3%", "3"}, {"4%", "4"},
    {"5%", "5"}, {"6%", "6"}, {"7%", "7"}, {"8%", "8"}, {"9%", "9"}, {"10%", "10"},
};

// Every choice sends the number it shows, the last one included.
constexpr Choice kDividendYieldMax[] = {
    {"Any", ""}, {"1%", "1"}, {"2%", "2"}, {"3%", "3"}, {"4%", "4"},   {"5%", "5"},
    {"6%", "6"}, {"7%", "7"}, {"8%", "8"}, {"9%", "9"}, {"10%", "10"}, {"15%", "15"},
};

// Each value is a range "from/to" with the slash encoded as %2F, on a scale where 150 means no
// change. "Up more than 20%" is 150 + 20 = 170 with the upper end left open: "170%2F". "Down more
// than 25%" ends at 150 - 25 = 125 and starts at 50, which is a fall of 100%: "50%2F125". The row
// of dashes only divides the two groups; its value is empty like that of "Any".
constexpr Choice k1YrStockPerf[] = {
    {"Any", ""},
    {"Up more than 200%", "350%2F"},
    {"Up more than 100%", "250%2F"},
    {"Up more than 50%", "200%2F"},
    {"Up more than 40%", "190%2F"},
    {"Up more than 30%", "180%2F"},
    {"Up more than 25%", "175%2F"},
    {"Up more than 20%", "170%2F"},
    {"Up more than 15%", "165%2F"},
    {"Up more than 10%", "160%2F"},
    {"Up more than 5%", "155%2F"},
    {"Up more than 0%", "150%2F"},
    {"--------", ""},
    {"Down more than 0%", "50%2F150"},
    {"Down more than 10%", "50%2F140"},
    {"Down more than 25%", "50%2F125"},
    {"Down more than 50%", "50%2F100"},
    {"Down more than 75%", "50%2F75"},
    {"Down more than 90%", "50%2F60"},
};

// Shown text and value are spelled differently here: "1.0" stands for "1" and "0.5" for ".5".
// choicePosition compares the shown spelling, so "1" is not found in this table.
constexpr Choice kBetaVolatility[] = {
    {"Any", ""}, {"0", "0"}, {"0.5", ".5"}, {"1.0", "1"}, {"1.5", "1.5"}, {"2.0", "2"}, {"3.0", "3"}, {"4.0", "4"},
};

// Unlike the market cap table this one has a "0" row, a bound of zero as opposed to the empty
// value of "Any".
constexpr Choice kSalesRevenue[] = {
    {"Any", ""},
    {"0", "0"},
    {"1 mil", "1000000"},
    {"10 mil", "10000000"},
    {"100 mil", "100000000"},
    {"250 mil", "250000000"},
    {"500 mil", "500000000"},
    {"1 bil", "1000000000"},
    {"5 bil", "5000000000"},
    {"10 bil", "10000000000"},
    {"25 bil", "25000000000"},
    {"50 bil", "50000000000"},
    {"100 bil", "100000000000"},
};

// The value is 150 plus the percentage.
constexpr Choice kProfitMargin[] = {
    {"Any", ""},    {"0%", "150"},  {"10%", "160"}, {"20%", "170"}, {"30%", "180"}, {"40%", "190"},
    {"50%", "200"}, {"60%", "210"}, {"70%", "220"}, {"80%", "230"}, {"90%", "240"},
};

// The same steps as the upper bound's table below plus "0", which is offered as a lower bound
// only.
constexpr Choice kPriceEarningsRatioMin[] = {
    {"Any", ""},  {"0", "0"},   {"5", "5"},   {"10", "10"}, {"15", "15"},
    {"20", "20"}, {"25", "25"}, {"30", "30"}, {"50", "50"}, {"100", "100"},
};

constexpr Choice kPriceEarningsRatioMax[] = {
    {"Any", ""},  {"5", "5"},   {"10", "10"}, {"15", "15"},   {"20", "20"},
    {"25", "25"}, {"30", "30"}, {"50", "50"}, {"100", "100"},
};

// Has the steps 35 and 40, which the price/sales table lacks, so the two can't be merged without
// changing what one of them offers.
constexpr Choice kPriceBookRatio[] = {
    {"Any", ""},  {"0", "0"},   {"5", "5"},   {"10", "10"}, {"15", "15"}, {"20", "20"},
    {"25", "25"}, {"30", "30"}, {"35", "35"}, {"40", "40"}, {"50", "50"}, {"100", "100"},
};

constexpr Choice kPriceSalesRatio[] = {
    {"Any", ""},  {"0", "0"},   {"5", "5"},   {"10", "10"}, {"15", "15"},
    {"20", "20"}, {"25", "25"}, {"30", "30"}, {"50", "50"}, {"100", "100"},
};

// Whole numbers are shown with a decimal but sent without it: "10.0" gives "10". Only "0.5" and
// "1.5" keep their fraction in the value.
constexpr Choice kPEGRatio[] = {
    {"Any", ""},  {"0", "0"},   {"0.5", "0.5"}, {"1.0", "1"},   {"1.5", "1.5"}, {"2.0", "2"},
    {"3.0", "3"}, {"4.0", "4"}, {"5.0", "5"},   {"10.0", "10"}, {"15.0", "15"}, {"20.0", "20"},
};

// Same scale and range form as k1YrStockPerf, with fewer steps: there is no 200% or 40% row going
// up, and none beyond 50% going down.
constexpr Choice kEst1YrEPSGrowth[] = {
    {"Any", ""},
    {"Up more than 100%", "250%2F"},
    {"Up more than 50%", "200%2F"},
    {"Up more than 30%", "180%2F"},
    {"Up more than 25%", "175%2F"},
    {"Up more than 20%", "170%2F"},
    {"Up more than 15%", "165%2F"},
    {"Up more than 10%", "160%2F"},
    {"Up more than 5%", "155%2F"},
    {"Up more than 0%", "150%2F"},
    {"--------", ""},
    {"Down more than 0%", "50%2F150"},
    {"Down more than 10%", "50%2F140"},
    {"Down more than 25%", "50%2F125"},
    {"Down more than 50%", "50%2F100"},
};

// The one-year table without its first choice after "Any".
constexpr Choice kEst5YrEPSGrowth[] = {
    {"Any", ""},
    {"Up more than 50%", "200%2F"},
    {"Up more than 30%", "180%2F"},
    {"Up more than 25%", "175%2F"},
    {"Up more than 20%", "170%2F"},
    {"Up more than 15%", "165%2F"},
    {"Up more than 10%", "160%2F"},
    {"Up more than 5%", "155%2F"},
    {"Up more than 0%", "150%2F"},
    {"--------", ""},
    {"Down more than 0%", "50%2F150"},
    {"Down more than 10%", "50%2F140"},
    {"Down more than 25%", "50%2F125"},
    {"Down more than 50%", "50%2F100"},
};

// Ratings run from 1 (buy) to 5 (sell), so "or better" is a range starting at 1 and "or worse" one
// ending at 5: "1%2F3" is 1 to 3. The two extreme ratings are single numbers without a slash. The
// divider has ten dashes here, not eight as in the growth tables.
constexpr Choice kAvgAnalystRec[] = {
    {"Any", ""},
    {"Buy Rating (1)", "1"},
    {"Buy/Hold rating (2) or better", "1%2F2"},
    {"Hold Rating (3) or better", "1%2F3"},
    {"----------", ""},
    {"Hold/Sell Rating (4) or worse", "4%2F5"},
    {"Sell Rating (5)", "5"},
};

// Keys and control names must each stay unique, since the lookups below return the first match. A
// criterion with two bounds takes two rows with the same label, told apart by "Min" or "Max"; an
// empty bound marks a criterion with a single row.
constexpr Criterion kCriteria[] = {
    {"sc", "listIndustry", kIndustry, "Industry", ""},
    {"im", "comboIndexMem", kIndexMem, "Index Membership", ""},
    {"prmin", "comboSharePriceMin", kSharePrice, "Share Price", "Min"},
    {"prmax", "comboSharePriceMax", kSharePrice, "Share Price", "Max"},
    {"avmin", "comboAvgShareVolMin", kAvgShareVol, "Avg Share Volume", "Min"},
    {"avmax", "comboAvgShareVolMax", kAvgShareVol, "Avg Share Volume", "Max"},
    {"mcmin", "comboMarketCapMin", kMarketCap, "Market Cap", "Min"},
    {"mcmax", "comboMarketCapMax", kMarketCap, "Market Cap", "Max"},
    {"dvymin", "comboDividendYieldMin", kDividendYieldMin, "Dividend Yield", "Min"},
    {"dvymax", "comboDividendYieldMax", kDividendYieldMax, "Dividend Yield", "Max"},
    {"roy", "combo1YrStockPerf", k1YrStockPerf, "1 Yr Stock Perf", ""},
    {"betamin", "comboBetaVolatilityMin", kBetaVolatility, "Beta (Volatility)", "Min"},
    {"betamax", "comboBetaVolatilityMax", kBetaVolatility, "Beta (Volatility)", "Max"},
    {"remin", "comboSalesRevenueMin", kSalesRevenue, "Sales Revenue", "Min"},
    {"remax", "comboSalesRevenueMax", kSalesRevenue, "Sales Revenue", "Max"},
    {"pmmin", "comboProfitMarginMin", kProfitMargin, "Profit Margin", "Min"},
    {"pmmax", "comboProfitMarginMax", kProfitMargin, "Profit Margin", "Max"},
    {"pemin", "comboPriceEarningsRatioMin", kPriceEarningsRatioMin, "Price/Earnings Ratio", "Min"},
    {"pemax", "comboPriceEarningsRatioMax", kPriceEarningsRatioMax, "Price/Earnings Ratio", "Max"},
    {"pbmin", "comboPriceBookRatioMin", kPriceBookRatio, "Price/Book Ratio", "Min"},
    {"pbmax", "comboPriceBookRatioMax", kPriceBookRatio, "Price/Book Ratio", "Max"},
    {"psmin", "comboPriceSalesRatioMin", kPriceSalesRatio, "Price/Sales Ratio", "Min"},
    {"psmax", "comboPriceSalesRatioMax", kPriceSalesRatio, "Price/Sales Ratio", "Max"},
    {"pegmin", "comboPEGRatioMin", kPEGRatio, "PEG Ratio", "Min"},
    {"pegmax", "comboPEGRatioMax", kPEGRatio, "PEG Ratio", "Max"},
    {"gr", "comboEst1YrEPSGrowth", kEst1YrEPSGrowth, "Est. 1 Yr EPS Growth", ""},
    {"grfy", "comboEst5YrEPSGrowth", kEst5YrEPSGrowth, "Est. 5 Yr EPS Growth", ""},
    {"ar", "comboAvgAnalystRec", kAvgAnalystRec, "Avg Analyst Rec", ""},
};
// screenerCriteria returns a span whose length is part of its type, so the number of rows and
// kCriterionCount have to change together.
static_assert(std::size(kCriteria) == kCriterionCount);

}  // namespace

// The span views the static table, so it and pointers to its elements stay valid for the whole
// run. Criteria come in the order of the rows above.
std::span<const Criterion, kCriterionCount> screenerCriteria() { return kCriteria; }

std::string criterionTitle(const Criterion& criterion) {
  std::string title(criterion.label);
  // The bound is appended only when there is one: "Share Price" with "Min" becomes "Share Price,
  // Min", while "Industry" stays as it is.
  if (!criterion.bound.empty()) title += ", " + std::string(criterion.bound);
  return title;
}

// Exact, case-sensitive search by key, such as "prmin"; null when no row has it, so the result has
// to be tested before use. The pointer refers to the static table and must not be freed.
const Criterion* findCriterion(std::string_view key) {
  // The loop variable has to be a reference: the address returned is that of the table's row, not
  // of a copy that ends with the loop.
  for (const Criterion& c : kCriteria)
    if (c.key == key) return &c;
  return nullptr;
}

// The same search by control name, for example "comboSharePriceMin", which leads to the row with
// the key "prmin". The same rules hold for the result.
const Criterion* findCriterionByControl(std::string_view control) {
  for (const Criterion& c : kCriteria)
    if (c.control == control) return &c;
  return nullptr;
}

// Gives the 0-based row of a shown text, so "Any" is 0 and "$10" in the share price table is 4. It
// searches the shown text because values are not unique: a row of dashes has the same empty value
// as "Any". The dashes themselves are found like any other row.
int choicePosition(const Criterion& criterion, std::string_view shown) {
  for (size_t i = 0; i < criterion.table.size(); ++i)
    if (criterion.table[i].shown == shown) return static_cast<int>(i);
  // -1 can't be mistaken for a row, whereas 0 would mean "Any".
  return -1;
}

// Builds one line of the accepted texts in table order, each in quotes, starting with "Any", "5",
// "10" for the highest price/earnings ratio. Divider rows are listed as well.
std::string shownTextsList(const Criterion& criterion) {
  std::string text;
  for (const Choice& choice : criterion.table) {
    // The text is empty only before the first choice, because the quotes are added even around an
    // empty one; so there is a comma between entries and none at either end.
    if (!text.empty()) text += ", ";
    text += '"';
    text += choice.shown;
    text += '"';
  }
  return text;
}

}  // namespace zv
