// The kit's callbacks: a member function bound to an object. The kit keeps its own copy of each.
#pragma once

namespace hdi {
namespace core {

class Callback {
 public:
  // Runs the bound operation; does nothing when there is no target or no operation.
  virtual void execute() const = 0;
  // A new heap copy bound to the same target and operation; the caller owns it.
  virtual Callback* clone() const = 0;
  // Destroying a copy never touches the target.
  virtual ~Callback() = default;
};

template <class T>
class __Callback : public Callback {
 public:
  typedef void (T::*Action)();
  typedef void (T::*ConstAction)() const;

  __Callback(T* target, Action action) : target_(target), action_(action), constAction_(nullptr) {}
  __Callback(T* target, ConstAction action) : target_(target), action_(nullptr), constAction_(action) {}

  void execute() const override {
    if (!target_) return;
    if (action_) {
      (target_->*action_)();
    } else if (constAction_) {
      (target_->*constAction_)();
    }
  }

  Callback* clone() const override { return new __Callback<T>(*this); }

  ~__Callback() override = default;

 private:
  T* target_;
  Action action_;
  ConstAction constAction_;
};

}  // namespace core
}  // namespace hdi

// A callback bound to a member function of an object: HDI_CORE_CALLBACK(tcove::Plugin, this, startup).
#define HDI_CORE_CALLBACK(Class, object, member) hdi::core::__Callback<Class>((object), &Class::member)
