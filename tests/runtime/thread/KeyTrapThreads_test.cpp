// The keyboard side of the key trap runs on the keyboard reader thread while the program's
// thread polls; this runs under ThreadSanitizer as well as with the other runtime tests.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "keyboard/KeyboardEvents.h"
#include "runtime/TrapTable.h"
#include "runtime/support/TrapFixture.h"

namespace zorbel {
namespace {

class KeyTrapThreadsTest : public TrapFixture {};

TEST_F(KeyTrapThreadsTest, TrappedKeysFromAnotherThreadNeverReachTheQueue) {
  constexpr int kOrdinaryKeys = 500;
  int served = 0;
  const TrapHandler countServed = [&served] { ++served; };
  ArmCtrlS(countServed);

  std::thread typist([this] {
    for (int i = 0; i < kOrdinaryKeys; ++i) {
      keyboard_.Deliver(kCtrlS);
      keyboard_.Deliver({static_cast<uint8_t>('a' + i % 26), 30, 0});
    }
    keyboard_.EndInput();
  });

  std::vector<uint8_t> characters;
  try {
    for (;;) {
      ArmCtrlS(countServed);  // again and again, as CountedByteRead does on every byte
      traps().PollTraps();
      characters.push_back(keyboard_.ReadKey().character);
    }
  } catch (const InputEnded&) {
  }
  typist.join();
  traps().PollTraps();

  ASSERT_EQ(characters.size(), static_cast<size_t>(kOrdinaryKeys));
  for (int i = 0; i < kOrdinaryKeys; ++i) {
    EXPECT_EQ(characters[static_cast<size_t>(i)], 'a' + i % 26) << i;
  }
  EXPECT_GE(served, 1);
  EXPECT_LE(served, kOrdinaryKeys);
  const int servedAtTheEnd = served;  // no press is left pending
  traps().PollTraps();
  EXPECT_EQ(served, servedAtTheEnd);
}

}  // namespace
}  // namespace zorbel
