// One state of a FiniteStateMachine: an object identified by a state ID (U, usually an
// enumeration) that is told when it becomes current (Enter), once per frame while current
// (Execute) and when it stops being current (Exit). T is the owner type as the machine stores it,
// typically a pointer or engine::Ref to the owning object.
#pragma once

#include "engine/base/Errors.h"

namespace pelmora {

/// One state of a FiniteStateMachine, identified by its StateID (U, usually an enumeration); T is
/// the owner as the machine stores it (a pointer or engine::Ref).
template <class T, class U>
class FSMState {
 public:
  virtual ~FSMState() = default;

  /// Every concrete state overrides this; the base has no ID to give.
  virtual U StateID() const { throw engine::ArgumentError("State ID not spicified in child class"); }
  /// Run when the state becomes current, after the old state's Exit.
  virtual void Enter() {}
  /// Run by FiniteStateMachine::ExecuteCurrent while the state is current (once per frame, typically).
  virtual void Execute() {}
  /// Run when the state stops being current, before the new state's Enter.
  virtual void Exit() {}

  /// Called by the machine on registration.
  void RegisterState(T owner) { entity = owner; }

 protected:
  /// The owner of the machine this state is registered with; empty (T{}) until then.
  T entity{};
};

}  // namespace pelmora
