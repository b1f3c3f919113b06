/*
 * Gives the states a common base for exiting and two ways of entering, plain or with a payload.
 */
#pragma once

namespace Infrastructure::States::Interfaces {

class IExitableState {
public:
    // Virtual because the state table deletes its states through this base.
    virtual ~IExitableState() = default;
    virtual void Exit() = 0;
};

class IState : public IExitableState {
public:
    virtual void Enter() = 0;
};

template <class TPayload>
class IPayloadedState : public IExitableState {
public:
    virtual void Enter(TPayload payload) = 0;
};

}  // namespace Infrastructure::States::Interfaces
