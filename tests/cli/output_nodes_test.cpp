// Every output option of the command line writes a terminal, a FIFO or a link to a terminal in
// place (the node stays what it was and gets the bytes a regular file would), and "-" is stdout.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/output_node.h"
#include "support/test_library.h"
#include "support/test_support.h"

namespace zv::test {
namespace {

class OutputNodes : public SampleLibraryTest {
 protected:
  // args with every "@" replaced by the quoted output file.
  CliRun cli(std::string args, const std::string& output) const {
    for (size_t at = args.find('@'); at != std::string::npos; at = args.find('@', at + 1))
      args.replace(at, 1, shellQuote(output));
    return SampleLibraryTest::cli(args);
  }
};

constexpr const char* kCommands[] = {
    "scan inbox --list all -o @",
    "batch --list all --trades-csv @",
    "batch --list all --stoploss 0.5,1.5,0.5 --grid-csv @",
    "batch --list all --save-report @",
    "batch --list all --save-inc @",
    "live --list all --trades-csv @",
    "setop union all growth -o @",
};

TEST_F(OutputNodes, EachOutputOptionWritesNodesInPlace) {
  for (const char* command : kCommands) {
    SCOPED_TRACE(command);
    const std::string regular = (dir / "regular.out").string();
    CliRun r = cli(command, regular);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string expected = readFile(regular);
    ASSERT_FALSE(expected.empty());
    for (auto kind : {OutputNode::Kind::Terminal, OutputNode::Kind::Fifo, OutputNode::Kind::LinkToTerminal}) {
      TempDir scratch;
      OutputNode node(kind, scratch.path());
      SCOPED_TRACE(node.name());
      ASSERT_TRUE(node.ready());
      r = cli(command, node.path().string());
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(node.received(), expected);
      EXPECT_TRUE(node.unchanged());
    }
  }
}

// The live report's heading tells the time of the run; two runs may be a second apart.
std::string withoutClockTimes(const std::string& text) {
  static const std::regex clock(R"(\d{1,2}:\d\d:\d\d( [AP]M)?)");
  return std::regex_replace(text, clock, "H:MM:SS");
}

TEST_F(OutputNodes, ADashIsStandardOutput) {
  const std::string regular = (dir / "regular.out").string();
  for (const char* command : kCommands) {
    SCOPED_TRACE(command);
    CliRun r = cli(command, regular);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string printed = r.out;  // a batch prints its report as well
    r = cli(command, "-");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(withoutClockTimes(r.out), withoutClockTimes(printed + readFile(regular)));
    EXPECT_FALSE(std::filesystem::exists(dir / "-"));
  }
}

}  // namespace
}  // namespace zv::test
