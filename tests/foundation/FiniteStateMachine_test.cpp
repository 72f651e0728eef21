// The state machine's transitions, their Exit / Enter order, reverts and its failures.
#include "foundation/FiniteStateMachine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace pelmora;

namespace {

// Drives a FiniteStateMachine with states that write each call they receive into their owner's
// log, so the order of Exit, Enter and Execute can be compared as text. The fixture registers Idle
// and Walk, and leaves Run free for tests that need an unknown id or a state of their own. States
// can be entered by id, which needs a registration, or by pointer, which does not. The machine is
// given pointers to states that the fixture or the test body owns.
enum class Mode { Idle, Walk, Run };

struct Owner {
  std::vector<std::string> log;
};

// Logs its name plus the call, such as "idle.enter", to the owner it was given.
class Recording : public FSMState<Owner*, Mode> {
 public:
  Recording(Mode id, std::string name) : id_(id), name_(std::move(name)) {}
  Mode StateID() const override { return id_; }
  void Enter() override { write(".enter"); }
  void Execute() override { write(".execute"); }
  void Exit() override { write(".exit"); }
  Owner* owner() const { return entity; }

 private:
  void write(const char* what) {
    // The owner is null until RegisterState hands it over, so calls made before that leave no
    // trace.
    if (entity) entity->log.push_back(name_ + what);
  }
  Mode id_;
  std::string name_;
};

// Does not override StateID, so the base version runs, which reports the missing id as an
// ArgumentError.
class NoId : public FSMState<Owner*, Mode> {};

using Lines = std::vector<std::string>;

class FsmTest : public ::testing::Test {
 protected:
  // The body runs after all members are built, so idle and walk exist by the time their addresses
  // are registered.
  FsmTest() {
    fsm.ClearStates();
    fsm.RegisterState(&idle);
    fsm.RegisterState(&walk);
  }
  // Returns the lines written since the last call and empties the log, so each expectation sees
  // only its own calls.
  Lines take() { return std::exchange(owner.log, {}); }

  Owner owner;
  FiniteStateMachine<Owner*, Mode> fsm{&owner};
  Recording idle{Mode::Idle, "idle"};
  Recording walk{Mode::Walk, "walk"};
};

TEST_F(FsmTest, RegistrationHandsOverTheOwnerAndChangesNothing) {
  Recording run(Mode::Run, "run");
  EXPECT_EQ(run.owner(), nullptr);
  EXPECT_EQ(fsm.RegisterState(&run), &run);
  EXPECT_EQ(run.owner(), &owner);
  EXPECT_EQ(fsm.GetState(Mode::Run), &run);
  fsm.ExecuteCurrent();  // no current state yet
  EXPECT_EQ(take(), Lines{});
}

TEST_F(FsmTest, ChangeExitsTheOldStateBeforeEnteringTheNewAndRevertsSwapBack) {
  fsm.ChangeState(Mode::Idle);
  fsm.RevertToPreviousState();  // previous is still empty
  EXPECT_EQ(take(), Lines{"idle.enter"});
  fsm.ChangeState(Mode::Walk);
  fsm.ExecuteCurrent();
  EXPECT_EQ(take(), (Lines{"idle.exit", "walk.enter", "walk.execute"}));
  fsm.RevertToPreviousState();
  EXPECT_EQ(take(), (Lines{"walk.exit", "idle.enter"}));
  EXPECT_EQ(fsm.GetCurrentState(), Mode::Idle);
  // A revert makes the state it left the new previous one, so a second revert goes forward to Walk
  // again instead of further back.
  fsm.RevertToPreviousState();
  EXPECT_EQ(take(), (Lines{"idle.exit", "walk.enter"}));
  EXPECT_EQ(fsm.GetCurrentState(), Mode::Walk);
}

TEST_F(FsmTest, RevertOnANewMachineDoesNothing) {
  fsm.RevertToPreviousState();
  EXPECT_EQ(take(), Lines{});
  EXPECT_THROW(fsm.GetCurrentState(), engine::MissingReferenceError);
}

TEST_F(FsmTest, ChangingToTheCurrentStateExitsAndReentersIt) {
  fsm.ChangeState(&idle);
  take();
  // There is no shortcut for the same state: it gets a full Exit and Enter.
  fsm.ChangeState(&idle);
  EXPECT_EQ(take(), (Lines{"idle.exit", "idle.enter"}));
  fsm.ChangeState(Mode::Walk);
  fsm.RevertToPreviousState();
  EXPECT_EQ(fsm.GetCurrentState(), Mode::Idle);
}

TEST_F(FsmTest, ChangingToNothingExitsAndLeavesNoCurrentState) {
  fsm.ChangeState(&walk);
  // Null selects the pointer overload: Walk is exited, nothing is entered, and Walk is kept as the
  // previous state.
  fsm.ChangeState(nullptr);
  fsm.ExecuteCurrent();
  EXPECT_EQ(take(), (Lines{"walk.enter", "walk.exit"}));
  EXPECT_THROW(fsm.GetCurrentState(), engine::MissingReferenceError);
  fsm.RevertToPreviousState();
  // Only an Enter appears, since there was no current state to exit.
  EXPECT_EQ(take(), Lines{"walk.enter"});
}

TEST_F(FsmTest, UnknownIdFailsWithoutRunningExit) {
  fsm.ChangeState(Mode::Idle);
  take();
  try {
    // The id is looked up before anything changes, so Idle gets no Exit and stays current.
    fsm.ChangeState(Mode::Run);
    FAIL() << "expected an error";
  } catch (const engine::Error& e) {
    EXPECT_STREQ(e.what(), "There is no State assiciated with that definition");
  }
  EXPECT_THROW(fsm.GetState(Mode::Run), engine::Error);
  EXPECT_EQ(take(), Lines{});
  EXPECT_EQ(fsm.GetCurrentState(), Mode::Idle);
}

TEST_F(FsmTest, UnregisteredStateObjectCanStillBeEntered) {
  Recording run(Mode::Run, "run");
  run.RegisterState(&owner);  // it only needs an owner to log to
  // Entering by pointer skips the lookup by id, so the machine needs no registration for Run.
  fsm.ChangeState(&run);
  EXPECT_EQ(fsm.GetCurrentState(), Mode::Run);
  EXPECT_EQ(take(), Lines{"run.enter"});
}

TEST_F(FsmTest, UnregisteringTheCurrentStateKeepsItRunningButUnreachableById) {
  fsm.ChangeState(Mode::Walk);
  fsm.UnregisterState(&walk);
  fsm.UnregisterState(&walk);  // a second time is harmless
  fsm.ExecuteCurrent();
  EXPECT_EQ(take(), (Lines{"walk.enter", "walk.execute"}));
  // Unregistering removes only the id entry; the current state is held separately, so the failed
  // lookup leaves Walk in place.
  EXPECT_THROW(fsm.ChangeState(Mode::Walk), engine::Error);
  EXPECT_EQ(fsm.GetCurrentState(), Mode::Walk);
}

TEST_F(FsmTest, DuplicateIdIsRefusedAndKeepsTheFirstRegistration) {
  Recording other(Mode::Idle, "other");
  EXPECT_THROW(fsm.RegisterState(&other), engine::ArgumentError);
  EXPECT_EQ(fsm.GetState(Mode::Idle), &idle);
  // The owner is handed over before the duplicate id is refused, so the rejected state keeps it.
  EXPECT_EQ(other.owner(), &owner);
}

TEST_F(FsmTest, StateWithoutAnIdCannotBeRegistered) {
  NoId none;
  try {
    fsm.RegisterState(&none);
    FAIL() << "expected an error";
  } catch (const engine::ArgumentError& e) {
    EXPECT_STREQ(e.what(), "State ID not spicified in child class");
  }
  EXPECT_THROW(fsm.UnregisterState(&none), engine::ArgumentError);
  // Entering by pointer never asks for an id, so the failure shows only when GetCurrentState does.
  fsm.ChangeState(&none);
  EXPECT_THROW(fsm.GetCurrentState(), engine::ArgumentError);
}

TEST_F(FsmTest, KeyNotFoundFromEnterBecomesTheNoStateErrorOtherFailuresPassThrough) {
  // Throws from Enter, with the flag choosing between a key error and an unrelated one.
  struct Failing : FSMState<Owner*, Mode> {
    Mode id;
    bool keyError;
    Failing(Mode i, bool k) : id(i), keyError(k) {}
    Mode StateID() const override { return id; }
    void Enter() override {
      if (keyError) throw engine::KeyNotFoundError("inner lookup");
      throw std::runtime_error("broken");
    }
  };
  Failing keyFail(Mode::Run, true);
  fsm.RegisterState(&keyFail);
  fsm.ChangeState(Mode::Idle);
  try {
    // The lookup of Run succeeds here; the key error comes from inside Enter, yet the caller sees
    // the same message as for an unknown id.
    fsm.ChangeState(Mode::Run);
    FAIL() << "expected an error";
  } catch (const engine::KeyNotFoundError&) {
    FAIL() << "the key error must be replaced";
  } catch (const engine::Error& e) {
    EXPECT_STREQ(e.what(), "There is no State assiciated with that definition");
  }
  // The change was already made when Enter failed.
  EXPECT_EQ(fsm.GetCurrentState(), Mode::Run);
  fsm.RevertToPreviousState();
  EXPECT_EQ(fsm.GetCurrentState(), Mode::Idle);

  // Both Failing states use Run, so the first has to go before the second can be registered.
  fsm.UnregisterState(&keyFail);
  Failing plainFail(Mode::Run, false);
  fsm.RegisterState(&plainFail);
  EXPECT_THROW(fsm.ChangeState(Mode::Run), std::runtime_error);
}

TEST_F(FsmTest, ClearStatesForgetsCurrentAndPreviousWithoutExit) {
  fsm.ChangeState(Mode::Idle);
  fsm.ChangeState(Mode::Walk);
  take();
  fsm.ClearStates();
  fsm.ExecuteCurrent();
  fsm.RevertToPreviousState();
  EXPECT_EQ(take(), Lines{});
  // The registrations survive ClearStates; only the current and previous states are dropped.
  EXPECT_EQ(fsm.GetState(Mode::Walk), &walk);
}

}  // namespace
