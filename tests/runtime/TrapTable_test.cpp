#include "runtime/TrapTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error/ExitStatus.h"
#include "error/RunError.h"
#include "runtime/support/ChannelFixture.h"
#include "runtime/support/ChannelReads.h"
#include "runtime/support/TrapFixture.h"

namespace zorbel {
namespace {

class KeyTrapTest : public TrapFixture {
 protected:
  // Takes every key from the queue.
  std::vector<KeyPress> QueuedKeys() {
    std::vector<KeyPress> keys;
    while (keyboard_.KeyWaiting())
      keys.push_back(keyboard_.ReadKey());
    return keys;
  }

  int served_ = 0;
  TrapHandler countServed_ = [this] { ++served_; };
};

TEST_F(KeyTrapTest, CtrlSBeforeTheFirstEnableIsAnOrdinaryKey) {
  traps().DefineKeyTrap(kCtrlSTrap, kCtrlSCode);
  traps().SetKeyTrapHandler(kCtrlSTrap, countServed_);
  keyboard_.Deliver(kCtrlS);
  traps().PollTraps();
  traps().EnableKeyTrap(kCtrlSTrap);  // too late for the key already queued
  traps().PollTraps();
  EXPECT_EQ(served_, 0);
  EXPECT_EQ(QueuedKeys(), std::vector<KeyPress>{kCtrlS});
}

TEST_F(KeyTrapTest, OnlyTheExactShiftByteAndScanCodeMatch) {
  const KeyPress others[] = {
      {19, 31, shift::kCtrl | shift::kCapsLock},
      {19, 31, shift::kCtrl | shift::kNumLock},
      {19, 31, shift::kCtrl | shift::kLeftShift},
      {19, 31, shift::kCtrl | shift::kAlt},
      {19, 31, shift::kCtrl | shift::kExtended},
      {19, 31, 0},
      {'s', 31, 0},
      {19, 30, shift::kCtrl},
  };
  ArmCtrlS(countServed_);
  for (const KeyPress& key : others) {
    keyboard_.Deliver(key);
    traps().PollTraps();
    EXPECT_EQ(served_, 0) << int{key.shiftFlags} << "/" << int{key.scanCode};
    EXPECT_EQ(QueuedKeys(), std::vector<KeyPress>{key})
        << int{key.shiftFlags} << "/" << int{key.scanCode};
  }
}

// The pause: swallowed, it lasts until a key other than Insert (and the shift and lock keys,
// which arrive as no key press) is pressed, and that key is swallowed too. Keys queued before it
// stay queued and visible.
TEST_F(KeyTrapTest, ThePauseKeyLastsUntilAnotherKeyWhichItSwallowsAndHidesNoQueuedKey) {
  const KeyPress typedBefore{'a', 30, 0};
  const KeyPress ending{'x', 45, 0};
  const KeyPress after{'y', 21, 0};
  keyboard_.Deliver(typedBefore);
  keyboard_.Deliver(kPauseKey);
  EXPECT_TRUE(keyboard_.KeyWaiting()) << "the pause hid the key typed before it";
  // Had one of them ended the pause, the ending key would be queued.
  for (const KeyPress& keeps : {KeyPress{0, scan::kIns, 0}, KeyPress{0, scan::kIns, shift::kShift},
                                KeyPress{0, scan::kCtrlIns, shift::kCtrl}, kPauseKey}) {
    keyboard_.Deliver(keeps);
  }
  keyboard_.Deliver(ending);
  keyboard_.Deliver(after);
  traps().PollTraps();  // the pause is over: returns at once
  EXPECT_EQ(QueuedKeys(), (std::vector<KeyPress>{typedBefore, after}));
}

TEST_F(KeyTrapTest, CtrlWithNumLockIsThePauseAndCtrlPauseIsAnOrdinaryBreakKey) {
  keyboard_.Deliver({0, scan::kNumLock, shift::kCtrl | shift::kNumLock});
  EXPECT_FALSE(keyboard_.KeyWaiting());
  keyboard_.Deliver(kCtrlBreak);  // ends the pause and goes with it
  EXPECT_TRUE(QueuedKeys().empty());
  keyboard_.Deliver(kCtrlBreak);
  EXPECT_EQ(QueuedKeys(), std::vector<KeyPress>{kCtrlBreak});
}

TEST_F(KeyTrapTest, APauseEndsWhenTheKeyboardSideIsDetached) {
  const KeyPress typed{'a', 30, 0};
  keyboard_.Deliver(typed);
  keyboard_.Deliver(kPauseKey);
  traps_.reset();  // as every end detaches it
  // Still held, the editor's wait would never return.
  EXPECT_EQ(screen_.WaitForKey(), typed);
}

TEST_F(KeyTrapTest, AMatchingKeyIsSwallowedAndServedOnlyAtAPollingPoint) {
  ArmCtrlS(countServed_);
  keyboard_.Deliver(kCtrlS);
  EXPECT_FALSE(keyboard_.KeyWaiting());

  traps().ServiceKeyboard();
  traps().ServiceKeyboard();
  EXPECT_EQ(served_, 0);

  traps().PollTraps();
  EXPECT_EQ(served_, 1);
  traps().PollTraps();
  EXPECT_EQ(served_, 1);  // served, no longer pending

  keyboard_.Deliver(kCtrlS);  // the slot is on again after its handler returned
  EXPECT_FALSE(keyboard_.KeyWaiting());
  traps().PollTraps();
  EXPECT_EQ(served_, 2);
}

TEST_F(KeyTrapTest, EitherShiftBitInADefinitionHoldsBoth) {
  const std::string shiftA{'\x01', '\x1e'};
  traps().DefineKeyTrap(15, shiftA);
  traps().SetKeyTrapHandler(15, countServed_);
  traps().EnableKeyTrap(15);

  const uint8_t shifts[] = {shift::kLeftShift, shift::kRightShift, shift::kShift};
  for (uint8_t flags : shifts) {
    keyboard_.Deliver({'A', 30, flags});
    traps().PollTraps();
  }
  EXPECT_EQ(served_, 3);
  keyboard_.Deliver({'a', 30, 0});
  traps().PollTraps();
  EXPECT_EQ(served_, 3);
  EXPECT_EQ(QueuedKeys().size(), 1u);
}

TEST_F(KeyTrapTest, TwoPressesBeforeAPollingPointServeTheTrapOnce) {
  ArmCtrlS(countServed_);
  keyboard_.Deliver(kCtrlS);
  keyboard_.Deliver(kCtrlS);
  traps().PollTraps();
  traps().PollTraps();
  EXPECT_EQ(served_, 1);

  // Also when the line editor's service turned the first into a pending trap already.
  keyboard_.Deliver(kCtrlS);
  traps().ServiceKeyboard();
  keyboard_.Deliver(kCtrlS);
  traps().ServiceKeyboard();
  traps().PollTraps();
  traps().PollTraps();
  EXPECT_EQ(served_, 2);
}

TEST_F(KeyTrapTest, OneSlotIsServedPerPollingPointInKeyNumberOrder) {
  std::vector<int> order;
  const std::string ctrlA{'\x04', '\x1e'};
  traps().DefineKeyTrap(24, ctrlA);
  traps().SetKeyTrapHandler(24, [&] { order.push_back(24); });
  traps().EnableKeyTrap(24);
  ArmCtrlS([&] { order.push_back(kCtrlSTrap); });

  keyboard_.Deliver({1, 30, shift::kCtrl});
  keyboard_.Deliver(kCtrlS);
  traps().PollTraps();
  EXPECT_EQ(order, std::vector<int>{kCtrlSTrap});
  traps().PollTraps();
  EXPECT_EQ(order, (std::vector<int>{kCtrlSTrap, 24}));
}

TEST_F(KeyTrapTest, OnlyTheFirstMatchingSlotInKeyNumberOrderIsPressed) {
  std::vector<int> order;
  for (int keyNumber : {22, 17}) {
    traps().DefineKeyTrap(keyNumber, kCtrlSCode);
    traps().SetKeyTrapHandler(keyNumber, [&order, keyNumber] { order.push_back(keyNumber); });
    traps().EnableKeyTrap(keyNumber);
  }
  keyboard_.Deliver(kCtrlS);
  EXPECT_FALSE(keyboard_.KeyWaiting());
  traps().PollTraps();
  traps().PollTraps();
  EXPECT_EQ(order, std::vector<int>{17});
}

TEST_F(KeyTrapTest, APressWhileTheHandlerRunsIsServedAfterItReturns) {
  int servedWithinTheHandler = -1;
  ArmCtrlS([&] {
    ++served_;
    if (served_ == 1) {
      keyboard_.Deliver(kCtrlS);
      EXPECT_FALSE(keyboard_.KeyWaiting());  // still trapped while held
      traps().PollTraps();  // the handler's own polling point serves nothing: the slot is held
      servedWithinTheHandler = served_;
    }
  });
  keyboard_.Deliver(kCtrlS);
  traps().PollTraps();
  EXPECT_EQ(served_, 1);
  EXPECT_EQ(servedWithinTheHandler, 1);

  traps().PollTraps();  // the remembered press
  EXPECT_EQ(served_, 2);
  traps().PollTraps();
  EXPECT_EQ(served_, 2);
}

TEST_F(KeyTrapTest, RepeatingTheArmingCallsChangesNothing) {
  ArmCtrlS(countServed_);
  keyboard_.Deliver(kCtrlS);
  traps().ServiceKeyboard();
  for (int i = 0; i < 3; ++i)
    ArmCtrlS(countServed_);
  // The press stays pending, once.
  traps().PollTraps();
  EXPECT_EQ(served_, 1);
  ArmCtrlS(countServed_);
  traps().PollTraps();
  EXPECT_EQ(served_, 1);

  // And the definition still takes the same key, and only that one.
  keyboard_.Deliver({19, 31, shift::kCtrl | shift::kCapsLock});
  keyboard_.Deliver(kCtrlS);
  ArmCtrlS(countServed_);
  traps().PollTraps();
  EXPECT_EQ(served_, 2);
  EXPECT_EQ(QueuedKeys().size(), 1u);
}

TEST_F(KeyTrapTest, ADefinitionChangedToAnotherKeyTrapsOnlyTheNewKey) {
  const KeyPress ctrlA{1, 30, shift::kCtrl};
  ArmCtrlS(countServed_);
  traps().DefineKeyTrap(kCtrlSTrap, "\x04\x1e");
  keyboard_.Deliver(kCtrlS);
  keyboard_.Deliver(ctrlA);
  traps().PollTraps();
  EXPECT_EQ(served_, 1);
  EXPECT_EQ(QueuedKeys(), std::vector<KeyPress>{kCtrlS});

  ArmCtrlS(countServed_);  // and back again
  keyboard_.Deliver(ctrlA);
  keyboard_.Deliver(kCtrlS);
  traps().PollTraps();
  EXPECT_EQ(served_, 2);
  EXPECT_EQ(QueuedKeys(), std::vector<KeyPress>{ctrlA});
}

TEST_F(KeyTrapTest, SettingAnotherHandlerRunsTheNewOne) {
  std::vector<char> ran;
  const TrapHandler first = [&ran] { ran.push_back('1'); };
  const TrapHandler second = [&ran] { ran.push_back('2'); };
  ArmCtrlS(first);
  traps().SetKeyTrapHandler(kCtrlSTrap, second);
  keyboard_.Deliver(kCtrlS);
  traps().PollTraps();
  ArmCtrlS(first);
  keyboard_.Deliver(kCtrlS);
  traps().PollTraps();
  EXPECT_EQ(ran, (std::vector<char>{'2', '1'}));
}

TEST_F(KeyTrapTest, AnInvalidKeyNumberOrCodeIsAnIllegalFunctionCall) {
  const struct {
    int keyNumber;
    std::string code;
  } cases[] = {
      {14, kCtrlSCode},
      {26, kCtrlSCode},
      {0, kCtrlSCode},
      {20, ""},
      {20, std::string(1, '\4')},
      {20, std::string("\x04\x1f\x00", 3)},
      {-1, std::string(1, '\4')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunErrorOf([&] { traps().DefineKeyTrap(c.keyNumber, c.code); }),
              error::kIllegalFunctionCall)
        << c.keyNumber << " / " << c.code.size();
  }
  for (int keyNumber : {14, 26}) {
    EXPECT_EQ(RunErrorOf([&] { traps().SetKeyTrapHandler(keyNumber, countServed_); }),
              error::kIllegalFunctionCall);
    EXPECT_EQ(RunErrorOf([&] { traps().EnableKeyTrap(keyNumber); }), error::kIllegalFunctionCall);
  }

  // None of the refused definitions was stored: slot 20, enabled, takes no key.
  traps().SetKeyTrapHandler(kCtrlSTrap, countServed_);
  traps().EnableKeyTrap(kCtrlSTrap);
  keyboard_.Deliver(kCtrlS);
  traps().PollTraps();
  EXPECT_EQ(served_, 0);
  EXPECT_EQ(QueuedKeys(), std::vector<KeyPress>{kCtrlS});

  // The first and the last key number are valid.
  const KeyPress ctrlA{1, 30, shift::kCtrl};
  const struct {
    int keyNumber;
    std::string code;
    KeyPress key;
  } bounds[] = {{15, kCtrlSCode, kCtrlS}, {25, {'\x04', '\x1e'}, ctrlA}};
  for (const auto& b : bounds) {
    EXPECT_EQ(RunErrorOf([&] { traps().DefineKeyTrap(b.keyNumber, b.code); }), 0) << b.keyNumber;
    traps().SetKeyTrapHandler(b.keyNumber, countServed_);
    traps().EnableKeyTrap(b.keyNumber);
    const int servedBefore = served_;
    keyboard_.Deliver(b.key);
    traps().PollTraps();
    EXPECT_EQ(served_, servedBefore + 1) << b.keyNumber;
  }
  EXPECT_FALSE(keyboard_.KeyWaiting());
}

// --- The error trap ---

class ErrorTrapTest : public KeyTrapTest {};

TEST_F(ErrorTrapTest, ATakenRunErrorRunsTheHandlerThenTheBodyAgainWithNothingUndone) {
  int passes = 0;
  std::vector<int> passesHandled;
  const TrapHandler handler = [&] {
    passesHandled.push_back(passes);
    traps().ContinueAfterError();
  };
  int reopenError = 0;
  traps().RunWithResumePoint([&] {
    ++passes;
    traps().PollTraps();
    traps().ArmErrorTrap(handler);
    if (passes == 1) {
      channels_.OpenChannel("out.txt", 2, ChannelTable::kOutput);
      channels_.WriteChannelLine(2, "kept");
      channels_.OpenChannel("missing.dbf", 1, ChannelTable::kInput);  // 53
    }
    reopenError = RunErrorOf([&] { channels_.OpenChannel("out.txt", 2, ChannelTable::kOutput); });
    // The handler has left and the trap stays armed: the next failure is taken the same way.
    if (passes == 2) throw RunError(error::kDiskFull);
  });
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(passesHandled, (std::vector<int>{1, 2}));
  EXPECT_EQ(reopenError, error::kFileAlreadyOpen);  // channel 2 stayed open
  channels_.CloseAllChannels();
  EXPECT_EQ(ReadWholeFile(PathOf("out.txt")), "kept\r\n");
}

TEST_F(ErrorTrapTest, NoKeyTrapIsServedWhileTheErrorHandlerRuns) {
  int passes = 0;
  int servedInHandler = -1;
  const TrapHandler retry = [&] {
    keyboard_.Deliver(kCtrlS);
    traps().PollTraps();
    servedInHandler = served_;
    traps().ContinueAfterError();
  };
  traps().RunWithResumePoint([&] {
    ++passes;
    traps().PollTraps();
    traps().ArmErrorTrap(retry);
    ArmCtrlS(countServed_);
    if (passes == 1) throw RunError(error::kFileNotFound);
  });
  EXPECT_EQ(servedInHandler, 0);
  EXPECT_EQ(served_, 1);  // at the top of the second pass
  EXPECT_FALSE(keyboard_.KeyWaiting());
}

TEST_F(ErrorTrapTest, AKeyTrapHandlerLeftThroughTheErrorTrapStaysHeldUntilEnabledAgain) {
  int passes = 0;
  ArmCtrlS([&] {
    ++served_;
    if (served_ == 1) throw RunError(error::kDiskFull);
  });
  traps().RunWithResumePoint([&] {
    ++passes;
    traps().ArmErrorTrap([&] { traps().ContinueAfterError(); });
    if (passes == 1) {
      keyboard_.Deliver(kCtrlS);
      traps().PollTraps();
      ADD_FAILURE() << "the handler's RunError did not reach the error trap";
    }
  });
  EXPECT_EQ(passes, 2);

  keyboard_.Deliver(kCtrlS);  // still trapped while held, and remembered
  EXPECT_FALSE(keyboard_.KeyWaiting());
  traps().PollTraps();
  traps().PollTraps();
  EXPECT_EQ(served_, 1);  // held: not served

  traps().EnableKeyTrap(kCtrlSTrap);  // releases the slot; the remembered press is served
  traps().PollTraps();
  EXPECT_EQ(served_, 2);
  traps().PollTraps();
  EXPECT_EQ(served_, 2);
}

TEST_F(ErrorTrapTest, ARunErrorInsideTheHandlerIsFatalNotASecondRun) {
  int handlerRuns = 0;
  std::string secondPlace;
  const int status = ExitStatusOf([&] {
    traps().RunWithResumePoint([&] {
      traps().ArmErrorTrap([&] {
        ++handlerRuns;
        throw RunError(error::kDeviceIoError);
      });
      throw RunError(error::kFileNotFound);
    });
  });
  EXPECT_EQ(status, exit_status::kFailure);
  EXPECT_EQ(handlerRuns, 1);
  EXPECT_EQ(Row(2).substr(0, 19), "Device I/O error in");
}

TEST_F(ErrorTrapTest, ARunErrorBeforeTheFirstArmingIsFatal) {
  int bodyRuns = 0;
  const int status = ExitStatusOf([&] {
    traps().RunWithResumePoint([&] {
      ++bodyRuns;
      throw RunError(error::kFileNotFound);
    });
  });
  EXPECT_EQ(status, exit_status::kFailure);
  EXPECT_EQ(bodyRuns, 1);
  EXPECT_EQ(Row(2).substr(0, 17), "File not found in");
}

TEST_F(ErrorTrapTest, NumbersOutsideTheOrdinaryRangeAreNeverTrapped) {
  for (int number : {0, 256, 1000}) {
    int handlerRuns = 0;
    MakeTraps(false);
    screen_.ClearScreen();
    const int status = ExitStatusOf([&] {
      traps().RunWithResumePoint([&] {
        traps().ArmErrorTrap([&] {
          ++handlerRuns;
          traps().ContinueAfterError();
        });
        throw RunError(number);
      });
    });
    EXPECT_EQ(status, exit_status::kFailure) << number;
    EXPECT_EQ(handlerRuns, 0) << number;
    EXPECT_EQ(Row(2).substr(0, 21), "Unprintable error in ") << number;
  }
}

// The main routine's dialogue as it uses the trap table: a failed open shows the retry
// message and the dialogue runs again; the copy ends the program.
TEST_F(ErrorTrapTest, TheDialogueRetriesUntilTheTableOpensAndTheCopyEndsTheProgram) {
  const std::string names[] = {"missing.dbf", "table.dbf"};
  WriteWholeFile(PathOf("table.dbf"), "0123456789");
  int pass = 0;
  const TrapHandler retryHandler = [&] {
    traps().PollTraps();
    screen_.MoveCursor(11, 22);
    screen_.Beep();
    screen_.WriteScreenLine(" **  File not found, try again. ** ");
    traps().ContinueAfterError();
  };
  const int status = ExitStatusOf([&] {
    traps().RunWithResumePoint([&] {
      traps().PollTraps();
      traps().ArmErrorTrap(retryHandler);
      const std::string& tableName = names[pass++];
      channels_.OpenChannel(tableName, 1, ChannelTable::kInput);
      channels_.OpenChannel("out.txt", 2, ChannelTable::kOutput);
      channels_.WriteChannelLine(2, ReadBytes(channels_, 4, 1));
      traps().EndProgram();
    });
  });
  EXPECT_EQ(status, exit_status::kNormal);
  EXPECT_EQ(pass, 2);
  EXPECT_EQ(terminal_.bells(), 1);
  EXPECT_EQ(Row(11), std::string(21, ' ') + " **  File not found, try again. **");
  EXPECT_EQ(ReadWholeFile(PathOf("out.txt")), "0123\r\n");
}

}  // namespace
}  // namespace zorbel
