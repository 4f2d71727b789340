// The keyboard side of the key trap runs on the keyboard reader thread while the program's
// thread polls; this runs under ThreadSanitizer as well as with the other runtime tests.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// A pause holds the polling point and the editor's wait for a key alike, on the real keyboard
// side, until another thread's key ends it; that key is swallowed, even Ctrl+S.
TEST_F(KeyTrapThreadsTest, APauseHoldsThePollingPointAndTheKeyWaitUntilTheNextKey) {
  int served = 0;
  ArmCtrlS([&served] { ++served; });
  // Ends each pause after a while, saying so first.
  std::atomic<int> pausesEnded{0};
  const auto endPauseLater = [this, &pausesEnded](KeyPress ending) {
    return std::thread([this, &pausesEnded, ending] {
      std::this_thread::sleep_for(std::chrono::milliseconds{20});
      pausesEnded.fetch_add(1);
      keyboard_.Deliver(ending);
    });
  };

  keyboard_.Deliver(kPauseKey);
  std::thread first = endPauseLater(kCtrlS);
  traps().PollTraps();
  EXPECT_EQ(pausesEnded.load(), 1) << "the polling point went on during the pause";
  first.join();

  const KeyPress typedBefore{'a', 30, 0};
  keyboard_.Deliver(typedBefore);
  keyboard_.Deliver(kPauseKey);
  std::thread second = endPauseLater({'x', 45, 0});
  EXPECT_EQ(screen_.WaitForKey(), typedBefore);
  EXPECT_EQ(pausesEnded.load(), 2) << "the key wait took a key during the pause";
  second.join();

  traps().PollTraps();
  EXPECT_EQ(served, 0);
  EXPECT_FALSE(keyboard_.KeyWaiting());
}

TEST_F(KeyTrapThreadsTest, ATerminationEndsTheWaitOfAPause) {
  keyboard_.Deliver(kPauseKey);
  std::thread signaller([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds{20});
    keyboard_.RequestTermination(15);
  });
  EXPECT_THROW(traps().PollTraps(), TerminationRequested);
  signaller.join();
}

}  // namespace
}  // namespace zorbel
