#include "keyboard/Keyboard.h"

#include <gtest/gtest.h>

#include <thread>

#include "error/TerminationRequested.h"

namespace zorbel {
namespace {

TEST(KeyboardThreadTest, KeysDeliveredFromAnotherThreadArriveInOrder) {
  Keyboard keyboard;
  constexpr int kKeys = 2000;
  std::thread host([&] {
    for (int i = 0; i < kKeys; ++i)
      keyboard.Deliver({static_cast<uint8_t>(1 + i % 255), 0, 0});
    keyboard.EndInput();
  });
  for (int i = 0; i < kKeys; ++i) {
    EXPECT_EQ(keyboard.ReadKey().character, 1 + i % 255);
  }
  EXPECT_THROW(keyboard.ReadKey(), InputEnded);
  host.join();
}

TEST(KeyboardThreadTest, FilterTakesKeysBeforeTheQueueSeesThem) {
  Keyboard keyboard;
  keyboard.SetArrivalFilter([](const KeyPress& key) { return key.character == 19; });
  std::thread host([&] {
    keyboard.Deliver({19, 31, 0x04});
    keyboard.Deliver({'a', 30, 0});
  });
  EXPECT_EQ(keyboard.ReadKey().character, 'a');
  host.join();
  EXPECT_FALSE(keyboard.KeyWaiting());
}

TEST(KeyboardThreadTest, TerminationWakesABlockedReader) {
  Keyboard keyboard;
  std::thread host([&] { keyboard.RequestTermination(15); });
  try {
    keyboard.ReadKey();
    ADD_FAILURE() << "ReadKey returned";
  } catch (const TerminationRequested& request) {
    EXPECT_EQ(request.signal, 15);
  }
  host.join();
  EXPECT_THROW(keyboard.KeyWaiting(), TerminationRequested);
}

}  // namespace
}  // namespace zorbel
