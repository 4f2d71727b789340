#include "host/KittyKeyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "keyboard/KittyProtocolProbe.h"

namespace zorbel {
namespace {

// The terminal as two pipes: what the program writes, and what the terminal sends it.
class AskForKittyKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(toTerminal_, O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_EQ(pipe2(fromTerminal_, O_CLOEXEC), 0);
  }
  void TearDown() override {
    for (int fd : {toTerminal_[0], toTerminal_[1], fromTerminal_[0], fromTerminal_[1]})
      close(fd);
  }

  void Send(std::string_view bytes) {
    ASSERT_EQ(write(fromTerminal_[1], bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  std::string Asked() {
    char buffer[64];
    const ssize_t got = read(toTerminal_[0], buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
  }
  KittyKeyboardStart Ask(std::chrono::milliseconds wait = kKittyKeyboardWait) {
    return AskForKittyKeyboard(fromTerminal_[0], toTerminal_[1], wait);
  }

  int toTerminal_[2] = {-1, -1};
  int fromTerminal_[2] = {-1, -1};
};

TEST_F(AskForKittyKeyboardTest, AnAnswerToTheProtocolQueryBeforeTheDeviceAttributesIsSpoken) {
  Send("k\x1b[?0u\x1b[?62;c");
  const KittyKeyboardStart start = Ask();
  EXPECT_EQ(Asked(), KittyProtocolProbe::kQuery);
  EXPECT_TRUE(start.spoken);
  EXPECT_EQ(start.typedAhead, "k");
}

TEST_F(AskForKittyKeyboardTest, TheDeviceAttributesAloneEndTheWaitWithoutTheProtocol) {
  Send("\x1b[?1;2cq");
  const KittyKeyboardStart start = Ask();
  EXPECT_EQ(Asked(), KittyProtocolProbe::kQuery);
  EXPECT_FALSE(start.spoken);
  EXPECT_EQ(start.typedAhead, "q");
}

TEST_F(AskForKittyKeyboardTest, ATerminalThatAnswersNothingIsLegacyOnceTheWaitRanOut) {
  Send("xy\x1b[A");
  const KittyKeyboardStart start = Ask(std::chrono::milliseconds{30});
  EXPECT_FALSE(start.spoken);
  EXPECT_EQ(start.typedAhead, "xy\x1b[A");
}

}  // namespace
}  // namespace zorbel
