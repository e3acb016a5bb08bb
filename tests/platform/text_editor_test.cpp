#include "platform/text_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "support/test_support.h"

namespace zv {
namespace {

using test::EnvScope;

// The editor runs detached, so its output appears some time after the call returns.
std::string waitForFile(const std::filesystem::path& file) {
  for (int i = 0; i < 500 && !std::filesystem::exists(file / "done"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return test::readFile(file / "args");
}

TEST(TextEditorTest, TheEditorGetsThePathAsOneArgument) {
  test::TempDir dir;
  const auto out = dir / "out";
  std::filesystem::create_directories(out);
  const auto script = dir / "fake editor";
  test::writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" +
                              (out / "args").string() + "\"\ntouch \"" + (out / "done").string() + "\"\n");
  chmod(script.c_str(), 0755);
  // A folder name with blanks; the editor variable with an argument of its own.
  const auto list = dir / "my lists" / "52 Week High.inc";
  EnvScope visual("VISUAL", nullptr);
  EnvScope editor("EDITOR", (dir / "fake\\ editor").c_str());  // no shell: the backslash is no escape
  std::string error;
  EXPECT_FALSE(openInTextEditor(list, &error));
  EXPECT_NE(error.find("not found"), std::string::npos) << error;

  std::filesystem::rename(script, dir / "editor");
  EnvScope visual2("VISUAL", ((dir / "editor").string() + "  --wait").c_str());
  ASSERT_TRUE(openInTextEditor(list, &error)) << error;
  EXPECT_EQ(waitForFile(out), "[--wait]\n[" + list.string() + "]\n");
}

TEST(TextEditorTest, AMissingEditorIsReported) {
  EnvScope visual("VISUAL", "no-such-editor-here;touch x");
  std::string error;
  EXPECT_FALSE(openInTextEditor("/tmp/x.inc", &error));
  EXPECT_NE(error.find("no-such-editor-here;touch"), std::string::npos) << error;
}

}  // namespace
}  // namespace zv
