// A generic finite state machine: a registry from state ID to state, a current and a previous
// state, and changes that run the old state's Exit before the new state's Enter. A plain object
// with no frame calls of its own: the owner calls ExecuteCurrent once per frame. States are not
// owned; they must outlive their registration (typically members of the owner).
#pragma once

#include <utility>
#include <vector>

#include "engine/base/Errors.h"
#include "foundation/FSMState.h"

namespace pelmora {

/// A generic finite state machine: states registered by ID, a current and a previous state, and
/// changes that run Exit before Enter. It has no frame calls of its own and does not own its states.
template <class T, class U>
class FiniteStateMachine {
 public:
  /// The kind of state this machine holds.
  using State = FSMState<T, U>;

  /// A machine with no states; `owner` is handed to every state registered.
  explicit FiniteStateMachine(T owner) : Owner(std::move(owner)) {}

  /// Forgets the current and previous state without running any Exit; the registry stays.
  void ClearStates() {
    CurrentState = nullptr;
    PreviousState = nullptr;
  }

  /// Runs the current state's Execute; nothing when there is no current state. The owner calls this
  /// once per frame.
  void ExecuteCurrent() {
    if (CurrentState) CurrentState->Execute();
  }

  /// Hands the owner to the state, then registers it under its StateID. A duplicate ID throws
  /// ArgumentError and keeps the earlier registration (the rejected state keeps the owner).
  State* RegisterState(State* state) {
    if (!state) throw engine::ArgumentError("Cannot register a missing state.");
    state->RegisterState(Owner);
    U id = state->StateID();
    if (find(id)) throw engine::ArgumentError("A state with the same ID is already registered.");
    stateRef.emplace_back(std::move(id), state);
    return state;
  }

  /// Removes the registration under the state's ID, if any; current and previous stay as they are.
  void UnregisterState(State* state) {
    if (!state) throw engine::ArgumentError("Cannot unregister a missing state.");
    U id = state->StateID();
    for (auto it = stateRef.begin(); it != stateRef.end(); ++it)
      if (it->first == id) {
        stateRef.erase(it);
        return;
      }
  }

  /// The state registered under the ID; throws engine::Error when there is none.
  State* GetState(const U& stateID) const {
    if (State* s = find(stateID)) return s;
    throw engine::Error(kNoState);
  }

  /// Makes NewState current (nullptr = none). The old current state becomes the previous one and
  /// exits first; a change to the current state exits and re-enters it. NewState need not be
  /// registered.
  void ChangeState(State* NewState) {
    PreviousState = CurrentState;
    if (CurrentState) CurrentState->Exit();
    CurrentState = NewState;
    if (NewState) NewState->Enter();
  }

  /// The registered state's change. An unknown ID, or a KeyNotFoundError from its Exit or Enter,
  /// surfaces as engine::Error "There is no State assiciated with that definition".
  void ChangeState(const U& stateID) {
    try {
      State* s = find(stateID);
      if (!s) throw engine::KeyNotFoundError(kNoState);
      ChangeState(s);
    } catch (const engine::KeyNotFoundError&) {
      throw engine::Error(kNoState);
    }
  }

  /// Changes back to the previous state; with none, does nothing. Two in a row return to the start.
  void RevertToPreviousState() {
    if (PreviousState) ChangeState(PreviousState);
  }

  /// The ID of the current state; throws MissingReferenceError when there is no current state.
  U GetCurrentState() const {
    if (!CurrentState) throw engine::MissingReferenceError("The state machine has no current state.");
    return CurrentState->StateID();
  }

 private:
  static constexpr const char* kNoState = "There is no State assiciated with that definition";

  State* find(const U& id) const {
    for (const auto& [key, state] : stateRef)
      if (key == id) return state;
    return nullptr;
  }

  T Owner;
  State* CurrentState = nullptr;
  State* PreviousState = nullptr;
  // A short list with U's own equality: IDs need no ordering or hash.
  std::vector<std::pair<U, State*>> stateRef;
};

}  // namespace pelmora
