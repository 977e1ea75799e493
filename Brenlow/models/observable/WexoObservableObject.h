#pragma once

// The change signal of a view model: observers are told before a published
// value changes, so a view can refresh from the model afterwards. A
// `WexoPublished` field tells its owner's observers on every assignment, also
// of an equal value. Main thread only.

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/observer_list.h"

namespace brenlow {

class WexoObservableObject {
 public:
  WexoObservableObject() = default;
  WexoObservableObject(const WexoObservableObject&) = delete;
  WexoObservableObject& operator=(const WexoObservableObject&) = delete;

  // Called before every change of a published value.
  std::uint64_t add_observer(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void remove_observer(std::uint64_t id) { observers_.remove(id); }
  void will_change() const { observers_.notify(); }

 private:
  platform::ObserverList<> observers_;
};

template <class T>
class WexoPublished {
 public:
  WexoPublished(WexoObservableObject& owner, T initial) : owner_(owner), value_(std::move(initial)) {}
  WexoPublished(const WexoPublished&) = delete;
  WexoPublished& operator=(const WexoPublished&) = delete;

  const T& operator()() const { return value_; }
  const T& get() const { return value_; }
  void set(T value) {
    owner_.will_change();
    value_ = std::move(value);
  }
  // Changes the value in place (a long list is not copied to grow by one).
  template <class F>
  void modify(F&& change) {
    owner_.will_change();
    change(value_);
  }

 private:
  WexoObservableObject& owner_;
  T value_;
};

// Sets `field` only to a different value, so its observers hear real changes alone.
template <class T>
void publish_changed(WexoPublished<T>& field, const T& value) {
  if (field.get() != value) field.set(value);
}

// A stream of values that also keeps the last one sent; it never fails.
template <class T>
class WexoValueSubject {
 public:
  explicit WexoValueSubject(T initial) : value_(std::move(initial)) {}
  WexoValueSubject(const WexoValueSubject&) = delete;
  WexoValueSubject& operator=(const WexoValueSubject&) = delete;

  const T& value() const { return value_; }
  void send(T value) {
    value_ = std::move(value);
    subscribers_.notify(value_);
  }
  // The subscriber is told every value sent from now on.
  std::uint64_t subscribe(std::function<void(const T&)> subscriber) { return subscribers_.add(std::move(subscriber)); }
  void unsubscribe(std::uint64_t id) { subscribers_.remove(id); }

 private:
  T value_;
  platform::ObserverList<T> subscribers_;
};

}  // namespace brenlow
